// Whole shells through SS and CS handles: copies that pair with their source ring by ring,
// the other forwards and their undo, storage by kind, and the refusals the forwards make
// themselves (null handles) or pass on (an empty list to save).
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeomTestWorld.h"
#include "ShapeOpsKit.h"
#include "znAtValues.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

using shapeops::ShapeOpsTest;

bool FileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// The value's record as text; empty when the element has no such attribute.
std::string AttrText(const znElem* elem, const char* name) {
    const znAtDataPtr v = elem->GetAttr(name);
    if (!v) return {};
    int length = 0;
    const std::unique_ptr<char[]> buf = v->Write(1, length);
    return std::string(buf.get(), static_cast<std::size_t>(length));
}

template <class Shape>
std::vector<znShapeElem*> Elements(const znArray<Shape*>& shapes) {
    std::vector<znShapeElem*> out;
    for (int i = 0; i < shapes.Size(); ++i)
        out.push_back(shapes[i]);
    return out;
}

template <class T>
znAtDataPtr Value(const char* name, const T& value) {
    znAtDataPtr v;
    if constexpr (std::is_same_v<T, int>)
        v = znAtDataPtr(new znAtInt(name));
    else if constexpr (std::is_same_v<T, double>)
        v = znAtDataPtr(new znAtReal(name));
    else
        v = znAtDataPtr(new znAtVector(name));
    v->SetValues(&value, 1);
    return v;
}

// Ring positions of a shell's elements, so that two shells compare by position.
struct Rings {
    explicit Rings(const znShell* shell)
        : faces(topo::FacesOf(shell)),
          edges(topo::EdgesOf(shell)),
          vertices(topo::VerticesOf(shell)) {
        for (std::size_t i = 0; i < edges.size(); ++i)
            edgeAt[edges[i]] = static_cast<int>(i);
        for (std::size_t i = 0; i < vertices.size(); ++i)
            vertexAt[vertices[i]] = static_cast<int>(i);
    }
    std::vector<znFace*> faces;
    std::vector<znEdge*> edges;
    std::vector<znVertex*> vertices;
    std::map<const znEdge*, int> edgeAt;
    std::map<const znVertex*, int> vertexAt;
};

class ShellForwardTest : public ShapeOpsTest {
  protected:
    void SetUp() override {
        ShapeOpsTest::SetUp();
        zn_World->RegisterAttrType(znAtDataPtr(new znAtInt("F@Tag")).Get());
        surface_ = SurfaceShell(shapeops::Grid(2), 0);
        wire_ = WireShell(shapeops::Polyline({{0, 0, 3}, {2, 0, 3}, {2, 1, 3}}, false), 0);
        ASSERT_NE(surface_, nullptr);
        ASSERT_NE(wire_, nullptr);
        surfaceId_ = surface_->Id();
        wireId_ = wire_->Id();
        Record();
    }
    void TearDown() override {
        for (const std::string& p : paths_)
            std::remove(p.c_str());
        ShapeOpsTest::TearDown();
    }
    std::string NewPath() {
        paths_.push_back("/tmp/zn_shellfwd_" + std::to_string(getpid()) + "_" +
                         std::to_string(paths_.size()) + ".dmd");
        return paths_.back();
    }
    void InStep(const std::function<void()>& op) {
        topo::OpenStep(model_);
        op();
        topo::CloseStep(model_);
    }
    // The two shells' shape elements again, by their ids.
    void Resolve() {
        surface_ = static_cast<znSs*>(model_->ElementTable()->Find(ZN_KIND_SS, surfaceId_));
        wire_ = static_cast<znCs*>(model_->ElementTable()->Find(ZN_KIND_CS, wireId_));
        ASSERT_NE(surface_, nullptr);
        ASSERT_NE(wire_, nullptr);
    }
    int ShellCount() const { return static_cast<int>(topo::ShellsOf(model_).size()); }

    znSs* surface_ = nullptr;
    znCs* wire_ = nullptr;
    int surfaceId_ = 0;
    int wireId_ = 0;
    std::vector<std::string> paths_;
};

TEST_F(ShellForwardTest, CopyPairsEveryRingInOrderWithItsAttributes) {
    znShell* source = surface_->Shell();
    Rings src(source);
    // The grid's middle vertex: four edges around it.
    znVertex* middle = nullptr;
    for (znVertex* v : src.vertices) {
        if (topo::Fan(v).size() == 4) middle = v;
    }
    ASSERT_NE(middle, nullptr);
    InStep([&] {
        E().SetAttribute(source, Value("S@RndFact", 0.25).Get());
        E().SetAttribute(src.edges[1], Value("E@RndFact", 0.5).Get());
        E().SetAttribute(middle, Value("V@RndFact", 0.75).Get());
        E().SetAttribute(middle->HalfEdge(), Value("H@RndFact", znVector(0.1, 0.9, 0.2)).Get());
        E().SetAttribute(src.faces[2], Value("F@Tag", 7).Get());
    });
    const std::string before = Dump();

    znSs* copy = nullptr;
    InStep([&] { copy = Ss().CopyShell(surface_); });
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->Shell(), nullptr);
    ASSERT_NE(copy->Shell(), source);
    EXPECT_EQ(copy->ShapeKind(), surface_->ShapeKind());
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(AttrText(copy->Shell(), "S@RndFact"), AttrText(source, "S@RndFact"));
    EXPECT_NE(AttrText(copy->Shell(), "S@RndFact"), "");

    const Rings cp(copy->Shell());
    ASSERT_EQ(cp.faces.size(), src.faces.size());
    ASSERT_EQ(cp.edges.size(), src.edges.size());
    ASSERT_EQ(cp.vertices.size(), src.vertices.size());
    int carried = 0;
    for (std::size_t i = 0; i < src.vertices.size(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        const znVertex* a = src.vertices[i];
        const znVertex* b = cp.vertices[i];
        EXPECT_TRUE(SameBits(a->Position(), b->Position()));
        EXPECT_EQ(AttrText(b, "V@RndFact"), AttrText(a, "V@RndFact"));
        // The same rotation: the edges round the vertex, from its own half-edge on, are
        // the same ring positions.
        const auto fa = topo::Fan(a);
        const auto fb = topo::Fan(b);
        ASSERT_EQ(fa.size(), fb.size());
        for (std::size_t k = 0; k < fa.size(); ++k) {
            EXPECT_EQ(cp.edgeAt.at(fb[k]->Edge()), src.edgeAt.at(fa[k]->Edge()));
            EXPECT_EQ(AttrText(fb[k], "H@RndFact"), AttrText(fa[k], "H@RndFact"));
            carried += AttrText(fb[k], "H@RndFact").empty() ? 0 : 1;
        }
        carried += AttrText(b, "V@RndFact").empty() ? 0 : 1;
    }
    for (std::size_t i = 0; i < src.edges.size(); ++i) {
        SCOPED_TRACE("edge " + std::to_string(i));
        const znEdge* a = src.edges[i];
        const znEdge* b = cp.edges[i];
        EXPECT_EQ(cp.vertexAt.at(b->FirstHalfEdge()->Vertex()),
                  src.vertexAt.at(a->FirstHalfEdge()->Vertex()));
        EXPECT_EQ(cp.vertexAt.at(b->SecondHalfEdge()->Vertex()),
                  src.vertexAt.at(a->SecondHalfEdge()->Vertex()));
        EXPECT_EQ(AttrText(b, "E@RndFact"), AttrText(a, "E@RndFact"));
        carried += AttrText(b, "E@RndFact").empty() ? 0 : 1;
    }
    for (std::size_t i = 0; i < src.faces.size(); ++i) {
        SCOPED_TRACE("face " + std::to_string(i));
        EXPECT_EQ(cp.faces[i]->Surface() == nullptr, src.faces[i]->Surface() == nullptr);
        EXPECT_EQ(AttrText(cp.faces[i], "F@Tag"), AttrText(src.faces[i], "F@Tag"));
        carried += AttrText(cp.faces[i], "F@Tag").empty() ? 0 : 1;
        const auto la = topo::LoopsOf(src.faces[i]);
        const auto lb = topo::LoopsOf(cp.faces[i]);
        ASSERT_EQ(la.size(), lb.size());
        for (std::size_t l = 0; l < la.size(); ++l) {
            const auto ha = topo::HalfEdgesOf(la[l]);
            const auto hb = topo::HalfEdgesOf(lb[l]);
            ASSERT_EQ(ha.size(), hb.size());
            for (std::size_t k = 0; k < ha.size(); ++k)
                EXPECT_EQ(cp.vertexAt.at(hb[k]->Vertex()), src.vertexAt.at(ha[k]->Vertex()));
        }
    }
    // The vertex, edge, half-edge and face values each arrived once.
    EXPECT_EQ(carried, 4);

    topo::UndoStep(model_);
    EXPECT_EQ(Dump(), before);
}

struct Forward {
    const char* name;
    bool wire;  // the handle is the wire shell's CS element, else the surface shell's SS
    std::function<void(znShapeElem*)> op;
    // Where the shell's first vertex goes; null when the shell goes or keeps its place.
    std::function<znVector(const znVector&)> moved;
    // A quarter turn and its inverse land within rounding: undo gives the structure and
    // the places back, not the bits.
    bool exact = true;
};

// Every vertex position of the model in ring order.
std::vector<znVector> Places(const znModel* model) {
    std::vector<znVector> places;
    for (const znShell* s : topo::ShellsOf(model)) {
        for (const znVertex* v : topo::VerticesOf(s))
            places.push_back(v->Position());
    }
    return places;
}

TEST_F(ShellForwardTest, ForwardsChangeTheShellAndUndoToAnEqualDump) {
    const znVector centre(1, 0, 0);
    const znVector z(0, 0, 1);
    const znVector x(1, 0, 0);
    const double quarter = std::acos(-1.0) / 2;
    // A quarter turn about +z through the centre, doubled distances from it, the mirror
    // image in the plane x = 1, and a lift by (0, 0, 4).
    const auto turned = [=](const znVector& p) {
        const znVector d = p - centre;
        return centre + znVector(-d.GetY(), d.GetX(), d.GetZ());
    };
    const auto doubled = [=](const znVector& p) { return centre + (p - centre) * 2.0; };
    const auto mirrored = [=](const znVector& p) {
        return znVector(2 * centre.GetX() - p.GetX(), p.GetY(), p.GetZ());
    };
    const auto lifted = [=](const znVector& p) { return p + z * 4.0; };
    znMatrix lift;
    lift.Translate(z * 4.0);
    const auto same = [](const znVector& p) { return p; };
    znSsOp& ss = Ss();
    znCsOp& cs = Cs();

    const Forward rows[] = {
        {"SS kill", false, [&](znShapeElem* h) { ss.KillShell(h); }, nullptr},
        {"SS kill of a wire", true, [&](znShapeElem* h) { ss.KillShell(h); }, nullptr},
        {"CS kill", true, [&](znShapeElem* h) { cs.KillShell(h); }, nullptr},
        {"SS negate", false, [&](znShapeElem* h) { ss.NegateShell(static_cast<znSs*>(h)); }, same},
        {"CS copy", true,
         [&](znShapeElem* h) {
             znCs* copy = cs.CopyCs(static_cast<znCs*>(h));
             ASSERT_NE(copy, nullptr);
             EXPECT_NE(copy->Shell(), h->Shell());
         },
         same},
        {"SS move", false, [&](znShapeElem* h) { ss.MoveShell(h, z * 4.0); }, lifted},
        {"SS move of a wire", true, [&](znShapeElem* h) { ss.MoveShell(h, z * 4.0); }, lifted},
        {"CS move", true, [&](znShapeElem* h) { cs.MoveShell(h, z * 4.0); }, lifted},
        {"SS scale", false, [&](znShapeElem* h) { ss.ScaleShell(h, centre, 2.0); }, doubled},
        {"CS scale", true, [&](znShapeElem* h) { cs.ScaleShell(h, centre, 2.0); }, doubled},
        {"SS mirror", false, [&](znShapeElem* h) { ss.MirrorShell(h, centre, x); }, mirrored},
        {"CS mirror", true, [&](znShapeElem* h) { cs.MirrorShell(h, centre, x); }, mirrored},
        {"SS transform", false, [&](znShapeElem* h) { ss.TransformShell(h, lift); }, lifted},
        {"CS transform of a surface", false, [&](znShapeElem* h) { cs.TransformShell(h, lift); },
         lifted},
        {"CS transform", true, [&](znShapeElem* h) { cs.TransformShell(h, lift); }, lifted},
        // Last: a turn leaves the corners off their exact places.
        {"SS rotate", false, [&](znShapeElem* h) { ss.RotateShell(h, centre, z, quarter); }, turned,
         false},
        {"CS rotate", true, [&](znShapeElem* h) { cs.RotateShell(h, centre, z, quarter); }, turned,
         false},
    };
    for (const Forward& r : rows) {
        SCOPED_TRACE(r.name);
        znShapeElem* handle = r.wire ? static_cast<znShapeElem*>(wire_) : surface_;
        const znVertex* first = handle->Shell()->VertexRing();
        const znVector was = first->Position();
        const int shells = ShellCount();
        const std::string before = Dump();
        const std::vector<znVector> places = Places(model_);
        InStep([&] { r.op(handle); });
        EXPECT_EQ(Check(), "");
        const std::string after = Dump();
        EXPECT_NE(after, before);
        if (r.moved) {
            EXPECT_TRUE(Near(first->Position(), r.moved(was), 1e-9));
        } else {
            EXPECT_EQ(ShellCount(), shells - 1);
        }
        topo::UndoStep(model_);
        if (r.exact) {
            EXPECT_EQ(Dump(), before);
            topo::RedoStep(model_);
            EXPECT_EQ(Dump(), after);
            topo::UndoStep(model_);
        } else {
            const std::vector<znVector> back = Places(model_);
            ASSERT_EQ(back.size(), places.size());
            for (std::size_t i = 0; i < back.size(); ++i)
                EXPECT_TRUE(Near(back[i], places[i], 1e-12));
        }
        // Undoing a kill brings the shape element back as a new object of the same id.
        Resolve();
    }
}

// A file of one surface shell and one wire shell: each module takes back the shells of
// its own shape, in file order, and reports the two format bits.
TEST_F(ShellForwardTest, LoadKeepsTheShellsOfItsOwnShape) {
    const std::string path = NewPath();
    znArray<znShell*> both;
    both.Append(surface_->Shell());
    both.Append(wire_->Shell());
    E().SaveShells(both, path.c_str(), 1, 0);
    const struct {
        const char* name;
        std::function<std::vector<znShapeElem*>(int*, int*)> load;
        int kind;  // the element kind every answer has
    } loads[] = {
        {"LoadSs", [&](int* t, int* b) { return Elements(Ss().LoadSs(path.c_str(), t, b)); },
         ZN_KIND_SS},
        {"LoadCs", [&](int* t, int* b) { return Elements(Cs().LoadCs(path.c_str(), t, b)); },
         ZN_KIND_CS},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.name);
        const int shells = ShellCount();
        int text = -1, byteOrder = -1;
        const std::vector<znShapeElem*> got = l.load(&text, &byteOrder);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]->Type(), l.kind);
        EXPECT_NE(got[0]->Shell(), surface_->Shell());
        EXPECT_NE(got[0]->Shell(), wire_->Shell());
        EXPECT_EQ(ShellCount(), shells + 2);
        EXPECT_EQ(text, 1);
        EXPECT_EQ(byteOrder, 0);
        // The outputs are optional.
        EXPECT_EQ(l.load(nullptr, nullptr).size(), 1u);
    }
    EXPECT_EQ(Check(), "");
}

TEST_F(ShellForwardTest, SavedShellsReadBackWithTheirFormat) {
    using Save = std::function<void(const char*, int, int)>;
    using Load = std::function<int(const char*, int*, int*)>;
    const Save saveSs = [&](const char* p, int t, int b) {
        znArray<znSs*> list;
        list.Append(surface_);
        Ss().SaveSs(list, p, t, b);
    };
    const Load loadSs = [&](const char* p, int* t, int* b) { return Ss().LoadSs(p, t, b).Size(); };
    const Save saveCs = [&](const char* p, int t, int b) {
        znArray<znCs*> list;
        list.Append(wire_);
        Cs().SaveCs(list, p, t, b);
    };
    const Load loadCs = [&](const char* p, int* t, int* b) { return Cs().LoadCs(p, t, b).Size(); };
    const struct {
        const char* name;
        int text, byteOrder;
        const Save& save;
        const Load& load;
    } rounds[] = {
        {"SS text", 1, 1, saveSs, loadSs},
        {"SS binary, reversed bytes", 0, 0, saveSs, loadSs},
        {"CS binary", 0, 1, saveCs, loadCs},
        {"CS text, reversed bytes", 1, 0, saveCs, loadCs},
    };
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.name);
        const std::string path = NewPath();
        r.save(path.c_str(), r.text, r.byteOrder);
        int text = -1, byteOrder = -1;
        EXPECT_EQ(r.load(path.c_str(), &text, &byteOrder), 1);
        EXPECT_EQ(text, r.text);
        EXPECT_EQ(byteOrder, r.byteOrder);
    }
}

// An empty list names no model to save from; a null element is refused before anything
// is written. Either way no file appears.
TEST_F(ShellForwardTest, SaveRefusesEmptyListsAndNullElementsWithoutAFile) {
    znArray<znSs*> withNull;
    withNull.Append(surface_);
    withNull.Append(nullptr);
    znArray<znCs*> nullFirst;
    nullFirst.Append(nullptr);
    nullFirst.Append(wire_);
    const struct {
        const char* name;
        std::function<void(const char*)> save;
        bool empty;  // refused by the Euler module (znErrInvEuler), else znErrTempElem
    } cases[] = {
        {"SaveSs, no elements", [&](const char* p) { Ss().SaveSs(znArray<znSs*>(), p, 1, 1); },
         true},
        {"SaveCs, no elements", [&](const char* p) { Cs().SaveCs(znArray<znCs*>(), p, 0, 1); },
         true},
        {"SaveSs, a null element", [&](const char* p) { Ss().SaveSs(withNull, p, 1, 1); }, false},
        {"SaveCs, a null element", [&](const char* p) { Cs().SaveCs(nullFirst, p, 1, 1); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = NewPath();
        if (c.empty)
            EXPECT_THROW(c.save(path.c_str()), znErrInvEuler);
        else
            EXPECT_THROW(c.save(path.c_str()), znErrTempElem);
        EXPECT_FALSE(FileExists(path));
    }
}

// A null handle is refused as an unregistered element before anything is recorded.
TEST_F(ShellForwardTest, NullHandlesAreRefusedAsUnregistered) {
    const znVector z(0, 0, 1);
    const znMatrix identity;
    znSsOp& ss = Ss();
    znCsOp& cs = Cs();
    const struct {
        const char* name;
        std::function<void()> op;
    } ops[] = {
        {"SS kill", [&] { ss.KillShell(nullptr); }},
        {"SS copy", [&] { ss.CopyShell(nullptr); }},
        {"SS negate", [&] { ss.NegateShell(nullptr); }},
        {"SS move", [&] { ss.MoveShell(nullptr, z); }},
        {"SS rotate", [&] { ss.RotateShell(nullptr, z, z, 1.0); }},
        {"SS scale", [&] { ss.ScaleShell(nullptr, z, 2.0); }},
        {"SS mirror", [&] { ss.MirrorShell(nullptr, z, z); }},
        {"SS transform", [&] { ss.TransformShell(nullptr, identity); }},
        {"CS kill", [&] { cs.KillShell(nullptr); }},
        {"CS copy", [&] { cs.CopyCs(nullptr); }},
        {"CS move", [&] { cs.MoveShell(nullptr, z); }},
        {"CS rotate", [&] { cs.RotateShell(nullptr, z, z, 1.0); }},
        {"CS scale", [&] { cs.ScaleShell(nullptr, z, 2.0); }},
        {"CS mirror", [&] { cs.MirrorShell(nullptr, z, z); }},
        {"CS transform", [&] { cs.TransformShell(nullptr, identity); }},
    };
    topo::OpenStep(model_);
    const std::string before = Dump();
    const int records = RecordCount();
    for (const auto& o : ops) {
        SCOPED_TRACE(o.name);
        EXPECT_THROW(o.op(), znErrTempElem);
    }
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(RecordCount(), records);
    topo::CloseStep(model_);
}

}  // namespace

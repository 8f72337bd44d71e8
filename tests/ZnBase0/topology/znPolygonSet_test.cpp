// Indexed polygon meshes to shells in one pass: the shells each mesh gives, the meshes
// refused with the model left as it was, and the malformed ones that throw.
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Invariants.h"
#include "ModelDump.h"
#include "PolygonMeshes.h"
#include "TopologyFixture.h"
#include "znAtValues.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModuleAccess.h"
#include "znOpData.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znPolyline.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

struct Counts {
    int shells = 0, faces = 0, bareFaces = 0, loops = 0, edges = 0, halfEdges = 0, vertices = 0;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "{shells " << c.shells << ", faces " << c.faces << ", bare " << c.bareFaces
              << ", loops " << c.loops << ", edges " << c.edges << ", half-edges " << c.halfEdges
              << ", vertices " << c.vertices << "}";
}

Counts CountShell(const znShell* s, Counts c = {}) {
    c.shells += 1;
    for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
        c.faces += 1;
        if (f->Surface() == nullptr) c.bareFaces += 1;
        for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
            c.loops += 1;
            znHalfEdge* h = l->FirstHalfEdge();
            do {
                c.halfEdges += 1;
                h = h->Next();
            } while (h != l->FirstHalfEdge());
        }
    }
    for (znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next())
        c.edges += 1;
    for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
        c.vertices += 1;
    return c;
}

znPolygon Mesh(std::vector<znVector> points, std::vector<std::int32_t> runs) {
    znPolygon g;
    for (const znVector& p : points)
        g.Points().Append(p);
    for (std::int32_t r : runs)
        g.PointRuns().Append(r);
    return g;
}

std::vector<znVector> Square(int n) {
    std::vector<znVector> pts;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            pts.emplace_back(i, j, 0.0);
    return pts;
}

const std::vector<znVector> kTetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const std::vector<znVector> kSix = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                    {5, 0, 0}, {6, 0, 0}, {5, 1, 0}};

class PolygonSetTest : public TopologyTest {
  protected:
    znArray<znSs*> Build(const znPolygon& g, znArray<znPoint*>* out) {
        return B().BuildFromPolygonSet(g, 0, out, model_);
    }
};

struct BuiltCase {
    const char* name;
    znPolygon mesh;
    std::vector<Counts> shells;  // per result entry, in result order
};

TEST_F(PolygonSetTest, MeshesBecomeShells) {
    const BuiltCase cases[] = {
        {"triangle", Mesh({kTetra[0], kTetra[1], kTetra[2]}, {0, 1, 2}), {{1, 2, 1, 2, 3, 6, 3}}},
        {"tetrahedron", Mesh(kTetra, {0, 2, 1, -1, 0, 1, 3, -1, 1, 2, 3, -1, 0, 3, 2}),
         {{1, 4, 0, 4, 6, 12, 4}}},
        {"two disjoint triangles", Mesh(kSix, {3, 4, 5, -1, 0, 1, 2}),
         {{1, 2, 1, 2, 3, 6, 3}, {1, 2, 1, 2, 3, 6, 3}}},
        {"doubled, leading and trailing markers",
         Mesh(kSix, {-1, -1, 3, 4, 5, -1, -1, -1, 0, 1, 2, -1, -1}),
         {{1, 2, 1, 2, 3, 6, 3}, {1, 2, 1, 2, 3, 6, 3}}},
        {"two-corner face and a lone point pair",
         Mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, -1, 2, 3}),
         {{1, 1, 0, 1, 1, 2, 2}, {1, 1, 0, 1, 1, 2, 2}}},
        // A 4 x 4 grid of points, the eight squares around the middle one: the rim and the
        // hole each close with a face of their own.
        {"ring of faces",
         Mesh(Square(4), {0, 1, 5, 4, -1, 1, 2, 6, 5, -1, 2, 3, 7, 6, -1, 4, 5, 9, 8, -1,
                          6, 7, 11, 10, -1, 8, 9, 13, 12, -1, 9, 10, 14, 13, -1, 10, 11, 15, 14}),
         {{1, 10, 2, 10, 24, 48, 16}}},
    };
    for (const BuiltCase& c : cases) {
        SCOPED_TRACE(c.name);
        znArray<znPoint*> out;
        const znArray<znSs*> result = Build(c.mesh, &out);
        ASSERT_EQ(result.Size(), static_cast<int>(c.shells.size()));
        ASSERT_EQ(out.Size(), c.mesh.Points().Size());
        for (int i = 0; i < result.Size(); ++i) {
            ASSERT_NE(result[i]->Shell(), nullptr);
            EXPECT_EQ(CountShell(result[i]->Shell()), c.shells[static_cast<std::size_t>(i)]);
            EXPECT_EQ(result[i]->Shell()->Shape(), result[i]);
        }
        for (int i = 0; i < out.Size(); ++i) {
            ASSERT_NE(out[i], nullptr);
            const znVector& p = c.mesh.Points()[i];
            EXPECT_EQ(out[i]->Position()[0], p[0]);
            EXPECT_EQ(out[i]->Position()[1], p[1]);
            EXPECT_EQ(out[i]->Position()[2], p[2]);
            ASSERT_NE(out[i]->Link(), nullptr);
        }
        EXPECT_EQ(topo::CheckStructure(*model_), "");
        EXPECT_EQ(topo::CheckInvariants(*model_), "");
        topo::DeleteShells(model_);
    }
}

TEST_F(PolygonSetTest, ShellsFollowTheirLowestPoint) {
    znArray<znPoint*> out;
    const znArray<znSs*> result = Build(Mesh(kSix, {3, 4, 5, -1, 0, 1, 2}), &out);
    ASSERT_EQ(result.Size(), 2);
    EXPECT_EQ(static_cast<znVertex*>(out[0]->Link())->Shell(), result[0]->Shell());
    EXPECT_EQ(static_cast<znVertex*>(out[3]->Link())->Shell(), result[1]->Shell());
}

struct RefusedCase {
    const char* name;
    znPolygon mesh;
};

TEST_F(PolygonSetTest, RefusedMeshesLeaveTheModelAsItWas) {
    // One shell there already, so that the dump has something to keep.
    znArray<znPoint*> first;
    ASSERT_EQ(Build(Mesh(kTetra, {0, 2, 1, -1, 0, 1, 3, -1, 1, 2, 3, -1, 0, 3, 2}), &first).Size(), 1);
    const RefusedCase cases[] = {
        {"fewer than three points", Mesh({{0, 0, 0}, {1, 0, 0}}, {0, 1})},
        {"an unused point", Mesh(kTetra, {0, 1, 2})},
        {"a bow-tie vertex", Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                                  {0, 1, 2, -1, 0, 3, 4})},
        {"an edge of three faces",
         Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {0, 1, 2, -1, 1, 0, 3, -1, 0, 1, 4})},
        {"opposite orientation", Mesh(kTetra, {0, 1, 2, -1, 0, 1, 3})},
        {"a face naming a point twice", Mesh(kTetra, {0, 1, 2, 1, -1, 1, 3, 0})},
        {"a one-corner face", Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, -1, 2})},
        {"no faces at all", Mesh(kTetra, {-1, -1})},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = topo::DumpModel(*model_);
        znArray<znPoint*> out;
        out.Append(nullptr);
        EXPECT_EQ(Build(c.mesh, &out).Size(), 0);
        EXPECT_EQ(out.Size(), 1);
        EXPECT_EQ(topo::DumpModel(*model_), before);
    }
}

TEST_F(PolygonSetTest, MalformedMeshesThrowBeforeAnythingIsMade) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const RefusedCase cases[] = {
        {"an index at the point count", Mesh({kTetra[0], kTetra[1], kTetra[2]}, {0, 1, 3})},
        {"an index far beyond", Mesh({kTetra[0], kTetra[1], kTetra[2]}, {0, 1, 2, -1, 0, 2, 1 << 30})},
        {"a used NaN", Mesh({{0, 0, 0}, {1, nan, 0}, {0, 1, 0}}, {0, 1, 2})},
        {"a used infinity", Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, -inf}}, {0, 1, 2})},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = topo::DumpModel(*model_);
        znArray<znPoint*> out;
        EXPECT_THROW(Build(c.mesh, &out), znErrInvPolygon);
        EXPECT_EQ(topo::DumpModel(*model_), before);
    }
    // An unused point that is not finite is the refusal of an unused point, not an error.
    znArray<znPoint*> out;
    EXPECT_EQ(Build(Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {nan, 0, 0}}, {0, 1, 2}), &out).Size(), 0);
}

// A kind whose ids run out part way: everything made before is taken back, the counters
// included.
TEST_F(PolygonSetTest, RunningOutOfIdsTakesBackWhatWasMade) {
    const struct {
        const char* name;
        int kind;
        int counter;
    } cases[] = {
        {"shell", ZN_KIND_SHELL, INT_MAX},
        {"face", ZN_KIND_FACE, INT_MAX - 2},
        {"half-edge", ZN_KIND_HALF_EDGE, INT_MAX - 5},
        {"vertex", ZN_KIND_VERTEX, INT_MAX - 1},
        {"curve", ZN_KIND_CURVE, INT_MAX - 3},
        {"point data", ZN_KIND_PT_DATA, INT_MAX - 2},
        {"point", ZN_KIND_POINT, INT_MAX - 3},
    };
    const znPolygon tetra = Mesh(kTetra, {0, 2, 1, -1, 0, 1, 3, -1, 1, 2, 3, -1, 0, 3, 2});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model_->SetIdCounter(c.kind, c.counter);
        const std::string before = topo::DumpModel(*model_);
        znArray<znPoint*> out;
        EXPECT_THROW(Build(tetra, &out), znErrOverflow);
        EXPECT_EQ(topo::DumpModel(*model_), before);
        EXPECT_EQ(out.Size(), 0);
        model_->SetIdCounter(c.kind, 0);
    }
    EXPECT_EQ(topo::CheckStructure(*model_), "");
}

TEST_F(PolygonSetTest, IdsFollowTheCountersAndNewShellsJoinTheModel) {
    znArray<znPoint*> out;
    ASSERT_EQ(Build(Mesh({kTetra[0], kTetra[1], kTetra[2]}, {0, 1, 2}), &out).Size(), 1);
    const int shellsBefore = model_->IdCounter(ZN_KIND_SHELL);
    const int verticesBefore = model_->IdCounter(ZN_KIND_VERTEX);
    znPolygon g = Mesh(kTetra, {0, 2, 1, -1, 0, 1, 3, -1, 1, 2, 3, -1, 0, 3, 2});
    ASSERT_EQ(Build(g, &out).Size(), 1);
    EXPECT_EQ(model_->IdCounter(ZN_KIND_SHELL), shellsBefore + 1);
    EXPECT_EQ(model_->IdCounter(ZN_KIND_VERTEX), verticesBefore + 4);
    EXPECT_EQ(static_cast<znVertex*>(out[0]->Link())->Id(), verticesBefore + 1);
    EXPECT_EQ(topo::CheckStructure(*model_), "");
    EXPECT_EQ(topo::CheckInvariants(*model_), "");
}

}  // namespace

namespace {

// The Euler entry: texture coordinates on the new half-edges.
class PolygonSetEntryTest : public PolygonSetTest {
  protected:
    void SetUp() override {
        PolygonSetTest::SetUp();
        zn_World->RegisterAttrType(znAtDataPtr(new znAtVector("H@TxtCrd")).Get());
    }
    // The texture coordinate's first component on each half-edge of the face whose corner
    // at the point leads to the next point; -1 where the half-edge has none.
    static std::vector<double> Coords(const znPoint* at, const znPoint* next) {
        znHalfEdge* h = static_cast<znVertex*>(at->Link())->HalfEdge();
        while (h->Next()->Vertex() != next->Link())
            h = h->Mate()->Next();
        std::vector<double> out;
        znHalfEdge* first = h;
        do {
            const znAtDataPtr v = h->GetAttr("H@TxtCrd");
            out.push_back(v.Get() != nullptr ? static_cast<const znVector*>(v->Data())[0][0] : -1.0);
            h = h->Next();
        } while (h != first);
        return out;
    }
    static int CountCoords(const znModel& model) {
        int n = 0;
        for (znShell* s = model.FirstShell(); s != nullptr; s = s->Next())
            for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next())
                for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
                    znHalfEdge* h = l->FirstHalfEdge();
                    do {
                        n += h->GetAttr("H@TxtCrd").Get() != nullptr ? 1 : 0;
                        h = h->Next();
                    } while (h != l->FirstHalfEdge());
                }
        return n;
    }
    static znPolygon Textured(std::vector<std::int32_t> runs, std::vector<std::int32_t> texRuns) {
        znPolygon g = Mesh(kTetra, runs);
        for (int i = 0; i < 4; ++i)
            g.TexCoords().Append(znVector(10.0 + i, 0.0, 0.0));
        for (std::int32_t t : texRuns)
            g.TexRuns().Append(t);
        return g;
    }
};

TEST_F(PolygonSetEntryTest, CornersTakeTheirTextureCoordinates) {
    // A triangle and a two-corner face hanging off point 3: no coordinates on the latter.
    znArray<znPoint*> out;
    ASSERT_EQ(Euler().BuildFromPolygonSet(Textured({0, 1, 2, -1, 3, 0}, {}), 0, &out).Size(), 0);
    const struct {
        const char* name;
        std::vector<std::int32_t> texRuns;
        std::vector<double> expected;  // from the corner at point 0 on
    } cases[] = {
        {"by point index", {}, {10, 11, 12}},
        {"through texture runs", {3, 2, 1, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0}, {13, 12, 11}},
        {"an index outside the coordinates", {0, 4, -1, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0},
         {10, 0, 0}},
        {"texture runs of another length", {1, 2}, {10, 11, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        znArray<znPoint*> pts;
        ASSERT_EQ(Euler().BuildFromPolygonSet(
                      Textured({0, 1, 2, -1, 0, 3, 1, -1, 1, 3, 2, -1, 0, 2, 3}, c.texRuns), 0, &pts)
                      .Size(),
                  0 + 1);
        EXPECT_EQ(Coords(pts[0], pts[1]), c.expected);
        EXPECT_EQ(CountCoords(*model_), 12);
        topo::DeleteShells(model_);
    }
}

TEST_F(PolygonSetEntryTest, RawResultWithoutCoordinatesOrType) {
    znArray<znPoint*> out;
    znPolygon plain = Mesh({kTetra[0], kTetra[1], kTetra[2]}, {0, 1, 2});
    ASSERT_EQ(Euler().BuildFromPolygonSet(plain, 1, nullptr).Size(), 1);
    EXPECT_EQ(CountCoords(*model_), 0);
    topo::DeleteShells(model_);
    zn_World->UnregisterAttrType("H@TxtCrd");
    znPolygon textured = plain;
    textured.TexCoords().Append(znVector(1, 2, 3));
    const znArray<znSs*> result = Euler().BuildFromPolygonSet(textured, 1, &out);
    ASSERT_EQ(result.Size(), 1);
    EXPECT_EQ(result[0]->ShapeKind(), 1);
    EXPECT_EQ(CountCoords(*model_), 0);
}

TEST_F(PolygonSetEntryTest, ModelWithHistoryGetsNothing) {
    zn_World->Basic()->CreateHistory(model_);
    const std::string before = topo::DumpModel(*model_);
    znArray<znPoint*> out;
    EXPECT_EQ(Euler().BuildFromPolygonSet(Mesh({kTetra[0], kTetra[1], kTetra[2]}, {0, 1, 2}), 0, &out).Size(), 0);
    znPolyline line;
    line.Points().Append(znVector());
    line.Points().Append(znVector(1, 0, 0));
    line.Runs().Append(0);
    line.Runs().Append(1);
    EXPECT_EQ(Euler().BuildFromPolylineSet(line, 0, nullptr).Size(), 0);
    EXPECT_EQ(topo::DumpModel(*model_), before);
}

}  // namespace

#include "znHistory.h"
#include "znHistoryNode.h"
#include "znHstOp.h"
#include "znMemory.h"

namespace {

// A height field of n x n squares, each cut into two triangles.
znPolygon Grid(int n) {
    znPolygon g;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            g.Points().Append(znVector(i, j, 0.25 * ((i * 7 + j * 3) % 5)));
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            for (int k : {a, a + 1, a + n + 2, -1, a, a + n + 2, a + n + 1, -1})
                g.PointRuns().Append(k);
        }
    }
    return g;
}

// A slab of 5 x 3 unit cells with the cells (1, 1) and (3, 1) cut through: a closed shell
// with two handles, top and bottom faces and walls round the rim and both holes.
znPolygon HoledSlab() {
    constexpr int nx = 5, ny = 3;
    const auto kept = [](int i, int j) {
        return i >= 0 && i < nx && j >= 0 && j < ny && !(j == 1 && (i == 1 || i == 3));
    };
    const auto at = [](int i, int j, int z) { return (j * (nx + 1) + i) * 2 + z; };
    znPolygon g;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            for (int z = 0; z < 2; ++z)
                g.Points().Append(znVector(i, j, z));
    const auto face = [&](std::initializer_list<int> corners) {
        for (int k : corners)
            g.PointRuns().Append(k);
        g.PointRuns().Append(-1);
    };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            if (!kept(i, j)) continue;
            face({at(i, j, 1), at(i + 1, j, 1), at(i + 1, j + 1, 1), at(i, j + 1, 1)});
            face({at(i, j, 0), at(i, j + 1, 0), at(i + 1, j + 1, 0), at(i + 1, j, 0)});
            // Each side p -> q of the cell that borders no kept cell gets a wall.
            const int sides[4][6] = {{i, j, i + 1, j, i, j - 1},
                                     {i + 1, j, i + 1, j + 1, i + 1, j},
                                     {i + 1, j + 1, i, j + 1, i, j + 1},
                                     {i, j + 1, i, j, i - 1, j}};
            for (const auto& s : sides) {
                if (kept(s[4], s[5])) continue;
                face({at(s[2], s[3], 1), at(s[0], s[1], 1), at(s[0], s[1], 0), at(s[2], s[3], 0)});
            }
        }
    }
    return g;
}

// The faces of a mesh in another order: each face moved to a place a fixed stride on.
znPolygon Shuffled(const znPolygon& mesh, int stride) {
    std::vector<std::vector<std::int32_t>> faces(1);
    for (int i = 0; i < mesh.PointRuns().Size(); ++i) {
        if (mesh.PointRuns()[i] < 0) {
            faces.emplace_back();
        } else {
            faces.back().push_back(mesh.PointRuns()[i]);
        }
    }
    if (faces.back().empty()) faces.pop_back();
    znPolygon g;
    for (int i = 0; i < mesh.Points().Size(); ++i)
        g.Points().Append(mesh.Points()[i]);
    const std::size_t n = faces.size();
    for (std::size_t k = 0; k < n; ++k) {
        for (std::int32_t v : faces[k * static_cast<std::size_t>(stride) % n])
            g.PointRuns().Append(v);
        g.PointRuns().Append(-1);
    }
    return g;
}

// A disc: a polygon of n corners in a ring of 2n triangles.
znPolygon RingedPolygon(int n) {
    znPolygon g;
    for (int r = 1; r <= 2; ++r) {
        for (int i = 0; i < n; ++i)
            g.Points().Append(znVector(r * std::cos(2.0 * M_PI * i / n), r * std::sin(2.0 * M_PI * i / n), 0.0));
    }
    for (int i = 0; i < n; ++i)
        g.PointRuns().Append(i);
    g.PointRuns().Append(-1);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        for (int k : {i, n + i, n + j, -1, i, n + j, j, -1})
            g.PointRuns().Append(k);
    }
    return g;
}

// The shells of one mesh put after those of another, its points numbered on.
znPolygon Together(const znPolygon& a, const znPolygon& b) {
    znPolygon g = a;
    g.PointRuns().Append(-1);
    for (int i = 0; i < b.Points().Size(); ++i)
        g.Points().Append(b.Points()[i]);
    for (int i = 0; i < b.PointRuns().Size(); ++i) {
        const std::int32_t r = b.PointRuns()[i];
        g.PointRuns().Append(r < 0 ? r : r + a.Points().Size());
    }
    return g;
}

const std::vector<znVector> kCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const std::vector<znVector> kOcta = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// The recorded build on a model with a history: the shells the one-pass builder makes, in one
// step that undoes to the model before and redoes to the model after, with a few records per
// face.
class RecordedPolygonSetTest : public PolygonSetTest {
  protected:
    void SetUp() override {
        PolygonSetTest::SetUp();
        zn_World->Basic()->CreateHistory(model_);
    }
    static znHstOp& H() { return *zn_World->HistoryOps(); }
};

TEST_F(RecordedPolygonSetTest, ShellsMatchTheOnePassBuildAndUndoExactly) {
    const struct {
        const char* name;
        znPolygon mesh;
        bool faceByFace;  // every shell a disc or a sphere
    } cases[] = {
        {"triangle", Mesh({kTetra[0], kTetra[1], kTetra[2]}, {0, 1, 2}), true},
        {"tetrahedron", Mesh(kTetra, {0, 2, 1, -1, 0, 1, 3, -1, 1, 2, 3, -1, 0, 3, 2}), true},
        {"two disjoint triangles", Mesh(kSix, {3, 4, 5, -1, 0, 1, 2}), true},
        {"two-corner faces", Mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, -1, 2, 3}), false},
        {"ring of faces",
         Mesh(Square(4), {0, 1, 5, 4, -1, 1, 2, 6, 5, -1, 2, 3, 7, 6, -1, 4, 5, 9, 8, -1,
                          6, 7, 11, 10, -1, 8, 9, 13, 12, -1, 9, 10, 14, 13, -1, 10, 11, 15, 14}),
         false},
        {"height field", Grid(12), true},
        // Faces that cannot follow where they are met wait for their neighbours.
        {"height field, faces shuffled", Shuffled(Grid(12), 97), true},
        {"cube of squares",
         Mesh(kCube, {0, 3, 2, 1, -1, 4, 5, 6, 7, -1, 0, 1, 5, 4, -1, 1, 2, 6, 5, -1, 2, 3, 7, 6, -1, 3, 0, 4, 7}),
         true},
        {"octahedron",
         Mesh(kOcta, {0, 2, 4, -1, 2, 1, 4, -1, 1, 3, 4, -1, 3, 0, 4, -1, 2, 0, 5, -1, 1, 2, 5, -1, 3, 1, 5, -1, 0, 3, 5}),
         true},
        {"polygon in a ring of triangles", RingedPolygon(40), true},
        {"torus", topo::Torus(7, 5), false},
        {"thin torus", topo::Torus(3, 3), false},
        {"wide fan", topo::WideFan(100), true},
        {"slab with two holes", HoledSlab(), false},
        // One shell with a handle sends the whole mesh the general way.
        {"height field and torus", Together(Grid(4), topo::Torus(4, 3)), false},
        // The general way through fans of more slots than it scans: the spanning tree meets
        // them part made, and a new edge's corner is often found by wrapping round past the
        // fan's end.
        {"wide fan, hole at its centre", topo::WideFan(41, 2, 0), false},
        {"wide fan, hole in the band round it", topo::WideFan(40, 3, 40, 20), false},
        {"wider fan, hole at its centre", topo::WideFan(100, 2, 0, 50), false},
        {"wider fan, hole in the band round it", topo::WideFan(100, 3, 100, 50), false},
        {"torus with a fan of 42", topo::Torus(24, 4, 20), false},
        {"torus with a fan of 82", topo::Torus(44, 3, 40), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the one-pass builder gives on a model without a history.
        std::vector<Counts> expected;
        {
            znModel* plain = new znModel(zn_World);
            znArray<znPoint*> out;
            const znArray<znSs*> built = B().BuildFromPolygonSet(c.mesh, 0, &out, plain);
            for (int i = 0; i < built.Size(); ++i)
                expected.push_back(CountShell(built[i]->Shell()));
            topo::DeleteShells(plain);
            delete plain;
            zn_World->SetCurrentModel(model_);
        }
        ASSERT_FALSE(expected.empty());

        const std::string before = topo::DumpModel(*model_);
        H().Open(model_, 0);
        znArray<znPoint*> out;
        const znArray<znSs*> built = zn_World->Euler()->BuildFromPolygonSetRecorded(c.mesh, 0, &out);
        H().Close(model_);
        ASSERT_EQ(built.Size(), static_cast<int>(expected.size()));
        int edges = 0, surfaced = 0;
        for (int i = 0; i < built.Size(); ++i) {
            EXPECT_EQ(CountShell(built[i]->Shell()), expected[static_cast<std::size_t>(i)]);
            EXPECT_EQ(built[i]->Shell()->Shape(), built[i]);
            edges += expected[static_cast<std::size_t>(i)].edges;
            surfaced += expected[static_cast<std::size_t>(i)].faces - expected[static_cast<std::size_t>(i)].bareFaces;
        }
        ASSERT_EQ(out.Size(), c.mesh.Points().Size());
        for (int i = 0; i < out.Size(); ++i) {
            ASSERT_NE(out[i], nullptr);
            EXPECT_EQ(out[i]->Position()[0], c.mesh.Points()[i][0]);
            EXPECT_EQ(out[i]->Position()[2], c.mesh.Points()[i][2]);
        }
        EXPECT_EQ(topo::CheckStructure(*model_), "");
        EXPECT_EQ(topo::CheckInvariants(*model_), "");
        const int records = model_->History()->Current()->RecordCount();
        // At most about 4.5 an edge: its Euler operation with the marks that set it up, and
        // its curve; the points and surfaces come on top (the old lamina sewing took some 64
        // an edge).
        const int shells = built.Size();
        EXPECT_LE(records, 16 * shells + 7 * edges) << records << " records for " << edges << " edges";
        int marks = 0;
        // The general way makes every vertex (MEV) before its first face (MEF, MEKR); face by
        // face, any face but a shell's first needs a vertex after the faces before it.
        bool vertexAfterAFace = false, faceMade = false;
        for (int i = 0; i < records; ++i) {
            const int code = model_->History()->Current()->Record(i)->Index();
            marks += code == ZN_OP_MRKHFLP || code == ZN_OP_MRKHFVX ? 1 : 0;
            faceMade = faceMade || code == ZN_OP_MEF || code == ZN_OP_MEKR;
            vertexAfterAFace = vertexAfterAFace || (faceMade && code == ZN_OP_MEV);
        }
        EXPECT_EQ(vertexAfterAFace, c.faceByFace && c.mesh.Points().Size() > 3);
        // Discs and spheres go face by face, each face mostly starting where the one before
        // it ended, so that few half-edges need marking to lead their loop or vertex; the
        // general way marks one to two an edge.
        if (c.faceByFace) {
            EXPECT_LE(marks, surfaced) << marks << " marks for " << surfaced << " faces";
        }

        const std::string after = topo::DumpModel(*model_);
        H().Undo(model_);
        EXPECT_EQ(topo::DumpModel(*model_), before);
        H().Redo(model_);
        EXPECT_EQ(topo::DumpModel(*model_), after);
        H().Undo(model_);
    }
}

// Fails every kernel allocation after the first `allocationsLeft`. The pools reach it for
// each object only where they take every object from the heap (a build without pools);
// otherwise only their slabs would come through it.
int allocationsLeft = 0;
void* FailingAlloc(std::size_t bytes) {
    if (allocationsLeft-- <= 0) return nullptr;
    return ::operator new(bytes, std::nothrow);
}

// A face-by-face build that runs out of memory on the way takes back the records it wrote
// with the elements it made: its records name elements made only at the end, so the step
// must not keep them. (The general way makes its elements as it records them, and the
// cancelled step takes them back.)
TEST_F(RecordedPolygonSetTest, RunningOutOfMemoryTakesBackRecordsAndElements) {
    const znPolygon meshes[] = {Grid(6), Mesh(kOcta, {0, 2, 4, -1, 2, 1, 4, -1, 1, 3, 4, -1, 3, 0, 4, -1, 2, 0, 5, -1,
                                                      1, 2, 5, -1, 3, 1, 5, -1, 0, 3, 5})};
    bool failed = false;
    for (const znPolygon& mesh : meshes) {
        for (const int after : {0, 40, 400, 1500}) {
            SCOPED_TRACE(after);
            H().Open(model_, 0);
            const std::string before = topo::DumpModel(*model_);
            znArray<znPoint*> out;
            allocationsLeft = after;
            const znPoolHeapAllocFn previous = znSetPoolHeapAlloc(&FailingAlloc);
            try {
                zn_World->Euler()->BuildFromPolygonSetRecorded(mesh, 0, &out);
            } catch (const znErrNoMemory&) {
                failed = true;
                EXPECT_EQ(model_->History()->Current()->RecordCount(), 0);
                EXPECT_EQ(topo::DumpModel(*model_), before);
            }
            znSetPoolHeapAlloc(previous);
            H().Close(model_);
            if (model_->History()->Current()->RecordCount() > 0) H().Undo(model_);
            EXPECT_EQ(topo::DumpModel(*model_), before);
        }
    }
    if (!failed) GTEST_SKIP() << "the pools took no object from the heap";
}

TEST_F(RecordedPolygonSetTest, RefusedMeshesRecordNothing) {
    H().Open(model_, 0);
    const std::string before = topo::DumpModel(*model_);
    znArray<znPoint*> out;
    EXPECT_EQ(zn_World->Euler()->BuildFromPolygonSetRecorded(Mesh(kTetra, {0, 1, 2, -1, 0, 1, 3}), 0, &out).Size(), 0);
    // A face whose corners run round the same four points again and again.
    std::vector<std::int32_t> repeated;
    for (int i = 0; i < 4000; ++i)
        repeated.push_back(i % 4);
    EXPECT_EQ(zn_World->Euler()->BuildFromPolygonSetRecorded(Mesh(kTetra, repeated), 0, &out).Size(), 0);
    EXPECT_EQ(model_->History()->Current()->RecordCount(), 0);
    EXPECT_EQ(topo::DumpModel(*model_), before);
    H().Close(model_);
}

// Without a history the recorded build has nothing to record: it makes what the one-pass
// build makes, ids and rings alike.
TEST_F(PolygonSetTest, RecordedBuildWithoutAHistoryIsTheOnePassBuild) {
    const znPolygon meshes[] = {Grid(5), topo::Torus(4, 3)};
    for (const znPolygon& mesh : meshes) {
        std::string dumps[2];
        for (int recorded = 0; recorded < 2; ++recorded) {
            znModel* plain = new znModel(zn_World);
            znArray<znPoint*> out;
            const znArray<znSs*> built = recorded != 0 ? B().BuildFromPolygonSetRecorded(mesh, 0, &out, plain)
                                                       : B().BuildFromPolygonSet(mesh, 0, &out, plain);
            EXPECT_EQ(built.Size(), 1);
            dumps[recorded] = topo::DumpModel(*plain);
            topo::DeleteShells(plain);
            delete plain;
        }
        EXPECT_EQ(dumps[1], dumps[0]);
    }
    zn_World->SetCurrentModel(model_);
}

}  // namespace

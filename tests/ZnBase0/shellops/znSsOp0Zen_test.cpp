// Control meshes from dense polygon shells: what is refused before any change, the
// clean-up every call makes, the vertex links of the copies and what they answer, and a
// control mesh that rounds and undoes.
#include <cmath>
#include <limits>
#include <set>
#include <typeinfo>

#include "EulerTopoKit.h"
#include "QEMKit.h"
#include "znEuler.h"
#include "znError.h"
#include "znGroup.h"
#include "znPoint.h"

namespace {

using qemtest::QEMTest;
using roundtest::Mesh;

// The cube [-1, 1]^3 with each face split into k x k quads, each cut into two triangles.
Mesh TriangleCube(int k) {
    return qemtest::Triangulated(qemtest::SubdividedCube(k));
}

class ZenTest : public QEMTest {
  protected:
    znArray<znSs*> Make(const std::vector<znShell*>& shells, int flags, double ratio, double angle) {
        znArray<znSs*> set;
        for (znShell* s : shells) set.Append(static_cast<znSs*>(s->Shape()));
        znArray<znSs*> out;
        InStep([&] { out = Ops().MakeZentracMesh(set, flags, ratio, angle); });
        EXPECT_EQ(topo::CheckInvariants(*model_), "");
        EXPECT_EQ(qemtest::Leftovers(*model_), "");
        return out;
    }
    static std::vector<std::int32_t> Links(const znVertex* v) {
        const znAtDataPtr a = v->GetAttr("V!ZtrVtx");
        if (!a) return {};
        const auto* ids = static_cast<const std::int32_t*>(a->Data());
        return std::vector<std::int32_t>(ids, ids + a->Count());
    }
};

TEST_F(ZenTest, RefusesOtherKindsAndGroupsBeforeAnyChange) {
    EXPECT_EQ(Ops().MakeZentracMesh(znArray<znSs*>(), 15, 0.5, 1.0).Size(), 0);

    znShell* a = BuildShell(qemtest::TriangleGrid(2, 2));
    znShell* b = BuildShell(roundtest::Moved(qemtest::TriangleGrid(2, 2), {5, 0, 0}));
    znShell* rounded = BuildShell(roundtest::Moved(roundtest::Cube(), {0, 5, 0}));
    Round(static_cast<znSs*>(rounded->Shape()));
    znShell* grouped = BuildShell(roundtest::Moved(qemtest::TriangleGrid(2, 2), {0, 0, 5}));
    InStep([&] { zn_World->Euler()->AddShellToGroup(zn_World->Euler()->MakeGroup(), grouped); });
    const std::string before = topo::DumpModel(*model_);
    const struct Case {
        const char* what;
        std::vector<znShell*> shells;
        const std::type_info* error;
    } cases[] = {
        {"a rounded shell", {a, rounded}, &typeid(znErrInvSsType)},
        {"a shell of a group among ungrouped ones", {a, b, grouped}, &typeid(znErrInvSfSet)},
        {"the group of entry 1 before the kind of entry 2", {a, grouped, rounded}, &typeid(znErrInvSfSet)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        znArray<znSs*> set;
        for (znShell* s : c.shells) set.Append(static_cast<znSs*>(s->Shape()));
        topo::OpenStep(model_);
        try {
            Ops().MakeZentracMesh(set, 15, 0.5, 1.0);
            ADD_FAILURE() << "accepted";
        } catch (const znError& e) {
            EXPECT_EQ(typeid(e), *c.error) << e.Name();
        }
        topo::CloseStep(model_);
        EXPECT_EQ(topo::DumpModel(*model_), before);
    }
}

TEST_F(ZenTest, FlagsZeroStillCleansTheShell) {
    // A notch shorter than the distance tolerance on the unit square.
    const Mesh notched = {{{0, 0, 0}, {1, 0, 0}, {1, 4e-7, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3, 4}}};
    znShell* shell = BuildShell(notched);
    znArray<znSs*> out = Make({shell}, 0, 0.5, 1.0);
    ASSERT_EQ(out.Size(), 1);
    EXPECT_EQ(qemtest::VertexCount(out[0]->Shell()), 4);

    // A ring of eight quads round a square hole, seven of the edges between them removed:
    // one face whose loop runs both ways along the eighth edge.
    TearDown();
    SetUp();
    Mesh holed = roundtest::Grid(3, 3);
    holed.faces.erase(holed.faces.begin() + 4);
    shell = BuildShell(holed);
    InStep([&] {
        for (const auto& [from, to] : std::vector<std::pair<int, int>>{
                 {5, 1}, {5, 4}, {6, 2}, {6, 7}, {10, 11}, {10, 14}, {9, 13}}) {
            znEdge* e = Edge(from, to);
            zn_World->Euler()->Kef(e->SecondHalfEdge(), e->FirstHalfEdge(), nullptr);
        }
    });
    ASSERT_EQ(Edge(9, 8)->FirstHalfEdge()->Loop(), Edge(9, 8)->SecondHalfEdge()->Loop());
    out = Make({shell}, 0, 0.5, 1.0);
    for (znEdge* e : qemtest::Edges(shell))
        EXPECT_NE(e->FirstHalfEdge()->Loop(), e->SecondHalfEdge()->Loop()) << "a bridge is left";
    // Without the bridge nothing holds the inner square: its ring becomes a face of a
    // shell of its own, which is returned too.
    ASSERT_EQ(out.Size(), 2);
    EXPECT_EQ(out[0]->Shell(), shell);
    EXPECT_EQ(qemtest::VertexCount(out[0]->Shell()), 12);
    EXPECT_EQ(qemtest::VertexCount(out[1]->Shell()), 4);
    for (const int i : {0, 1})
        for (znFace* f : qemtest::Faces(out[i]->Shell()))
            EXPECT_EQ(topo::LoopsOf(f).size(), 1u);
}

TEST_F(ZenTest, OutOfRangeRatiosAndAnglesActAsTheirBounds) {
    struct Row {
        double ratio, angle;      // given
        double sameRatio, sameAngle;  // the values they act as
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Row& r : {Row{-1.0, 0.3, 0.0, 0.3}, Row{nan, 0.3, 0.0, 0.3}, Row{0.4, -1.0, 0.4, 0.0},
                         Row{0.4, 4.0, 0.4, M_PI}}) {
        SCOPED_TRACE(std::to_string(r.ratio) + " " + std::to_string(r.angle));
        std::string dumps[2];
        for (int k = 0; k < 2; ++k) {
            TearDown();
            SetUp();
            znShell* shell = BuildShell(TriangleCube(3));
            Make({shell}, 15, k == 0 ? r.ratio : r.sameRatio, k == 0 ? r.angle : r.sameAngle);
            dumps[k] = topo::DumpModel(*model_);
        }
        EXPECT_EQ(dumps[0], dumps[1]);
    }
}

TEST_F(ZenTest, CopiesLinkEveryInputVertexOnceAndTheMeshRoundsAndUndoes) {
    znShell* input = BuildShell(TriangleCube(4));
    InStep([] {});
    const std::string before = topo::DumpModel(*model_);
    std::set<std::int32_t> inputIds;
    for (znVertex* v : topo::VerticesOf(input)) inputIds.insert(v->Id());

    const znArray<znSs*> out = Make({input}, 15, 0.3, M_PI / 4);
    ASSERT_EQ(out.Size(), 1);
    znShell* mesh = out[0]->Shell();
    EXPECT_NE(mesh, input);
    EXPECT_LT(qemtest::VertexCount(mesh), static_cast<int>(inputIds.size()));
    EXPECT_EQ(qemtest::VertexCount(input), static_cast<int>(inputIds.size())) << "the input stays";
    EXPECT_GT(qemtest::FacesNotOf(mesh, 3).size(), 0u) << "quadrilaterals came out";

    std::set<std::int32_t> seen;
    for (znVertex* v : topo::VerticesOf(mesh)) {
        const std::vector<std::int32_t> links = Links(v);
        EXPECT_FALSE(links.empty());
        for (const std::int32_t id : links) {
            EXPECT_TRUE(inputIds.count(id)) << id;
            EXPECT_TRUE(seen.insert(id).second) << id << " in two lists";
        }
        const znArray<znPoint*> points = Ops().GetZentracVertices(v->Point());
        ASSERT_EQ(points.Size(), static_cast<std::int32_t>(links.size()));
        for (std::int32_t i = 0; i < points.Size(); ++i)
            EXPECT_EQ(static_cast<znVertex*>(points[i]->Link())->Id(), links[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(seen, inputIds) << "every input vertex is stood for";
    EXPECT_EQ(Ops().GetZentracVertices(input->VertexRing()->Point()).Size(), 0) << "no link";

    Round(out[0]);
    EXPECT_EQ(topo::CheckInvariants(*model_), "");
    EXPECT_EQ(out[0]->ShapeKind(), 1);

    topo::UndoStep(model_);
    topo::UndoStep(model_);
    EXPECT_EQ(topo::DumpModel(*model_), before);

    InStep([&] {
        znPoint at = eulertopo::At(9, 9, 9);
        znHalfEdge* h = zn_World->Euler()->MakeCs(0, &at);
        EXPECT_THROW(Ops().GetZentracVertices(h->Vertex()->Point()), znErrInvPoint);
    });
}

TEST_F(ZenTest, WithoutCopiesTheInputBecomesTheControlMesh) {
    znShell* input = BuildShell(TriangleCube(4));
    const int vertices = qemtest::VertexCount(input);
    const znArray<znSs*> out = Make({input}, 14, 0.3, M_PI / 4);
    ASSERT_EQ(out.Size(), 1);
    EXPECT_EQ(out[0]->Shell(), input);
    EXPECT_LT(qemtest::VertexCount(input), vertices);
    for (znVertex* v : topo::VerticesOf(input)) EXPECT_TRUE(Links(v).empty());
}

TEST_F(ZenTest, AShellTheReducerRemovesIsLeftOut) {
    znShell* mesh = BuildShell(TriangleCube(2));
    znShell* lone = nullptr;
    InStep([&] {
        znPoint at = eulertopo::At(9, 9, 9);
        lone = zn_World->Euler()->MakeSs(0, &at, nullptr)->Vertex()->Shell();
    });
    const int loneId = lone->Id();
    const znArray<znSs*> out = Make({lone, mesh}, 4, 0.5, 1.0);
    ASSERT_EQ(out.Size(), 1);
    EXPECT_EQ(out[0]->Shell(), mesh);
    EXPECT_EQ(znSsOp0::LiveShell(loneId), nullptr);
}

}  // namespace

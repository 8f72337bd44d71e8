// KWF version 1 writing: the layout of the scene, the shell kinds, the markers of what
// faces cannot carry (each read back into the same model), and the DEF names of the
// materials.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "KwfKit.h"
#include "RoundFixture.h"
#include "vlKWFNames.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znSsOp.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

using kwfkit::KwfTest;

znVertex* VertexAt(const znShell* shell, const znVector& p) {
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        if ((v->Position() - p).IsZero(1e-9)) return v;
    }
    return nullptr;
}

// The edge between the cube's corners at a and b.
znEdge* EdgeAt(const znShell* shell, const znVector& a, const znVector& b) {
    const znArray<znCurve*> between =
        ShapeOps().GetEdgesBetween(VertexAt(shell, a)->Point(), VertexAt(shell, b)->Point());
    return between.Size() > 0 ? static_cast<znEdge*>(between[0]->Link()) : nullptr;
}

// The file index of a corner of the cube: corners are numbered by x, then y, then z.
int CubeIndex(const znVector& p) {
    return (p[0] > 0 ? 4 : 0) + (p[1] > 0 ? 2 : 0) + (p[2] > 0 ? 1 : 0);
}

// "a b" for the edge as it runs, by file index.
std::string EdgeEnds(const znEdge* edge) {
    return std::to_string(CubeIndex(edge->FirstHalfEdge()->Vertex()->Position())) + " " +
           std::to_string(CubeIndex(edge->SecondHalfEdge()->Vertex()->Position()));
}

void TieArch(znEdge* edge, const znVector& lift) {
    const znVector a = edge->FirstHalfEdge()->Vertex()->Position();
    const znVector b = edge->SecondHalfEdge()->Vertex()->Position();
    const znVector controls[4] = {a, a + (b - a) / 3.0 + lift, b - (b - a) / 3.0 + lift, b};
    znCurve arch;
    arch.SetBezier(controls, zn_World->CurrentModel()->Tolerance());
    zn_World->Euler()->TieCurve(edge, &arch);
}

// The cube as a Gregory shell with straight edges, which Bezier curves may replace;
// made inside a step.
znShell* MakeGregoryCube() {
    const znArray<znSs*> built = zn_World->SurfaceShapeOps()->GenerateSsFromPolygons(
        roundtest::PolygonSet(roundtest::Cube()), 0.0, 1, znIndexOut::None());
    return built[0]->Shell();
}

const znVector kA(-1, -1, -1);
const znVector kB(1, -1, -1);
const znVector kC(1, 1, -1);
const znVector kTop(-1, -1, 1);

TEST_F(KwfTest, LayoutOfAPolygonShell) {
    // A cube whose corners are off the grid: x 0.1234567 and 2.1234567, y -0.0000004 and
    // 1.9999996.
    Build(roundtest::Moved(roundtest::Cube(), znVector(1.1234567, 0.9999996, 0.0)));
    const auto written = Written(Model());
    const std::string text = kwfkit::TextOf(*written);
    const auto partition = kwfkit::SceneOf(text);
    EXPECT_EQ(text.rfind("#VRML V2.0 utf8\nTransform\n{\nchildren [", 0), 0u) << text;

    ASSERT_EQ(partition->GetNodeCount(), 2);
    auto* materials = dynamic_cast<VlSwitch*>(partition->GetNode(1));
    ASSERT_NE(materials, nullptr);
    EXPECT_STREQ(materials->GetDefineName(), "VUR_MATERIAL_GROUP");
    EXPECT_EQ(materials->whichChoice.GetValue(), -1);

    const std::vector<VlGroup*> shells = kwfkit::ShellGroups(*partition);
    ASSERT_EQ(shells.size(), 1u);
    ASSERT_EQ(shells[0]->children.GetCount(), 2);
    VlGroup* faces = kwfkit::FacesOf(shells[0]);
    ASSERT_EQ(faces->children.GetCount(), 6);
    VlNode* coordinate = kwfkit::FaceSetOf(faces->children.GetNode(0))->coord.GetValue();
    for (VlNode* shape : faces->children.Values()) {
        VlIndexedFaceSet* set = kwfkit::FaceSetOf(shape);
        EXPECT_EQ(set->coord.GetValue(), coordinate);
        EXPECT_FALSE(set->convex.IsTrue());
        EXPECT_EQ(set->coordIndex.GetCount(), 5);
        EXPECT_EQ(*set->coordIndex.Get(4), -1);
    }
    VlSwitch* markers = kwfkit::MarkersOf(shells[0]);
    EXPECT_EQ(markers->whichChoice.GetValue(), -1);
    EXPECT_EQ(kwfkit::MarkerPicture(markers->choice.GetNode(0)), "TEXT KWF_VERSION_1 KWF_POLYGON");
    EXPECT_EQ(markers->choice.GetCount(), 1);

    // Sorted by x, y, z; each the float nearest to the corner's coordinate, no decimal
    // rounding first (which made -0.0000004 a 0 and 0.1234567 the float of 0.123457),
    // and the text gives back the same floats.
    const auto* points = VlNode::GetMFVec3f(kwfkit::CoordinateOf(kwfkit::ShellGroups(*written)[0]));
    const auto* read = VlNode::GetMFVec3f(kwfkit::CoordinateOf(kwfkit::ShellGroups(*partition)[0]));
    ASSERT_EQ(points->GetCount(), 8);
    ASSERT_EQ(read->GetCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const VlVec3f& p = *points->Get(i);
        EXPECT_EQ(p.x, static_cast<float>((i & 4) != 0 ? 2.1234567 : 0.1234567)) << i;
        EXPECT_EQ(p.y, static_cast<float>((i & 2) != 0 ? 1.9999996 : -0.0000004)) << i;
        EXPECT_EQ(std::signbit(p.y), (i & 2) == 0) << i;
        EXPECT_EQ(p.z, (i & 1) != 0 ? 1.0f : -1.0f) << i;
        const VlVec3f& q = *read->Get(i);
        EXPECT_TRUE(q.x == p.x && q.y == p.y && q.z == p.z) << i;
    }
    // The model is as it was.
    EXPECT_EQ(kw3kit::HistoryPicture(*Model()), "state 0 nodes 0*\n");
}

// A coordinate of -0 goes out as 0, as files written before held it, so that saving such a
// model again gives the same bytes.
TEST_F(KwfTest, NegativeZeroCoordinatesGoOutAsZero) {
    roundtest::Mesh cube = roundtest::Moved(roundtest::Cube(), znVector(1, 1, 0));
    for (znVector& p : cube.points) {
        for (int k = 0; k < 2; ++k) {
            if (p[k] == 0.0) p[k] = -0.0;
        }
    }
    Build(cube);
    const auto written = Written(Model());
    const auto* points = VlNode::GetMFVec3f(kwfkit::CoordinateOf(kwfkit::ShellGroups(*written)[0]));
    ASSERT_EQ(points->GetCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const VlVec3f& p = *points->Get(i);
        EXPECT_FALSE(std::signbit(p.x) || std::signbit(p.y)) << i;
    }
    const std::string text = kwfkit::TextOf(*written);
    std::string spaced = text;
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::istringstream words(spaced);
    int zeros = 0;
    for (std::string word; words >> word;) {
        EXPECT_NE(word, "-0");
        zeros += word == "0" ? 1 : 0;
    }
    EXPECT_GE(zeros, 8) << text;
}

TEST_F(KwfTest, KindsOfShellsAndTheMaterialSwitch) {
    struct Case {
        const char* name;
        std::function<void(znShell*)> make;
        const char* kind;
        bool materialSwitch;
    };
    const Case cases[] = {
        {"polygon", [](znShell*) {}, "KWF_POLYGON", true},
        {"polygon with a shell factor of 0",
         [](znShell* s) { InStep([&] { ShapeOps().SetShellRoundFactor(s->SurfaceSet(), 0.0, 1); }); },
         "KWF_ZENTRAC", true},
        {"rounded", [](znShell* s) { InStep([&] { ShapeOps().RoundShell(s->SurfaceSet()); }); },
         "KWF_GREGORY", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (znShell* s : cmdkit::Shells(Model()))
            InStep([&] { zn_World->Euler()->KillShell(s); });
        znShell* shell = Build(roundtest::Cube());
        c.make(shell);
        const auto partition = kwfkit::SceneOf(kwfkit::TextOf(*Written(Model())));
        const std::vector<VlGroup*> shells = kwfkit::ShellGroups(*partition);
        ASSERT_EQ(shells.size(), 1u);
        EXPECT_EQ(kwfkit::MarkerPicture(kwfkit::MarkersOf(shells[0])->choice.GetNode(0)),
                  std::string("TEXT KWF_VERSION_1 ") + c.kind);
        EXPECT_EQ(partition->GetNodeCount(), c.materialSwitch ? 2 : 1);
    }
}

TEST_F(KwfTest, MarkersCarryWhatFacesCannotAndReadBack) {
    struct Case {
        const char* name;
        // Changes the cube; returns the markers expected after the kind Text.
        std::function<std::vector<std::string>(znShell*)> make;
        int points = 8;
        bool gregory = false;
    };
    const Case cases[] = {
        {"straight edges without factors", [](znShell*) { return std::vector<std::string>{}; }},
        {"an edge factor",
         [](znShell* s) {
             znEdge* e = EdgeAt(s, kA, kB);
             InStep([&] { ShapeOps().SetEdgeRoundFactor(e->Curve(), 0.5); });
             return std::vector<std::string>{"LINE " + EdgeEnds(e) +
                                             " -1 | spec 1 0 0 amb 0.5 tr 0 dif 0.8 0.8 0.8 emi 0 0 0"};
         }},
        {"a half-edge factor on the first side",
         [](znShell* s) {
             znEdge* e = EdgeAt(s, kA, kB);
             InStep([&] { ShapeOps().SetHalfEdgeRoundFactor(e->Curve(), 1, znVector(0.25, 0.5, 0.75)); });
             return std::vector<std::string>{
                 "LINE " + EdgeEnds(e) + " -1 | spec 0 1 0 amb 0.2 tr 0 dif 0.25 0.5 0.75 emi 0 0 0"};
         }},
        {"a half-edge factor on the second side",
         [](znShell* s) {
             znEdge* e = EdgeAt(s, kA, kB);
             InStep([&] { ShapeOps().SetHalfEdgeRoundFactor(e->Curve(), 2, znVector(-0.5, 0, 2)); });
             return std::vector<std::string>{
                 "LINE " + EdgeEnds(e) + " -1 | spec 0 0 1 amb 0.2 tr 0 dif 0.8 0.8 0.8 emi -0.5 0 2"};
         }},
        {"a vertex factor",
         [](znShell* s) {
             InStep([&] { ShapeOps().SetVertexRoundFactor(VertexAt(s, kC)->Point(), 0.25); });
             return std::vector<std::string>{"LINE 6 -1 | spec 0 0 0 amb 0.25 tr 1 dif 0.8 0.8 0.8 emi 0 0 0"};
         }},
        {"a Bezier edge with factors",
         [](znShell* s) {
             znEdge* e = EdgeAt(s, kA, kB);
             InStep([&] {
                 TieArch(e, znVector(0, 0, 0.5));
                 ShapeOps().SetEdgeRoundFactor(e->Curve(), 0.75);
             });
             return std::vector<std::string>{"LINE " + EdgeEnds(e) +
                                             " -1 9 8 -1 | spec 1 0 0 amb 0.75 tr 0 dif 0.8 0.8 0.8 emi 0 0 0"};
         },
         10, true},
        {"two Bezier edges with equal tangents",
         [](znShell* s) {
             // Another edge along x that runs the same way.
             znEdge* e = EdgeAt(s, kA, kB);
             const auto direction = [](const znEdge* edge) {
                 return edge->SecondHalfEdge()->Vertex()->Position() -
                        edge->FirstHalfEdge()->Vertex()->Position();
             };
             znEdge* f = nullptr;
             for (znEdge* r = s->EdgeRing(); r != nullptr && f == nullptr; r = r->Next()) {
                 if (r != e && (direction(r) - direction(e)).IsZero(1e-9)) f = r;
             }
             InStep([&] {
                 TieArch(e, znVector(0, 0, -0.5));
                 TieArch(f, znVector(0, 0, -0.5));
             });
             std::vector<std::string> both = {"LINE " + EdgeEnds(e) + " -1 8 9 -1",
                                              "LINE " + EdgeEnds(f) + " -1 8 9 -1"};
             // In edge-ring order.
             for (znEdge* r = s->EdgeRing(); r != nullptr; r = r->Next()) {
                 if (r == f) std::swap(both[0], both[1]);
                 if (r == e || r == f) break;
             }
             return both;
         },
         10, true},
        {"a closed edge",
         [](znShell* s) {
             InStep([&] {
                 znHalfEdge* h = s->FaceRing()->OuterLoop()->FirstHalfEdge();
                 zn_World->Euler()->Mef(h, h, nullptr);
             });
             return std::vector<std::string>{"LINE * -1 -1", "LINE * -1 -1"};
         },
         10},
        {"two edges on one pair of vertices",
         [](znShell* s) {
             InStep([&] {
                 znHalfEdge* h = s->FaceRing()->OuterLoop()->FirstHalfEdge();
                 zn_World->Euler()->Mef(h, h->Next(), nullptr);
             });
             return std::vector<std::string>{"LINE * -1 -1", "LINE * -1 -1"};
         },
         10},
        {"an edge that makes a loop of a face on its own",
         [](znShell* s) {
             // A strut into a face, made a ring of its own by killing its edge, then an
             // edge out of that lone vertex: the ring's two half-edges follow each other.
             InStep([&] {
                 znFace* face = s->FaceRing();
                 znHalfEdge* h = face->OuterLoop()->FirstHalfEdge();
                 const znVector v = h->Vertex()->Position();
                 const znVector across = h->Next()->Next()->Vertex()->Position();
                 znPoint tip;
                 tip.SetPosition((v + across) / 2.0, 0.0);
                 zn_World->Euler()->Mev(h, &tip, nullptr);
                 zn_World->Euler()->Kemr(h->Prev(), h->Prev()->Mate(), nullptr);
                 znHalfEdge* lone = nullptr;
                 for (znLoop* l = face->LoopRing(); l != nullptr && lone == nullptr; l = l->Next()) {
                     if (l->FirstHalfEdge()->Edge() == nullptr) lone = l->FirstHalfEdge();
                 }
                 ASSERT_NE(lone, nullptr);
                 znPoint end;
                 end.SetPosition((v * 3.0 + across) / 4.0, 0.0);
                 zn_World->Euler()->Mev(lone, &end, nullptr);
             });
             return std::vector<std::string>{"LINE * -1 -1"};
         },
         11},
        {"a face without a surface beside faces with one",
         [](znShell* s) {
             InStep([&] { zn_World->Euler()->DetachSurface(s->FaceRing()); });
             return std::vector<std::string>{};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (znShell* s : cmdkit::Shells(Model()))
            InStep([&] { zn_World->Euler()->KillShell(s); });
        znShell* cube = nullptr;
        if (c.gregory)
            InStep([&] { cube = MakeGregoryCube(); });
        else
            cube = Build(roundtest::Cube());
        const std::vector<std::string> expected = c.make(cube);
        const std::string before = kw3kit::HistoryPicture(*Model()) + topo::DumpModel(*Model());
        const std::string text = kwfkit::TextOf(*Written(Model()));
        const auto partition = kwfkit::SceneOf(text);
        EXPECT_EQ(kw3kit::HistoryPicture(*Model()) + topo::DumpModel(*Model()), before);
        const std::vector<VlGroup*> shells = kwfkit::ShellGroups(*partition);
        ASSERT_EQ(shells.size(), 1u);
        std::vector<std::string> markers = kwfkit::Markers(shells[0]);
        // The index of a split vertex depends on where the kernel puts it.
        for (std::string& m : markers)
            m = std::regex_replace(m, std::regex("^LINE [0-9]+ -1 -1$"), "LINE * -1 -1");
        EXPECT_EQ(markers, expected);
        const VlNode* coordinate =
            kwfkit::FaceSetOf(kwfkit::FacesOf(shells[0])->children.GetNode(0))->coord.GetValue();
        EXPECT_EQ(VlNode::GetMFVec3f(const_cast<VlNode*>(coordinate))->GetCount(), c.points);

        znModel* back = Read(text);
        EXPECT_EQ(kwfkit::DumpWithoutGroups(*back), kwfkit::DumpWithoutGroups(*Model()));
        EXPECT_EQ(topo::CheckStructure(*back), "");
    }
}

TEST_F(KwfTest, VerticesAreNumberedByPositionWhateverTheirIds) {
    // The writer finds a vertex's number from where its id points; ids that run against
    // the positions, or that all point at a few places, give the same file.
    znShell* grid = Build(roundtest::Grid(16, 16));
    std::vector<znVertex*> vertices;
    for (znVertex* v = grid->VertexRing(); v != nullptr; v = v->Next())
        vertices.push_back(v);
    std::vector<int> ids;
    for (const znVertex* v : vertices)
        ids.push_back(v->Id());
    struct Restore {
        std::vector<znVertex*>& vertices;
        std::vector<int>& ids;
        ~Restore() {
            for (std::size_t k = 0; k < vertices.size(); ++k)
                vertices[k]->SetId(ids[k]);
        }
    } restore{vertices, ids};
    const std::string expected = kwfkit::TextOf(*Written(Model()));
    const int count = static_cast<int>(vertices.size());
    const struct {
        const char* name;
        std::function<int(int)> id;  // of the k-th vertex of the ring
    } cases[] = {
        {"ids against the ring", [&](int k) { return count - k; }},
        {"ids that share their low bits", [](int k) { return (k + 1) * 65536; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < count; ++k)
            vertices[static_cast<std::size_t>(k)]->SetId(c.id(k));
        EXPECT_EQ(kwfkit::TextOf(*Written(Model())), expected);
    }
}

TEST_F(KwfTest, BezierTangentsAreThreeTimesTheControlLegs) {
    znShell* cube = nullptr;
    InStep([&] { cube = MakeGregoryCube(); });
    znEdge* e = EdgeAt(cube, kA, kTop);
    InStep([&] { TieArch(e, znVector(0.5, 0.25, 0)); });
    const auto partition = kwfkit::SceneOf(kwfkit::TextOf(*Written(Model())));
    const VlGroup* shell = kwfkit::ShellGroups(*partition)[0];
    const auto* points = VlNode::GetMFVec3f(
        kwfkit::FaceSetOf(kwfkit::FacesOf(const_cast<VlGroup*>(shell))->children.GetNode(0))
            ->coord.GetValue());
    ASSERT_EQ(points->GetCount(), 10);
    // The marker names the tangents 3(P1 - P0) and 3(P3 - P2), here (b - a) + 3 lift and
    // (b - a) - 3 lift, as extra points; sorted by x, the end tangent comes first.
    const VlSwitch* markers = kwfkit::MarkersOf(const_cast<VlGroup*>(shell));
    ASSERT_EQ(markers->choice.GetCount(), 2);
    const auto* line = dynamic_cast<VlIndexedLineSet*>(
        dynamic_cast<VlShape*>(markers->choice.GetNode(1))->geometry.GetValue());
    EXPECT_EQ(kwfkit::Numbers(line->coordIndex), EdgeEnds(e) + " -1 9 8 -1");
    const float dz = CubeIndex(e->FirstHalfEdge()->Vertex()->Position()) == 0 ? 2.0f : -2.0f;
    const VlVec3f start = *points->Get(9);
    const VlVec3f end = *points->Get(8);
    EXPECT_EQ(start.x, 1.5f);
    EXPECT_EQ(start.y, 0.75f);
    EXPECT_EQ(start.z, dz);
    EXPECT_EQ(end.x, -1.5f);
    EXPECT_EQ(end.y, -0.75f);
    EXPECT_EQ(end.z, dz);
}

TEST_F(KwfTest, FacesWithoutASurfaceGoOutWhereABorderPassesAVertexTwice) {
    // Two inner quads of a grid without a surface, meeting at a vertex only, so the
    // border between the faces with and without a surface passes it twice.
    znShell* grid = Build(roundtest::Grid(4, 4));
    int detached = 0;
    InStep([&] {
        for (znFace* f = grid->FaceRing(); f != nullptr; f = f->Next()) {
            if (f->Surface() == nullptr) continue;
            znVector sum(0, 0, 0);
            const znHalfEdge* h = f->OuterLoop()->FirstHalfEdge();
            do {
                sum = sum + h->Vertex()->Position();
                h = h->Next();
            } while (h != f->OuterLoop()->FirstHalfEdge());
            const znVector middle = sum / 4.0;
            if ((middle - znVector(1.5, 1.5, 0)).IsZero(1e-9) ||
                (middle - znVector(2.5, 2.5, 0)).IsZero(1e-9)) {
                ++detached;
                zn_World->Euler()->DetachSurface(f);
            }
        }
    });
    ASSERT_EQ(detached, 2);
    ASSERT_EQ(grid->SurfaceSet()->ClassifyBoundary(nullptr), 2);
    const std::string text = kwfkit::TextOf(*Written(Model()));
    const auto partition = kwfkit::SceneOf(text);
    const std::vector<VlGroup*> shells = kwfkit::ShellGroups(*partition);
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_EQ(kwfkit::FacesOf(shells[0])->children.GetCount(), 14);
    // The two quads and the face the builder closed the grid's border with.
    std::vector<int> corners;
    for (const std::string& m : kwfkit::Markers(shells[0])) {
        EXPECT_TRUE(std::regex_match(m, std::regex("FACE ([0-9]+ )+-1 -1"))) << m;
        corners.push_back(static_cast<int>(std::count(m.begin(), m.end(), ' ')) - 2);
    }
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<int>{4, 4, 16}));
    znModel* back = Read(text);
    EXPECT_EQ(kwfkit::DumpWithoutGroups(*back), kwfkit::DumpWithoutGroups(*Model()));
}

TEST_F(KwfTest, AFaceWithAHoleListsItsLoopsInOneFaceSet) {
    // Read from a face set of two loops, written back as one.
    const std::string text =
        "#VRML V2.0 utf8\n"
        "Group { children [ Group { children [ Shape { geometry IndexedFaceSet {\n"
        "  coord Coordinate { point [ 0 0 0, 4 0 0, 4 4 0, 0 4 0, 1 1 0, 1 3 0, 3 3 0, 3 1 0 ] }\n"
        "  coordIndex [ 0 1 2 3 -1 4 5 6 7 -1 ] } }\n"
        "  Shape { geometry IndexedFaceSet { coord Coordinate { point [] } coordIndex [ 3 2 1 0 -1 ] } }\n"
        "] }\n"
        "Switch { choice [ Shape { geometry Text { string [ \"KWF_VERSION_1\" \"KWF_POLYGON\" ] } } ] }\n"
        "] }\n";
    znModel* read = Read(text);
    ASSERT_EQ(cmdkit::Shells(read).size(), 1u);
    const std::string dump = exchange::Dump(*read, exchange::SinglePrecision());
    EXPECT_NE(dump.find("hole"), std::string::npos) << dump;
    const auto partition = kwfkit::SceneOf(kwfkit::TextOf(*vlWriteKWFFile(read->GetShells())));
    std::vector<std::string> loops;
    for (VlNode* shape : kwfkit::FacesOf(kwfkit::ShellGroups(*partition)[0])->children.Values())
        loops.push_back(kwfkit::Numbers(kwfkit::FaceSetOf(shape)->coordIndex));
    ASSERT_EQ(loops.size(), 2u);
    const int holed = std::count_if(loops.begin(), loops.end(), [](const std::string& l) {
        return std::regex_match(l, std::regex("([0-9]+ ){4}-1 ([0-9]+ ){4}-1"));
    });
    EXPECT_EQ(holed, 1) << loops[0] << " / " << loops[1];
}

TEST_F(KwfTest, MaterialNamesBecomeUniqueIdentifiers) {
    struct Case {
        const char* name;
        int index;
        bool withSwitch;
        std::vector<std::string> taken;
        const char* label;
    };
    const Case cases[] = {
        {"Red", 2, true, {}, "VUR_Red"},
        {"VUR_Blue", 2, true, {}, "VUR_Blue"},
        {"", 3, true, {}, "VUR_3"},
        {"12", 3, true, {}, "VUR_3"},
        {"12a", 3, true, {}, "VUR_3"},
        {"VUR_7", 3, true, {}, "VUR_3"},
        {"DEF_MATERIAL", 4, true, {}, "VUR_4"},
        {"VUR_DEF_MATERIAL", 4, true, {}, "VUR_DEF_MATERIAL"},
        {"MATERIAL_GROUP", 5, true, {"VUR_MATERIAL_GROUP"}, "VUR_5"},
        {"Red", 6, true, {"VUR_Red"}, "VUR_6"},
        {"dark red.1", 2, true, {}, "VUR_dark_red_1"},
        {"say \"hi\"", 2, true, {}, "VUR_say__hi_"},
        {"Red", 2, false, {}, "Red"},
        {"12", 2, false, {}, ""},
        {"", 2, false, {}, ""},
        {"-x", 2, false, {}, "_x"},
        {"Red", 6, false, {"Red"}, "Red_6"},
        {"\xE8\xB5\xA4", 2, false, {}, "\xE8\xB5\xA4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.withSwitch ? " with the Switch" : ""));
        const std::unordered_set<std::string> taken(c.taken.begin(), c.taken.end());
        EXPECT_EQ(vlkwf::MaterialLabel(c.name, c.index, c.withSwitch, taken), c.label);
    }
    // Cut at 255 bytes without splitting a character.
    const std::string long_ = std::string(253, 'a') + "\xE8\xB5\xA4";
    EXPECT_EQ(vlkwf::ToIdentifier(long_), std::string(253, 'a'));
}

TEST_F(KwfTest, FaceMaterialsAreSharedAndNamedInTheSwitch) {
    znShell* cube = Build(roundtest::Cube());
    const znVector red(1, 0, 0);
    const znVector black(0, 0, 0);
    InStep([&] {
        Scene()->SetMaterial(Model(), znMaterial("Red", 0.3, &red, &black, 0.1, &black, 0.0), 0);
        Scene()->SetMaterial(Model(), znMaterial("Red", 0.3, &red, &black, 0.1, &black, 0.0), 0);
        Scene()->SetMaterial(Model(), znMaterial(nullptr, 0.3, &red, &black, 0.1, &black, 0.0), 0);
        int i = 0;
        for (znFace* f = cube->FaceRing(); f != nullptr; f = f->Next(), ++i)
            Scene()->SetMaterialIndex(f, i < 2 ? 1 : 2);
    });
    const std::string text = kwfkit::TextOf(*Written(Model()));
    const auto partition = kwfkit::SceneOf(text);
    std::vector<std::string> faceMaterials;
    for (VlNode* shape : kwfkit::FacesOf(kwfkit::ShellGroups(*partition)[0])->children.Values()) {
        auto* appearance =
            dynamic_cast<VlAppearance*>(dynamic_cast<VlShape*>(shape)->appearance.GetValue());
        ASSERT_NE(appearance, nullptr);
        faceMaterials.push_back(appearance->material.GetValue()->GetDefineName());
    }
    EXPECT_EQ(std::count(faceMaterials.begin(), faceMaterials.end(), "VUR_Red"), 2);
    EXPECT_EQ(std::count(faceMaterials.begin(), faceMaterials.end(), "VUR_2"), 4);
    auto* materials = dynamic_cast<VlSwitch*>(partition->GetNode(1));
    std::vector<std::string> names;
    for (VlNode* choice : materials->choice.Values()) {
        auto* appearance =
            dynamic_cast<VlAppearance*>(dynamic_cast<VlShape*>(choice)->appearance.GetValue());
        names.push_back(appearance->material.GetValue()->GetDefineName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"VUR_DEF_MATERIAL", "VUR_Red", "VUR_2", "VUR_3"}));
    // Written once each, then used.
    EXPECT_EQ(kwfkit::Occurrences(text, "DEF VUR_Red "), 1);
    EXPECT_EQ(kwfkit::Occurrences(text, "USE VUR_Red"), 2);

    // Read back: the faces' two entries under the names the file gives them.
    znModel* back = Read(text);
    std::vector<std::string> entries;
    for (int i = 1; i <= Scene()->GetMaterialCount(back, nullptr); ++i)
        entries.push_back(Scene()->GetMaterial(back, i).Name());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"VUR_2", "VUR_Red"}));
}

}  // namespace

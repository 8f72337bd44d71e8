// Reverse rounding: the matrix rows against the forward core, polygon shells rounded and
// turned back, the fitted half-edge factors, the tangents it starts from, refusals, and
// the writer's use inside a dropped history mark.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ModelDump.h"
#include "RoundFixture.h"
#include "TopologyWorld.h"
#include "znAtData.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSparMat.h"
#include "znSsOp0.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using roundtest::Mesh;
using roundtest::RoundFixture;

::testing::AssertionResult Near(const znVector& a, const znVector& b, double tol) {
    if ((a - b).Length() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.GetX() << ", " << a.GetY() << ", " << a.GetZ() << ") vs (" << b.GetX()
           << ", " << b.GetY() << ", " << b.GetZ() << ")";
}

Mesh Tetrahedron() {
    return {{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}},
            {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}}};
}

// A triangular prism: bottom corners 0 to 2, top corners 3 to 5 above them.
Mesh Prism() {
    return {{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {0, 2, 2}},
            {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}}};
}

Mesh Grid6() {
    return roundtest::Grid(6, 6);
}
// One row of quads: its four corners have two edges each, all of them border edges.
Mesh Strip() {
    return roundtest::Grid(4, 1);
}
// Two vertices of two edges inside a closed shell.
Mesh SplitCube() {
    return roundtest::CubeWithSplitEdge(2);
}

// Every corner moved by up to amount along each axis, the same for the same seed.
Mesh Jittered(Mesh m, double amount, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> offset(-amount, amount);
    for (znVector& p : m.points) {
        const double x = offset(random), y = offset(random), z = offset(random);
        p += znVector(x, y, z);
    }
    return m;
}

void Sharpen(RoundFixture& f, int a, int b) {
    RoundFixture::SetReal(f.Edge(a, b), "E@RndFact", {0.0});
}

struct UnroundCase {
    const char* name;
    Mesh (*mesh)();
    // Recorded factors set on the polygon shell in a step before anything else.
    std::function<void(RoundFixture&)> factors;
    // The sharp counts that occur at the shell's vertices.
    std::set<int> sharpCounts;
    // Whether the round trip of the exact mesh fits the default factor everywhere.
    bool defaultFits;
};

void PrintTo(const UnroundCase& c, std::ostream* os) {
    *os << c.name;
}

const UnroundCase kCases[] = {
    {"Cube", roundtest::Cube, [](RoundFixture&) {}, {0}, true},
    {"Tetrahedron", Tetrahedron, [](RoundFixture&) {}, {0}, true},
    {"GridWithBareBorder", Grid6, [](RoundFixture&) {}, {0, 2}, true},
    // Creases all round the bottom and along one top edge: the bottom corners sit between
    // two creases, two top corners beside one and the third beside none.
    {"PrismWithCreases", Prism,
     [](RoundFixture& f) {
         Sharpen(f, 0, 1);
         Sharpen(f, 1, 2);
         Sharpen(f, 2, 0);
         Sharpen(f, 3, 4);
     },
     {0, 1, 2}, false},
    {"StripWithTwoEdgeCorners", Strip, [](RoundFixture&) {}, {2}, true},
    {"CubeWithTwoEdgeVertices", SplitCube, [](RoundFixture&) {}, {0}, false},
    {"ShellFactorHalfInTwoValues", roundtest::Cube,
     [](RoundFixture& f) { RoundFixture::SetReal(f.Vertex(0)->Shell(), "S@RndFact", {0.5, 0.0}); },
     {0}, true},
    // A sharp corner keeps its place; its three edges are creases for their other ends.
    {"CubeWithASharpCorner", roundtest::Cube,
     [](RoundFixture& f) { RoundFixture::SetReal(f.Vertex(6), "V@RndFact", {0.0}); },
     {0, 3}, false},
};

std::vector<znVertex*> VerticesOf(const znShell* s) {
    std::vector<znVertex*> out;
    for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
        out.push_back(v);
    return out;
}

std::vector<znVector> PositionsOf(const znShell* s) {
    std::vector<znVector> out;
    for (const znVertex* v : VerticesOf(s))
        out.push_back(v->Position());
    return out;
}

// Every half-edge of the shell's faces.
std::vector<znHalfEdge*> HalfEdgesOf(const znShell* s) {
    std::vector<znHalfEdge*> out;
    for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
        for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
            znHalfEdge* h = l->FirstHalfEdge();
            do {
                if (h->Edge() != nullptr) out.push_back(h);
                h = h->Next();
            } while (h != l->FirstHalfEdge());
        }
    }
    return out;
}

// The names of the rounding temporaries still on the shell's vertices, loops and
// half-edges: any "V%" name, "L%RndCen" and "H%RndVec".
std::set<std::string> TemporariesOn(const znShell* s) {
    std::set<std::string> out;
    const auto scan = [&](const znElem* e, const char* prefix) {
        const znArray<znAtDataPtr> attrs = e->GetAttrList();
        for (int i = 0; i < attrs.Size(); ++i) {
            const char* name = attrs[i]->Name();
            if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) out.insert(name);
        }
    };
    for (const znVertex* v : VerticesOf(s))
        scan(v, "V%");
    for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next())
        for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next())
            scan(l, "L%RndCen");
    for (const znHalfEdge* h : HalfEdgesOf(s))
        scan(h, "H%RndVec");
    return out;
}

// The half-edges that carry a factor, with it.
std::vector<std::pair<znHalfEdge*, znVector>> FactorsOn(const znShell* s) {
    std::vector<std::pair<znHalfEdge*, znVector>> out;
    for (znHalfEdge* h : HalfEdgesOf(s)) {
        int present = 0;
        const znVector f = znSsOp0::HalfEdgeRoundFactor(h, &present);
        if (present != 0) out.emplace_back(h, f);
    }
    return out;
}

class UnroundTest : public RoundFixture {
  protected:
    void Unround(znSs* ss) {
        InStep([&] { Ops().UpdateRoundShell(ss); });
    }
    // Builds the case's mesh with its factors and answers a rounded copy of it; source
    // receives the polygon shell it was copied from.
    znSs* RoundedCopy(const UnroundCase& c, const Mesh& mesh, znSs** source) {
        *source = Build(mesh);
        InStep([&] { c.factors(*this); });
        znSs* copy = nullptr;
        InStep([&] { copy = Ops().CopyShell(*source); });
        Round(copy);
        return copy;
    }
};

class UnroundCases : public UnroundTest, public ::testing::WithParamInterface<UnroundCase> {};

// The rows, applied to random control positions, give what the forward core rounds them
// to, vertex by vertex.
TEST_P(UnroundCases, RowsGiveTheForwardRoundedPositions) {
    const UnroundCase& c = GetParam();
    for (unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        znSs* ss = Build(Jittered(c.mesh(), 0.2, seed));
        InStep([&] { c.factors(*this); });
        const std::vector<znVertex*> vertices = VerticesOf(ss->Shell());
        const int count = static_cast<int>(vertices.size());
        znSsOp0::VertexRows rows;
        for (int i = 0; i < count; ++i)
            rows.emplace(vertices[static_cast<std::size_t>(i)], i);

        znSparMat matrix(count);
        std::vector<znVector> rounded;
        std::set<int> sharpCounts;
        for (int i = 0; i < count; ++i) {
            znVertex* v = vertices[static_cast<std::size_t>(i)];
            int sharpVertex = 0;
            std::vector<int> sharp;
            std::vector<double> ratios;
            const int j = Ops().CornerRatios(v, &sharpVertex, sharp, ratios);
            sharpCounts.insert(j);
            znSsOp0::RoundMatrixRow(v, j, sharpVertex, sharp, ratios, matrix, i, rows);
            znVector H;
            Ops().RoundVertex(v, j, sharpVertex, sharp, ratios, H, nullptr, nullptr);
            rounded.push_back(H);
        }
        EXPECT_EQ(sharpCounts, c.sharpCounts);

        std::vector<double> p(static_cast<std::size_t>(count)), mp(p.size());
        for (int axis = 0; axis < 3; ++axis) {
            for (std::size_t i = 0; i < p.size(); ++i)
                p[i] = vertices[i]->Position()[axis];
            matrix.Multiply(p.data(), mp.data(), 0);
            for (std::size_t i = 0; i < p.size(); ++i)
                EXPECT_NEAR(mp[i], rounded[i][axis], 1e-12) << "vertex " << i << " axis " << axis;
        }
    }
}

// Round, turn back, round again: the control positions and then the rounded positions
// come back; a symmetric or flat shell fits no factor of its own.
TEST_P(UnroundCases, RoundTripGivesBackTheControlMesh) {
    const UnroundCase& c = GetParam();
    for (double jitter : {0.0, 0.1}) {
        SCOPED_TRACE(jitter);
        znSs* source = nullptr;
        znSs* copy = RoundedCopy(c, Jittered(c.mesh(), jitter, 7), &source);
        const std::vector<znVector> control = PositionsOf(source->Shell());
        const std::vector<znVector> gregory = PositionsOf(copy->Shell());

        Unround(copy);
        EXPECT_EQ(copy->ShapeKind(), 0);
        const std::vector<znVector> back = PositionsOf(copy->Shell());
        ASSERT_EQ(back.size(), control.size());
        for (std::size_t i = 0; i < back.size(); ++i)
            EXPECT_TRUE(Near(back[i], control[i], 1e-6)) << "vertex " << i;
        if (jitter == 0.0 && c.defaultFits) {
            EXPECT_TRUE(FactorsOn(copy->Shell()).empty());
        }
        EXPECT_TRUE(TemporariesOn(copy->Shell()).empty());

        Round(copy);
        const std::vector<znVector> again = PositionsOf(copy->Shell());
        for (std::size_t i = 0; i < again.size(); ++i)
            EXPECT_TRUE(Near(again[i], gregory[i], 1e-6)) << "vertex " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnroundCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UnroundCase>& i) {
                             return std::string(i.param.name);
                         });

// A factor that moved an edge point within its face's plane is found again from the
// tangent it gave; nothing else gets one.
TEST_F(UnroundTest, FitFindsTheFactorThatShapedTheTangent) {
    const UnroundCase flat{"Grid", [] { return roundtest::Grid(4, 4); },
                           [](RoundFixture& f) {
                               SetVector(f.HalfEdge(6, 7), "H@RndFact", znVector(0.2, 1.1, 0.0));
                           },
                           {},
                           false};
    znSs* source = nullptr;
    znSs* copy = RoundedCopy(flat, flat.mesh(), &source);
    Unround(copy);
    const auto factors = FactorsOn(copy->Shell());
    ASSERT_EQ(factors.size(), 1u);
    // The copy's half-edge between the copies of corners 6 and 7.
    const znVertex* from = factors[0].first->Vertex();
    const znVertex* to = factors[0].first->Next()->Vertex();
    EXPECT_TRUE(Near(from->Position(), znVector(1, 1, 0), 1e-6));
    EXPECT_TRUE(Near(to->Position(), znVector(2, 1, 0), 1e-6));
    EXPECT_TRUE(Near(factors[0].second, znVector(0.2, 1.1, 0.0), 1e-6));
}

// The shell factor's form decides whether the half-edge factors are fitted: a factor
// left on the Gregory shell, which its tangents never saw, is fitted away unless the
// shell factor holds one value.
TEST_F(UnroundTest, OneValueShellFactorKeepsEveryHalfEdgeFactor) {
    struct Row {
        const char* name;
        std::vector<double> shellFactor;  // empty: none
        bool kept;
    } rows[] = {
        {"absent", {}, false},
        {"two values", {0.0, 0.0}, false},
        {"one value", {0.0}, true},
    };
    const znVector stale(0.3, 0.5, 0.2);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        znSs* ss = Build(roundtest::Cube());
        Round(ss);
        znHalfEdge* he = HalfEdge(6, 7);
        InStep([&] {
            SetVector(he, "H@RndFact", stale);
            if (!r.shellFactor.empty()) SetReal(ss->Shell(), "S@RndFact", r.shellFactor);
        });
        Unround(ss);
        const auto factors = FactorsOn(ss->Shell());
        if (r.kept) {
            ASSERT_EQ(factors.size(), 1u);
            EXPECT_EQ(factors[0].first, he);
            EXPECT_TRUE(Near(factors[0].second, stale, 0.0));
        } else {
            EXPECT_TRUE(factors.empty());
        }
        EXPECT_TRUE(TemporariesOn(ss->Shell()).empty());
    }
}

// The tangents read off the Gregory shell are the ones the rounding built its curves
// from, oriented along each half-edge; straight edges give their chords.
TEST_F(UnroundTest, RoundVectorsAreTheRoundingsTangents) {
    for (bool sharpCorners : {false, true}) {
        SCOPED_TRACE(sharpCorners);
        znSs* ss = Build(Jittered(roundtest::Cube(), 0.2, 3));
        if (sharpCorners) {
            InStep([&] {
                for (znVertex* v : vertices_)
                    SetReal(v, "V@RndFact", {0.0});
            });
        }
        std::vector<std::pair<znHalfEdge*, znVector>> expected;
        for (znVertex* v : VerticesOf(ss->Shell())) {
            int sharpVertex = 0;
            std::vector<int> sharp;
            std::vector<double> ratios;
            const int j = Ops().CornerRatios(v, &sharpVertex, sharp, ratios);
            znVector H;
            const std::vector<znVector> T =
                Ops().RoundVertex(v, j, sharpVertex, sharp, ratios, H, nullptr, nullptr);
            znHalfEdge* he = v->HalfEdge();
            for (const znVector& t : T) {
                expected.emplace_back(he, t);
                he = he->Mate()->Next();
            }
        }
        Round(ss);
        topo::OpenStep(model_);
        znSsOp0::SetRoundVectors(ss->Shell());
        ASSERT_EQ(expected.size(), 24u);
        for (const auto& [he, t] : expected) {
            const znAtDataPtr value = he->GetAttr("H%RndVec");
            ASSERT_TRUE(value);
            const znVector got = static_cast<const znVector*>(value->Data())[0];
            EXPECT_TRUE(Near(got, t, 1e-12));
            if (sharpCorners) {
                const znVector chord = he->Next()->Vertex()->Position() - he->Vertex()->Position();
                EXPECT_TRUE(Near(got, chord, 1e-12));
            }
        }
        topo::CloseStep(model_);
        EXPECT_TRUE(TemporariesOn(ss->Shell()).empty());
    }
}

// Loop centres stored earlier in the step are the Gregory shell's, not the control
// mesh's: the fit must not take them.
TEST_F(UnroundTest, FitIgnoresLoopCentresStoredEarlierInTheStep) {
    znSs* ss = Build(roundtest::Cube());
    Round(ss);
    InStep([&] {
        Ops().RoundLoopPoints(ss->Shell(), 0);
        Ops().UpdateRoundShell(ss);
        EXPECT_TRUE(FactorsOn(ss->Shell()).empty());
        EXPECT_TRUE(TemporariesOn(ss->Shell()).empty());
    });
}

TEST_F(UnroundTest, RefusesShellsThatAreNotGregoryShellsBeforeAnyChange) {
    znSs* polygon = Build(roundtest::Cube());
    znSs* composite = Build(roundtest::Cube());
    InStep([&] { zn_World->Euler()->SetShellShape(composite->Shell(), -1, 2); });
    for (znSs* ss : {polygon, composite}) {
        const std::string before = topo::DumpModel(*model_);
        InStep([&] { EXPECT_THROW(Ops().UpdateRoundShell(ss), znErrInvSsType); });
        EXPECT_EQ(topo::DumpModel(*model_), before);
    }
    InStep([&] { EXPECT_THROW(Ops().UpdateRoundShell(nullptr), znErrTempElem); });
}

TEST_F(UnroundTest, OneVertexShellKeepsItsPosition) {
    const znVector at(0.25, -3.5, 7.0);
    znHalfEdge* he = nullptr;
    InStep([&] {
        znPoint point;
        point.SetPosition(at, 0.0);
        he = zn_World->Euler()->MakeSs(1, &point, nullptr);
    });
    ASSERT_NE(he, nullptr);
    znShell* shell = he->Vertex()->Shell();
    znSs* ss = shell->SurfaceSet();
    ASSERT_EQ(ss->ShapeKind(), 1);
    Unround(ss);
    EXPECT_EQ(ss->ShapeKind(), 0);
    EXPECT_TRUE(Near(he->Vertex()->Position(), at, 0.0));
}

// The writer turns a Gregory shell into its control mesh inside a mark that it drops:
// the Gregory shell comes back exactly, and no rounding temporary is left behind.
TEST_F(UnroundTest, DroppedMarkGivesTheGregoryShellBack) {
    Mesh pulled = roundtest::Cube();
    pulled.points[6] = znVector(1.3, 1.2, 1.4);
    znSs* ss = Build(pulled);
    InStep([&] {
        SetReal(Edge(0, 1), "E@RndFact", {0.5});
        SetVector(HalfEdge(4, 5), "H@RndFact", znVector(0.1, 0.9, 0.0));
    });
    Round(ss);
    const std::string before = topo::DumpModel(*model_);

    topo::OpenStep(model_);
    znHstOp& history = *zn_World->HistoryOps();
    const int mark = history.NewMark();
    Ops().UpdateRoundShell(ss);
    EXPECT_EQ(ss->ShapeKind(), 0);
    EXPECT_FALSE(FactorsOn(ss->Shell()).empty());
    EXPECT_TRUE(TemporariesOn(ss->Shell()).empty());
    history.DropMark(mark);
    topo::CloseStep(model_);

    EXPECT_EQ(ss->ShapeKind(), 1);
    EXPECT_TRUE(TemporariesOn(ss->Shell()).empty());
    EXPECT_EQ(topo::DumpModel(*model_), before);
}

}  // namespace

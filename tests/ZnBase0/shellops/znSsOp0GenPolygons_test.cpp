// Shells from indexed polygon sets: laminas per polygon, corners that coincide, the turn
// at the end, sewing by position or by input point with the report of which vertex point
// stands for each input point, texture coordinates on the corners, and malformed sets
// refused before anything is made.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "GenKit.h"
#include "znAtValues.h"
#include "znPolygon.h"

namespace {

using shellops::Near;
using shellops::GenTest;

znPolygon Set(const std::vector<znVector>& points, const std::vector<std::int32_t>& runs,
              std::uint32_t flags = znPolygon::kOrientation) {
    znPolygon g;
    for (const znVector& p : points)
        g.Points().Append(p);
    for (std::int32_t i : runs)
        g.PointRuns().Append(i);
    g.SetFlags(flags);
    return g;
}

const std::vector<znVector> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

class GenPolygonsTest : public GenTest {
  protected:
    static znArray<znSs*> Generate(const znPolygon& set, double tolerance,
                                   znIndexOut out = znIndexOut::None(), int kind = 0) {
        return S().GenerateSsFromPolygons(set, tolerance, kind, out);
    }
    // The first component of the texture coordinate on the half-edge of the face that
    // leaves each point in turn; -1 where it has none.
    static std::vector<double> CornerCoords(const znFace* face, const std::vector<znVector>& at) {
        std::vector<double> out;
        for (const znVector& p : at) {
            double value = -2.0;
            for (znHalfEdge* h : topo::HalfEdgesOf(face->OuterLoop())) {
                if (!Near(h->Vertex()->Position(), p)) continue;
                const znAtDataPtr v = h->GetAttr("H@TxtCrd");
                value = v.Get() != nullptr ? static_cast<const znVector*>(v->Data())[0][0] : -1.0;
            }
            out.push_back(value);
        }
        return out;
    }
    static void RegisterTexture() {
        zn_World->RegisterAttrType(znAtDataPtr(new znAtVector("H@TxtCrd")).Get());
    }
    // Whether every surfaced face's normal points away from the centre.
    static bool FacesOut(const znShell* shell, const znVector& centre) {
        for (znFace* f : Faces(shell, true)) {
            const std::vector<znHalfEdge*> hs = topo::HalfEdgesOf(f->OuterLoop());
            znVector mid(0, 0, 0);
            for (znHalfEdge* h : hs)
                mid = mid + h->Vertex()->Position();
            mid = mid * (1.0 / static_cast<double>(hs.size()));
            if (NormalOf(f) * (mid - centre) <= 0.0) return false;
        }
        return true;
    }
};

TEST_F(GenPolygonsTest, PolygonsBecomeLaminasAndAreSewn) {
    const std::vector<znVector> twoTriangles = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Two unit squares 0.01 apart: only a tolerance that bridges the gap sews them.
    const std::vector<znVector> gapped = {{0, 0, 0},    {1, 0, 0},    {1, 1, 0},   {0, 1, 0},
                                          {1.01, 0, 0}, {2.01, 0, 0}, {2.01, 1, 0}, {1.01, 1, 0}};
    // A square above two half-size squares: the middle corner below lies on its edge.
    const std::vector<znVector> tee = {{0, 0, 0},  {2, 0, 0},  {2, 2, 0},  {0, 2, 0},
                                       {0, -1, 0}, {1, -1, 0}, {1, 0, 0},  {2, -1, 0}};
    const std::vector<std::int32_t> teeRuns = {0, 1, 2, 3, -1, 4, 5, 6, 0, -1, 5, 7, 1, 6};
    const struct Case {
        const char* label;
        znPolygon set;
        double tolerance;
        znIndexOut::Mode mode;
        std::vector<std::string> counts;  // "V E F L" per resulting shell
        std::vector<int> bare;            // bare faces per resulting shell
    } cases[] = {
        {"no points", Set({}, {}), 0.0, znIndexOut::kNone, {}, {}},
        {"runs of fewer than three distinct corners",
         Set(kSquare, {0, 1, -1, 2, 2, 3, -1, -1, 0, 1, 0, -1, 3, 3, 3}), 0.0, znIndexOut::kNone,
         {}, {}},
        {"a repeated point loses its zero-length edge", Set(kSquare, {0, 1, 1, 2, 3, 0}), 0.0,
         znIndexOut::kNone, {"4 4 2 2"}, {1}},
        {"index mode keeps the zero-length edges", Set(kSquare, {0, 1, 1, 2, 3}), 0.0,
         znIndexOut::kArray, {"5 5 2 2"}, {1}},
        {"two triangles on a shared edge", Set(twoTriangles, {0, 1, 2, -1, 0, 2, 3}), 0.0,
         znIndexOut::kNone, {"4 5 3 3"}, {1}},
        {"two triangles by input point", Set(twoTriangles, {0, 1, 2, -1, 0, 2, 3}), 0.0,
         znIndexOut::kArray, {"4 5 3 3"}, {1}},
        {"a gap below the tolerance", Set(gapped, {0, 1, 2, 3, -1, 4, 5, 6, 7}), 0.02,
         znIndexOut::kNone, {"6 7 3 3"}, {1}},
        {"a gap below a relative tolerance", Set(gapped, {0, 1, 2, 3, -1, 4, 5, 6, 7}), -0.01,
         znIndexOut::kNone, {"6 7 3 3"}, {1}},
        {"the fixed tolerance ignores the one given", Set(gapped, {0, 1, 2, 3, -1, 4, 5, 6, 7}),
         0.02, znIndexOut::kFixedTolerance, {"4 4 2 2", "4 4 2 2"}, {1, 1}},
        {"a vertex on an edge splits it", Set(tee, teeRuns), 0.0, znIndexOut::kNone,
         {"8 10 4 4"}, {1}},
        {"the fixed tolerance splits no edge", Set(tee, teeRuns), 0.0,
         znIndexOut::kFixedTolerance, {"4 4 2 2", "6 7 3 3"}, {1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        UndoneAfter([&] {
            znArray<znPoint*> report;
            const znIndexOut out = k.mode == znIndexOut::kArray ? znIndexOut::Into(report)
                                   : k.mode == znIndexOut::kFixedTolerance
                                       ? znIndexOut::FixedTolerance()
                                       : znIndexOut::None();
            const znArray<znSs*> made = Generate(k.set, k.tolerance, out);
            ASSERT_EQ(static_cast<std::size_t>(made.Size()), k.counts.size());
            EXPECT_EQ(topo::ShellsOf(model_).size(), k.counts.size());
            for (std::int32_t i = 0; i < made.Size(); ++i) {
                ASSERT_NE(made[i], nullptr);
                EXPECT_EQ(Counts(made[i]->Shell()), k.counts[static_cast<std::size_t>(i)]);
                EXPECT_EQ(static_cast<int>(Faces(made[i]->Shell(), false).size()),
                          k.bare[static_cast<std::size_t>(i)]);
            }
            if (k.mode != znIndexOut::kArray) {
                EXPECT_EQ(report.Size(), 0);
            }
        });
    }
}

TEST_F(GenPolygonsTest, SquareTurnsAgainstItsIndicesUnlessTheFlagKeepsIt) {
    const std::vector<znVector> reversed(kSquare.rbegin(), kSquare.rend());
    for (const std::uint32_t flags : {0u, znPolygon::kOrientation}) {
        SCOPED_TRACE(flags);
        UndoneAfter([&] {
            const znArray<znSs*> made = Generate(Set(kSquare, {0, 1, 2, 3, -1}, flags), 0.0);
            ASSERT_EQ(made.Size(), 1);
            const std::vector<znFace*> surfaced = Faces(made[0]->Shell(), true);
            ASSERT_EQ(surfaced.size(), 1u);
            EXPECT_EQ(Counts(made[0]->Shell()), "4 4 2 2");
            EXPECT_TRUE(RunsAlong(surfaced[0], flags != 0 ? kSquare : reversed));
        });
    }
}

TEST_F(GenPolygonsTest, IndexReportNamesTheOneVertexPointOfEachInputPoint) {
    // Point 4 is used by no polygon; point 1 stays two vertices (a zero-length edge).
    std::vector<znVector> points = kSquare;
    points.push_back({5, 5, 5});
    points.push_back({2, 0, 0});
    points.push_back({2, 1, 0});
    UndoneAfter([&] {
        znArray<znPoint*> report;
        const znArray<znSs*> made = Generate(
            Set(points, {0, 1, 2, -1, 0, 2, 3, -1, 1, 5, 6, 2}), 0.5, znIndexOut::Into(report));
        ASSERT_EQ(made.Size(), 1);
        ASSERT_EQ(report.Size(), 7);
        EXPECT_EQ(report[4], nullptr);
        for (std::int32_t i : {0, 1, 2, 3, 5, 6}) {
            SCOPED_TRACE(i);
            ASSERT_NE(report[i], nullptr);
            const auto* v = static_cast<const znVertex*>(report[i]->Link());
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->Shell(), made[0]->Shell());
            EXPECT_TRUE(Near(v->Position(), points[static_cast<std::size_t>(i)]));
        }
        EXPECT_EQ(Counts(made[0]->Shell()), "6 8 4 4");
    });
    UndoneAfter([&] {
        znArray<znPoint*> report;
        const znArray<znSs*> made =
            Generate(Set(kSquare, {0, 1, 1, 2, 3}), 0.0, znIndexOut::Into(report));
        ASSERT_EQ(made.Size(), 1);
        ASSERT_EQ(report.Size(), 4);
        EXPECT_EQ(report[1], nullptr);
        for (std::int32_t i : {0, 2, 3})
            EXPECT_NE(report[i], nullptr);
    });
}

TEST_F(GenPolygonsTest, CubeOfSixQuadsTwoWoundInwardsClosesFacingOut) {
    const std::vector<znVector> corners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                           {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Counter-clockwise seen from outside, but for the top and the x = 0 side.
    const std::vector<std::int32_t> runs = {0, 3, 2, 1, -1, 4, 7, 6, 5, -1, 0, 1, 5, 4, -1,
                                            3, 7, 6, 2, -1, 0, 3, 7, 4, -1, 1, 2, 6, 5, -1};
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        UndoneAfter([&] {
            const znArray<znSs*> made =
                Generate(Set(corners, runs, 0), 0.0,
                         fixed ? znIndexOut::FixedTolerance() : znIndexOut::None());
            ASSERT_EQ(made.Size(), 1);
            EXPECT_EQ(Counts(made[0]->Shell()), "8 12 6 6");
            EXPECT_TRUE(Faces(made[0]->Shell(), false).empty());
            EXPECT_TRUE(FacesOut(made[0]->Shell(), znVector(0.5, 0.5, 0.5)));
        });
    }
}

TEST_F(GenPolygonsTest, CornersCarryTheirTextureCoordinates) {
    const auto textured = [](const std::vector<std::int32_t>& texRuns) {
        znPolygon g = Set(kSquare, {0, 1, 2, 3});
        for (int i = 0; i < 4; ++i)
            g.TexCoords().Append(znVector(10.0 + i, 0.0, 0.0));
        for (std::int32_t t : texRuns)
            g.TexRuns().Append(t);
        return g;
    };
    const struct Case {
        const char* label;
        bool registered;
        std::vector<std::int32_t> texRuns;
        std::vector<double> expected;  // at the corners of kSquare in turn
    } cases[] = {
        {"by point index", true, {}, {10, 11, 12, 13}},
        {"through texture runs", true, {3, 2, 1, 0}, {13, 12, 11, 10}},
        {"out of range repeats the corner before", true, {2, 9, -1, 0}, {12, 12, 12, 10}},
        {"out of range at the first corner", true, {-1, 7, 1, 1}, {0, 0, 11, 11}},
        {"no registered type", false, {}, {-1, -1, -1, -1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        if (k.registered) RegisterTexture();
        UndoneAfter([&] {
            const znArray<znSs*> made = Generate(textured(k.texRuns), 0.0);
            ASSERT_EQ(made.Size(), 1);
            const std::vector<znFace*> surfaced = Faces(made[0]->Shell(), true);
            ASSERT_EQ(surfaced.size(), 1u);
            EXPECT_EQ(CornerCoords(surfaced[0], kSquare), k.expected);
        });
        zn_World->UnregisterAttrType("H@TxtCrd");
    }
}

TEST_F(GenPolygonsTest, MalformedSetsAreRefusedBeforeAnythingIsMade) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    znPolygon shortTexRuns = Set(kSquare, {0, 1, 2, -1, 0, 2, 3});
    for (std::int32_t t : {0, 1, 2, -1})
        shortTexRuns.TexRuns().Append(t);
    shortTexRuns.TexCoords().Append(znVector(0, 0, 0));
    const struct Case {
        const char* label;
        znPolygon set;
    } cases[] = {
        {"an index at the point count", Set(kSquare, {0, 1, 2, -1, 0, 2, 4})},
        {"an index far beyond", Set(kSquare, {0, 1, 2000000000})},
        {"texture runs shorter than the point runs", shortTexRuns},
        {"a point that is not finite", Set({{0, 0, 0}, {1, 0, 0}, {1, nan, 0}}, {0, 1, 2})},
        {"an unused point that is not finite",
         Set({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {HUGE_VAL, 0, 0}}, {0, 1, 2})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        RefusedUnchanged<znErrInvPolygon>([&] { Generate(k.set, -0.1); });
        znArray<znPoint*> report;
        RefusedUnchanged<znErrInvPolygon>([&] { Generate(k.set, 0.0, znIndexOut::Into(report)); });
        EXPECT_EQ(report.Size(), 0);
    }
}

TEST_F(GenPolygonsTest, ModeChoosesBetweenTheGivenAndTheFixedTolerance) {
    const std::vector<znVector> gapped = {{0, 0, 0},    {1, 0, 0},    {1, 1, 0},   {0, 1, 0},
                                          {1.01, 0, 0}, {2.01, 0, 0}, {2.01, 1, 0}, {1.01, 1, 0}};
    const znPolygon set = Set(gapped, {0, 1, 2, 3, -1, 4, 5, 6, 7});
    for (const int plain : {1, 0}) {
        SCOPED_TRACE(plain);
        UndoneAfter([&] {
            const znArray<znSs*> made = S().GenerateSsFromPolygonsMode(set, 0.02, 0, plain);
            EXPECT_EQ(made.Size(), plain != 0 ? 1 : 2);
        });
    }
}

}  // namespace

// The same set must give the same shell, ids and records included, whatever the heap
// looks like: readers regenerate files, and saved histories replay by id.
TEST_F(GenPolygonsTest, TheSameSetGivesTheSameShellEveryTime) {
    constexpr int kAround = 12, kAlong = 6;
    std::vector<znVector> points;
    for (int j = 0; j <= kAlong; ++j) {
        for (int i = 0; i < kAround; ++i) {
            const double a = 2.0 * M_PI * i / kAround;
            points.emplace_back(std::cos(a), std::sin(a), 0.5 * j + 0.01 * ((i * 7 + j * 3) % 5));
        }
    }
    std::vector<std::int32_t> runs;
    for (int j = 0; j < kAlong; ++j) {
        for (int i = 0; i < kAround; ++i) {
            const std::int32_t a = j * kAround + i, b = j * kAround + (i + 1) % kAround;
            for (std::int32_t k : {a, b, b + kAround, -1, a, b + kAround, a + kAround, -1})
                runs.push_back(k);
        }
    }
    for (const znIndexOut::Mode mode : {znIndexOut::kNone, znIndexOut::kArray}) {
        std::vector<std::string> dumps;
        for (int pass = 0; pass < 3; ++pass) {
            // Blocks of different sizes in between, so the second and third passes find
            // the heap in another state.
            std::vector<std::vector<char>> churn;
            for (int k = 0; k < 50 * pass; ++k)
                churn.emplace_back(static_cast<std::size_t>(24 + 40 * k));
            topo::CloseStep(model_);
            topo::OpenStep(model_);
            znArray<znPoint*> report;
            Generate(Set(points, runs), 0.0,
                     mode == znIndexOut::kArray ? znIndexOut::Into(report) : znIndexOut::None());
            dumps.push_back(Dump());
            topo::CloseStep(model_);
            topo::UndoStep(model_);
            topo::OpenStep(model_);
        }
        EXPECT_EQ(dumps[1], dumps[0]);
        EXPECT_EQ(dumps[2], dumps[0]);
    }
}

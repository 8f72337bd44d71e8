// Curve-set shells from indexed polyline sets and from curve sequences: the wires each run
// or chain makes, in both modes of the polyline set; what the point map says; gaps,
// degenerate pieces and curves of the wrong kind in sequences; input refused before
// anything is made.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "WireKit.h"
#include "znBound.h"
#include "znCvLine.h"
#include "znEdge.h"
#include "znPolyline.h"

namespace {

using shellops::Bulge;
using shellops::Near;
using shellops::WireTest;

using Counted = std::vector<std::string>;

znPolyline Set(const std::vector<znVector>& points, const std::vector<std::int32_t>& runs) {
    znPolyline set;
    for (const znVector& p : points)
        set.Points().Append(p);
    for (const std::int32_t k : runs)
        set.Runs().Append(k);
    return set;
}

znCurve Line(const znVector& a, const znVector& b) {
    return znCurve(new znCvLine(a, b), 0.0);
}

znBound Sequence(const std::vector<znCurve>& curves) {
    znBound b;
    for (const znCurve& c : curves)
        b.Insert(c, -1);
    return b;
}

znArray<znBound> Sequences(const std::vector<std::vector<znCurve>>& chains) {
    znArray<znBound> out;
    for (const auto& c : chains)
        out.Append(Sequence(c));
    return out;
}

const std::vector<znVector> kRow = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};

TEST_F(WireTest, PolylineRunsBecomeWiresInBothModes) {
    const struct Case {
        const char* label;
        std::vector<znVector> points;
        std::vector<std::int32_t> runs;
        double distance;
        Counted plain;    // "V E F L" of each shell made without a point map
        Counted indexed;  // and with one
    } cases[] = {
        {"two runs meeting at point 2 make one open wire", kRow, {0, 1, 2, -1, 2, 3, -1}, 0.0,
         {"4 3 1 1"}, {"4 3 1 1"}},
        {"a run back to its first point closes",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {0, 1, 2, 3, 0},
         0.0,
         {"4 4 2 2"},
         {"4 4 2 2"}},
        {"leading and doubled negative entries are skipped", kRow,
         {-1, -1, 0, 1, -1, -1, -1, 1, 2, 3}, 0.0, {"4 3 1 1"}, {"4 3 1 1"}},
        {"a segment shorter than d is dropped without an index map",
         {{0, 0, 0}, {1, 0, 0}, {1 + 1e-7, 0, 0}, {2, 0, 0}},
         {0, 1, 2, 3},
         0.0,
         {"3 2 1 1"},
         {"4 3 1 1"}},
        {"a run of only such segments makes nothing",
         {{0, 0, 0}, {1e-7, 0, 0}, {2e-7, 0, 0}},
         {0, 1, 2, -1},
         0.0,
         {},
         {"3 2 1 1"}},
        {"a run of a single index makes nothing", kRow, {0, -1, 3}, 0.0, {}, {}},
        {"-0.001 of a diagonal of 500 joins within 0.5",
         {{0, 0, 0}, {300, 0, 0}, {300, 0.4, 0}, {300, 400, 0}},
         {0, 1, -1, 2, 3},
         -0.001,
         {"3 2 1 1"},
         {"2 1 1 1", "2 1 1 1"}},
        {"an unused point that is not finite does not spoil the box",
         {{0, 0, 0}, {300, 0, 0}, {300, 0.4, 0}, {300, 400, 0},
          {std::numeric_limits<double>::infinity(), 0, 0}},
         {0, 1, -1, 2, 3},
         -0.001,
         {"3 2 1 1"},
         {"2 1 1 1", "2 1 1 1"}},
        {"and no farther",
         {{0, 0, 0}, {300, 0, 0}, {300, 0.6, 0}, {300, 400, 0}},
         {0, 1, -1, 2, 3},
         -0.001,
         {"2 1 1 1", "2 1 1 1"},
         {"2 1 1 1", "2 1 1 1"}},
    };
    for (const Case& k : cases) {
        for (const bool indexed : {false, true}) {
            SCOPED_TRACE(std::string(k.label) + (indexed ? ", indexed" : ", plain"));
            const znPolyline set = Set(k.points, k.runs);
            UndoneAfter([&] {
                znArray<znPoint*> map;
                const znArray<znCs*> out =
                    C().MakeCsFromPolylines(set, k.distance, 2, indexed ? &map : nullptr);
                EXPECT_EQ(CountsOf(out), indexed ? k.indexed : k.plain);
                for (std::int32_t i = 0; i < out.Size(); ++i)
                    EXPECT_EQ(out[i]->ShapeKind(), 2);
                EXPECT_EQ(map.Size(), indexed ? set.Points().Size() : 0);
                EXPECT_FALSE(AnyScratch());
            });
        }
    }
}

TEST_F(WireTest, PolylineIndicesAndPointsAreCheckedBeforeAnythingIsMade) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct Case {
        const char* label;
        std::vector<znVector> points;
        std::vector<std::int32_t> runs;
    } cases[] = {
        {"an index at the point count", kRow, {0, 1, -1, 2, 4}},
        {"an index far beyond it", kRow, {0, 1000000}},
        {"an index alone in its run", kRow, {0, 1, -1, 7, -1}},
        {"a point that is not finite", {{0, 0, 0}, {nan, 0, 0}}, {0, 1}},
    };
    for (const Case& k : cases) {
        for (const bool indexed : {false, true}) {
            SCOPED_TRACE(std::string(k.label) + (indexed ? ", indexed" : ", plain"));
            znArray<znPoint*> map;
            RefusedUnchanged<znErrInvCvSeq>([&] {
                C().MakeCsFromPolylines(Set(k.points, k.runs), 0.0, 0, indexed ? &map : nullptr);
            });
        }
    }
    // An empty point array makes nothing, whatever the runs say.
    const std::string before = Dump();
    znArray<znPoint*> map;
    map.Append(nullptr);
    EXPECT_EQ(C().MakeCsFromPolylines(Set({}, {0, 1}), 0.0, 0, &map).Size(), 0);
    EXPECT_EQ(map.Size(), 0);
    EXPECT_EQ(Dump(), before);
}

TEST_F(WireTest, PointMapNamesTheOneVertexLeftPerPoint) {
    // Point 2 ends one run and starts the next; point 4 is used by none; point 5 stands
    // where point 2 does under an index of its own.
    const std::vector<znVector> points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0},
                                          {9, 9, 9}, {2, 0, 0}, {2, 1, 0}};
    const znPolyline set = Set(points, {0, 1, 2, -1, 2, 3, -1, 5, 6});
    UndoneAfter([&] {
        znArray<znPoint*> map;
        const znArray<znCs*> out = C().MakeCsFromPolylines(set, 0.0, 0, &map);
        EXPECT_EQ(CountsOf(out), (Counted{"4 3 1 1", "2 1 1 1"}));
        ASSERT_EQ(map.Size(), 7);
        for (const std::int32_t p : {0, 1, 2, 3, 5, 6}) {
            SCOPED_TRACE(p);
            ASSERT_NE(map[p], nullptr);
            const znElem* owner = map[p]->Link();
            ASSERT_NE(owner, nullptr);
            ASSERT_EQ(owner->Type(), ZN_KIND_VERTEX);
            EXPECT_TRUE(Near(static_cast<const znVertex*>(owner)->Position(), points[p]));
        }
        EXPECT_EQ(EdgeCount(static_cast<znVertex*>(map[2]->Link())), 2);
        EXPECT_EQ(map[4], nullptr);
        EXPECT_NE(map[2], map[5]);
        EXPECT_EQ(VerticesAt(points[2]).size(), 2u);
        EXPECT_FALSE(AnyScratch());
    });
}

TEST_F(WireTest, CurveSequencesBecomeWires) {
    const znVector lift(0, 0.3, 0);
    const struct Case {
        const char* label;
        std::vector<std::vector<znCurve>> chains;
        double distance;
        int kind;
        Counted after;
    } cases[] = {
        {"a chain of lines", {{Line(kRow[0], kRow[1]), Line(kRow[1], kRow[2])}}, 0.0, 0,
         {"3 2 1 1"}},
        {"a chain back to its start closes",
         {{Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0}), Line({1, 1, 0}, {0, 1, 0}),
           Line({0, 1, 0}, {0, 0, 0})}},
         0.0,
         0,
         {"4 4 2 2"}},
        {"a gap within d: the next line starts at the vertex",
         {{Line(kRow[0], kRow[1]), Line({1.005, 0, 0}, kRow[2])}}, 0.01, 0, {"3 2 1 1"}},
        {"a gap within d: the next Bezier curve's start moves onto the vertex",
         {{Line(kRow[0], kRow[1]), Bulge({1.005, 0, 0}, kRow[2], lift)}}, 0.01, 1, {"3 2 1 1"}},
        {"a degenerate curve between two is skipped",
         {{Line(kRow[0], kRow[1]), Line(kRow[1], {1 + 1e-9, 0, 0}),
           Line({1 + 1e-9, 0, 0}, kRow[2])}},
         0.0,
         0,
         {"3 2 1 1"}},
        {"two chains sharing an end are welded",
         {{Line(kRow[0], kRow[1])}, {Bulge(kRow[1], kRow[2], lift), Line(kRow[2], kRow[3])}},
         0.0,
         1,
         {"4 3 1 1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        UndoneAfter([&] {
            const znArray<znCs*> out = C().MakeCsFromCvSeqs(Sequences(k.chains), k.distance, k.kind);
            EXPECT_EQ(CountsOf(out), k.after);
            for (std::int32_t i = 0; i < out.Size(); ++i)
                EXPECT_EQ(out[i]->ShapeKind(), k.kind);
            // Nothing is left where a bridged gap began, and every Bezier edge keeps its
            // curve, starting on its vertex.
            EXPECT_TRUE(VerticesAt({1.005, 0, 0}).empty());
            EXPECT_EQ(VerticesAt(kRow[1]).size(), 1u);
            for (std::int32_t i = 0; i < out.Size(); ++i) {
                for (const znEdge* e : topo::EdgesOf(out[i]->Shell())) {
                    const znCurve* c = e->Curve();
                    if (c == nullptr || c->DataClass() != 2) continue;
                    znVector s;
                    c->StartPoint(&s);
                    EXPECT_EQ((s - e->FirstHalfEdge()->Vertex()->Position()).Length(), 0.0);
                }
            }
        });
    }
}

TEST_F(WireTest, CurveSequenceFaults) {
    const znVector lift(0, 0.3, 0);
    {
        SCOPED_TRACE("nothing to make");
        const std::string before = Dump();
        EXPECT_EQ(C().MakeCsFromCvSeqs(znArray<znBound>(), 0.0, 0).Size(), 0);
        EXPECT_EQ(C().MakeCsFromCvSeqs(Sequences({{}, {Line(kRow[0], kRow[1])}}), 0.0, 0).Size(),
                  0);
        EXPECT_EQ(Dump(), before);
    }
    {
        SCOPED_TRACE("a gap above d");
        RefusedUnchanged<znErrInvBound>([&] {
            C().MakeCsFromCvSeqs(Sequences({{Line(kRow[0], kRow[1]), Line({1.02, 0, 0}, kRow[2])}}),
                                 0.01, 0);
        });
    }
    {
        SCOPED_TRACE("a curve without geometry");
        RefusedUnchanged<znErrInvCvType>([&] {
            C().MakeCsFromCvSeqs(Sequences({{znCurve(), Line(kRow[0], kRow[1])}}), 0.0, 0);
        });
    }
    {
        SCOPED_TRACE("a Bezier curve in a polyline set; the wire before it stays in the step");
        const int shells = ShellCount();
        EXPECT_THROW(C().MakeCsFromCvSeqs(Sequences({{Line({5, 0, 0}, {6, 0, 0})},
                                                     {Bulge(kRow[0], kRow[1], lift)}}),
                                          0.0, 0),
                     znErrInvCsType);
        EXPECT_EQ(ShellCount(), shells + 1);
        EXPECT_EQ(Invariants(), "");
    }
}

}  // namespace

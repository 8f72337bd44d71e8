// Welding the vertices of curve-set shells and merging curve-set shells: which vertices
// join, which one survives, what the result lists, what is refused before any change, how
// the distance is taken, and a clean-up that fails being rolled back alone.
#include <algorithm>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "WireKit.h"
#include "znAtValues.h"
#include "znGroup.h"
#include "znHstOp.h"

namespace {

using shellops::Near;
using shellops::PointAt;
using shellops::WireTest;

class WeldTest : public WireTest {
  protected:
    static znVertex* VertexById(int id) {
        return static_cast<znVertex*>(
            zn_World->CurrentModel()->ElementTable()->Find(ZN_KIND_VERTEX, id));
    }
    static void Tag(znVertex* v, const char* name, std::int32_t value) {
        znAtDataPtr a(new znAtInt(name));
        a->SetValues(&value, 1);
        v->SetAttr(a.Get(), 0);
    }
};

TEST_F(WeldTest, WhichVerticesJoinAndWhichSurvives) {
    const struct Case {
        const char* label;
        double d;
        std::vector<znVector> points;
        std::vector<int> values;  // with a name: the inner ends' values
        bool reversed;            // the shells handed over newest first
        std::vector<int> survivor;
    } cases[] = {
        {"b merges into a, c stays", 1.0, {{0, 0, 0}, {0.75, 0, 0}, {1.5, 0, 0}}, {}, false,
         {0, 0, 2}},
        {"exactly 2 d apart stay apart inside the 3 d window", 0.5, {{0, 0, 0}, {1, 0, 0}}, {},
         false, {0, 1}},
        {"of two coincident vertices the smaller id survives", 1e-6, {{5, 5, 5}, {5, 5, 5}}, {},
         true, {0, 0}},
        {"with a name equal values merge although apart, others not although near", 1.0,
         {{0, 0, 0}, {2.5, 0, 0}, {0.5, 0, 0}}, {7, 7, 8}, false, {0, 0, 2}},
        {"with a name equal values whose keys differ by more than 3 d stay apart", 1.0,
         {{0, 0, 0}, {3.5, 0, 0}}, {7, 7}, false, {0, 1}},
    };
    // The far ends point away from each other and never join.
    const std::vector<znVector> away = {{0, 0, 10}, {0, 10, 0}, {0, 0, -10}, {0, -10, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        char name[16] = {};
        if (!k.values.empty()) zn_World->MakeTempAttrName("V%", name);
        std::vector<znShell*> shells;
        std::vector<int> inner, far;
        for (std::size_t i = 0; i < k.points.size(); ++i) {
            znShell* s = CsWire({k.points[i], k.points[i] + away[i]});
            shells.push_back(s);
            for (znVertex* v : topo::VerticesOf(s))
                (Near(v->Position(), k.points[i]) ? inner : far).push_back(v->Id());
        }
        // Temporary attributes go when a step ends: the names are given inside the step.
        const auto tag = [&] {
            for (std::size_t i = 0; i < k.values.size(); ++i) {
                Tag(VertexById(inner[i]), name, k.values[i]);
                Tag(VertexById(far[i]), name, 1000 + static_cast<int>(i));
            }
        };
        if (k.reversed) std::reverse(shells.begin(), shells.end());
        std::vector<int> ids;
        for (const znShell* s : shells)
            ids.push_back(s->Id());
        UndoneAfter([&] {
            tag();
            const znArray<znShell*> out =
                znCsOp0::WeldVertices(Shells(shells), k.d, k.values.empty() ? nullptr : name);
            std::set<const znShell*> left;
            for (std::size_t i = 0; i < k.points.size(); ++i) {
                const znVertex* f = VertexById(far[i]);
                ASSERT_NE(f, nullptr);
                const znVertex* v = f->HalfEdge()->Mate()->Vertex();
                EXPECT_EQ(v->Id(), inner[k.survivor[i]]) << "point " << i;
                EXPECT_TRUE(Near(v->Position(), k.points[k.survivor[i]])) << "point " << i;
                left.insert(v->Shell());
            }
            // Only the shells still there, in the order given.
            ASSERT_EQ(out.Size(), static_cast<std::int32_t>(left.size()));
            std::size_t at = 0;
            for (std::int32_t i = 0; i < out.Size(); ++i) {
                EXPECT_EQ(left.count(out[i]), 1u);
                while (at < ids.size() && !Alive(ids[at]))
                    ++at;
                ASSERT_LT(at, ids.size());
                EXPECT_EQ(out[i]->Id(), ids[at++]);
            }
        });
        KillAll();
    }
}

TEST_F(WeldTest, WiresJoinAtTheirEndsAndEdgelessShellsStayOut) {
    EXPECT_EQ(znCsOp0::WeldVertices(znArray<znShell*>(), 1.0, nullptr).Size(), 0);

    const std::vector<znVector> first = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const std::vector<znVector> second = {{2, 0, 0}, {3, 0, 0}, {3, 1, 0}};
    const struct Case {
        const char* label;
        std::function<std::vector<znShell*>()> build;
        std::vector<std::string> after;  // "V E F L" of each shell of the result, in order
    } cases[] = {
        {"two open wires meeting at an end: the older absorbs the younger",
         [&] { return std::vector{CsWire(first), CsWire(second)}; }, {"5 4 1 1"}},
        {"the same handed over the other way round",
         [&] {
             znShell* a = CsWire(first);
             return std::vector{CsWire(second), a};
         },
         {"5 4 1 1"}},
        {"a wire whose last point lies on its first closes",
         [] { return std::vector{CsWire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}})}; },
         {"3 3 2 2"}},
        {"a shell of one vertex on a wire's end is left as it is",
         [&] {
             znPoint at = PointAt(first[0]);
             znShell* lone = E().MakeCs(0, &at)->Vertex()->Shell();
             return std::vector{lone, CsWire(first)};
         },
         {"1 0 1 1", "3 2 1 1"}},
        {"two loops of one face join without a ring move",
         [&] {
             znShell* a = CsWire(first);
             znShell* b = CsWire(second);
             E().Kfmrh(a->FaceRing(), b->FaceRing()->LoopRing());
             return std::vector{a};
         },
         {"5 4 1 1"}},
        {"a shell named twice is welded once", [&] {
             znShell* a = CsWire(first);
             return std::vector{a, a};
         },
         {"3 2 1 1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const std::vector<znShell*> shells = k.build();
        const int oldest = std::min(shells[0]->Id(), shells.back()->Id());
        UndoneAfter([&] {
            const znArray<znShell*> out = znCsOp0::WeldVertices(Shells(shells), 1e-6, nullptr);
            std::vector<std::string> got;
            for (std::int32_t i = 0; i < out.Size(); ++i)
                got.push_back(Counts(out[i]));
            EXPECT_EQ(got, k.after);
            // The older wire keeps its shell.
            if (k.after.size() == 1) {
                EXPECT_EQ(out[0]->Id(), oldest);
            }
        });
        KillAll();
    }
}

class MergeCsTest : public WeldTest {};

TEST_F(MergeCsTest, RefusesMixedKindsAndGroupsBeforeAnyChange) {
    {
        SCOPED_TRACE("an empty array marks nothing");
        const int records = RecordCount();
        EXPECT_EQ(C().MergeShells(znArray<znCs*>(), 0.0).Size(), 0);
        EXPECT_EQ(RecordCount(), records);
    }
    // Each would lose a degenerate edge if the merge began.
    const auto wire = [](double y, int kind) {
        return CsWire({{0, y, 0}, {1, y, 0}, {1 + 1e-8, y, 0}}, false, kind);
    };
    znShell* a = wire(0, 0);
    znShell* b = wire(1, 0);
    znShell* bezier = wire(2, 1);
    // Two shells in groups of their own.
    std::vector<znShell*> in;
    for (const double y : {3.0, 4.0}) {
        in.push_back(wire(y, 0));
        E().AddShellToGroup(E().MakeGroup(), in.back());
    }
    const std::string kind = typeid(znErrInvCsType).name();
    const std::string group = typeid(znErrInvCvSeq).name();
    const struct Case {
        const char* label;
        std::vector<znShell*> shells;
        std::string error;
    } cases[] = {
        {"polyline with Bezier", {a, bezier}, kind},
        {"the last entry of another kind", {a, b, bezier}, kind},
        {"two groups", {in[0], in[1]}, group},
        {"one grouped, one not", {a, in[0]}, group},
        {"the kind of entry 1 before the group of entry 2", {a, bezier, in[0]}, kind},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        EXPECT_EQ(ErrorOf([&] { C().MergeShells(CsOf(k.shells), 0.0); }), k.error);
    }
    znArray<znCs*> withNull = CsOf({a, b});
    withNull.Append(nullptr);
    EXPECT_EQ(ErrorOf([&] { C().MergeShells(withNull, 0.0); }), typeid(znErrTempElem).name());
}

TEST_F(MergeCsTest, DistanceIsRaisedOrTakenFromTheCommonBox) {
    const struct Case {
        const char* label;
        double scale;  // 1 for a box of 3 by 4, 40 for one of 120 by 160 (diagonal 200)
        double distance;
        double gap;  // between the end of one wire and the start of the other
        bool welded;
    } cases[] = {
        {"0 works as the distance tolerance", 1, 0.0, 0.5e-6, true},
        {"0 does not reach 2e-6", 1, 0.0, 2e-6, false},
        {"-0.01 of a diagonal of 200 is 2", 40, -0.01, 1.5, true},
        {"and no more than 2", 40, -0.01, 2.5, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const double w = 3 * k.scale, h = 4 * k.scale;
        znShell* low = CsWire({{0, 0, 0}, {w, 0, 0}});
        znShell* high = CsWire({{w, k.gap, 0}, {w, h, 0}});
        UndoneAfter([&] {
            const znArray<znCs*> out = C().MergeShells(CsOf({low, high}), k.distance);
            const std::vector<std::string> one = {"3 2 1 1"};
            const std::vector<std::string> two = {"2 1 1 1", "2 1 1 1"};
            EXPECT_EQ(CountsOf(out), k.welded ? one : two);
            EXPECT_EQ(out[0], low->GetCs());
        });
        KillAll();
    }
}

TEST_F(MergeCsTest, CleansEachShellBeforeTheWeld) {
    const struct Case {
        const char* label;
        std::function<std::vector<znShell*>()> build;
        std::vector<std::string> after;
    } cases[] = {
        {"a shell of only degenerate edges is dropped",
         [] {
             return std::vector{CsWire({{5, 0, 0}, {5 + 1e-7, 0, 0}, {5, 1e-7, 0}}),
                                CsWire({{0, 0, 0}, {1, 0, 0}})};
         },
         {"2 1 1 1"}},
        {"a degenerate edge goes before the ends meet",
         [] {
             return std::vector{CsWire({{0, 0, 0}, {1, 0, 0}, {1 + 1e-7, 0, 0}}),
                                CsWire({{1, 0, 0}, {1, 1, 0}})};
         },
         {"3 2 1 1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const std::vector<znShell*> shells = k.build();
        UndoneAfter([&] { EXPECT_EQ(CountsOf(C().MergeShells(CsOf(shells), 0.0)), k.after); });
        KillAll();
    }
}

// A clean-up that the Euler module refuses part-way is undone for its shell alone: a short
// edge is cut off first, then a closed edge whose two sides lie in one loop (a handle)
// cannot take a face with it. The shell takes part in the weld as it was, and the other
// shell keeps its clean-up.
TEST_F(MergeCsTest, RollsBackOnlyTheShellWhoseCleanUpFailed) {
    znShell* notched = CsWire({{0, 0, 0}, {1, 0, 0}, {1, 4e-7, 0}, {1, 1, 0}});
    znPoint v = PointAt({5, 0, 0});
    znHalfEdge* h0 = E().MakeCs(0, &v);
    const znPoint w = PointAt({5, 0, 3});
    E().Mev(h0, &w, nullptr);
    znHalfEdge* atW = h0->Prev();
    const znPoint x = PointAt({5, 0, 3 + 1e-7});
    E().Mev(atW, &x, nullptr);
    znHalfEdge* atX = atW->Prev();
    E().Mef(atX, atX, nullptr);
    znShell* handle = h0->Vertex()->Shell();
    znHalfEdge* ring = atX->Prev();
    if (ring->Next() != ring) ring = ring->Mate();
    ASSERT_EQ(ring->Next(), ring);
    E().Kfmrh(ring->Mate()->Face(), ring->Loop());
    E().Mekr(ring->Mate()->Next(), ring, nullptr);
    ASSERT_EQ(Invariants() + Counts(handle), "3 4 1 1");
    // Alone, the clean-up throws after its first change, which its mark takes back.
    const int handleId = handle->Id();
    const std::string built = Dump();
    const int mark = zn_World->HistoryOps()->NewMark();
    EXPECT_THROW(znSsOp0::RemoveDegenerateEdges(handle, 1e-6, 0), znError);
    zn_World->HistoryOps()->DropMark(mark);
    ASSERT_EQ(Dump(), built);
    handle = ShellById(handleId);
    // A wire from the handle's far vertex shows that the handle takes part in the weld. Its
    // short edge is still there: the weld joins the edge's two ends, which closes a face.
    znShell* tail = CsWire({{5, 0, 0}, {5, -2, 0}});
    UndoneAfter([&] {
        const znArray<znCs*> out = C().MergeShells(CsOf({notched, handle, tail}), 0.0);
        EXPECT_EQ(CountsOf(out), (std::vector<std::string>{"3 2 1 1", "3 5 2 2"}));
        EXPECT_FALSE(AnyScratch());
    });
}

}  // namespace

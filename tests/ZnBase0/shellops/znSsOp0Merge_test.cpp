// Separating faces into shells of their own and merging shells: what is refused before any
// change, how the merge tolerance is taken, the clean-up of each shell (slivers at
// openings, pinched openings, a removal that fails and is rolled back alone), and lifting
// a cube's top face end to end.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "LaminaKit.h"
#include "znCsOp0.h"
#include "znGroup.h"
#include "znHstOp.h"
#include "znShape.h"

namespace {

using shellops::CubeFaces;
using shellops::LaminaTest;
using shellops::Near;
using shellops::PointAt;
using shellops::Square;

class MergeTest : public LaminaTest {
  protected:
    static znSs* Ss(const znShell* shell) { return static_cast<znSs*>(shell->Shape()); }
    static znArray<znSs*> SsOf(const std::vector<znShell*>& shells) {
        znArray<znSs*> out;
        for (znShell* s : shells)
            out.Append(Ss(s));
        return out;
    }
    // The unit cube, closed, every face surfaced and facing out.
    static znShell* Cube() {
        std::vector<znShell*> pieces;
        for (const auto& f : CubeFaces())
            pieces.push_back(Lamina(f));
        const znArray<znShell*> sewn =
            znSsOp0::SewShells(Shells(pieces), 1e-3, 0, 0, nullptr, nullptr);
        EXPECT_EQ(sewn.Size(), 1);
        return sewn[0];
    }
    // The surface of the shell's face whose corners all lie at height z.
    static znSurface* FaceAtHeight(const znShell* shell, double z) {
        for (const znFace* f : topo::FacesOf(shell)) {
            if (f->Surface() == nullptr) continue;
            bool level = true;
            for (const znHalfEdge* h : topo::HalfEdgesOf(f->OuterLoop()))
                level = level && std::fabs(h->Vertex()->Position().GetZ() - z) < 1e-12;
            if (level) return f->Surface();
        }
        return nullptr;
    }
};

TEST_F(MergeTest, MergeRefusesMixedKindsAndGroupsBeforeAnyChange) {
    EXPECT_EQ(S().MergeShells(znArray<znSs*>(), 0.0, 1).Size(), 0);

    znShell* a = Lamina(Square(0, false));
    znShell* b = Lamina(Square(2, false));
    znShell* greg = Lamina(Square(4, false), 1);
    znShell* grouped = Lamina(Square(6, false));
    znShell* otherGroup = Lamina(Square(8, false));
    E().AddShellToGroup(E().MakeGroup(), grouped);
    E().AddShellToGroup(E().MakeGroup(), otherGroup);
    const struct Case {
        const char* label;
        std::vector<znShell*> shells;
        const std::type_info* error;
    } cases[] = {
        {"polygon with Gregory", {a, greg}, &typeid(znErrInvSsType)},
        {"two groups", {grouped, otherGroup}, &typeid(znErrInvSfSet)},
        {"one grouped, one not", {a, grouped}, &typeid(znErrInvSfSet)},
        {"one not, one grouped", {grouped, a}, &typeid(znErrInvSfSet)},
        {"the group of entry 1 before the kind of entry 2", {a, grouped, greg},
         &typeid(znErrInvSfSet)},
        {"the kind of entry 1 before the group of entry 2", {a, greg, grouped},
         &typeid(znErrInvSsType)},
        {"the last entry of another kind", {a, b, greg}, &typeid(znErrInvSsType)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const std::string before = Dump();
        const int records = RecordCount();
        try {
            S().MergeShells(SsOf(k.shells), 0.0, 1);
            ADD_FAILURE() << "not refused";
        } catch (const znError& e) {
            EXPECT_EQ(typeid(e), *k.error) << e.Name();
        }
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(RecordCount(), records);
    }
    {
        SCOPED_TRACE("an entry that names no shell");
        znArray<znSs*> withNull = SsOf({a, b});
        withNull.Append(nullptr);
        RefusedUnchanged<znErrTempElem>([&] { S().MergeShells(withNull, 0.0, 1); });
    }
    {
        SCOPED_TRACE("an empty array marks nothing");
        const int records = RecordCount();
        EXPECT_EQ(S().MergeShells(znArray<znSs*>(), 0.0, 1).Size(), 0);
        EXPECT_EQ(RecordCount(), records);
    }
}

TEST_F(MergeTest, MergeToleranceIsRaisedOrTakenFromTheCommonBox) {
    const struct Case {
        const char* label;
        double scale;  // of the two rectangles: 1 for unit squares, 40 for a 120 x 160 box
        double tolerance;
        double gap;  // between the edges to sew
        bool sewn;
    } cases[] = {
        {"0 works as 1e-6", 1, 0.0, 0.5e-6, true},
        {"1e-7 works as 1e-6", 1, 1e-7, 0.5e-6, true},
        {"0 does not reach 2e-6", 1, 0.0, 2e-6, false},
        {"-0.01 of a diagonal of 200 is 2", 40, -0.01, 1.5, true},
        {"and no more than 2", 40, -0.01, 2.5, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // A rectangle 3 by 2 at the origin, another above it, both facing +z; together
        // they span 3 by 4, 120 by 160 at scale 40.
        const double w = 3 * k.scale, h = 2 * k.scale;
        znShell* low = Lamina({{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}});
        znShell* high = Lamina({{0, h + k.gap, 0}, {w, h + k.gap, 0}, {w, 2 * h, 0}, {0, 2 * h, 0}});
        const int lowId = low->Id(), highId = high->Id();
        UndoneAfter([&] {
            const znArray<znSs*> out = S().MergeShells(SsOf({low, high}), k.tolerance, 0);
            ASSERT_EQ(out.Size(), k.sewn ? 1 : 2);
            EXPECT_EQ(out[0], Ss(low));
            EXPECT_EQ(OpenEdges(low), k.sewn ? 6 : 4);
            EXPECT_EQ(Alive(highId), !k.sewn);
        });
        for (const int id : {lowId, highId}) {
            if (Alive(id)) E().KillShell(ShellById(id));
        }
    }
}

TEST_F(MergeTest, MergeCleansEachShellBeforeSewing) {
    // A lamina over the unit square whose bottom side is doubled: the two edges between
    // (0, 0, 0) and (1, 0, 0) bound a face of their own. With closed both faces of the
    // lamina carry surfaces, so that no opening is near.
    const auto withSliver = [](bool closed) {
        const std::vector<znVector> sq = Square(0, false);
        znShell* s = closed ? Closed(Lamina(sq)) : Lamina(sq);
        znHalfEdge* a = HalfEdgeFrom(s, sq[0], sq[1]);
        E().Mef(a, HalfEdgeFrom(s, sq[1], sq[2]), nullptr);
        for (znFace* f : topo::FacesOf(s)) {
            if (f->Surface() == nullptr && topo::HalfEdgesOf(f->OuterLoop()).size() == 2) Tie(f);
        }
        return s;
    };
    const struct Case {
        const char* label;
        std::function<std::vector<znShell*>()> build;
        std::vector<std::string> after;  // "V E F L open n" of each shell of the result, sorted
    } cases[] = {
        {"a sliver at an opening merges into it", [&] { return std::vector{withSliver(false)}; },
         {"4 4 2 2 open 4"}},
        {"a sliver away from openings keeps its surface",
         [&] { return std::vector{withSliver(true)}; }, {"4 5 3 3 open 0"}},
        {"a pinched opening is split and the split-off part sewn",
         [] {
             const std::vector<znVector> other = {{0, 0, 0}, {-1, 0, 0}, {-1, -1, 0}, {0, -1, 0}};
             std::vector<znVector> flipped(other.rbegin(), other.rend());
             return std::vector{PinchedLamina(Square(0, false), other), Lamina(flipped)};
         },
         {"4 4 2 2 open 0", "4 4 2 2 open 4"}},
        {"a shell the removal deletes is left out",
         [] { return std::vector{Strut({5, 0, 0}, {5 + 1e-7, 0, 0}), Lamina(Square(0, false))}; },
         {"4 4 2 2 open 4"}},
        {"a shell named twice is merged once",
         [] {
             znShell* s = Lamina(Square(0, false));
             return std::vector{s, s};
         },
         {"4 4 2 2 open 4"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const std::vector<znShell*> shells = k.build();
        UndoneAfter([&] {
            const znArray<znSs*> out = S().MergeShells(SsOf(shells), 0.0, 0);
            // Which piece keeps the old shell is the Euler module's choice: compared
            // as a set.
            std::vector<std::string> got;
            for (std::int32_t i = 0; i < out.Size(); ++i) {
                ASSERT_NE(out[i], nullptr);
                got.push_back(Counts(out[i]->Shell()) + " open " +
                              std::to_string(OpenEdges(out[i]->Shell())));
            }
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, k.after);
        });
        for (znShell* s : topo::ShellsOf(model_))
            E().KillShell(s);
    }
}

// A removal that the Euler module refuses part-way is undone for its shell alone: a short
// strut is cut off first, then a closed edge whose two sides lie in one loop (a handle of
// a torus) cannot take a face with it. The other shell's collapse stays.
TEST_F(MergeTest, MergeRollsBackOnlyTheShellWhoseRemovalFailed) {
    znShell* notched = Lamina({{0, 0, 0}, {1, 0, 0}, {1, 4e-7, 0}, {1, 1, 0}, {0, 1, 0}});
    znPoint v = PointAt({5, 0, 0});
    znHalfEdge* h0 = E().MakeSs(0, &v, nullptr);
    const znPoint w = PointAt({5 + 1e-7, 0, 0});
    E().Mev(h0, &w, nullptr);
    znHalfEdge* atW = h0->Prev();
    E().Mef(atW, atW, nullptr);
    znShell* torus = h0->Vertex()->Shell();
    // The one-half-edge face becomes a ring of the outer face, and an edge at w joins the
    // ring to the outer loop: one face, one loop, a handle.
    znHalfEdge* ring = atW->Prev();
    if (ring->Next() != ring) ring = ring->Mate();
    ASSERT_EQ(ring->Next(), ring);
    znFace* outer = ring->Mate()->Face();
    E().Kfmrh(outer, ring->Loop());
    E().Mekr(ring->Mate()->Next(), ring, nullptr);
    ASSERT_EQ(Counts(torus), "2 3 1 1");
    EXPECT_EQ(Invariants(), "");
    const int torusId = torus->Id();
    {
        SCOPED_TRACE("the removal alone throws");
        const std::string before = Dump();
        znHstOp& history = *zn_World->HistoryOps();
        const int mark = history.NewMark();
        EXPECT_THROW(znSsOp0::RemoveDegenerateEdges(torus, 0.0, 1), znErrInvEuler);
        history.DropMark(mark);
        EXPECT_EQ(Dump(), before);
    }
    torus = ShellById(torusId);
    UndoneAfter([&] {
        const znArray<znSs*> out = S().MergeShells(SsOf({notched, torus}), 0.0, 0);
        ASSERT_EQ(out.Size(), 2);
        EXPECT_EQ(Counts(out[0]->Shell()), "4 4 2 2");
        EXPECT_EQ(Counts(out[1]->Shell()), "2 3 1 1");
    });
}

TEST_F(MergeTest, SeparateFacesRefusesAnUnregisteredSurfaceBeforeAnyChange) {
    EXPECT_EQ(S().SeparateFaces(znArray<znSurface*>(), 0).Size(), 0);
    znShell* cube = Cube();
    znSurface loose;
    for (znSurface* bad : {static_cast<znSurface*>(nullptr), &loose}) {
        SCOPED_TRACE(bad == nullptr ? "null" : "temporary");
        znArray<znSurface*> faces;
        faces.Append(FaceAtHeight(cube, 1));
        faces.Append(bad);
        RefusedUnchanged<znErrTempElem>([&] { S().SeparateFaces(faces, 0); });
    }
    znArray<znSurface*> top;
    top.Append(FaceAtHeight(cube, 1));
    UndoneAfter([&] {
        const znArray<znSs*> out = S().SeparateFaces(top, 0);
        ASSERT_EQ(out.Size(), 2);
        // First the shell that holds the top face, now a lamina; then the rest, with an
        // opening where the top was.
        EXPECT_EQ(out[0]->Shell(), static_cast<znFace*>(top[0]->Link())->Shell());
        EXPECT_EQ(Counts(out[0]->Shell()), "4 4 2 2");
        EXPECT_EQ(Counts(out[1]->Shell()), "8 12 6 6");
        EXPECT_EQ(BareFaces(out[1]->Shell()), 1);
    });
}

// The lift-face tool's kernel road: cut the face out, move it, extrude its boundary back
// to where it was, merge everything.
TEST_F(MergeTest, LiftingACubesTopFaceGivesOneClosedShell) {
    znShell* cube = Cube();
    UndoneAfter([&] {
        znArray<znSurface*> top;
        top.Append(FaceAtHeight(cube, 1));
        const znVector lift(0, 0, 1);
        znArray<znSs*> all = S().SeparateFaces(top, 0);
        ASSERT_GE(all.Size(), 1);
        S().MoveShell(all[0], lift);
        const znArray<znCs*> rims = C().FaceSetToCs(all[0]);
        ASSERT_EQ(rims.Size(), 1);
        all.Append(S().ExtrudeCs(rims[0], -lift, 0, nullptr, nullptr));
        const znArray<znSs*> merged = S().MergeShells(all, 0.0, 1);
        ASSERT_EQ(merged.Size(), 1);
        const znShell* s = merged[0]->Shell();
        EXPECT_EQ(topo::VerticesOf(s).size(), 12u);
        EXPECT_EQ(topo::EdgesOf(s).size(), 20u);
        EXPECT_EQ(topo::FacesOf(s).size(), 10u);
        EXPECT_EQ(BareFaces(s), 0);
        EXPECT_EQ(topo::ShellsOf(model_).size(), 1u);
    });
}

}  // namespace

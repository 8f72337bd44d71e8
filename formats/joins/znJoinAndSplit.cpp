// Positions of a level's face sets that a reader joins before it builds them, and sides it
// splits where a corner of another face lies on them: what the file gives apart only by the
// rounding of its numbers, and what lies near enough for what lies around it.
//
// A reach fixed for a whole level is as small as the finest part of the level, so one
// sliver anywhere stops two borders a little apart from joining everywhere else, and one
// side of float noise stops every join. Here each position has a reach of its own, a
// share of the shortest real side at it. Positions inside a surface are never joined to
// others, however near: only the ends of open sides (sides of one face, by their
// positions) join. A side no longer than the rounding of its own coordinates (a few steps
// of a single-precision float at its place, as most files are written, and never more
// than the tolerance) is no side of the model: its ends join whatever the reach, and it
// bounds nothing. A model far from the origin has coarser steps, but its sides stay sides
// as long as they are longer than the tolerance.
//
// The ends of open sides gather round the first of them in the order of their
// coordinates, each with those of the ends not yet taken that lie within both reaches of
// it; so a chain of near points, each near the next, does not draw its far end to its
// first. Open sides whose ends gather round the same two ends join there end to end, each
// position taking the coordinates of the first that joins, where they are sides of two
// pieces or more (faces joined through the places they share): the borders of two Shapes
// a little apart, a crack between pieces whose sides share one end. Inside one piece they
// join only where their ends lie apart by the rounding of their coordinates alone, as the
// seam of a sphere whose points a file repeats with float noise does: a slit a piece
// leaves open stays open, one Shape or a Shape per face. What the joins leave hangs on the
// positions and faces alone, not on how the file groups the faces into sets or orders them,
// and reading what they leave joins nothing more: the gathering's first ends lie beyond
// each other's reach.
//
// Before any join, a corner the file puts on another face's unpaired side (off its line by
// the rounding of the numbers alone) is set into that side: what the file joins exactly the
// read keeps, and the sides it closes are then no longer open to corners the tolerance
// brings near them. One whose foot lies within its reach of the side's ends waits for the
// joins, which may take it to the end, and goes in only where they find nothing. After the
// joins, a corner at an end of an open side that lies near another face's unpaired side
// (an open one, once a join has moved positions), within its reach less the rounding
// there, and farther from that side's ends, is set into the side, so that the two faces
// meet along the parts.
//
// This file runs the looks in turn (README.md beside it names the file of each).

#include <utility>
#include <vector>

#include "znEps.h"
#include "znJoinsInternal.h"
#include "znLevelJoins.h"
#include "znPolygon.h"
#include "znPositionTable.h"

namespace znExchange {

using joins::AnythingNear;
using joins::CornerSidePair;
using joins::Found;
using joins::Gather;
using joins::Gathered;
using joins::JoinNear;
using joins::KeepWhatCloses;
using joins::Lay;
using joins::Layout;
using joins::LookNearSides;
using joins::LookOnSides;
using joins::OnSides;
using joins::PairCornersWithSides;
using joins::SetIntoSides;
using joins::SideReachTree;

// One look at the sets: the corners the file puts on other faces' sides set into them; or
// where it puts none but with a foot within the corner's reach of the side's ends, the near
// positions joined; or where none join, those corners set in, or where there are none, the
// corners near other faces' unpaired sides (junctions asked for).
JoinsAndSplits JoinAndSplit(const std::vector<znPolygon*>& sets, double tolerance, double share, bool junctions,
                            const std::vector<znVector>& joinedAt, LookBudget& budget) {
    if (sets.empty() || !(tolerance > 0.0)) return {};
    budget.StartLook();
    const double floor = znEps::Current().DistTol();
    const Gathered g = Gather(sets);
    // Per position, whether a join of an earlier look put a position there.
    std::vector<char> joinedHere(g.positions.size(), 0);
    if (!joinedAt.empty()) {
        IndexTable<Triple> placed(joinedAt.size());
        for (const znVector& p : joinedAt) {
            bool made = false;
            placed.Find(KeyOf(p), 0, made);
        }
        for (std::size_t i = 0; i < g.positions.size(); ++i)
            joinedHere[i] = placed.Get(KeyOf(g.positions[i])) >= 0 ? 1 : 0;
    }
    UnionFind roots(g.positions.size());
    Layout l = Lay(sets, g, roots, tolerance, share, floor, joinedHere);
    // Each look's passes over the positions and sides count too, so that no run of looks
    // spends more than the level's budget.
    budget.Spend(2 * (g.positions.size() + l.sides.size()));
    JoinsAndSplits joins;
    // A look that spent the budget ends where it stands, having changed nothing: what is
    // left joins as its exact positions give. The ends of open sides it leaves so are told.
    const auto bounded = [&] {
        if (!budget.Spent()) return false;
        joins = JoinsAndSplits();
        joins.bounded = true;
        std::vector<char> end(g.positions.size(), 0);
        for (std::size_t s = 0; s < l.sides.size(); ++s) {
            if (l.open[s] == 0) continue;
            for (const joins::Index v : {l.sides[s].a, l.sides[s].b}) {
                joins.left += end[static_cast<std::size_t>(v)] == 0 ? 1 : 0;
                end[static_cast<std::size_t>(v)] = 1;
            }
        }
        return true;
    };
    if (bounded()) return joins;
    const auto joinedNear = [&]() {
        const auto [joined, changed] = JoinNear(sets, g, l, roots, tolerance, joins.places, budget);
        joins.joined = joined;
        joins.joins = changed;
        return changed;
    };
    // What the file joins exactly is joined before anything the tolerance brings near: the
    // sides it closes are then no longer open to the corners beside them.
    if (!junctions) {
        joinedNear();
        bounded();
        return joins;
    }
    SideReachTree tree(l, g, tolerance, floor, l.unpaired, budget);
    // Once a crowd has marked the sides' tree, the first walk passes over the sides that end
    // within a corner's reach of it as well: the look at the file's own corners sets no
    // corner into them before the joins, and the corners of a crowd, each so near the ends
    // of the others' sides, wait for the joins, which take them. Where the walk passed over
    // such sides, the looks that need them walk again: where that look sets corners in
    // (one of them may lie nearer), or where the joins find nothing.
    std::vector<CornerSidePair> pairs = PairCornersWithSides(tree, roots, true);
    OnSides on = LookOnSides(l, tree, pairs, tolerance, floor, joinedHere);
    const auto whole = [&] {
        if (!tree.PassedByEnds()) return;
        pairs = PairCornersWithSides(tree, roots, false);
        on = LookOnSides(l, tree, pairs, tolerance, floor, joinedHere);
    };
    if (!on.apart.empty()) whole();
    if (bounded()) return joins;
    if (!on.apart.empty()) {
        joins.split = SetIntoSides(sets, g, l, on.apart);
        return joins;
    }
    if (joinedNear()) return joins;
    whole();
    if (bounded()) return joins;
    // Nothing joined: the layout and the roots are as the looks above had them.
    if (!on.byEnd.empty()) {
        joins.split = SetIntoSides(sets, g, l, on.byEnd);
        return joins;
    }
    Found near = LookNearSides(l, g, tree, pairs, tolerance, share, joinedHere, budget);
    if (bounded()) return joins;
    KeepWhatCloses(l, g.positions.size(), near);
    joins.split = SetIntoSides(sets, g, l, near);
    return joins;
}

bool MayJoinOrSplit(const std::vector<znPolygon*>& sets, double tolerance, double share,
                    bool junctions, LookBudget& budget) {
    if (sets.empty() || !(tolerance > 0.0)) return false;
    return AnythingNear(sets, tolerance, share, znEps::Current().DistTol(), junctions, budget);
}

}  // namespace znExchange

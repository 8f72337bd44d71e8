// What the rooms of a level's joins share, and no other part of the readers needs
// (znLevelJoins.h is theirs): the gathering of the positions and the layout of the sides
// that every look starts from, the walk of corners by sides both looks at sides judge, and
// each step the driver (JoinAndSplit) runs. README.md beside this file names the steps in
// the order they run and the file that holds each.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "znArray.h"
#include "znLevelJoins.h"
#include "znPolygon.h"
#include "znPositionTable.h"
#include "znSidesByCell.h"
#include "znVector.h"

namespace znExchange::joins {

using Index = std::int32_t;

// Whether two places lie within a distance of each other. Every test of the tolerance is a
// distance, the same whichever way the model is turned: compared along each axis alone, a
// gap wider than the tolerance closed at 45 degrees and one narrower stayed open.
inline bool Within(const znVector& p, const znVector& q, double distance) {
    return (p - q).Length2() <= distance * distance;
}

// The positions of the sets, each once, with the index of each set's points among them.
struct Gathered {
    std::vector<znVector> positions;
    std::vector<std::vector<Index>> of;  // per set, per point
};
Gathered Gather(const std::vector<znPolygon*>& sets);

// Grids of cells twice as wide as the widest reach they file, one per power of two of
// the reach: a position finds every other within its reach in two cells along each axis
// of each grid, however much finer or coarser the model is elsewhere.
class ReachGrids {
  public:
    // The positions marked in filed.
    ReachGrids(const std::vector<znVector>& positions, const std::vector<double>& reach,
               const std::vector<char>& filed)
        : positions_(positions), reach_(reach), next_(positions.size(), -1) {
        std::map<int, std::size_t> count;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            if (filed[i] != 0) ++count[LevelOf(reach[i])];
        }
        for (const auto& [level, n] : count)
            grids_.emplace(level, Filed{std::ldexp(2.0, level), IndexTable<Triple>(n)});
        for (std::size_t i = 0; i < positions.size(); ++i) {
            if (filed[i] == 0) continue;
            Filed& grid = grids_.at(LevelOf(reach[i]));
            std::int64_t cell[3];
            if (!Grid(grid.cell).CellOf(positions[i], cell)) continue;
            bool made = false;
            Index& head =
                grid.heads.Find(Grid::Key(cell[0], cell[1], cell[2]), static_cast<Index>(i), made);
            if (!made) {
                next_[i] = head;
                head = static_cast<Index>(i);
            }
        }
    }

    // Calls fn(j) for every other position j filed that lies within the reach of both, each
    // cell entered and position met a unit of the budget; none once it is spent.
    template <class Fn>
    void ForEachNear(Index i, LookBudget& budget, Fn&& fn) const {
        const znVector& p = positions_[static_cast<std::size_t>(i)];
        const double own = reach_[static_cast<std::size_t>(i)];
        for (const auto& [level, grid] : grids_) {
            const double r = std::min(own, std::ldexp(1.0, level));
            std::int64_t lo[3], hi[3];
            const Grid cells(grid.cell);
            if (!cells.CellOf(p - znVector(r, r, r), lo) || !cells.CellOf(p + znVector(r, r, r), hi))
                continue;
            std::int64_t c[3];
            for (c[0] = lo[0]; c[0] <= hi[0]; ++c[0]) {
                for (c[1] = lo[1]; c[1] <= hi[1]; ++c[1]) {
                    for (c[2] = lo[2]; c[2] <= hi[2]; ++c[2]) {
                        if (!budget.Spend()) return;
                        for (Index j = grid.heads.Get(Grid::Key(c[0], c[1], c[2])); j >= 0;
                             j = next_[static_cast<std::size_t>(j)]) {
                            if (!budget.Spend()) return;
                            if (j == i) continue;
                            const znVector& q = positions_[static_cast<std::size_t>(j)];
                            const double both = std::min(own, reach_[static_cast<std::size_t>(j)]);
                            if (Within(p, q, both)) fn(j);
                        }
                    }
                }
            }
        }
    }

  private:
    // The positions of one power of two of the reach, in cells of the given width.
    struct Filed {
        double cell;
        IndexTable<Triple> heads;
    };

    // The power of two at or above the reach.
    static int LevelOf(double reach) {
        int exponent = 0;
        const double mantissa = std::frexp(reach, &exponent);
        return mantissa == 0.5 ? exponent - 1 : exponent;
    }
    const std::vector<znVector>& positions_;
    const std::vector<double>& reach_;
    std::vector<Index> next_;
    std::map<int, Filed> grids_;
};

// The values as a kernel array, made in one piece.
template <class T>
znArray<T> ArrayOf(const std::vector<T>& values) {
    return znArray<T>(values.data(), static_cast<std::int32_t>(values.size()));
}

// A side of a face of one of the sets: its ends' positions as the face runs it, its set,
// its face (numbered across the sets) and the index in its set's runs of its first corner.
struct Side {
    Index a, b, set, face, at;
};

// The sides of the sets, each position's reach, and the sides of rounding joined in roots;
// which sides are alone at their place (open), which share it with an even number of other
// faces' sides (unpaired: an open side, or one of three faces round a side), and the pieces
// of the faces. Copies of one face (the same positions in the same turn) count once along a
// side: the weld lays them on one another and never pairs them, and a save writes each
// copy left alone as a shell of its own, so that the read of the save finds the side of
// one face and its copies open, and a side of three faces and a copy unpaired. Where a
// join put an end of the side (joinedAt, per position), each copy counts, as copies the
// joins laid on one another run their sides together.
struct Layout {
    std::vector<double> reach;  // of each root: the least of its positions'
    std::vector<char> named;
    std::vector<Side> sides;    // their ends as the rounding joined them; none of no length
    std::vector<char> open;     // per side
    std::vector<char> unpaired; // per side
    UnionFind pieces{0};        // of the faces, joined through the places they share
    Index faces = 0;
    bool rounding = false;
};
Layout Lay(const std::vector<znPolygon*>& sets, const Gathered& g, UnionFind& roots,
           double tolerance, double share, double floor, const std::vector<char>& joinedAt);

// The turn of b's corners that lies on a's, each corner within both its reaches of the
// other's, or -1: b is a copy of a. Each pair of corners compared is a unit of the budget;
// -1 once it is spent.
int CopyTurn(const std::vector<Index>& a, const std::vector<Index>& b, const Gathered& g,
             const std::vector<double>& reach, LookBudget& budget);

// Per face and corner, the side nearest the corner to set it into, where along it and how
// far off it: a corner goes into one side of a face at most, so that no face comes to hold
// one position twice.
struct Nearest {
    Index side;
    double t, distance;
};
using Found = std::map<std::pair<Index, Index>, Nearest>;

// The joins of near positions over the sets' layout, the sides of rounding joined in roots
// already: how many positions the sets name went, and whether the sets changed; where the
// joins put positions, in places. Where the budget is spent the sets are left as they were.
std::pair<int, bool> JoinNear(const std::vector<znPolygon*>& sets, const Gathered& g, Layout& l,
                              UnionFind& roots, double tolerance, std::vector<znVector>& places,
                              LookBudget& budget);

// Where a place's foot on a side's line falls inside the side: how far along it (0 and 1
// its ends, neither included), the foot, and the place off the line from it.
struct Foot {
    double t;
    znVector at, off;
};

// The sides' tree that a corner walks to find the sides within its reach.
// The corners are those both looks at sides set in, the ends of open sides, each beside the
// sides looked at near it; a corner is never set into a side of its own face, nor of a face
// of its own heap of copies.
class SideReachTree {
  public:
    // The sides looked at are those marked in which; floor as LookOnSides has it. Every
    // walk of the tree, its making and its marks draw on the budget, and stop once it is
    // spent.
    SideReachTree(const Layout& l, const Gathered& g, double tolerance, double floor,
                  const std::vector<char>& which, LookBudget& budget);

    // For every end whose position stands for itself, calls fn(v, s, foot) for every side s
    // looked at near it, not of v's faces nor of their heaps, along which v's foot falls
    // within v's reach, and then after(v). With apart, once the tree is marked (below), it
    // passes over as well the sides that end within v's reach of it: v's foot lies within
    // its reach of their ends, where the look at the file's own corners sets no corner in
    // before the joins; PassedByEnds tells whether it passed over any.
    template <class Fn, class After>
    void ForEach(UnionFind& roots, bool apart, Fn&& fn, After&& after);
    // Whether the last walk with apart passed over a side with an end within a corner's
    // reach that both looks need not turn down.
    bool PassedByEnds() const { return passedByEnds_; }

    // Whether v is a corner of a face of the heap of copies face belongs to: copies along
    // a walk, each a little beside the next, stay as they are rather than join in part
    // where a corner of one lies on a side of another.
    bool SameHeap(Index v, Index face);

    const znVector& At(Index v) const { return g_.positions[static_cast<std::size_t>(v)]; }
    const Side& SideAt(Index s) const { return l_.sides[static_cast<std::size_t>(s)]; }

  private:
    bool CornerOf(Index v, Index face) const {
        return std::binary_search(facesAt_.begin(), facesAt_.end(), std::pair(v, face));
    }

    // The sides' tree marked by where their ends lie and by the heaps of their faces. The
    // first marks take the heaps only where they cost little to find: copies of one face on
    // one place, or along a walk, fill the cells of their centres a heap a cell, but two
    // heaps on one place (a two-sided triangle's) cost the square of their faces to tell
    // apart, and a crowd needs none; they are found where more than a few ends still have
    // many sides beside them (their feet within their reach).
    void Mark();
    std::pair<const znVector&, const znVector&> SideEnds(std::size_t i) const {
        const Side& side = SideAt(sides_[i]);
        return {At(side.a), At(side.b)};
    }

    const Layout& l_;
    const Gathered& g_;
    double tolerance_, floor_;
    LookBudget& budget_;
    std::vector<char> isEnd_;
    std::vector<Index> sides_;  // looked at
    SidesByCell cells_{budget_};
    bool filed_ = false;
    std::vector<std::pair<Index, Index>> facesAt_;  // each end with a face it is a corner of
    std::vector<Index> heapOf_;
    // What the sides' tree is marked by.
    enum class Marks { kNone, kEnds, kHeaps } marks_ = Marks::kNone;
    bool passedByEnds_ = false;
};

// The rounding of a file's numbers along each axis where a corner and a side meet: a
// float's step at the largest of their coordinates along the axis, never more than the
// tolerance or the corner's reach.
znVector StepsAt(const znVector& p, const znVector& a, const znVector& b, double tolerance, double reach);

// One pair of a walk: a corner and a side whose line lies within the corner's reach.
// The corner's foot falls inside the side: what both looks judge, found in one walk of the
// sides near each corner (the walk is most of either look's time, and a level whose first
// look finds nothing takes both).
struct CornerSidePair {
    Index v, s;
    Foot foot;
};
// One walk of the tree giving every corner-side pair within reach (SideReachTree::ForEach).
std::vector<CornerSidePair> PairCornersWithSides(SideReachTree& tree, UnionFind& roots, bool apart);

// The corners the file puts on other faces' unpaired sides (as it gives them, sides three
// faces run included) or, at an end where a join put a position (joinedAt, per position),
// on open sides (copies of a face the joins lay on one another run their sides together,
// and the corners of the next copies along a walk lie on them as the joins left them, not
// as the file did): per face and corner, the side to set the corner into and where along
// it; those whose foot lies within the corner's reach of the side's ends apart (byEnd).
// Whether a look passes over the side: one that is not open with an end where a join put a
// position.
inline bool PassedOver(const Layout& l, Index s, const Side& side, const std::vector<char>& joinedAt) {
    return l.open[static_cast<std::size_t>(s)] == 0 &&
           (joinedAt[static_cast<std::size_t>(side.a)] != 0 || joinedAt[static_cast<std::size_t>(side.b)] != 0);
}

struct OnSides {
    Found apart, byEnd;
};
OnSides LookOnSides(const Layout& l, SideReachTree& tree, const std::vector<CornerSidePair>& pairs,
                    double tolerance, double floor, const std::vector<char>& joinedAt);

// The corners the tolerance brings near other faces' open sides, once the file's own and
// the joins have found nothing: per face and corner, the nearest side to set the corner
// into and where along it. Near is within the corner's reach less the rounding there (a
// float's step along the coarsest axis, at most a share of the reach), so that a gap as
// wide as the tolerance, as files written at the tolerance's decimals give, is taken alike
// however the rounding of its numbers falls, before and after a save has turned or moved
// them; and farther from the side's ends than the reach, which the joins of near
// positions answer for. The sides looked at are those an odd number of faces run, not only
// those of one face: of three faces round a side the weld pairs two and leaves the third
// alone on it, the border of its shell, which a save writes as a group of its own and a
// read of that group finds open to the corner beside it. Passed over here, the corner went
// in only at the second read, and the model changed between the first save and the next.
// At an end where a join put a position (joinedAt, per position), open sides only: copies
// the joins lay on one another run their sides together, and the corners of one gathering
// of a walk of copies would go into the sides of the next. A side whose ends no join put
// there is looked at as the file gives it, as a read of the save, which has nothing left
// to join, looks at it: passed over wherever any join had moved a position, a corner went
// in only at the read of the save.
Found LookNearSides(const Layout& l, const Gathered& g, SideReachTree& tree,
                    const std::vector<CornerSidePair>& pairs, double tolerance, double share,
                    const std::vector<char>& joinedAt, LookBudget& budget);

// Of the corners the tolerance brings near open sides, those that close what is open: the
// tolerance never opens what the file closes. A corner set into a side pinches the side's
// opening there, and adds an opening to the model unless it joins two openings into one,
// or closes the part of the side beside it (between it and the next corner set in along
// the side, or the side's end): where an open side of its own runs that part, the crack
// zips from a place its two borders meet, and on from there through the parts that two
// sides' corners set in make alike (two borders whose corners lie each near the other's
// sides). A corner that does neither only parts an opening in two: the two borders of a
// narrow notch, a few sides each from the notch's tip, lie within the tolerance of each
// other, and a corner of one set into a side of the other parted the tip from the rest; a
// stretch zipped in the middle of a crack, its ends open on both sides, leaves two cracks.
// So a corner goes in only where it joins two openings or zips on from a meeting. Taking a
// corner off leaves those kept as they were: a part it made alike with a kept corner would
// have kept it.
// The openings are those of the sides an odd number of faces run, as the look finds them.
void KeepWhatCloses(const Layout& l, std::size_t positions, Found& near);

// The corners found set into the sides found, each a point of its side's set, with a
// texture coordinate between those of the side's ends where the set has them; how many.
int SetIntoSides(const std::vector<znPolygon*>& sets, const Gathered& g, const Layout& l, const Found& nearest);

// Whether the sets may hold anything to join or split: a side of rounding, two ends of
// open sides at two positions within each other's reach, or an end within its reach of an
// open side or a side that an odd number of faces run, it is not an end of. A side open
// among all the sets is open in its own set (one that an odd number run among all, so in
// some set), and a point's reach among all the sets is no larger than in its own, so the
// ends of each set's own open sides, with their reach in it, stand for every point that
// could join or be set into a side: for a large mesh, its border alone. Most levels have
// nothing, and cost a pass over their sides and their borders. Once the budget is spent,
// true: the looks then end too.
bool AnythingNear(const std::vector<znPolygon*>& sets, double tolerance, double share,
                  double floor, bool junctions, LookBudget& budget);

}  // namespace znExchange::joins

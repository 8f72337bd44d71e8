// The line sets of a curve shell, planned for the import's reading of them.
//
// The import builds each line set in one pass: one point of a set is one vertex, whose
// sides turn round it in the order of the set. It then joins the level's vertices that
// stand on one place, each to the first of them, the latest made first: so the sides met
// at a place turn round it as the sets' vertices there were made, taken in the opposite
// order, each vertex's sides in the order of its set, from its first. (A side of no length
// goes before, within its set: where an end of it reaches nothing else it is cut off with
// that end; else its ends are drawn into the vertex at its start, whose sides then run
// from those the other end had after it.)
//
// So sets that each give a vertex no more than one side, written in the opposite order to
// the order of turns (znCurveTurns.h), give every vertex its turns. Where that order splits
// a side, the piece that comes later is a side of no length from a point of its own to a
// point of the same coordinates, and the earlier piece the side from there on, in one set:
// the import cuts the side of no length off, and the point left takes the side's turn in
// the later piece's place. That set is made at once, and holds every placement that comes
// between its pieces at the places they reach.
//
// A set takes one material, and a save never changes an edge's: every set holds sides of
// one material. Where the order of turns would put sides of several in one set, the runs
// of one material round the vertices may go out as sets of their own instead, one point for
// each place, each run in an order of turns of its own and the runs in an order that takes
// them round every place in turn (a side split there is one of no length at an end where
// its run has the place alone, or comes first or last at it); or another order of turns
// splits no side, or only sides whose sets hold one material: first the order in which the
// edges were made, which the turns of a wire the kernel built in one pass or the import
// read from line sets follow. Where none of those is found, the wire's faces cannot all
// come back with its materials: a split whose set would hold several materials is undone,
// and the turns change at one end of its side, and of the ways tried the one that gives
// back the most loops goes out.
#include "vlWireLineSets.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <queue>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "znCurveTurns.h"
#include "znEdge.h"
#include "znHalfEdge.h"
#include "znPolyline.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

// A side of an edge's polyline, from one node (a vertex of the shell, or a point inside
// the polyline) to another, in the edge's direction; edge numbers the written edges.
struct Side {
    int from = 0;
    int to = 0;
    int edge = 0;
};

// Placements (znCurveTurns.h) that go out in one line set, at a place among the others:
// a place in the order of turns for a placement alone, between two places for a group.
struct Unit {
    std::pair<double, std::size_t> rank;
    std::vector<std::size_t> placements;
};

// A line set as planned: its sides, or pieces of them, in the order of turns (each numbered
// by the sides of the wire), and whether they are sides of one edge in a row, which go out
// as one polyline through their points; else each side has points of its own.
struct Planned {
    std::vector<znExchange::TurnPlacement> placements;
    bool run = false;
};

// The placements that must share a line set with the two pieces of a split side. The set
// is built at once: every point of it comes before or after every point of the sets
// beside it. So at each node its placements must come in a row, with nothing between them
// in the order of turns, and there must be a place in that order after everything that
// comes before them at each of their nodes and before everything that comes after.
struct Group {
    std::vector<std::size_t> members;  // in the order of turns
    double rank = 0.0;
    bool alive = true;
    bool mixed = false;  // of sides of several materials, which no line set holds
};

// The next number of a sequence of the planner's own (splitmix64), the same on every
// machine.
std::uint64_t Next(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

template <class T>
void Shuffle(std::vector<T>& values, std::uint64_t& state) {
    for (std::size_t i = values.size(); i > 1; --i)
        std::swap(values[i - 1], values[Next(state) % i]);
}

// The groups (Group) of the placements of an order of turns, each grown from the two pieces
// of a split side. A group takes in, until it holds them, every placement that comes
// between two of its own at one of its nodes, and then, where what comes before it at one
// of its nodes comes after what comes after it at another, everything at its nodes from the
// one to the other; a group that takes a placement of another takes that whole group. The
// groups are grown one after another, in the order of their split sides; then two groups
// that come one after the other at a node but in the other order by their places are made
// one and grown again, until there are none. (Which such two go first leaves the groups
// as they end the same.)
//
// Each group keeps, for each of its nodes, how many of its placements are there and the
// first and last of them in the node's order, the placements just before and after those
// in sorted sets, and the stretches between its placements at a node still to be looked
// through; of two groups made one, the smaller goes into the larger. So growing all the
// groups takes time near the placements' count, however large a group grows, where looking
// through every group's placements again at each step made it grow as their square.
class Gatherer {
  public:
    // nodes: the nodes of each placement (one twice for a piece); at: each node's
    // placements in the order of turns.
    Gatherer(const std::vector<std::array<int, 2>>& nodes,
             const std::vector<std::vector<std::size_t>>& at)
        : nodes_(nodes), at_(at), owner_(nodes.size(), -1), where_(nodes.size()) {
        for (std::size_t n = 0; n < at_.size(); ++n) {
            for (std::size_t p = 0; p < at_[n].size(); ++p) {
                const std::size_t k = at_[n][p];
                where_[k][nodes_[k][0] == static_cast<int>(n) ? 0 : 1] = p;
            }
        }
    }

    // The groups grown from the pieces of each split side, each as its members, in order,
    // and its rank: just after the last placement that comes before it at its nodes (-0.5
    // for none); and the group of each placement (-1 for none).
    std::vector<Group> Gather(const std::vector<std::array<std::size_t, 2>>& splits,
                              std::vector<int>& groupOf) {
        for (const std::array<std::size_t, 2>& pieces : splits) {
            const int g = static_cast<int>(groups_.size());
            groups_.emplace_back();
            Add(g, pieces[0]);
            Add(g, pieces[1]);
        }
        for (std::size_t g = 0; g < groups_.size(); ++g) {
            if (groups_[g].alive) Close(static_cast<int>(g));
        }
        MergeOutOfOrder();
        std::vector<Group> found;
        groupOf.assign(nodes_.size(), -1);
        for (std::size_t g = 0; g < groups_.size(); ++g) {
            Gathering& group = groups_[g];
            if (!group.alive) continue;
            std::sort(group.members.begin(), group.members.end());
            for (const std::size_t k : group.members)
                groupOf[k] = static_cast<int>(found.size());
            found.push_back({std::move(group.members), Rank(group), true, false});
        }
        return found;
    }

  private:
    // A group's placements at a node: how many, and the first and last place among the
    // node's placements.
    struct Reach {
        std::size_t count = 0;
        std::size_t low = 0;
        std::size_t high = 0;
    };

    struct Gathering {
        std::vector<std::size_t> members;
        std::size_t least = 0;
        std::unordered_map<int, Reach> reaches;
        // The placements just before and just after the group's at each node, with the node.
        std::set<std::pair<std::size_t, int>> before;
        std::set<std::pair<std::size_t, int>> after;
        // Stretches of a node's places (node, first, last) in which the group may not hold
        // every placement: every place between its first and last at a node that it does not
        // hold lies in one.
        std::vector<std::array<std::size_t, 3>> gaps;
        bool alive = true;
    };

    static double Rank(const Gathering& group) {
        return group.before.empty() ? -0.5
                                    : static_cast<double>(group.before.rbegin()->first) + 0.5;
    }

    static std::pair<double, std::size_t> Place(const Gathering& group) {
        return {Rank(group), group.least};
    }

    void Bounds(Gathering& group, int node, const Reach& reach, bool insert) {
        const std::vector<std::size_t>& at = at_[static_cast<std::size_t>(node)];
        if (reach.low > 0) {
            const std::pair<std::size_t, int> entry{at[reach.low - 1], node};
            if (insert) {
                group.before.insert(entry);
            } else {
                group.before.erase(entry);
            }
        }
        if (reach.high + 1 < at.size()) {
            const std::pair<std::size_t, int> entry{at[reach.high + 1], node};
            if (insert) {
                group.after.insert(entry);
            } else {
                group.after.erase(entry);
            }
        }
    }

    // Adds placements of the group's own at the node, none of them its already.
    void Join(Gathering& group, int node, const Reach& reach) {
        const auto [found, fresh] = group.reaches.try_emplace(node, reach);
        if (fresh) {
            Bounds(group, node, reach, true);
            return;
        }
        Reach& held = found->second;
        Bounds(group, node, held, false);
        const std::size_t n = static_cast<std::size_t>(node);
        if (reach.high + 1 < held.low) group.gaps.push_back({n, reach.high + 1, held.low - 1});
        if (held.high + 1 < reach.low) group.gaps.push_back({n, held.high + 1, reach.low - 1});
        held = {held.count + reach.count, std::min(held.low, reach.low),
                std::max(held.high, reach.high)};
        Bounds(group, node, held, true);
    }

    // A placement of no group into group g.
    void Add(int g, std::size_t k) {
        Gathering& group = groups_[static_cast<std::size_t>(g)];
        group.least = group.members.empty() ? k : std::min(group.least, k);
        group.members.push_back(k);
        owner_[k] = g;
        for (int end = 0; end < 2; ++end) {
            if (end == 1 && nodes_[k][1] == nodes_[k][0]) break;
            const std::size_t p = where_[k][static_cast<std::size_t>(end)];
            Join(group, nodes_[k][static_cast<std::size_t>(end)], {1, p, p});
        }
    }

    // Makes groups a and b one, the smaller going into the larger; the one that stays.
    int Merge(int a, int b) {
        if (groups_[static_cast<std::size_t>(a)].members.size() <
            groups_[static_cast<std::size_t>(b)].members.size())
            std::swap(a, b);
        Gathering& into = groups_[static_cast<std::size_t>(a)];
        Gathering& from = groups_[static_cast<std::size_t>(b)];
        for (const std::size_t k : from.members)
            owner_[k] = a;
        into.members.insert(into.members.end(), from.members.begin(), from.members.end());
        into.least = std::min(into.least, from.least);
        for (const auto& [node, reach] : from.reaches)
            Join(into, node, reach);
        into.gaps.insert(into.gaps.end(), from.gaps.begin(), from.gaps.end());
        from = Gathering();
        from.alive = false;
        return a;
    }

    // Takes placement k into group g, with the whole group it belongs to; the group that
    // holds both.
    int Take(int g, std::size_t k) {
        const int owner = owner_[k];
        if (owner < 0) {
            Add(g, k);
            return g;
        }
        return owner == g ? g : Merge(g, owner);
    }

    // Grows group g until it holds what it must; the group that holds it then.
    int Close(int g) {
        std::vector<std::size_t> taken;
        for (;;) {
            // What comes between its own at a node.
            while (!groups_[static_cast<std::size_t>(g)].gaps.empty()) {
                const std::array<std::size_t, 3> gap =
                    groups_[static_cast<std::size_t>(g)].gaps.back();
                groups_[static_cast<std::size_t>(g)].gaps.pop_back();
                for (std::size_t p = gap[1]; p <= gap[2]; ++p)
                    g = Take(g, at_[gap[0]][p]);
            }
            // Its place: after the last placement before it at its nodes, and before the
            // first after it; where the one comes after the other, everything at its nodes
            // from the first after it to the last before it.
            const Gathering& group = groups_[static_cast<std::size_t>(g)];
            if (group.before.empty() || group.after.empty()) return g;
            const std::size_t last = group.before.rbegin()->first;
            const std::size_t first = group.after.begin()->first;
            if (last < first) return g;
            taken.clear();
            for (auto b = group.before.rbegin(); b != group.before.rend() && b->first >= first;
                 ++b) {
                const std::vector<std::size_t>& at = at_[static_cast<std::size_t>(b->second)];
                for (std::size_t p = group.reaches.at(b->second).low; p > 0 && at[p - 1] >= first;
                     --p)
                    taken.push_back(at[p - 1]);
            }
            for (auto a = group.after.begin(); a != group.after.end() && a->first <= last; ++a) {
                const std::vector<std::size_t>& at = at_[static_cast<std::size_t>(a->second)];
                for (std::size_t p = group.reaches.at(a->second).high + 1;
                     p < at.size() && at[p] <= last; ++p)
                    taken.push_back(at[p]);
            }
            for (const std::size_t k : taken)
                g = Take(g, k);
        }
    }

    // Whether a, which comes just before b at a node, comes after it by their places.
    bool OutOfOrder(int a, int b) const {
        return Place(groups_[static_cast<std::size_t>(b)]) <
               Place(groups_[static_cast<std::size_t>(a)]);
    }

    // Two groups next to each other at the node, at places p - 1 and p, that come there in
    // the other order than by their places.
    void FindOutOfOrder(int node, std::size_t p, std::set<std::array<int, 3>>& pairs) const {
        const std::vector<std::size_t>& at = at_[static_cast<std::size_t>(node)];
        if (p == 0 || p >= at.size()) return;
        const int a = owner_[at[p - 1]];
        const int b = owner_[at[p]];
        if (a >= 0 && b >= 0 && a != b && OutOfOrder(a, b)) pairs.insert({a, b, node});
    }

    // Two groups that come one after the other at a node in the other order than by their
    // places are made one, and grown again, until there are none. (Groups that hold what
    // they must come in the order of their places where anything comes between them.)
    void MergeOutOfOrder() {
        std::set<std::array<int, 3>> pairs;
        for (std::size_t node = 0; node < at_.size(); ++node) {
            for (std::size_t p = 1; p < at_[node].size(); ++p)
                FindOutOfOrder(static_cast<int>(node), p, pairs);
        }
        while (!pairs.empty()) {
            const auto [a, b, node] = *pairs.begin();
            pairs.erase(pairs.begin());
            const std::vector<std::size_t>& at = at_[static_cast<std::size_t>(node)];
            const Gathering& first = groups_[static_cast<std::size_t>(a)];
            const Gathering& second = groups_[static_cast<std::size_t>(b)];
            // (Taken since, or no longer next to each other or out of order.)
            if (!first.alive || !second.alive) continue;
            const std::size_t end = first.reaches.at(node).high + 1;
            if (end >= at.size() || owner_[at[end]] != b || !OutOfOrder(a, b)) continue;
            const int g = Close(Merge(a, b));
            for (const auto& [n, reach] : groups_[static_cast<std::size_t>(g)].reaches) {
                FindOutOfOrder(n, reach.low, pairs);
                FindOutOfOrder(n, reach.high + 1, pairs);
            }
        }
    }

    const std::vector<std::array<int, 2>>& nodes_;
    const std::vector<std::vector<std::size_t>>& at_;
    std::vector<int> owner_;                         // by placement: its group, -1 for none
    std::vector<std::array<std::size_t, 2>> where_;  // by placement: its place at each node
    std::vector<Gathering> groups_;
};

class Planner {
  public:
    static constexpr std::uint64_t kSeed = 0x9e3779b97f4a7c15ull;
    // Orders of turns tried beyond the first, and the placements they may take all
    // together: a few passes over the wire, and more for a small one, so that the work
    // stays in proportion to the wire.
    static constexpr int kMostAttempts = 64;
    static constexpr std::size_t kLeastWork = std::size_t{1} << 15;
    static constexpr std::size_t kPassesOfWork = 2;
    // Orders, of those with the fewest sides in sets of several materials, that are made of
    // one material a set to see which gives back the most loops.
    static constexpr std::ptrdiff_t kMostKept = 16;
    // Ways of joining runs tried, and orders of runs for each.
    static constexpr int kMostBlockAttempts = 8;
    // Rounds of undoing the splits of sets of several materials before every split left is.
    static constexpr int kMostRounds = 4;

    Planner(const znShell& shell, const std::function<bool(const znEdge*, znPolyline&)>& polyline,
            const std::function<const void*(const znEdge*)>& material)
        : shell_(shell), polyline_(polyline), material_(material) {}

    std::vector<vlWireLineSet> Plan() {
        ReadEdges();
        FindRounds();
        budget_ = std::max(kLeastWork, kPassesOfWork * sides_.size());
        std::vector<vlWireLineSet> sets;
        // The order of turns prefers the sides in the order of the edge ring.
        OrderAndGroup(RingOrder());
        work_ = 0;
        std::vector<Planned> planned;
        if (mixed_ == 0) {
            planned = Units();
        } else if (!PlanBlocks(sets)) {
            planned = OtherOrders();
        }
        for (auto set = planned.rbegin(); set != planned.rend(); ++set)
            sets.push_back(SidesSet(*set));
        for (vlWireLineSet& loose : loose_)
            sets.push_back(std::move(loose));
        return sets;
    }

  private:
    // The points of the polyline's one run of two points or more; false for any other.
    static bool OneRun(const znPolyline& line, std::vector<znVector>& points) {
        const znArray<std::int32_t>& runs = line.Runs();
        int k = 0;
        for (; k < runs.Size() && runs[k] >= 0; ++k) {
            if (runs[k] >= line.Points().Size()) return false;
            points.push_back(line.Points()[runs[k]]);
        }
        for (; k < runs.Size(); ++k) {
            if (runs[k] >= 0) return false;
        }
        return points.size() >= 2;
    }

    int Node(const znVector& at) {
        nodes_.push_back(at);
        return static_cast<int>(nodes_.size()) - 1;
    }

    int VertexNode(const znVertex* vertex, const znVector& at) {
        const auto [found, fresh] = vertexNodes_.emplace(vertex, static_cast<int>(nodes_.size()));
        if (fresh) nodes_.push_back(at);
        return found->second;
    }

    // Every written edge's polyline as sides, in the order of the edge ring. A polyline of
    // another form (a polygon-mesh polyline of several runs), or one side from a vertex to
    // itself, which is no side the import keeps, goes out as it is, in no order of turns.
    void ReadEdges() {
        for (const znEdge* e = shell_.EdgeRing(); e != nullptr; e = e->Next()) {
            znPolyline line;
            if (!polyline_(e, line)) continue;
            const znHalfEdge* first = e->FirstHalfEdge();
            const znHalfEdge* second = e->SecondHalfEdge();
            std::vector<znVector> points;
            if (first == nullptr || second == nullptr || !OneRun(line, points) ||
                (points.size() == 2 && first->Vertex() == second->Vertex())) {
                vlWireLineSet& loose = loose_.emplace_back();
                loose.edge = e;
                loose.points.assign(line.Points().Data(),
                                    line.Points().Data() + line.Points().Size());
                loose.indices.assign(line.Runs().Data(), line.Runs().Data() + line.Runs().Size());
                continue;
            }
            // The polyline as the edge runs, from its first half-edge's vertex.
            const znVector& a = first->Vertex()->Position();
            const znVector& b = second->Vertex()->Position();
            if ((points.front() - a).Length() + (points.back() - b).Length() >
                (points.front() - b).Length() + (points.back() - a).Length())
                std::reverse(points.begin(), points.end());
            const int number = static_cast<int>(edges_.size());
            edges_.push_back(e);
            materials_.push_back(material_(e));
            edgeNumbers_.emplace(e, number);
            edgeSides_.push_back({static_cast<int>(sides_.size()), 0});
            int from = VertexNode(first->Vertex(), points.front());
            for (std::size_t k = 1; k < points.size(); ++k) {
                const int to = k + 1 < points.size() ? Node(points[k])
                                                     : VertexNode(second->Vertex(), points[k]);
                sides_.push_back({from, to, number});
                from = to;
            }
            edgeSides_.back()[1] = static_cast<int>(sides_.size()) - 1;
        }
    }

    std::vector<int> RingOrder() const {
        std::vector<int> sides(sides_.size());
        for (std::size_t i = 0; i < sides.size(); ++i)
            sides[i] = static_cast<int>(i);
        return sides;
    }

    // The sides of each material in the order of the ring, the materials in the order the
    // ring first meets them.
    std::vector<int> MaterialOrder() const {
        std::unordered_map<const void*, std::size_t> rank;
        for (const Side& side : sides_)
            rank.emplace(materials_[static_cast<std::size_t>(side.edge)], rank.size());
        std::vector<int> sides = RingOrder();
        std::stable_sort(sides.begin(), sides.end(), [&](int a, int b) {
            return rank.at(SideMaterial(a)) < rank.at(SideMaterial(b));
        });
        return sides;
    }

    // The sides in the order the wire's edges were made, cut into runs, the last run first
    // and each run in the order it was made: for a wire the import read from line sets, each
    // run standing for a set, an order of turns without a split. The import builds the sets
    // one after another, each in one pass, and a place's sides turn round it as the sets'
    // vertices there were made, the latest first, each vertex's sides in the order they were
    // made; a wire the kernel builds in one pass has every vertex's sides turn the latest
    // made first, each edge a run of its own. At a vertex of three sides or more, two sides
    // next to each other in the order made are of one run where the later follows the other
    // in the turns too, and of two runs where it does not; a vertex whose turns run wholly in
    // the order made is of no more than two runs, cut anywhere once. Cuts go first where the
    // material changes (a set takes one), then one in each range that still wants one, where
    // the fewest vertices of that last kind have sides either side of it, the latest of
    // those. Empty where two edges have one number.
    std::vector<int> MadeOrder() const {
        const std::size_t count = edges_.size();
        std::vector<std::size_t> made(count);
        for (std::size_t e = 0; e < count; ++e)
            made[e] = e;
        std::sort(made.begin(), made.end(),
                  [&](std::size_t a, std::size_t b) { return edges_[a]->Id() < edges_[b]->Id(); });
        std::vector<std::size_t> place(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0 && edges_[made[i]]->Id() == edges_[made[i - 1]]->Id()) return {};
            place[made[i]] = i;
        }
        // A cut at c goes between the edges made at c - 1 and at c.
        // By cut, as differences: the vertices that keep a run whole across it, and those of
        // turns in the order made that have sides either side of it.
        std::vector<int> joined(count + 1, 0);
        std::vector<int> shared(count + 1, 0);
        std::vector<std::pair<std::size_t, std::size_t>>
            needed;  // ranges of cuts, one wanted in each
        std::vector<std::pair<std::size_t, std::size_t>> round;  // made place, place in the turns
        for (const std::vector<znExchange::TurnEnd>& ends : rounds_) {
            const std::size_t n = ends.size();
            if (n < 3) continue;
            round.clear();
            for (std::size_t k = 0; k < n; ++k)
                round.emplace_back(place[static_cast<std::size_t>(
                                       sides_[static_cast<std::size_t>(ends[k].edge)].edge)],
                                   k);
            std::sort(round.begin(), round.end());
            bool runsOn = true;
            bool twice = false;
            for (std::size_t i = 0; i + 1 < n; ++i) {
                twice = twice || round[i].first == round[i + 1].first;
                runsOn = runsOn && (round[i].second + 1) % n == round[i + 1].second;
            }
            if (twice) continue;  // an edge from the vertex to itself
            std::vector<int>& marks = runsOn ? shared : joined;
            for (std::size_t i = 0; i + 1 < n; ++i) {
                const std::size_t a = round[i].first;
                const std::size_t b = round[i + 1].first;
                if (runsOn || (round[i].second + 1) % n == round[i + 1].second) {
                    ++marks[a + 1];
                    --marks[b + 1];
                } else {
                    needed.emplace_back(a + 1, b);
                }
            }
        }
        // A tree over the cuts no run is kept whole across, of the best in each range (the
        // fewest vertices of turns in the order made, then the latest), keeps the look at a
        // range in proportion to the log of the wire.
        std::vector<char> cut(count, 0);
        std::vector<std::size_t> before(count, 0);  // the latest cut up to each place
        std::size_t width = 1;
        while (width < count)
            width *= 2;
        const std::uint64_t none = ~std::uint64_t{0};
        std::vector<std::uint64_t> best(2 * width, none);
        int joinedAt = 0;
        int sharedAt = 0;
        for (std::size_t c = 1; c < count; ++c) {
            joinedAt += joined[c];
            sharedAt += shared[c];
            before[c] = before[c - 1];
            if (joinedAt != 0) continue;
            if (materials_[made[c]] != materials_[made[c - 1]]) {
                cut[c] = 1;
                before[c] = c;
            }
            best[width + c] = static_cast<std::uint64_t>(sharedAt) * (count + 1) + (count - c);
        }
        for (std::size_t i = width - 1; i > 0; --i)
            best[i] = std::min(best[2 * i], best[2 * i + 1]);
        const auto bestIn = [&](std::size_t low, std::size_t high) {
            std::uint64_t found = none;
            for (std::size_t l = low + width, h = high + width + 1; l < h; l /= 2, h /= 2) {
                if (l % 2 == 1) found = std::min(found, best[l++]);
                if (h % 2 == 1) found = std::min(found, best[--h]);
            }
            return found;
        };
        std::sort(needed.begin(), needed.end(),
                  [](const auto& x, const auto& y) { return x.second < y.second; });
        std::size_t last = 0;
        for (const auto& [low, high] : needed) {
            if (std::max(last, before[high]) >= low) continue;
            const std::uint64_t found = bestIn(low, high);
            if (found == none) continue;
            const std::size_t c = count - static_cast<std::size_t>(found % (count + 1));
            cut[c] = 1;
            last = c;
        }
        std::vector<int> sides;
        sides.reserve(sides_.size());
        for (std::size_t end = count; end > 0;) {
            std::size_t start = end - 1;
            while (start > 0 && cut[start] == 0)
                --start;
            for (std::size_t i = start; i < end; ++i) {
                const std::array<int, 2>& range = edgeSides_[made[i]];
                for (int side = range[0]; side <= range[1]; ++side)
                    sides.push_back(side);
            }
            end = start;
        }
        return sides;
    }

    // Where the order of turns puts sides of several materials in one set, and the runs of
    // one material are no sets of their own, other orders of turns are tried: the sides as
    // the import made them, then the sides of one material before those of the next, then
    // those shuffled by a sequence of the planner's own (the same file every time), while
    // the work allows. The first whose sets each hold one material gives back the faces and
    // the materials. Failing that, a set takes one material still, and the faces cannot all
    // come back: of the orders with the fewest sides in sets of several materials, each as
    // KeepMaterials makes it of one material a set, and of the runs of one material in an
    // order of their own (RunSets), the one that gives back the most of the wire's loops goes
    // out, the first of those that give back as many.
    std::vector<Planned> OtherOrders() {
        struct Tried {
            std::size_t mixed = 0;
            std::vector<znExchange::TurnPlacement> order;
        };
        std::vector<Tried> tried{{mixed_, order_}};
        const auto keep = [&] {
            auto at = std::upper_bound(tried.begin(), tried.end(), mixed_,
                                       [](std::size_t m, const Tried& t) { return m < t.mixed; });
            if (at - tried.begin() >= kMostKept) return;
            tried.insert(at, {mixed_, order_});
            if (tried.size() > static_cast<std::size_t>(kMostKept)) tried.pop_back();
        };
        std::vector<int> preferred = RingOrder();
        std::uint64_t state = kSeed;
        for (int attempt = 0; attempt < kMostAttempts && (attempt == 0 || work_ < budget_);
             ++attempt) {
            if (attempt == 0) {
                std::vector<int> made = MadeOrder();
                if (made.empty()) continue;
                preferred = std::move(made);
            } else if (attempt == 1) {
                preferred = MaterialOrder();
            } else {
                Shuffle(preferred, state);
            }
            OrderAndGroup(preferred);
            if (mixed_ == 0) return Units();
            keep();
        }
        std::vector<Planned> best;
        std::size_t most = 0;
        const auto take = [&](std::vector<Planned>&& planned) {
            if (planned.empty()) return;
            const std::size_t kept = LoopsKept(planned);
            if (best.empty() || kept > most) {
                best = std::move(planned);
                most = kept;
            }
        };
        for (const Tried& t : tried) {
            for (const bool first : {true, false}) {
                if (!best.empty() && work_ >= budget_) break;
                take(KeepMaterials(t.order, first));
            }
        }
        for (const bool madeInTurn : {false, true}) {
            if (work_ >= budget_) break;
            work_ += 2 * sides_.size();
            take(RunSets(madeInTurn));
        }
        return best;
    }

    // The sets of an order of turns whose splits put sides of several materials in one set:
    // a set takes one material, so such a split is undone, its side going out whole at the
    // place of its first piece (or of its last), the turns at its other end then taking it
    // there; the sets of the splits left are found again, and so on for a few rounds, and then
    // every split left is undone (at once, where the work allows no more).
    std::vector<Planned> KeepMaterials(const std::vector<znExchange::TurnPlacement>& order,
                                       bool first) {
        order_ = order;
        if (work_ >= budget_) {
            Unsplit(first, true);
        } else {
            Regroup();
            for (int round = 0; mixed_ > 0; ++round)
                Unsplit(first, round >= kMostRounds || work_ >= budget_);
        }
        return Units();
    }

    // By side: where its two pieces are in the order of turns (the order's size for none).
    std::vector<std::array<std::size_t, 2>> Pieces() const {
        const std::size_t none = order_.size();
        std::vector<std::array<std::size_t, 2>> pieces(sides_.size(), {none, none});
        for (std::size_t k = 0; k < order_.size(); ++k) {
            if (order_[k].side >= 0)
                pieces[static_cast<std::size_t>(order_[k].edge)]
                      [static_cast<std::size_t>(order_[k].side)] = k;
        }
        return pieces;
    }

    // Undoes the splits of the groups of several materials (every split, where every is set,
    // whether or not the groups are found), each side whole at the place of its first piece or
    // its last, and groups again.
    void Unsplit(bool first, bool every) {
        const std::size_t none = order_.size();
        const std::vector<std::array<std::size_t, 2>> pieces = Pieces();
        std::vector<char> drop(order_.size(), 0);
        for (std::size_t k = 0; k < order_.size(); ++k) {
            if (order_[k].side < 0) continue;
            const int group = groupOf_[k];
            if (!every && (group < 0 || !groups_[static_cast<std::size_t>(group)].mixed)) continue;
            const std::array<std::size_t, 2>& at = pieces[static_cast<std::size_t>(order_[k].edge)];
            // (A piece without its other goes whole where it is.)
            const std::size_t keep = at[0] == none || at[1] == none ? k
                                     : first                        ? std::min(at[0], at[1])
                                                                    : std::max(at[0], at[1]);
            if (k == keep) {
                order_[k].side = -1;
            } else {
                drop[k] = 1;
            }
        }
        std::size_t to = 0;
        for (std::size_t k = 0; k < order_.size(); ++k) {
            if (drop[k] == 0) order_[to++] = order_[k];
        }
        order_.resize(to);
        Regroup();
    }

    // The groups of the order of turns found again, as work.
    void Regroup() {
        FindGroups();
        work_ += order_.size();
    }

    // How many of the wire's loops the sets, in the order of turns, give back. A loop runs
    // along a side to its other end and on along the side that turns next round the node
    // there, so it comes back where each of its turns does.
    std::size_t LoopsKept(const std::vector<Planned>& planned) const {
        const std::size_t ends = 2 * sides_.size();
        const auto end = [](int side, int which) {
            return 2 * static_cast<std::size_t>(side) + static_cast<std::size_t>(which);
        };
        std::vector<std::size_t> was(ends, ends);    // the end that turns next, by end
        std::vector<std::size_t> comes(ends, ends);  // the same as the sets give it
        for (const std::vector<znExchange::TurnEnd>& round : rounds_) {
            for (std::size_t k = 0; k < round.size(); ++k) {
                const znExchange::TurnEnd& next = round[(k + 1) % round.size()];
                was[end(round[k].edge, round[k].side)] = end(next.edge, next.side);
            }
        }
        std::vector<std::vector<std::size_t>> turns(nodes_.size());
        for (const Planned& set : planned) {
            for (const znExchange::TurnPlacement& p : set.placements) {
                const Side& side = sides_[static_cast<std::size_t>(p.edge)];
                if (p.side != 1)
                    turns[static_cast<std::size_t>(side.from)].push_back(end(p.edge, 0));
                if (p.side != 0) turns[static_cast<std::size_t>(side.to)].push_back(end(p.edge, 1));
            }
        }
        for (const std::vector<std::size_t>& at : turns) {
            for (std::size_t k = 0; k < at.size(); ++k)
                comes[at[k]] = at[(k + 1) % at.size()];
        }
        std::vector<char> seen(ends, 0);
        std::size_t kept = 0;
        for (std::size_t start = 0; start < ends; ++start) {
            if (seen[start] != 0) continue;
            bool whole = true;
            std::size_t e = start;
            for (; e < ends && seen[e] == 0; e = was[e ^ 1]) {
                seen[e] = 1;
                whole = whole && was[e ^ 1] == comes[e ^ 1];
            }
            if (e != start) continue;
            kept += whole ? 1 : 0;
        }
        return kept;
    }

    // The order of turns of the sides preferred in the order given, and its groups.
    void OrderAndGroup(const std::vector<int>& preferred) {
        std::vector<int> number(sides_.size());
        for (std::size_t i = 0; i < preferred.size(); ++i)
            number[static_cast<std::size_t>(preferred[i])] = static_cast<int>(i);
        order_ = znExchange::OrderByTurns(Wire(number));
        for (znExchange::TurnPlacement& p : order_)
            p.edge = preferred[static_cast<std::size_t>(p.edge)];
        Regroup();
    }

    // The sides as the order of turns takes them, by the numbers given.
    znExchange::TurnWire Wire(const std::vector<int>& number) const {
        znExchange::TurnWire wire;
        wire.edges = static_cast<int>(sides_.size());
        for (const std::vector<znExchange::TurnEnd>& round : rounds_) {
            if (round.size() < 3) continue;
            std::vector<znExchange::TurnEnd>& ends = wire.vertices.emplace_back();
            for (const znExchange::TurnEnd& end : round)
                ends.push_back({number[static_cast<std::size_t>(end.edge)], end.side});
        }
        return wire;
    }

    const Side& SideOf(std::size_t placement) const {
        return sides_[static_cast<std::size_t>(order_[placement].edge)];
    }

    // The nodes a placement reaches: a piece the node at its end only, the point that
    // splits its side being the set's own.
    std::array<int, 2> NodesOf(std::size_t placement) const {
        const Side& side = SideOf(placement);
        switch (order_[placement].side) {
            case 0:
                return {side.from, side.from};
            case 1:
                return {side.to, side.to};
            default:
                return {side.from, side.to};
        }
    }

    const void* MaterialOf(std::size_t placement) const {
        return materials_[static_cast<std::size_t>(SideOf(placement).edge)];
    }

    // Where a group goes out: its rank, and of two at one rank, the one whose first
    // placement comes first.
    static std::pair<double, std::size_t> Place(const Group& group) {
        return {group.rank, *std::min_element(group.members.begin(), group.members.end())};
    }

    // The groups of the split sides (Gatherer), and which of them hold sides of several
    // materials.
    void FindGroups() {
        std::vector<std::array<int, 2>> nodes(order_.size());
        std::vector<std::vector<std::size_t>> placementsAt(nodes_.size());
        for (std::size_t k = 0; k < order_.size(); ++k) {
            nodes[k] = NodesOf(k);
            placementsAt[static_cast<std::size_t>(nodes[k][0])].push_back(k);
            if (nodes[k][1] != nodes[k][0])
                placementsAt[static_cast<std::size_t>(nodes[k][1])].push_back(k);
        }
        const std::size_t none = order_.size();
        const std::vector<std::array<std::size_t, 2>> pieces = Pieces();
        std::vector<std::array<std::size_t, 2>> splits;
        for (const std::array<std::size_t, 2>& at : pieces) {
            if (at[0] != none && at[1] != none) splits.push_back(at);
        }
        groups_ = Gatherer(nodes, placementsAt).Gather(splits, groupOf_);
        // A group of sides of several materials is no line set: a set takes one material.
        mixed_ = 0;
        for (Group& group : groups_) {
            group.mixed = std::any_of(
                group.members.begin(), group.members.end(),
                [&](std::size_t k) { return MaterialOf(k) != MaterialOf(group.members.front()); });
            mixed_ += group.mixed ? group.members.size() : 0;
        }
    }

    // The line sets in the order of turns: each group at its place, and every other
    // placement in a set of its own, sides of one edge in a row in one polyline.
    std::vector<Planned> Units() const {
        std::vector<Unit> units;
        for (std::size_t k = 0; k < order_.size(); ++k) {
            if (groupOf_[k] >= 0) continue;
            if (!units.empty() && order_[k].side < 0) {
                const std::size_t last = units.back().placements.back();
                if (last + 1 == k && order_[last].side < 0 &&
                    order_[k].edge == order_[last].edge + 1 && SideOf(k).edge == SideOf(last).edge) {
                    units.back().placements.push_back(k);
                    continue;
                }
            }
            units.push_back({{static_cast<double>(k), k}, {k}});
        }
        for (const Group& group : groups_) {
            if (group.alive) units.push_back({Place(group), group.members});
        }
        std::stable_sort(units.begin(), units.end(),
                         [](const Unit& a, const Unit& b) { return a.rank < b.rank; });
        std::vector<Planned> planned(units.size());
        for (std::size_t u = 0; u < units.size(); ++u) {
            for (const std::size_t k : units[u].placements)
                planned[u].placements.push_back(order_[k]);
            planned[u].run =
                units[u].placements.size() > 1 && groupOf_[units[u].placements.front()] < 0;
        }
        return planned;
    }

    // A planned set's sides, each with points of its own, in the opposite order to that of
    // turns, as the sets go out, and taking the material of its first. A side split goes out
    // as a side of no length at the end whose piece comes later in the order of turns, from
    // the end's node to a point of the same coordinates, and the side from there on: the
    // import cuts off the side of no length, whose node there reaches nothing else, and the
    // point it leaves takes the side's turn in the place of the later piece.
    vlWireLineSet SidesSet(const Planned& planned) const {
        const std::vector<znExchange::TurnPlacement>& placements = planned.placements;
        const auto sideOf = [&](const znExchange::TurnPlacement& p) -> const Side& {
            return sides_[static_cast<std::size_t>(p.edge)];
        };
        vlWireLineSet set;
        set.edge = edges_[static_cast<std::size_t>(sideOf(placements.front()).edge)];
        const auto point = [&](int node) {
            set.points.push_back(nodes_[static_cast<std::size_t>(node)]);
            return static_cast<std::int32_t>(set.points.size()) - 1;
        };
        const auto polyline = [&](std::initializer_list<std::int32_t> indices) {
            set.indices.insert(set.indices.end(), indices);
            set.indices.push_back(-1);
        };
        if (planned.run) {
            // Sides of one edge in a row: one polyline through their points.
            std::int32_t at = point(sideOf(placements.front()).from);
            set.indices.push_back(at);
            for (const znExchange::TurnPlacement& p : placements) {
                at = point(sideOf(p).to);
                set.indices.push_back(at);
            }
            set.indices.push_back(-1);
            return set;
        }
        // The piece of each split side that comes later: the one met last.
        std::unordered_map<int, int> later;
        for (const znExchange::TurnPlacement& p : placements) {
            if (p.side >= 0) later[p.edge] = p.side;
        }
        std::unordered_map<int, std::int32_t> splits;
        for (auto p = placements.rbegin(); p != placements.rend(); ++p) {
            const Side& side = sideOf(*p);
            if (p->side < 0) {
                const std::int32_t a = point(side.from);
                polyline({a, point(side.to)});
                continue;
            }
            const int last = later.at(p->edge);
            const int node = p->side == 0 ? side.from : side.to;
            const auto [split, fresh] =
                splits.emplace(p->edge, static_cast<std::int32_t>(set.points.size()));
            if (fresh) point(last == 0 ? side.from : side.to);
            if (p->side == last) {
                polyline({point(node), split->second});
            } else {
                polyline({split->second, point(node)});
            }
        }
        return set;
    }

    // ---- line sets of runs of one material ---------------------------------------------
    //
    // A line set whose sides share a point at a node gives the node one vertex, whose sides
    // the import's merge puts in there together, in the order of the set. So a set of each
    // run of one material round the nodes (sides of one material next to each other at a
    // node, joined as long as each run comes round every node in one piece) gives a node's
    // turns as the runs come round it, each in its set's order, where the runs' sets go
    // out in an order that takes every node's runs round in turn. A wire read of line sets
    // of one material each mostly has such runs. Within a run's set the order of turns
    // (znCurveTurns.h) gives the order of its sides: from the first of the run at a node
    // it shares with others, and freely round a node of the run's alone. A side it splits
    // goes out as a side of no length and its other piece, the side of no length at an end
    // where the run has the node alone, or where the side comes first or last in its run,
    // running so that the vertex the import draws its ends into starts from the run's
    // first side.

    // One run's set: its sides, and where they go out in its order.
    struct Block {
        std::vector<int> sides;
        std::vector<znExchange::TurnPlacement> order;  // sides numbered within the block
        // By split side (numbered within): the end of its side of no length, and whether
        // that side runs to the node (the import keeps the node's first turn either way).
        std::unordered_map<int, std::array<int, 2>> zero;
    };

    // The ends of the sides at each node as they turn round it: at a vertex the first side
    // of an edge that starts there and the last of one that ends there, as its edges turn,
    // and at a point inside an edge's polyline its two sides.
    void FindRounds() {
        rounds_.assign(nodes_.size(), {});
        std::size_t ring = 0;
        for (const znEdge* e = shell_.EdgeRing(); e != nullptr; e = e->Next())
            ++ring;
        for (const znVertex* vertex = shell_.VertexRing(); vertex != nullptr; vertex = vertex->Next()) {
            const auto node = vertexNodes_.find(vertex);
            if (node == vertexNodes_.end()) continue;
            for (const znHalfEdge* h : znExchange::TurnsAt(vertex, 2 * ring)) {
                const auto number = edgeNumbers_.find(h->Edge());
                if (number == edgeNumbers_.end()) continue;
                const int end = h == h->Edge()->FirstHalfEdge() ? 0 : 1;
                rounds_[static_cast<std::size_t>(node->second)].push_back(
                    {edgeSides_[static_cast<std::size_t>(number->second)][static_cast<std::size_t>(end)],
                     end});
            }
        }
        for (std::size_t s = 0; s + 1 < sides_.size(); ++s) {
            if (sides_[s].edge == sides_[s + 1].edge)
                rounds_[static_cast<std::size_t>(sides_[s].to)] = {{static_cast<int>(s), 1},
                                                                   {static_cast<int>(s) + 1, 0}};
        }
    }

    const znEdge* EdgeOf(int side) const {
        return edges_[static_cast<std::size_t>(sides_[static_cast<std::size_t>(side)].edge)];
    }

    const void* SideMaterial(int side) const {
        return materials_[static_cast<std::size_t>(sides_[static_cast<std::size_t>(side)].edge)];
    }

    // The runs of one material, each side in one; false where a run comes round a node
    // twice, apart, or its sides give no order.
    bool FindBlocks(const std::vector<std::size_t>& nodeOrder, bool madeInTurn,
                    std::vector<Block>& blocks, std::vector<int>& blockOf,
                    bool sharedPoints = true) const {
        // Sides of one material next to each other at a node join, the nodes taken in the
        // order given, as long as every run they make comes round each node in one piece;
        // where madeInTurn is set, only sides whose edges were made in the order they turn
        // (a set's one-pass build makes the edges a vertex meets in the order they turn
        // round it), which keeps apart the sides of two sets of one material next to each
        // other at a node.
        std::vector<int> parent(sides_.size());
        std::vector<std::unordered_map<int, std::vector<std::size_t>>> places(sides_.size());
        for (std::size_t i = 0; i < parent.size(); ++i)
            parent[i] = static_cast<int>(i);
        for (std::size_t node = 0; node < rounds_.size(); ++node) {
            for (std::size_t k = 0; k < rounds_[node].size(); ++k)
                places[static_cast<std::size_t>(rounds_[node][k].edge)][static_cast<int>(node)].push_back(k);
        }
        const auto root = [&](int x) {
            while (parent[static_cast<std::size_t>(x)] != x)
                x = parent[static_cast<std::size_t>(x)] =
                    parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
            return x;
        };
        const auto inOnePiece = [&](const std::vector<std::size_t>& at, std::size_t n) {
            std::vector<char> in(n, 0);
            for (const std::size_t k : at)
                in[k] = 1;
            std::size_t starts = 0;
            for (std::size_t k = 0; k < n; ++k)
                starts += in[k] != 0 && in[(k + n - 1) % n] == 0 ? 1 : 0;
            return starts <= 1;
        };
        for (const std::size_t node : nodeOrder) {
            const std::vector<znExchange::TurnEnd>& round = rounds_[node];
            for (std::size_t k = 0; k < round.size(); ++k) {
                const int x = round[k].edge;
                const int y = round[(k + 1) % round.size()].edge;
                if (madeInTurn && EdgeOf(x) != EdgeOf(y) && EdgeOf(x)->Id() >= EdgeOf(y)->Id())
                    continue;
                const int a = root(x);
                const int b = root(y);
                if (a == b || SideMaterial(a) != SideMaterial(b)) continue;
                auto& pa = places[static_cast<std::size_t>(a)];
                auto& pb = places[static_cast<std::size_t>(b)];
                bool joins = true;
                for (const auto& [at, ks] : pb) {
                    const auto found = pa.find(at);
                    if (found == pa.end()) continue;
                    std::vector<std::size_t> both = found->second;
                    both.insert(both.end(), ks.begin(), ks.end());
                    joins = joins && inOnePiece(both, rounds_[static_cast<std::size_t>(at)].size());
                }
                if (!joins) continue;
                for (auto& [at, ks] : pb) {
                    std::vector<std::size_t>& into = pa[at];
                    into.insert(into.end(), ks.begin(), ks.end());
                }
                pb.clear();
                parent[static_cast<std::size_t>(b)] = a;
            }
        }
        blockOf.assign(sides_.size(), -1);
        for (std::size_t s = 0; s < sides_.size(); ++s) {
            const int r = root(static_cast<int>(s));
            if (blockOf[static_cast<std::size_t>(r)] < 0) {
                blockOf[static_cast<std::size_t>(r)] = static_cast<int>(blocks.size());
                blocks.emplace_back();
            }
            blockOf[s] = blockOf[static_cast<std::size_t>(r)];
            blocks[static_cast<std::size_t>(blockOf[s])].sides.push_back(static_cast<int>(s));
        }
        // Each block's order within: its ends at each node from the first after another
        // block's, or round freely where it has the node alone.
        std::vector<int> local(sides_.size(), -1);
        for (Block& block : blocks) {
            for (std::size_t i = 0; i < block.sides.size(); ++i)
                local[static_cast<std::size_t>(block.sides[i])] = static_cast<int>(i);
        }
        std::vector<znExchange::TurnWire> wires(blocks.size());
        for (std::size_t b = 0; b < blocks.size(); ++b)
            wires[b].edges = static_cast<int>(blocks[b].sides.size());
        // Where each end of a block's sides comes in its run at a node shared with other
        // blocks: its place and the run's length.
        std::vector<std::unordered_map<std::int64_t, std::array<std::size_t, 2>>> runs(blocks.size());
        const auto key = [](int side, int end) { return static_cast<std::int64_t>(side) * 2 + end; };
        for (const std::vector<znExchange::TurnEnd>& round : rounds_) {
            const std::size_t n = round.size();
            const auto blockAt = [&](std::size_t k) {
                return blockOf[static_cast<std::size_t>(round[k % n].edge)];
            };
            std::size_t start = 0;
            while (start < n && blockAt(start + n - 1) == blockAt(start))
                ++start;
            if (start == n) {
                if (n == 0) continue;
                // The node is one block's alone.
                znExchange::TurnWire& wire = wires[static_cast<std::size_t>(blockAt(0))];
                std::vector<znExchange::TurnEnd>& ends = wire.vertices.emplace_back();
                for (const znExchange::TurnEnd& end : round)
                    ends.push_back({local[static_cast<std::size_t>(end.edge)], end.side});
                wire.fixed.push_back(0);
                continue;
            }
            std::unordered_set<int> met;
            for (std::size_t k = start; k < start + n;) {
                const int b = blockAt(k);
                if (!met.insert(b).second) return false;
                znExchange::TurnWire& wire = wires[static_cast<std::size_t>(b)];
                std::vector<znExchange::TurnEnd>& ends = wire.vertices.emplace_back();
                for (; k < start + n && blockAt(k) == b; ++k)
                    ends.push_back({local[static_cast<std::size_t>(round[k % n].edge)], round[k % n].side});
                wire.fixed.push_back(1);
                for (std::size_t i = 0; i < ends.size(); ++i)
                    runs[static_cast<std::size_t>(b)][key(ends[i].edge, ends[i].side)] = {i, ends.size()};
            }
        }
        // A side split goes out as a side of no length at an end where its block has the
        // node alone, or where it comes first or last in the block's run: the import takes
        // that side away and keeps the node's first turn.
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            Block& block = blocks[b];
            block.order = znExchange::OrderByTurns(wires[b]);
            if (!sharedPoints) continue;
            std::unordered_set<int> taken;  // nodes shared with other blocks that have one
            for (const znExchange::TurnPlacement& p : block.order) {
                if (p.side < 0 || block.zero.count(p.edge) != 0) continue;
                const Side& side = sides_[static_cast<std::size_t>(block.sides[static_cast<std::size_t>(p.edge)])];
                bool found = false;
                for (int end = 0; end < 2 && !found; ++end) {
                    const int node = end == 0 ? side.from : side.to;
                    if (Alone(blockOf, node)) {
                        block.zero[p.edge] = {end, 0};
                        found = true;
                        continue;
                    }
                    const auto run = runs[b].find(key(p.edge, end));
                    if (run == runs[b].end() || taken.count(node) != 0) continue;
                    const auto [place, length] = run->second;
                    if (place != 0 && place + 1 != length) continue;
                    block.zero[p.edge] = {end, place == 0 ? 0 : 1};
                    taken.insert(node);
                    found = true;
                }
                if (!found) return false;
            }
        }
        return true;
    }

    bool Alone(const std::vector<int>& blockOf, int node) const {
        const std::vector<znExchange::TurnEnd>& round = rounds_[static_cast<std::size_t>(node)];
        return std::all_of(round.begin(), round.end(), [&](const znExchange::TurnEnd& end) {
            return blockOf[static_cast<std::size_t>(end.edge)] ==
                   blockOf[static_cast<std::size_t>(round.front().edge)];
        });
    }

    // The blocks in an order that takes every node's blocks round in turn, each from the
    // first preferred at the node; empty when there is none that way.
    static std::vector<int> OrderBlocks(const std::vector<std::vector<int>>& rounds,
                                        std::size_t count, const std::vector<int>& rank,
                                        bool force = false) {
        std::vector<std::vector<int>> chains;
        std::vector<std::vector<std::pair<std::size_t, std::size_t>>> at(count);
        for (const std::vector<int>& round : rounds) {
            if (round.size() < 3) continue;
            std::size_t first = 0;
            for (std::size_t k = 1; k < round.size(); ++k) {
                if (rank[static_cast<std::size_t>(round[k])] < rank[static_cast<std::size_t>(round[first])])
                    first = k;
            }
            std::vector<int>& chain = chains.emplace_back();
            for (std::size_t k = 0; k < round.size(); ++k) {
                chain.push_back(round[(first + k) % round.size()]);
                at[static_cast<std::size_t>(chain.back())].emplace_back(chains.size() - 1, k);
            }
        }
        std::vector<std::size_t> head(chains.size(), 0);
        using Queue = std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>,
                                          std::greater<std::pair<int, int>>>;
        Queue open;
        Queue heads;  // blocks that head a chain
        for (std::size_t b = 0; b < count; ++b)
            open.emplace(rank[b], static_cast<int>(b));
        for (const std::vector<int>& chain : chains)
            heads.emplace(rank[static_cast<std::size_t>(chain.front())], chain.front());
        std::vector<char> placed(count, 0);
        std::vector<int> order;
        const auto place = [&](std::size_t i) {
            placed[i] = 1;
            order.push_back(static_cast<int>(i));
            for (const auto& [chain, k] : at[i]) {
                std::size_t& h = head[chain];
                if (h != k) continue;  // a block placed before its turn there
                while (h < chains[chain].size() &&
                       placed[static_cast<std::size_t>(chains[chain][h])] != 0)
                    ++h;
                if (h == chains[chain].size()) continue;
                const int next = chains[chain][h];
                open.emplace(rank[static_cast<std::size_t>(next)], next);
                heads.emplace(rank[static_cast<std::size_t>(next)], next);
            }
        };
        while (order.size() < count) {
            while (!open.empty()) {
                const int b = open.top().second;
                open.pop();
                const std::size_t i = static_cast<std::size_t>(b);
                if (placed[i] != 0) continue;
                if (!std::all_of(at[i].begin(), at[i].end(), [&](const auto& where) {
                        return head[where.first] == where.second;
                    }))
                    continue;
                place(i);
            }
            if (!force) break;
            // Where every block left waits for another at some node, the first that heads
            // a node's runs goes: the turns at the nodes where it comes early change.
            while (!heads.empty() && placed[static_cast<std::size_t>(heads.top().second)] != 0)
                heads.pop();
            if (heads.empty()) break;
            place(static_cast<std::size_t>(heads.top().second));
        }
        if (order.size() < count) order.clear();
        return order;
    }

    // The blocks' preference when they are ordered: that of their latest made edges, the
    // latest first. A wire read of line sets has its sets' edges made set by set, and the
    // merge takes the sets met at a place in the opposite order: the order of turns is
    // the opposite order to the sets'. Blocks of edges of one set each come in the order
    // of turns that way; other blocks then go in the order of their sides, or shuffled.
    std::vector<int> LatestFirst(const std::vector<Block>& blocks) const {
        std::vector<int> latest(blocks.size(), 0);
        std::vector<std::size_t> order(blocks.size());
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            order[b] = b;
            for (const int side : blocks[b].sides)
                latest[b] = std::max(latest[b], EdgeOf(side)->Id());
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return latest[a] > latest[b]; });
        std::vector<int> rank(blocks.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            rank[order[i]] = static_cast<int>(i);
        return rank;
    }

    // The blocks round each node as its turns meet them.
    std::vector<std::vector<int>> BlockRounds(const std::vector<int>& blockOf) const {
        std::vector<std::vector<int>> blockRounds;
        for (const std::vector<znExchange::TurnEnd>& round : rounds_) {
            std::vector<int>& around = blockRounds.emplace_back();
            for (const znExchange::TurnEnd& end : round) {
                const int b = blockOf[static_cast<std::size_t>(end.edge)];
                if (around.empty() || around.back() != b) around.push_back(b);
            }
            if (around.size() > 1 && around.front() == around.back()) around.pop_back();
        }
        return blockRounds;
    }

    // The runs of one material as sets of their own, each side with points of its own, in
    // the order of runs that takes every node's runs round in turn as far as it can: where
    // every run left waits for another, the first that heads a node's runs goes on, and the
    // turns change at the nodes where it comes early. Runs joined only of edges made in turn,
    // or of any. Empty where the runs cannot be found.
    std::vector<Planned> RunSets(bool madeInTurn) const {
        std::vector<std::size_t> nodeOrder(rounds_.size());
        for (std::size_t i = 0; i < nodeOrder.size(); ++i)
            nodeOrder[i] = i;
        std::vector<Block> blocks;
        std::vector<int> blockOf;
        if (!FindBlocks(nodeOrder, madeInTurn, blocks, blockOf, false)) return {};
        const std::vector<int> order =
            OrderBlocks(BlockRounds(blockOf), blocks.size(), LatestFirst(blocks), true);
        std::vector<Planned> planned;
        for (const int b : order) {
            const Block& block = blocks[static_cast<std::size_t>(b)];
            Planned& set = planned.emplace_back();
            for (const znExchange::TurnPlacement& p : block.order)
                set.placements.push_back({block.sides[static_cast<std::size_t>(p.edge)], p.side});
        }
        return planned;
    }

    // The line sets of the runs of one material; false where they do not give the turns.
    // The runs are joined first only of edges made in turn, then of any, the nodes in other
    // orders; the runs of each way are ordered with the preferences above.
    bool PlanBlocks(std::vector<vlWireLineSet>& sets) {
        std::vector<std::size_t> nodeOrder(rounds_.size());
        for (std::size_t i = 0; i < nodeOrder.size(); ++i)
            nodeOrder[i] = i;
        std::uint64_t state = kSeed;
        for (int attempt = 0; attempt < kMostBlockAttempts && work_ < budget_; ++attempt) {
            if (attempt > 1) Shuffle(nodeOrder, state);
            std::vector<Block> blocks;
            std::vector<int> blockOf;
            work_ += sides_.size();
            if (!FindBlocks(nodeOrder, attempt == 0, blocks, blockOf)) continue;
            const std::vector<std::vector<int>> blockRounds = BlockRounds(blockOf);
            std::vector<int> rank = LatestFirst(blocks);
            std::vector<int> order = OrderBlocks(blockRounds, blocks.size(), rank);
            work_ += sides_.size();
            for (int again = 0; order.empty() && again <= kMostBlockAttempts && work_ < budget_;
                 ++again) {
                if (again == 0) {
                    for (std::size_t b = 0; b < rank.size(); ++b)
                        rank[b] = static_cast<int>(b);
                } else {
                    Shuffle(rank, state);
                }
                order = OrderBlocks(blockRounds, blocks.size(), rank);
                work_ += sides_.size();
            }
            if (order.empty()) continue;
            for (auto b = order.rbegin(); b != order.rend(); ++b)
                sets.push_back(BlockSet(blocks[static_cast<std::size_t>(*b)]));
            return true;
        }
        return false;
    }

    // A block's sides over one point for each node, in its order; a side split from a
    // point of the same coordinates at the end where the block has the node alone.
    vlWireLineSet BlockSet(const Block& block) const {
        vlWireLineSet set;
        set.edge = edges_[static_cast<std::size_t>(sides_[static_cast<std::size_t>(block.sides.front())].edge)];
        std::unordered_map<int, std::int32_t> points;
        std::unordered_map<int, std::int32_t> splits;
        const auto point = [&](int node) {
            const auto [found, fresh] = points.emplace(node, static_cast<std::int32_t>(set.points.size()));
            if (fresh) set.points.push_back(nodes_[static_cast<std::size_t>(node)]);
            return found->second;
        };
        for (const znExchange::TurnPlacement& p : block.order) {
            const Side& side = sides_[static_cast<std::size_t>(block.sides[static_cast<std::size_t>(p.edge)])];
            std::int32_t a = 0;
            std::int32_t b = 0;
            if (p.side < 0) {
                a = point(side.from);
                b = point(side.to);
            } else {
                // The side of no length at its end, from the node to the point of no
                // length or back.
                const std::array<int, 2>& zero = block.zero.at(p.edge);
                const int node = zero[0] == 0 ? side.from : side.to;
                const auto [split, fresh] = splits.emplace(p.edge, static_cast<std::int32_t>(set.points.size()));
                if (fresh) set.points.push_back(nodes_[static_cast<std::size_t>(node)]);
                const std::int32_t end = point(p.side == 0 ? side.from : side.to);
                if (p.side == zero[0]) {
                    a = zero[1] == 0 ? end : split->second;
                    b = zero[1] == 0 ? split->second : end;
                } else {
                    a = split->second;
                    b = end;
                }
            }
            if (set.indices.empty() || set.indices.back() != a) {
                if (!set.indices.empty()) set.indices.push_back(-1);
                set.indices.push_back(a);
            }
            set.indices.push_back(b);
        }
        set.indices.push_back(-1);
        return set;
    }

    const znShell& shell_;
    const std::function<bool(const znEdge*, znPolyline&)>& polyline_;
    const std::function<const void*(const znEdge*)>& material_;
    std::vector<znVector> nodes_;
    std::unordered_map<const znVertex*, int> vertexNodes_;
    std::vector<const znEdge*> edges_;
    std::vector<const void*> materials_;  // by written edge
    std::unordered_map<const znEdge*, int> edgeNumbers_;
    std::vector<std::array<int, 2>> edgeSides_;  // each written edge's first and last side
    std::vector<Side> sides_;
    std::vector<std::vector<znExchange::TurnEnd>> rounds_;  // by node
    std::vector<vlWireLineSet> loose_;
    std::vector<znExchange::TurnPlacement> order_;
    std::vector<Group> groups_;
    std::vector<int> groupOf_;
    std::size_t mixed_ = 0;  // placements in groups of several materials
    // The work beyond the first order of turns, in placements and sides gone through, and
    // how much of it the wire allows.
    std::size_t work_ = 0;
    std::size_t budget_ = 0;
};

}  // namespace

std::vector<vlWireLineSet> vlWireLineSets(
    const znShell& shell, const std::function<bool(const znEdge*, znPolyline&)>& polyline,
    const std::function<const void*(const znEdge*)>& material) {
    return Planner(shell, polyline, material).Plan();
}

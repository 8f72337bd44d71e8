// The line sets of a curve shell, planned for the import's reading of them.
//
// The import builds each line set in one pass, making a point's vertex where a side first
// uses it and giving each vertex its sides in the order of the set; then it joins the
// vertices that stand on one place in the order they were made, so that the sides met at
// a place turn round it as its vertices were made, taken in the opposite order, each
// vertex's sides in the order of its set. So the turns at a place are its vertices'
// blocks of sides: each block a stretch of the turns in the order of its set, made before
// the block that comes just before it in the turns.
//
// The plan takes the sides one after another, in the order of the file, and puts each end
// into its place's turns by one of three moves: the first end there, which starts a block;
// an end that comes just after the last end of a block of the set being written, which
// shares that block's point; or a new block, a point of its own, in the stretch of the
// turns no block holds yet (after the first block's last end and before the latest block's
// first end). A new block holds everything from its end on to the latest block before it,
// and those ends must come next there, one after another, before the set ends: its block
// is one vertex of one set. A set holds the sides of one material taken in a row.
//
// An order of the sides that can be taken that way gives every place its turns. Three are
// tried, each taking the first side in it that can go: the order the edges were made in,
// which a wire the import read has from its file (from this export or any other writer),
// so that a file written of a wire opened from it is written again byte for byte, every
// place taking the moves it took; the opposite order, each end a block of its own, which
// gives every wire the kernel builds in one pass whatever the materials of its edges; and
// the order made cut into the runs of the sets the wire was read from, each run in the
// opposite order, which gives a wire read from several sets whatever materials its edges
// were given since (InRuns). Where none takes every side, some turns change: the first side
// left goes anyway, each of its ends that cannot go moved to just before the latest block
// at its place, and where it begins a set of another material while blocks still wait for
// their ends, those ends moved there too; of the three so finished, the one that keeps the
// most loops goes out.
//
// A side's ends are at places by the position the file gives them (the float of each
// coordinate), as the import joins them: two vertices at one place, or a point of a curved
// edge's polyline on another, are one place, whose turns are theirs one after the other.
// A polyline's points on one place one after the other are one point, and an edge whose
// polyline stands at one place goes out as nothing: the file holds no side of no length.
#include "vlWireLineSets.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <queue>
#include <utility>
#include <vector>

#include "znCurveTurns.h"
#include "znEdge.h"
#include "znHalfEdge.h"
#include "znPolyline.h"
#include "znPositionTable.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

using znExchange::IndexTable;

// A position as the file holds it: the float of each coordinate, 0 for -0. Half the size
// of a position of doubles, which keeps the table of a wire's places in cache longer.
struct Spot {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const Spot& other) const {
        return x == other.x && y == other.y && z == other.z;
    }
};

std::uint64_t HashOf(const Spot& spot) {
    return znExchange::HashOf({std::bit_cast<std::uint32_t>(spot.x),
                               std::bit_cast<std::uint32_t>(spot.y),
                               std::bit_cast<std::uint32_t>(spot.z)});
}

struct EdgeKey {
    const znEdge* edge = nullptr;
    bool operator==(const EdgeKey& other) const { return edge == other.edge; }
};

std::uint64_t HashOf(const EdgeKey& key) {
    return znExchange::HashOf(
        {static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.edge)), 0, 0});
}

// The orders of the edges the sides are taken in: the order they were made in, the
// opposite one, and the order made cut into runs, each run taken in the opposite order.
enum class Order : char { kMade, kOpposite, kRuns };

// One way of choosing the next side: its order, and whether an end may start a block that
// holds ends still to come. The opposite orders give each end a block of its own, and such
// a block there only ties the ends to come to a set they are not in.
struct Attempt {
    Order order = Order::kMade;
    bool holds = true;
};

constexpr Attempt kAttempts[] = {{Order::kMade, true}, {Order::kOpposite, false}, {Order::kRuns, false}};

class Planner {
  public:
    Planner(const znShell& shell, const std::function<bool(const znEdge*, znPolyline&)>& polyline,
            const std::function<const void*(const znEdge*)>& material, double scale)
        : shell_(shell), polyline_(polyline), material_(material), scale_(scale) {}

    std::vector<vlWireLineSet> Plan() {
        ReadEdges();
        ReadTurns();
        std::vector<vlWireLineSet> sets;
        if (!sides_.empty()) {
            bool done = false;
            for (const Attempt& attempt : kAttempts) {
                if (Take(attempt, false)) {
                    done = true;
                    break;
                }
            }
            if (!done) {
                std::size_t best = 0;
                std::size_t most = 0;
                for (std::size_t a = 0; a < std::size(kAttempts); ++a) {
                    Take(kAttempts[a], true);
                    const std::size_t kept = LoopsKept();
                    if (a == 0 || kept > most) {
                        best = a;
                        most = kept;
                    }
                }
                Take(kAttempts[best], true);
            }
            sets = Sets();
        }
        for (vlWireLineSet& loose : loose_)
            sets.push_back(std::move(loose));
        return sets;
    }

  private:
    enum State : char { kFree, kClaimed, kPlaced };
    enum class Way : char { kNone, kFirst, kShare, kNew };

    // How an end goes into its place's turns, and whether it makes a block that holds ends
    // still to come.
    struct Move {
        Way way = Way::kNone;
        int block = -1;
        bool claims = false;
    };

    // A vertex of a set at a place: its last end so far, the last end it holds still to
    // come (its last end where none is; -1 for the first block of a place, which may grow
    // on as long as its set goes on), its set, and its point in that set once written.
    struct Block {
        int last = 0;
        int end = 0;
        int set = 0;
        int point = -1;
    };

    using Queue = std::priority_queue<int, std::vector<int>, std::greater<int>>;  // of ranks

    Spot SpotOf(const znVector& p) const {
        // (Adding 0 makes -0 into 0, as the file writes it.)
        return {static_cast<float>(p[0] * scale_) + 0.0f, static_cast<float>(p[1] * scale_) + 0.0f,
                static_cast<float>(p[2] * scale_) + 0.0f};
    }

    // The places numbered from 0 in the order they are first met.
    int PlaceOf(const znVector& p) {
        bool made = false;
        const int place = places_.Find(SpotOf(p), placeCount_, made);
        if (made) ++placeCount_;
        return place;
    }

    // A polyline of another form than one run of two points or more (a polygon-mesh
    // polyline of several runs), or an edge without its half-edges, goes out as it is, each
    // run that stands at one place left out.
    void AddLoose(const znEdge* e, const znPolyline& line) {
        vlWireLineSet loose;
        loose.edge = e;
        loose.points.assign(line.Points().Data(), line.Points().Data() + line.Points().Size());
        const znArray<std::int32_t>& runs = line.Runs();
        for (int k = 0; k < runs.Size();) {
            int end = k;
            bool apart = false;
            while (end < runs.Size() && runs[end] >= 0) {
                if (runs[end] >= line.Points().Size()) return;
                apart = apart || !(SpotOf(line.Points()[runs[end]]) == SpotOf(line.Points()[runs[k]]));
                ++end;
            }
            if (apart) {
                loose.indices.insert(loose.indices.end(), runs.Data() + k, runs.Data() + end);
                loose.indices.push_back(-1);
            }
            k = end + 1;
        }
        if (!loose.indices.empty()) loose_.push_back(std::move(loose));
    }

    // Every written edge's polyline as sides, from its first half-edge's vertex, the edges
    // in the order of the edge ring.
    void ReadEdges() {
        std::vector<znVector> points;
        std::vector<int> at;
        std::vector<znVector> kept;
        for (const znEdge* e = shell_.EdgeRing(); e != nullptr; e = e->Next())
            ++ringEdges_;
        places_ = IndexTable<Spot>(2 * ringEdges_);  // room for the ends of straight edges
        for (const znEdge* e = shell_.EdgeRing(); e != nullptr; e = e->Next()) {
            znPolyline line;
            if (!polyline_(e, line)) continue;
            const znHalfEdge* first = e->FirstHalfEdge();
            const znHalfEdge* second = e->SecondHalfEdge();
            const znArray<std::int32_t>& runs = line.Runs();
            points.clear();
            bool oneRun = first != nullptr && second != nullptr;
            for (int k = 0; k < runs.Size() && oneRun; ++k) {
                if (runs[k] < 0) {
                    oneRun = std::all_of(runs.Data() + k, runs.Data() + runs.Size(),
                                         [](std::int32_t i) { return i < 0; });
                    break;
                }
                oneRun = runs[k] < line.Points().Size();
                if (oneRun) points.push_back(line.Points()[runs[k]]);
            }
            if (!oneRun || points.size() < 2) {
                AddLoose(e, line);
                continue;
            }
            const znVector& a = first->Vertex()->Position();
            const znVector& b = second->Vertex()->Position();
            if ((points.front() - a).Length() + (points.back() - b).Length() >
                (points.front() - b).Length() + (points.back() - a).Length())
                std::reverse(points.begin(), points.end());
            // Points on the place of the one before are that point.
            at.clear();
            kept.clear();
            for (const znVector& p : points) {
                const int place = PlaceOf(p);
                if (!at.empty() && at.back() == place) continue;
                at.push_back(place);
                kept.push_back(p);
            }
            if (at.size() < 2) continue;  // an edge of no length, which no file keeps
            const int number = static_cast<int>(edges_.size());
            edges_.push_back(e);
            materials_.push_back(material_(e));
            edgeSides_.push_back({static_cast<int>(sides_.size()), 0});
            for (std::size_t k = 0; k + 1 < at.size(); ++k) {
                sides_.push_back(number);
                endPlace_.push_back(at[k]);
                endPlace_.push_back(at[k + 1]);
                endPoint_.push_back(kept[k]);
                endPoint_.push_back(kept[k + 1]);
            }
            edgeSides_.back()[1] = static_cast<int>(sides_.size());
        }
    }

    // Each place's turns as a ring of ends (an end 2 * side, or 2 * side + 1 for the end
    // where the side ends): at a vertex its edges' ends as they turn round it, and at a
    // point inside a polyline the ends of its two sides; the turns of several on one place
    // one after the other.
    void ReadTurns() {
        IndexTable<EdgeKey> numbers(edges_.size());
        for (std::size_t e = 0; e < edges_.size(); ++e) {
            bool made = false;
            numbers.Find(EdgeKey{edges_[e]}, static_cast<IndexTable<EdgeKey>::Index>(e), made);
        }
        const std::size_t ends = endPlace_.size();
        const std::size_t places = static_cast<std::size_t>(placeCount_);
        std::vector<int> last(places, -1);
        std::vector<char> listed(ends, 0);
        turnNext_.assign(ends, -1);
        ringStart_.assign(places, -1);
        const auto append = [&](int x) {
            const std::size_t i = static_cast<std::size_t>(x);
            if (listed[i] != 0) return;
            listed[i] = 1;
            const std::size_t place = static_cast<std::size_t>(endPlace_[i]);
            if (last[place] < 0) {
                ringStart_[place] = x;
            } else {
                turnNext_[static_cast<std::size_t>(last[place])] = x;
            }
            last[place] = x;
        };
        for (const znVertex* v = shell_.VertexRing(); v != nullptr; v = v->Next()) {
            for (const znHalfEdge* h : znExchange::TurnsAt(v, 2 * ringEdges_)) {
                const int number = numbers.Get(EdgeKey{h->Edge()});
                if (number < 0) continue;
                const std::array<int, 2>& range = edgeSides_[static_cast<std::size_t>(number)];
                append(h == h->Edge()->FirstHalfEdge() ? 2 * range[0] : 2 * range[1] - 1);
            }
        }
        for (std::size_t s = 0; s + 1 < sides_.size(); ++s) {
            if (sides_[s] != sides_[s + 1]) continue;
            append(2 * static_cast<int>(s) + 1);
            append(2 * static_cast<int>(s) + 2);
        }
        // An end no turns name (turns cut short) goes after the others at its place.
        for (std::size_t x = 0; x < ends; ++x)
            append(static_cast<int>(x));
        for (std::size_t place = 0; place < places; ++place) {
            if (last[place] >= 0) turnNext_[static_cast<std::size_t>(last[place])] = ringStart_[place];
        }
    }

    // The sides by the order of their edges (the order made: by their numbers, then their
    // places in the ring), each edge's sides in their own order.
    std::vector<int> Ranks(Order order) const {
        std::vector<std::size_t> edges(edges_.size());
        for (std::size_t e = 0; e < edges.size(); ++e)
            edges[e] = e;
        std::stable_sort(edges.begin(), edges.end(), [&](std::size_t a, std::size_t b) {
            return edges_[a]->Id() < edges_[b]->Id();
        });
        if (order == Order::kOpposite) std::reverse(edges.begin(), edges.end());
        if (order == Order::kRuns) edges = InRuns(edges);
        std::vector<int> rank(sides_.size());
        int next = 0;
        for (const std::size_t e : edges) {
            for (int s = edgeSides_[e][0]; s < edgeSides_[e][1]; ++s)
                rank[static_cast<std::size_t>(s)] = next++;
        }
        return rank;
    }

    // A line set's edges, made in one pass, each end a block of its own and taken in the
    // opposite order, give every place its turns: the set's order there, which the
    // opposite order makes from the latest. A wire read of several sets has at each place
    // the blocks of its sets there, the latest set's first, each in the order made: taking
    // the sets one after another from the first, each in the opposite order, gives those.
    // So the order made is cut into runs, each taken in the opposite order. At a place of
    // three ends or more whose turns are not those of one pass (they go back in the order
    // made more than once), two of its ends next to each other in the order made are of one
    // set where the later comes just after the other in the turns: no cut between them;
    // else of two sets, and a cut is wanted somewhere between them. A place whose turns are
    // those of one pass keeps them with its ends in two runs, not in three: of the places
    // a cut may go, the one fewest such places have ends either side of goes first, then
    // the latest.
    std::vector<std::size_t> InRuns(const std::vector<std::size_t>& made) const {
        const std::size_t count = made.size();
        std::vector<std::size_t> at(count);
        for (std::size_t i = 0; i < count; ++i)
            at[made[i]] = i;
        // By cut (c between the edges made c - 1 and c), as differences: the pairs of ends
        // that forbid it, and the places of one pass that have ends either side of it.
        std::vector<int> forbidden(count + 1, 0);
        std::vector<int> shared(count + 1, 0);
        std::vector<std::pair<std::size_t, std::size_t>> wanted;  // ranges of cuts
        std::vector<std::pair<std::size_t, int>> ring;              // place made, end
        for (const int start : ringStart_) {
            if (start < 0) continue;  // the place of an edge of no length alone
            ring.clear();
            int x = start;
            std::size_t back = 0;
            do {
                const int next = turnNext_[static_cast<std::size_t>(x)];
                const auto madeAt = [&](int end) {
                    return at[static_cast<std::size_t>(sides_[static_cast<std::size_t>(end / 2)])];
                };
                ring.emplace_back(madeAt(x), x);
                back += madeAt(next) < madeAt(x) ? 1 : 0;
                x = next;
            } while (x != start);
            const std::size_t n = ring.size();
            if (n < 3) continue;
            std::sort(ring.begin(), ring.end());
            if (back <= 1) {
                ++shared[ring.front().first + 1];
                --shared[ring.back().first + 1];
                continue;
            }
            for (std::size_t k = 0; k + 1 < n; ++k) {
                const auto [a, end] = ring[k];
                const std::size_t b = ring[k + 1].first;
                if (a == b) continue;  // the two ends of one edge
                if (turnNext_[static_cast<std::size_t>(end)] == ring[k + 1].second) {
                    ++forbidden[a + 1];
                    --forbidden[b + 1];
                } else {
                    wanted.emplace_back(a + 1, b);
                }
            }
        }
        // A tree over the cuts of the least of (places of one pass either side, the latest
        // first), none where forbidden.
        std::size_t width = 1;
        while (width < count + 1)
            width *= 2;
        const std::uint64_t none = ~std::uint64_t{0};
        std::vector<std::uint64_t> best(2 * width, none);
        int forbiddenAt = 0;
        int sharedAt = 0;
        for (std::size_t c = 1; c < count; ++c) {
            forbiddenAt += forbidden[c];
            sharedAt += shared[c];
            if (forbiddenAt == 0)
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
        std::sort(wanted.begin(), wanted.end(),
                  [](const auto& x, const auto& y) { return x.second < y.second; });
        std::vector<char> cut(count + 1, 0);
        cut[count] = 1;
        std::size_t last = 0;
        for (const auto& [low, high] : wanted) {
            if (last >= low) continue;
            const std::uint64_t found = bestIn(low, high);
            if (found == none) continue;
            last = count - static_cast<std::size_t>(found % (count + 1));
            cut[last] = 1;
        }
        std::vector<std::size_t> order;
        order.reserve(count);
        std::size_t from = 0;
        for (std::size_t c = 1; c <= count; ++c) {
            if (cut[c] == 0) continue;
            for (std::size_t i = c; i > from; --i)
                order.push_back(made[i - 1]);
            from = c;
        }
        return order;
    }

    // ---- one pass of taking the sides ------------------------------------------------

    int PlaceOfEnd(int x) const { return endPlace_[static_cast<std::size_t>(x)]; }

    const void* MaterialOf(int side) const {
        return materials_[static_cast<std::size_t>(sides_[static_cast<std::size_t>(side)])];
    }

    // The set a side would go into: the one being written where its material goes on.
    int SetFor(int side) const {
        return set_ >= 0 && MaterialOf(side) == setMaterial_ ? set_ : set_ + 1;
    }

    Move NewAt(int x, int place) const {
        const bool claims = next_[static_cast<std::size_t>(x)] != latest_[static_cast<std::size_t>(place)];
        if (claims && !holds_) return {};
        return {Way::kNew, -1, claims};
    }

    Move Classify(int x, int set) const {
        const int place = PlaceOfEnd(x);
        const int first = firstBlock_[static_cast<std::size_t>(place)];
        if (first < 0) return {Way::kFirst, -1, false};
        const std::size_t i = static_cast<std::size_t>(x);
        const int before = prev_[i];
        if (state_[static_cast<std::size_t>(before)] == kPlaced) {
            const int b = blockOf_[static_cast<std::size_t>(before)];
            const Block& block = blocks_[static_cast<std::size_t>(b)];
            if (state_[i] == kClaimed) {
                return blockOf_[i] == b && block.set == set ? Move{Way::kShare, b, false} : Move{};
            }
            if (b == first && block.set == set) return {Way::kShare, b, false};
            return NewAt(x, place);
        }
        return state_[i] == kFree ? NewAt(x, place) : Move{};
    }

    int NewBlock(int x, int set) {
        blocks_.push_back({x, x, set, -1});
        return static_cast<int>(blocks_.size()) - 1;
    }

    void Apply(int x, const Move& move, int set) {
        const std::size_t i = static_cast<std::size_t>(x);
        const std::size_t place = static_cast<std::size_t>(PlaceOfEnd(x));
        int b = move.block;
        switch (move.way) {
            case Way::kFirst:
                b = NewBlock(x, set);
                blocks_[static_cast<std::size_t>(b)].end = -1;
                firstBlock_[place] = b;
                latest_[place] = x;
                break;
            case Way::kShare: {
                Block& block = blocks_[static_cast<std::size_t>(b)];
                block.last = x;
                if (block.end == x) --waiting_;
                break;
            }
            case Way::kNew: {
                b = NewBlock(x, set);
                for (int y = next_[i]; y != latest_[place] && state_[static_cast<std::size_t>(y)] == kFree;
                     y = next_[static_cast<std::size_t>(y)]) {
                    state_[static_cast<std::size_t>(y)] = kClaimed;
                    blockOf_[static_cast<std::size_t>(y)] = b;
                    blocks_[static_cast<std::size_t>(b)].end = y;
                }
                if (blocks_[static_cast<std::size_t>(b)].end != x) {
                    ++waiting_;
                    waitingBlocks_.push_back(b);
                }
                latest_[place] = x;
                break;
            }
            case Way::kNone:
                break;
        }
        state_[i] = kPlaced;
        blockOf_[i] = b;
        // The ends that may go now, or go without holding others: the one after it, and
        // the one before a new latest block.
        Wake(next_[i]);
        if (latest_[place] == x) Wake(prev_[i]);
    }

    // Whether the side can go now, each end in the set it would go into.
    bool CanGo(int side) const {
        const int set = SetFor(side);
        return Classify(2 * side, set).way != Way::kNone && Classify(2 * side + 1, set).way != Way::kNone;
    }

    // A side whose end may go now: again among those to look at, where the look has passed
    // it.
    void Wake(int x) {
        const std::size_t i = static_cast<std::size_t>(x);
        if (state_[i] == kPlaced) return;
        const int side = x / 2;
        const int rank = rank_[static_cast<std::size_t>(side)];
        if (rank < cursor_ && CanGo(side)) open_.push(rank);
    }

    // Takes an end out of the block that holds it to come and puts it just before the
    // latest block at its place, where it goes as a block of its own: its turns change.
    void Relocate(int x) {
        const std::size_t i = static_cast<std::size_t>(x);
        const std::size_t place = static_cast<std::size_t>(PlaceOfEnd(x));
        next_[static_cast<std::size_t>(prev_[i])] = next_[i];
        prev_[static_cast<std::size_t>(next_[i])] = prev_[i];
        const int latest = latest_[place];
        const int before = prev_[static_cast<std::size_t>(latest)];
        next_[static_cast<std::size_t>(before)] = x;
        prev_[i] = before;
        next_[i] = latest;
        prev_[static_cast<std::size_t>(latest)] = x;
        state_[i] = kFree;
        blockOf_[i] = -1;
        Wake(x);
    }

    // An end that cannot go in the set given, moved out of the block that holds it.
    void Release(int x) {
        const std::size_t i = static_cast<std::size_t>(x);
        if (state_[i] == kClaimed) {
            Block& block = blocks_[static_cast<std::size_t>(blockOf_[i])];
            if (block.end == x) {
                block.end = prev_[i];
                if (block.end == block.last) --waiting_;
            }
        }
        Relocate(x);
    }

    // Every end a block holds to come, moved out: a set of another material begins.
    void ReleaseAll() {
        for (const int b : waitingBlocks_) {
            Block& block = blocks_[static_cast<std::size_t>(b)];
            if (block.end == block.last) continue;
            std::vector<int> held;
            for (int y = next_[static_cast<std::size_t>(block.last)];; y = next_[static_cast<std::size_t>(y)]) {
                held.push_back(y);
                if (y == block.end) break;
            }
            block.end = block.last;
            for (const int y : held)
                Relocate(y);
        }
        waitingBlocks_.clear();
        waiting_ = 0;
    }

    void Place(int side, int set) {
        if (set != set_) {
            set_ = set;
            setMaterial_ = MaterialOf(side);
        }
        for (int k = 0; k < 2; ++k) {
            const int x = 2 * side + k;
            Apply(x, Classify(x, set), set);
        }
        order_.push_back(side);
    }

    // The next side the attempt takes, -1 for none that can go: the least by rank of the
    // sides not looked at yet and those looked at and woken since (or held back for their
    // material while blocks wait for their ends, and free of that now).
    int Choose() {
        const int count = static_cast<int>(sides_.size());
        for (;;) {
            int rank = cursor_ < count ? cursor_ : count;
            Queue* from = nullptr;
            if (!open_.empty() && open_.top() < rank) {
                rank = open_.top();
                from = &open_;
            }
            if (waiting_ == 0 && !waitingOnSet_.empty() && waitingOnSet_.top() < rank) {
                rank = waitingOnSet_.top();
                from = &waitingOnSet_;
            }
            if (from != nullptr) {
                from->pop();
            } else if (rank < count) {
                ++cursor_;
            } else {
                return -1;
            }
            const int side = byRank_[static_cast<std::size_t>(rank)];
            if (state_[static_cast<std::size_t>(2 * side)] == kPlaced) continue;
            if (!CanGo(side)) continue;  // woken again where it can go
            if (SetFor(side) != set_ && waiting_ > 0) {
                waitingOnSet_.push(rank);
                continue;
            }
            return side;
        }
    }

    // Takes every side in the attempt's way; false where one had to go that could not,
    // and then only where forced is set does the pass go on, changing turns.
    bool Take(const Attempt& attempt, bool forced) {
        const std::size_t ends = endPlace_.size();
        next_ = turnNext_;
        prev_.assign(ends, 0);
        for (std::size_t x = 0; x < ends; ++x)
            prev_[static_cast<std::size_t>(next_[x])] = static_cast<int>(x);
        state_.assign(ends, kFree);
        blockOf_.assign(ends, -1);
        firstBlock_.assign(static_cast<std::size_t>(placeCount_), -1);
        latest_.assign(static_cast<std::size_t>(placeCount_), -1);
        blocks_.clear();
        order_.clear();
        waitingBlocks_.clear();
        waiting_ = 0;
        set_ = -1;
        setMaterial_ = nullptr;
        holds_ = attempt.holds;
        rank_ = Ranks(attempt.order);
        byRank_.assign(sides_.size(), 0);
        for (std::size_t s = 0; s < sides_.size(); ++s)
            byRank_[static_cast<std::size_t>(rank_[s])] = static_cast<int>(s);
        open_ = Queue();
        waitingOnSet_ = Queue();
        cursor_ = 0;
        std::size_t lowest = 0;  // the lowest rank that may be left
        bool whole = true;
        while (order_.size() < sides_.size()) {
            int side = Choose();
            if (side < 0) {
                if (!forced) return false;
                whole = false;
                while (state_[static_cast<std::size_t>(2 * byRank_[lowest])] == kPlaced)
                    ++lowest;
                side = byRank_[lowest];
                const int set = SetFor(side);
                if (set != set_ && waiting_ > 0) ReleaseAll();
                for (int k = 0; k < 2; ++k) {
                    if (Classify(2 * side + k, set).way == Way::kNone) Release(2 * side + k);
                }
            }
            Place(side, SetFor(side));
        }
        return whole;
    }

    // How many of the wire's loops the pass keeps. A loop runs along a side to its other
    // end and on from the end that turns next round the place there, so it is kept where
    // each of its turns is.
    std::size_t LoopsKept() const {
        const std::size_t ends = turnNext_.size();
        std::vector<char> seen(ends, 0);
        std::size_t kept = 0;
        for (std::size_t start = 0; start < ends; ++start) {
            if (seen[start] != 0) continue;
            bool whole = true;
            std::size_t x = start;
            do {
                seen[x] = 1;
                whole = whole && turnNext_[x] == next_[x];
                x = static_cast<std::size_t>(turnNext_[x]) ^ 1u;
            } while (x != start && seen[x] == 0);
            kept += whole && x == start ? 1 : 0;
        }
        return kept;
    }

    // The sets of the pass: the sides in its order, a set for each run of one material,
    // each block one point of its set, the points in the order the sides first use them,
    // and a side that starts at the point the one before ends at going on in its polyline.
    std::vector<vlWireLineSet> Sets() {
        std::vector<vlWireLineSet> sets;
        int set = -1;
        for (const int side : order_) {
            const std::size_t from = static_cast<std::size_t>(2 * side);
            const int blockSet = blocks_[static_cast<std::size_t>(blockOf_[from])].set;
            if (blockSet != set) {
                set = blockSet;
                if (!sets.empty()) sets.back().indices.push_back(-1);
                sets.emplace_back().edge = edges_[static_cast<std::size_t>(sides_[static_cast<std::size_t>(side)])];
            }
            vlWireLineSet& out = sets.back();
            std::int32_t point[2] = {};
            for (std::size_t k = 0; k < 2; ++k) {
                Block& block = blocks_[static_cast<std::size_t>(blockOf_[from + k])];
                if (block.point < 0) {
                    block.point = static_cast<int>(out.points.size());
                    out.points.push_back(endPoint_[from + k]);
                }
                point[k] = block.point;
            }
            if (out.indices.empty() || out.indices.back() != point[0]) {
                if (!out.indices.empty()) out.indices.push_back(-1);
                out.indices.push_back(point[0]);
            }
            out.indices.push_back(point[1]);
        }
        if (!sets.empty()) sets.back().indices.push_back(-1);
        return sets;
    }

    const znShell& shell_;
    const std::function<bool(const znEdge*, znPolyline&)>& polyline_;
    const std::function<const void*(const znEdge*)>& material_;
    double scale_ = 1.0;
    std::size_t ringEdges_ = 0;  // the edges of the shell's ring, written or not
    IndexTable<Spot> places_{0};
    int placeCount_ = 0;
    std::vector<const znEdge*> edges_;                 // the written edges
    std::vector<const void*> materials_;               // by written edge
    std::vector<std::array<int, 2>> edgeSides_;        // each written edge's sides, [first, end)
    std::vector<int> sides_;                           // by side: its edge
    std::vector<int> endPlace_;                        // by end
    std::vector<znVector> endPoint_;                   // by end: the point written for it
    std::vector<int> turnNext_;                        // by end: the end after it in its turns
    std::vector<int> ringStart_;                       // by place: an end of its turns
    std::vector<vlWireLineSet> loose_;
    // The pass: each place's turns as they stand (an end that cannot go is moved), each
    // end's state and block, each place's first and latest blocks, the sides taken, the
    // blocks still holding ends to come, and the set being written.
    std::vector<int> next_;
    std::vector<int> prev_;
    std::vector<State> state_;
    std::vector<int> blockOf_;
    std::vector<int> firstBlock_;
    std::vector<int> latest_;
    std::vector<Block> blocks_;
    std::vector<int> order_;
    std::vector<int> waitingBlocks_;
    int waiting_ = 0;
    int set_ = -1;
    const void* setMaterial_ = nullptr;
    bool holds_ = true;
    std::vector<int> rank_;
    std::vector<int> byRank_;
    int cursor_ = 0;  // the least rank not looked at yet
    Queue open_;
    Queue waitingOnSet_;  // sides of another material, while blocks wait for their ends
};

}  // namespace

std::vector<vlWireLineSet> vlWireLineSets(
    const znShell& shell, const std::function<bool(const znEdge*, znPolyline&)>& polyline,
    const std::function<const void*(const znEdge*)>& material, double scale) {
    return Planner(shell, polyline, material, scale).Plan();
}

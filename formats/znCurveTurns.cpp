#include "znCurveTurns.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>

#include "znEdge.h"
#include "znHalfEdge.h"
#include "znVertex.h"

namespace znExchange {

std::vector<znHalfEdge*> TurnsAt(const znVertex* vertex, std::size_t limit) {
    std::vector<znHalfEdge*> turns;
    znHalfEdge* first = vertex->HalfEdge();
    if (first == nullptr || first->Edge() == nullptr) return turns;
    znHalfEdge* h = first;
    do {
        turns.push_back(h);
        if (h->Mate() == nullptr) break;
        h = h->Mate()->Next();
    } while (h != first && turns.size() <= limit);
    return turns;
}

std::vector<TurnPlacement> OrderByTurns(const TurnWire& wire) {
    const std::size_t count = static_cast<std::size_t>(wire.edges);
    // Each edge's two ends: the number of the vertex's turns and the edge's place in them,
    // -1 for an end of fewer edges, whose turns any order gives.
    struct End {
        int vertex = -1;
        int turn = -1;
        bool placed = false;
    };
    std::vector<std::array<End, 2>> ends(count);
    std::vector<std::vector<int>> turns;
    for (std::size_t v = 0; v < wire.vertices.size(); ++v) {
        const std::vector<TurnEnd>& round = wire.vertices[v];
        const std::size_t n = round.size();
        const bool fixed = v < wire.fixed.size() && wire.fixed[v] != 0;
        if (n < (fixed ? 2u : 3u)) continue;
        std::size_t first = 0;
        for (std::size_t k = 1; k < n && !fixed; ++k) {
            if (round[k].edge < round[first].edge) first = k;
        }
        const int number = static_cast<int>(turns.size());
        std::vector<int>& chain = turns.emplace_back();
        for (std::size_t k = 0; k < n; ++k) {
            const TurnEnd& end = round[(first + k) % n];
            ends[static_cast<std::size_t>(end.edge)][static_cast<std::size_t>(end.side)] = {
                number, static_cast<int>(chain.size()), false};
            chain.push_back(end.edge);
        }
    }
    std::vector<std::size_t> next(turns.size(), 0);
    std::vector<char> split(count, 0);
    for (std::size_t e = 0; e < count && e < wire.apart.size(); ++e)
        split[e] = wire.apart[e] != 0 ? 1 : 0;
    const auto waitedFor = [&](int e, int side) {
        const End& end = ends[static_cast<std::size_t>(e)][static_cast<std::size_t>(side)];
        if (end.placed) return false;
        return end.vertex < 0 || turns[static_cast<std::size_t>(end.vertex)]
                                      [next[static_cast<std::size_t>(end.vertex)]] == e;
    };
    // Candidates by their number: every edge at first, then each edge that comes to the
    // head of a vertex's turns.
    std::priority_queue<int, std::vector<int>, std::greater<int>> open;
    std::priority_queue<int, std::vector<int>, std::greater<int>> heads;
    for (std::size_t e = 0; e < count; ++e)
        open.push(static_cast<int>(e));
    for (const std::vector<int>& chain : turns)
        heads.push(chain.front());
    std::vector<TurnPlacement> order;
    std::size_t left = 2 * count;
    const auto placeEnd = [&](int e, int side) {
        End& end = ends[static_cast<std::size_t>(e)][static_cast<std::size_t>(side)];
        end.placed = true;
        --left;
        if (end.vertex < 0) return;
        const std::vector<int>& chain = turns[static_cast<std::size_t>(end.vertex)];
        std::size_t& head = next[static_cast<std::size_t>(end.vertex)];
        if (++head < chain.size()) {
            open.push(chain[head]);
            heads.push(chain[head]);
        }
    };
    while (left > 0) {
        while (!open.empty()) {
            const int e = open.top();
            open.pop();
            const std::size_t i = static_cast<std::size_t>(e);
            if (split[i] == 0) {
                if (ends[i][0].placed || !waitedFor(e, 0) || !waitedFor(e, 1)) continue;
                order.push_back({e, -1});
                placeEnd(e, 0);
                placeEnd(e, 1);
                continue;
            }
            for (int side = 0; side < 2; ++side) {
                if (!waitedFor(e, side)) continue;
                order.push_back({e, side});
                placeEnd(e, side);
            }
        }
        // Every edge left waits at one end for another: the first that heads a vertex's
        // turns is split.
        while (left > 0 && !heads.empty()) {
            const int e = heads.top();
            heads.pop();
            const std::size_t i = static_cast<std::size_t>(e);
            if (split[i] != 0 || ends[i][0].placed || (!waitedFor(e, 0) && !waitedFor(e, 1)))
                continue;
            split[i] = 1;
            open.push(e);
            break;
        }
        if (open.empty()) break;
    }
    return order;
}

std::vector<TurnPlacement> SettledOrderByTurns(const TurnWire& wire) {
    // Bounded: a renumbering or two settles the wires seen.
    constexpr int kTurns = 16;
    const std::size_t count = static_cast<std::size_t>(wire.edges);
    // The edge of each number in the wire numbered, and the number of each edge.
    std::vector<int> edgeOf(count);
    std::vector<int> numberOf(count);
    for (std::size_t e = 0; e < count; ++e) {
        edgeOf[e] = static_cast<int>(e);
        numberOf[e] = static_cast<int>(e);
    }
    TurnWire numbered = wire;
    std::vector<TurnPlacement> order;
    for (int turn = 0; turn < kTurns; ++turn) {
        order = OrderByTurns(numbered);
        // The numbers in the order they come; the wire read from it numbers them so.
        std::vector<int> read;
        std::vector<char> met(count, 0);
        for (const TurnPlacement& p : order) {
            const std::size_t n = static_cast<std::size_t>(p.edge);
            if (met[n] == 0) read.push_back(p.edge);
            met[n] = 1;
        }
        bool settled = read.size() == count;
        for (std::size_t k = 0; k < read.size() && settled; ++k)
            settled = read[k] == static_cast<int>(k);
        // An order of whole edges is read back as it is, and stays.
        const bool whole = std::all_of(order.begin(), order.end(),
                                       [](const TurnPlacement& p) { return p.side < 0; });
        for (TurnPlacement& p : order)
            p.edge = edgeOf[static_cast<std::size_t>(p.edge)];
        if (settled || whole || read.size() != count) break;
        std::vector<int> renumbered(count);
        for (std::size_t k = 0; k < count; ++k)
            renumbered[k] = edgeOf[static_cast<std::size_t>(read[k])];
        edgeOf = renumbered;
        for (std::size_t k = 0; k < count; ++k)
            numberOf[static_cast<std::size_t>(edgeOf[k])] = static_cast<int>(k);
        for (std::size_t v = 0; v < wire.vertices.size(); ++v) {
            for (std::size_t k = 0; k < wire.vertices[v].size(); ++k)
                numbered.vertices[v][k].edge =
                    numberOf[static_cast<std::size_t>(wire.vertices[v][k].edge)];
        }
        for (std::size_t e = 0; e < count && e < wire.apart.size(); ++e)
            numbered.apart[static_cast<std::size_t>(numberOf[e])] = wire.apart[e];
    }
    return order;
}

}  // namespace znExchange

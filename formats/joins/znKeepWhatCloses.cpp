// Of the corners the tolerance brings near sides, those kept: the ones that close what is
// open, never those that would part an opening in two.

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "znJoinsInternal.h"
#include "znPositionTable.h"

namespace znExchange::joins {

void KeepWhatCloses(const Layout& l, std::size_t positions, Found& near) {
    if (near.empty()) return;
    std::vector<std::pair<Index, Index>> openSides;  // by their ends, lower first
    UnionFind openings(positions);
    for (std::size_t s = 0; s < l.sides.size(); ++s) {
        if (l.unpaired[s] == 0) continue;
        const Side& side = l.sides[s];
        openSides.emplace_back(std::min(side.a, side.b), std::max(side.a, side.b));
        openings.Join(side.a, side.b);
    }
    std::sort(openSides.begin(), openSides.end());
    const auto runs = [&](Index v, Index w) {
        return std::binary_search(openSides.begin(), openSides.end(), std::pair(std::min(v, w), std::max(v, w)));
    };
    // Per side, the corners found along it in their order.
    std::map<Index, std::vector<std::pair<double, Index>>> into;
    for (const auto& [key, found] : near)
        into[found.side].emplace_back(found.t, key.second);
    for (auto& [s, corners] : into)
        std::sort(corners.begin(), corners.end());
    std::vector<char> joins(positions, 0);  // per corner: it joins two openings
    for (const auto& [s, corners] : into) {
        const Index end = l.sides[static_cast<std::size_t>(s)].a;
        for (const auto& [t, v] : corners) {
            if (openings.Find(v) == openings.Find(end)) continue;
            openings.Join(v, end);
            joins[static_cast<std::size_t>(v)] = 1;
        }
    }
    // The parts the corners cut the sides into; through those two sides' cuts make alike,
    // the corners that zip on from one another.
    const auto forEachPart = [&](Index s, const std::vector<std::pair<double, Index>>& corners, auto&& fn) {
        const Side& side = l.sides[static_cast<std::size_t>(s)];
        for (std::size_t i = 0; i <= corners.size(); ++i) {
            const Index from = i == 0 ? side.a : corners[i - 1].second;
            const Index to = i == corners.size() ? side.b : corners[i].second;
            fn(std::pair(std::min(from, to), std::max(from, to)), i == 0 || i == corners.size());
        }
    };
    std::map<std::pair<Index, Index>, int> parts;
    for (const auto& [s, corners] : into)
        forEachPart(s, corners, [&](const std::pair<Index, Index>& part, bool) { ++parts[part]; });
    UnionFind zipped(positions);
    std::vector<Index> meets;
    for (const auto& [s, corners] : into) {
        forEachPart(s, corners, [&](const std::pair<Index, Index>& part, bool atEnd) {
            if (parts[part] > 1) zipped.Join(part.first, part.second);
            // An open side from the corner to the side's end: the two borders meet there.
            if (atEnd && runs(part.first, part.second)) {
                meets.push_back(part.first);
                meets.push_back(part.second);
            }
        });
        for (const auto& [t, v] : corners) {
            if (joins[static_cast<std::size_t>(v)] != 0) meets.push_back(v);
        }
    }
    std::vector<char> kept(positions, 0);
    for (const Index v : meets)
        kept[static_cast<std::size_t>(zipped.Find(v))] = 1;
    std::erase_if(near, [&](const auto& entry) {
        return kept[static_cast<std::size_t>(zipped.Find(entry.first.second))] == 0;
    });
}

}  // namespace znExchange::joins

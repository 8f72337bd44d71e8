// The corners a look found set into the sides found: each a point of its side's set, the
// side's face running through it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "znArray.h"
#include "znJoinsInternal.h"
#include "znPolygon.h"

namespace znExchange::joins {

int SetIntoSides(const std::vector<znPolygon*>& sets, const Gathered& g, const Layout& l, const Found& nearest) {
    if (nearest.empty()) return 0;
    const auto at = [&](Index v) -> const znVector& { return g.positions[static_cast<std::size_t>(v)]; };
    // Per side, the ends to set into it with where along it.
    std::map<Index, std::vector<std::pair<double, Index>>> splits;
    for (const auto& [key, n] : nearest)
        splits[n.side].emplace_back(n.t, key.second);
    std::vector<std::map<Index, std::vector<std::pair<double, Index>>>> bySet(sets.size());
    for (auto& [s, into] : splits) {
        std::sort(into.begin(), into.end());
        const Side& side = l.sides[static_cast<std::size_t>(s)];
        bySet[static_cast<std::size_t>(side.set)][side.at] = into;
    }
    int made = 0;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        if (bySet[k].empty()) continue;
        znPolygon& set = *sets[k];
        const znArray<std::int32_t> runs = set.PointRuns();
        const bool textured = set.TexCoords().Size() > 0;
        if (textured && set.TexRuns().Size() != runs.Size()) set.TexRuns() = runs.Detach();
        const znArray<std::int32_t> texRuns = set.TexRuns();
        // The runs, and the points and texture coordinates set in, gathered apart and set
        // once: appended one by one, a large array is copied whole at each step of its
        // growth.
        std::size_t into = 0;
        for (const auto& [at, ends] : bySet[k])
            into += ends.size();
        std::vector<std::int32_t> outRuns, outTex;
        outRuns.reserve(static_cast<std::size_t>(runs.Size()) + into);
        if (textured) outTex.reserve(outRuns.capacity());
        std::vector<znVector> points, uvs;
        points.reserve(into);
        if (textured) uvs.reserve(into);
        const std::int32_t pointBase = set.Points().Size();
        const znArray<znVector>& uv = set.TexCoords();
        const std::int32_t uvBase = uv.Size();
        const auto uvAt = [&](std::int32_t i) -> const znVector& {
            return i < uvBase ? uv[i] : uvs[static_cast<std::size_t>(i - uvBase)];
        };
        Index start = 0;
        for (Index i = 0; i < runs.Size(); ++i) {
            outRuns.push_back(runs[i]);
            if (textured) outTex.push_back(texRuns[i]);
            if (runs[i] < 0) {
                start = i + 1;
                continue;
            }
            const auto found = bySet[k].find(i);
            if (found == bySet[k].end()) continue;
            const Index next = i + 1 < runs.Size() && runs[i + 1] >= 0 ? i + 1 : start;
            for (const auto& [t, v] : found->second) {
                outRuns.push_back(pointBase + static_cast<std::int32_t>(points.size()));
                points.push_back(at(v));
                if (textured) {
                    const auto uvSize = uvBase + static_cast<std::int32_t>(uvs.size());
                    const std::int32_t ta = texRuns[i], tb = texRuns[next];
                    const bool both = ta >= 0 && tb >= 0 && ta < uvSize && tb < uvSize;
                    const znVector value = both ? uvAt(ta) + (uvAt(tb) - uvAt(ta)) * t : znVector();
                    outTex.push_back(uvSize);
                    uvs.push_back(value);
                }
                ++made;
            }
        }
        const auto append = [](znArray<znVector>& to, const std::vector<znVector>& values) {
            const std::int32_t base = to.Size();
            to.SetSize(base + static_cast<std::int32_t>(values.size()));
            for (std::size_t i = 0; i < values.size(); ++i)
                to[base + static_cast<std::int32_t>(i)] = values[i];
        };
        append(set.Points(), points);
        if (textured) append(set.TexCoords(), uvs);
        set.PointRuns() = ArrayOf(outRuns);
        if (textured) set.TexRuns() = ArrayOf(outTex);
    }
    return made;
}

}  // namespace znExchange::joins

// Welding of coincident mesh values and crease-angle normals: one record per value,
// coincident values found by one sort and a linear scan.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "znError.h"
#include "znMergeSort.h"
#include "znPolygon.h"
#include "znWeldRecord.h"

namespace {

constexpr const char* kUnit = "znPolygon";

int CompareCoordinate(double l, double r, double t) {
    if (l < r - t) return -1;
    if (l > r + t) return 1;
    return 0;
}

// One record per value, one allocation; the run positions that name a value become its
// corners.
std::vector<znWeldRecord> MakeRecords(std::int32_t n, double tolerance,
                                      const znArray<std::int32_t>& runs, int line) {
    std::vector<znWeldRecord> records;
    try {
        records.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        throw znErrNoMemory(kUnit, line);
    }
    for (std::int32_t i = 0; i < n; ++i) {
        records[i].tolerance = tolerance;
        records[i].index = 0;
    }
    const std::int32_t* r = runs.Size() > 0 ? runs.Data() : nullptr;
    for (std::int32_t p = 0; p < runs.Size(); ++p) {
        if (0 <= r[p] && r[p] < n) records[r[p]].corners.Append(p);
    }
    return records;
}

std::vector<znWeldRecord*> Sorted(std::vector<znWeldRecord>& records) {
    std::vector<znWeldRecord*> order(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        order[i] = &records[i];
    znMergeSort(order.data(), static_cast<std::int32_t>(order.size()),
                [](const znWeldRecord* a, const znWeldRecord* b) {
                    return znWeldRecord::Compare(*a, *b);
                });
    return order;
}

bool Carried(const znArray<znVector>& companion, std::int32_t n) {
    return companion.Size() >= n && n > 0;
}

}  // namespace

int znWeldRecord::Compare(const znWeldRecord& left, const znWeldRecord& right) {
    const bool l = left.corners.Size() > 0;
    const bool r = right.corners.Size() > 0;
    if (!l && !r) return 0;
    if (!l) return 1;
    if (!r) return -1;
    const double t = left.tolerance;
    const znVector* lv[3] = {&left.first, &left.second, &left.third};
    const znVector* rv[3] = {&right.first, &right.second, &right.third};
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 3; ++c) {
            const int d = CompareCoordinate((*lv[k])[c], (*rv[k])[c], t);
            if (d != 0) return d;
        }
    }
    return left.corners[0] > right.corners[0] ? 1 : -1;
}

void znPolygon::WeldArrays(znArray<znVector>& values, znArray<std::int32_t>& runs,
                           znArray<znVector>& second, znArray<znVector>& third,
                           double tolerance) {
    const std::int32_t n = values.Size();
    if (n < 1) return;
    const bool withSecond = Carried(second, n);
    const bool withThird = Carried(third, n);
    std::vector<znWeldRecord> records = MakeRecords(n, tolerance, runs, 1451);
    for (std::int32_t i = 0; i < n; ++i) {
        records[i].first = values[i];
        if (withSecond) records[i].second = second[i];
        if (withThird) records[i].third = third[i];
    }
    const std::vector<znWeldRecord*> order = Sorted(records);

    for (std::int32_t i = 0; i < n;) {
        znWeldRecord* lead = order[i];
        ++i;
        if (lead->corners.Size() == 0) {
            lead->index = -1;
            continue;
        }
        while (i < n) {
            znWeldRecord* r = order[i];
            if (r->corners.Size() == 0 || !(r->first - lead->first).IsZero(tolerance) ||
                !(r->second - lead->second).IsZero(tolerance) ||
                !(r->third - lead->third).IsZero(tolerance))
                break;
            r->index = -1;
            lead->corners.Insert(r->corners.Data(), r->corners.Size(), -1);
            ++i;
        }
    }
    std::int32_t count = 0;
    for (znWeldRecord* r : order) {
        if (r->index == 0) r->index = count++;
    }
    if (count != n) {
        values.SetSize(count);
        if (withSecond) second.SetSize(count);
        if (withThird) third.SetSize(count);
    }
    std::int32_t* run = runs.Size() > 0 ? runs.Data() : nullptr;
    for (const znWeldRecord* r : order) {
        if (r->index < 0) continue;
        values[r->index] = r->first;
        if (withSecond) second[r->index] = r->second;
        if (withThird) third[r->index] = r->third;
        for (std::int32_t k = 0; k < r->corners.Size(); ++k)
            run[r->corners[k]] = r->index;
    }
}

void znPolygon::Weld(double tolerance) {
    if (points_.Size() == 0 || pointRuns_.Size() == 0) {
        points_ = {};
        pointRuns_ = {};
        normals_ = {};
        texCoords_ = {};
        normalRuns_ = {};
        texRuns_ = {};
        return;
    }
    znArray<znVector> none;
    const bool normalRuns = normalRuns_.Size() > 0;
    const bool texRuns = texRuns_.Size() > 0;
    if (!normalRuns && !texRuns) {
        WeldArrays(points_, pointRuns_, normals_, texCoords_, tolerance);
    } else if (!normalRuns) {
        WeldArrays(points_, pointRuns_, normals_, none, tolerance);
        WeldArrays(texCoords_, texRuns_, none, none, tolerance);
    } else if (!texRuns) {
        WeldArrays(points_, pointRuns_, texCoords_, none, tolerance);
        WeldArrays(normals_, normalRuns_, none, none, tolerance);
    } else {
        WeldArrays(points_, pointRuns_, none, none, tolerance);
        WeldArrays(normals_, normalRuns_, none, none, tolerance);
        WeldArrays(texCoords_, texRuns_, none, none, tolerance);
    }
}

void znPolygon::ClosedFans(
    const std::function<void(std::int32_t, const znArray<std::int32_t>&)>& fn) const {
    const std::int32_t* r = pointRuns_.Size() > 0 ? pointRuns_.Data() : nullptr;
    int start = 0, end = 0;
    int from = 0;
    while (NextRun(from, start, end) > 0) {
        from = end;
        if (end - start != 3) continue;
        const std::int32_t c = r[start], a = r[start + 1];
        std::int32_t w = r[start + 2];
        znArray<std::int32_t> ring;
        int at = end;
        int s2 = 0, e2 = 0;
        while (NextRun(at, s2, e2) == 3 && r[s2] == c && r[s2 + 1] == w) {
            ring.Append(w);
            w = r[s2 + 2];
            at = e2;
            if (w == a && ring.Size() >= 3) {
                ring.Append(a);
                fn(c, ring);
                from = e2;
                break;
            }
        }
    }
}

znPolygon& znPolygon::CreaseNormals(double angle, double tolerance) {
    const std::int32_t n = points_.Size();
    if (n == 0 || pointRuns_.Size() == 0 || normals_.Size() < n || !(angle > 0.0)) return *this;
    std::vector<znWeldRecord> records = MakeRecords(n, tolerance, pointRuns_, 1623);
    for (std::int32_t v = 0; v < n; ++v) {
        records[v].index = v;
        records[v].first = points_[v];
        records[v].second = normals_[v];
    }
    ClosedFans([&](std::int32_t c, const znArray<std::int32_t>& ring) {
        if (c >= n) return;
        for (std::int32_t i = 0; i < ring.Size(); ++i) {
            if (ring[i] >= n) return;
        }
        records[c].ring = ring;
    });
    const std::vector<znWeldRecord*> order = Sorted(records);

    // A corner takes the mean of the corners at its position whose faces reach its own
    // face across smooth edges only; any two corners within the angle of each other are
    // not enough, or the two coplanar halves of a box's side round the whole corner. With
    // every corner its own point, an edge is two corners at one position whose faces go on
    // to one other position: the position class of each point is its group's first place
    // in the sorted order.
    std::vector<std::int32_t> classOf(static_cast<std::size_t>(n), -1);
    for (std::int32_t i = 0; i < n;) {
        std::int32_t j = i + 1;
        if (order[i]->corners.Size() > 0) {
            while (j < n && (order[j]->first - order[i]->first).IsZero(tolerance))
                ++j;
            for (std::int32_t k = i; k < j; ++k)
                classOf[order[k]->index] = i;
        }
        i = j;
    }
    // The points before and after the corner at run position p, round its own run; found
    // where asked, as only corners that share their position need them.
    const std::int32_t* r = pointRuns_.Data();
    const std::int32_t runCount = pointRuns_.Size();
    const auto neighbours = [r, runCount](std::int32_t p) {
        std::int32_t start = p, end = p + 1;
        while (start > 0 && r[start - 1] >= 0)
            --start;
        while (end < runCount && r[end] >= 0)
            ++end;
        return std::pair<std::int32_t, std::int32_t>(r[p > start ? p - 1 : end - 1],
                                                     r[p + 1 < end ? p + 1 : start]);
    };

    angle = std::min(angle, std::numbers::pi);
    const double f = std::cos(angle);
    constexpr double d = 0.001;
    const auto smoothAcross = [f](const znVector& a, const znVector& b) {
        return a * b > f + d || (a - b).IsZero() != 0;
    };
    auto centre = [](const znWeldRecord* r) { return r->ring.Size() > 0; };
    // Per group: (class across an edge, member) pairs, and the members' components.
    std::vector<std::pair<std::int32_t, std::int32_t>> across;
    std::vector<std::int32_t> parent;
    std::vector<znVector> sums;
    std::vector<std::int32_t> members;
    const auto root = [&parent](std::int32_t k) {
        while (parent[k] != k)
            k = parent[k] = parent[parent[k]];
        return k;
    };
    for (std::int32_t i = 0; i < n;) {
        std::int32_t j = i + 1;
        if (order[i]->corners.Size() == 0) {
            i = j;
            continue;
        }
        while (j < n && classOf[order[j]->index] == i)
            ++j;
        if (j - i >= 2) {
            across.clear();
            for (std::int32_t k = i; k < j; ++k) {
                const znWeldRecord* rec = order[k];
                if (centre(rec)) continue;
                for (std::int32_t c = 0; c < rec->corners.Size(); ++c) {
                    const auto [previous, next] = neighbours(rec->corners[c]);
                    for (const std::int32_t v : {previous, next}) {
                        if (v < 0 || v >= n || classOf[v] == i) continue;
                        across.emplace_back(classOf[v], k - i);
                    }
                }
            }
            std::sort(across.begin(), across.end());
            parent.resize(static_cast<std::size_t>(j - i));
            for (std::int32_t k = 0; k < j - i; ++k)
                parent[k] = k;
            for (std::size_t a = 0; a < across.size(); ++a) {
                for (std::size_t b = a + 1; b < across.size() && across[b].first == across[a].first;
                     ++b) {
                    const std::int32_t x = across[a].second, y = across[b].second;
                    if (smoothAcross(order[i + x]->second, order[i + y]->second))
                        parent[root(x)] = root(y);
                }
            }
            // A corner joined to none keeps its normal as it came.
            sums.assign(static_cast<std::size_t>(j - i), znVector());
            members.assign(static_cast<std::size_t>(j - i), 0);
            for (std::int32_t k = i; k < j; ++k) {
                if (centre(order[k])) continue;
                sums[root(k - i)] += order[k]->second * order[k]->corners.Size();
                ++members[root(k - i)];
            }
            for (znVector& s : sums)
                s.Normalize();
            for (std::int32_t k = i; k < j; ++k) {
                const std::int32_t at = root(k - i);
                if (!centre(order[k]) && members[at] >= 2 && !sums[at].IsZero())
                    order[k]->second = sums[at];
            }
        }
        i = j;
    }
    for (const znWeldRecord& r : records) {
        if (r.ring.Size() == 0) normals_[r.index] = r.second;
    }
    for (const znWeldRecord* r : order) {
        if (r->ring.Size() == 0) continue;
        znVector sum;
        for (std::int32_t k = 0; k < r->ring.Size(); ++k)
            sum += normals_[r->ring[k]];
        sum.Normalize();
        normals_[r->index] = sum;
    }
    return *this;
}

#include "znPointMerge.h"

#include <algorithm>
#include <cmath>

namespace znExchange {

namespace {

struct Item {
    znVector position;
    int old;
};

bool Apart(const znVector& a, const znVector& b, double distance) {
    return std::fabs(a[0] - b[0]) > distance || std::fabs(a[1] - b[1]) > distance ||
           std::fabs(a[2] - b[2]) > distance;
}

}  // namespace

std::vector<int> MergePoints(znArray<znVector>& points, int first, double distance) {
    const int count = points.Size() - first;
    if (count <= 0) return {};
    std::vector<Item> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        items.push_back({points[first + i], i});
    // Stable, so that equal points keep their order and a file is written the same way
    // every time.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        const znVector& p = a.position;
        const znVector& q = b.position;
        if (p[0] != q[0]) return p[0] < q[0];
        if (p[1] != q[1]) return p[1] < q[1];
        return p[2] < q[2];
    });
    std::vector<int> moved(static_cast<std::size_t>(count));
    std::vector<znVector> merged;
    for (const Item& item : items) {
        if (merged.empty() || Apart(item.position, merged.back(), distance))
            merged.push_back(item.position);
        moved[static_cast<std::size_t>(item.old)] = static_cast<int>(merged.size()) - 1;
    }
    znArray<znVector> out(points.Data(), first);
    out.Insert(merged.data(), static_cast<std::int32_t>(merged.size()), -1);
    points = out;
    return moved;
}

}  // namespace znExchange

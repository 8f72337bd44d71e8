#include "znKWF3PointMerge.h"

#include <algorithm>
#include <cmath>

#include "znFileKWF3Write.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"

namespace znKWF3 {

namespace {

struct Item {
    znVector position;
    int old;
};

bool Apart(const znVector& a, const znVector& b) {
    return std::fabs(a[0] - b[0]) > kMergeDistance || std::fabs(a[1] - b[1]) > kMergeDistance ||
           std::fabs(a[2] - b[2]) > kMergeDistance;
}

}  // namespace

std::vector<int> MergePoints(znArray<znVector>& points, int first) {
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
        if (merged.empty() || Apart(item.position, merged.back())) merged.push_back(item.position);
        moved[static_cast<std::size_t>(item.old)] = static_cast<int>(merged.size()) - 1;
    }
    znArray<znVector> out(points.Data(), first);
    out.Insert(merged.data(), static_cast<std::int32_t>(merged.size()), -1);
    points = out;
    return moved;
}

std::u16string RemapIndexText(std::u16string_view text, int first, std::span<const int> moved) {
    znArray<int> values;
    ReadIntList(text, &values, nullptr, 0);
    for (int i = 0; i < values.Size(); ++i) {
        const int v = values[i];
        if (v == -1 || v < first || v - first >= static_cast<int>(moved.size())) continue;
        values[i] = first + moved[static_cast<std::size_t>(v - first)];
    }
    return IntListText(
        std::span<const int>(values.Data(), static_cast<std::size_t>(values.Size())));
}

void RemapIndexAttributes(const std::vector<DomElementText>& attributes, int first,
                          std::span<const int> moved) {
    for (const DomElementText& attribute : attributes)
        SetAttribute(attribute.element, attribute.name.c_str(),
                     RemapIndexText(attribute.text, first, moved));
}

}  // namespace znKWF3

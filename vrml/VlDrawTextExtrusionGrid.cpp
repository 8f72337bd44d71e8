// The drawing of texts, extrusions and elevation grids.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "VlDiagnostics.h"
#include "VlDraw.h"
#include "VlPropertyNodes.h"
#include "VlTextExtrusionGrid.h"
#include "VlViewer.h"

namespace {

constexpr std::size_t kMaxTextLength = 255;

}  // namespace

int VlText::ExecTraverse(const VlMatrix&) {
    VlViewer& viewer = VlViewer::GetCurrent();
    if (!viewer.Prepare(VlViewer::Need::kFont)) return 0;
    if (string.GetCount() == 0) return 0;
    std::string joined;
    for (const VlString& text : string.Values()) {
        const char* part = text.Get() != nullptr ? text.Get() : "";
        if (joined.size() + std::strlen(part) >= kMaxTextLength) break;
        joined += part;
    }
    viewer.SetLighting(false);
    {
        const VlPickNameScope name;
        viewer.InsertText(joined);
    }
    viewer.SetLighting(true);
    return 0;
}

int VlExtrusion::ExecTraverse(const VlMatrix&) {
    const int spineCount = spine.GetCount();
    if (spineCount < 2) return 0;
    if (scale.GetCount() != 1 && scale.GetCount() < spineCount) {
        VlReport(VlChannel::kError, "VlExtrusion::ExecTraverse\n");
        VlReportf(VlChannel::kError, "  %d scales for %d spine points: the others scale by 1.\n",
                  scale.GetCount(), spineCount);
    }
    // The rings of the current and the next spine point, kept for the process.
    static std::array<VlVec3f, kMaxRingPoints> ringA, ringB, reversed;
    VlVec3f* a = ringA.data();
    VlVec3f* b = ringB.data();
    int n = 0;
    int start = 0;
    int placed = PlaceCrossSection(a, &n, start);
    while (placed != 0 && start + 1 < spineCount - 1) placed = PlaceCrossSection(a, &n, ++start);
    if (placed != 0) return 0;  // every spine point coincides: no direction to sweep along
    VlViewer& viewer = VlViewer::GetCurrent();
    const VlPickNameScope name;
    for (int s = start; s <= spineCount - 2; ++s) {
        int m = 0;
        PlaceCrossSection(b, &m, s + 1);
        n = std::min(n, m);
        const auto ring = static_cast<std::size_t>(n);
        for (int j = 1; j <= n; ++j) {
            const int k = j % n;
            const VlVec3f normal = VlVec3f::Cross(a[j - 1] - b[j - 1], a[k] - a[j - 1]);
            const VlVec3f side[4] = {b[j - 1], b[k], a[k], a[j - 1]};
            viewer.InsertPolygon(side, &normal, {});
        }
        if (n > 0 && s == start && beginCap.IsTrue()) {
            const VlVec3f normal = b[0] - a[0];
            viewer.InsertPolygon(std::span(a, ring), &normal, {});
        }
        if (n > 0 && s == spineCount - 2 && endCap.IsTrue()) {
            // The end cap faces the other way: its corners go round backwards.
            const VlVec3f normal = b[0] - a[0];
            std::reverse_copy(b, b + n, reversed.begin());
            viewer.InsertPolygon(std::span(reversed.data(), ring), &normal, {});
        }
        std::swap(a, b);
    }
    return 0;
}

int VlElevationGrid::ExecTraverse(const VlMatrix&) {
    const int columns = xDimension.GetValue();
    const int rows = zDimension.GetValue();
    if (columns < 2 || rows < 2) return 0;
    // The rows the heights reach bound the walk, however large the dimensions claim to be.
    const std::int64_t heightRows = height.GetCount() / columns;
    const int drawnRows = static_cast<int>(std::min<std::int64_t>(rows, heightRows));
    if (drawnRows < rows) {
        VlReport(VlChannel::kError, "VlElevationGrid::ExecTraverse\n");
        VlReportf(VlChannel::kError, "  %d heights for %d x %d points: the rows they lack are not drawn.\n",
                  height.GetCount(), columns, rows);
    }
    VlNode* colourNode = color.GetValue();
    const VlMFColor* colours = colourNode != nullptr && std::strcmp(colourNode->GetClassName(), VlColor::kClassName) == 0
                                   ? &static_cast<VlColor*>(colourNode)->color
                                   : nullptr;
    const bool perVertex = colorPerVertex.IsTrue();
    bool colourMissing = false;
    // The colour of corner or cell (i, j) into *colour when the list holds it.
    auto colourOf = [&](int i, int j, VlCol* colour) -> const VlCol* {
        if (colours == nullptr) return nullptr;
        const std::int64_t at = perVertex ? i + static_cast<std::int64_t>(j) * columns
                                          : i + static_cast<std::int64_t>(j) * (columns - 1);
        if (at >= colours->GetCount() || GetColor(i, j, colour) != 0) {
            colourMissing = true;
            return nullptr;
        }
        return colour;
    };
    VlViewer& viewer = VlViewer::GetCurrent();
    const VlPickNameScope name;
    for (int j = 0; j + 1 < drawnRows; ++j) {
        for (int i = 0; i + 1 < columns; ++i) {
            const int corner[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            VlVec3f p[4];
            for (int c = 0; c < 4; ++c) GetGridPoint(corner[c][0], corner[c][1], &p[c]);
            VlCol colour[4];
            const VlCol* cornerColours[4] = {nullptr, nullptr, nullptr, nullptr};
            if (perVertex) {
                for (int c = 0; c < 4; ++c)
                    cornerColours[c] = colourOf(corner[c][0], corner[c][1], &colour[c]);
            } else if (colourOf(i, j, &colour[0]) != nullptr) {
                viewer.SetColour(colour[0]);
            }
            for (const auto& triangle : {std::array{0, 1, 3}, std::array{1, 2, 3}}) {
                const VlVec3f points[3] = {p[triangle[0]], p[triangle[1]], p[triangle[2]]};
                const VlCol* const triangleColours[3] = {cornerColours[triangle[0]], cornerColours[triangle[1]],
                                                  cornerColours[triangle[2]]};
                viewer.InsertPolygon(points, nullptr, triangleColours);
            }
        }
    }
    if (colourMissing) {
        VlReport(VlChannel::kError, "VlElevationGrid::ExecTraverse\n");
        VlReportf(VlChannel::kError, "  %d colours do not reach every %s: the others keep the current colour.\n",
                  colours->GetCount(), perVertex ? "point" : "cell");
    }
    return 0;
}

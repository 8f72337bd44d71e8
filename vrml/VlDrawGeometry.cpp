// The drawing of the solids, point sets and line sets, each bracketed by a pick name.
#include <span>

#include "VlDiagnostics.h"
#include "VlDraw.h"
#include "VlGeometryNodes.h"
#include "VlViewer.h"

int VlBox::ExecTraverse(const VlMatrix&) {
    const VlPickNameScope name;
    VlViewer::GetCurrent().InsertBox(size.GetValue());
    return 0;
}

int VlSphere::ExecTraverse(const VlMatrix&) {
    VlViewer& viewer = VlViewer::GetCurrent();
    if (!viewer.Prepare(VlViewer::Need::kQuadric)) return 0;
    const VlPickNameScope name;
    viewer.InsertSphere(radius.GetValue());
    return 0;
}

int VlCylinder::ExecTraverse(const VlMatrix&) {
    const VlPickNameScope name;
    VlViewer::GetCurrent().InsertCylinder(radius.GetValue(), height.GetValue(), top.GetValue() == kVlTrue,
                                          side.GetValue() == kVlTrue, bottom.GetValue() == kVlTrue);
    return 0;
}

int VlCone::ExecTraverse(const VlMatrix&) {
    const VlPickNameScope name;
    VlViewer::GetCurrent().InsertCone(bottomRadius.GetValue(), height.GetValue(),
                                      side.GetValue() == kVlTrue, bottom.GetValue() == kVlTrue);
    return 0;
}

int VlPointSet::ExecTraverse(const VlMatrix&) {
    VlViewer& viewer = VlViewer::GetCurrent();
    viewer.SetLighting(false);
    {
        const VlPickNameScope name;
        const VlMFVec3f* points = coord.GetValue() != nullptr ? GetMFVec3f(coord.GetValue()) : nullptr;
        if (points != nullptr) {
            const VlMFColor* colours = color.GetValue() != nullptr ? GetMFColor(color.GetValue()) : nullptr;
            if (colours != nullptr && colours->GetCount() < points->GetCount()) {
                VlReport(VlChannel::kError, "VlPointSet::ExecTraverse\n");
                VlReportf(VlChannel::kError, "  %d colours for %d points: the last one goes on.\n",
                          colours->GetCount(), points->GetCount());
            }
            // A colour node that is no Color list colours nothing, not even uncoloured.
            viewer.InsertPointSet(points->Values(),
                                  colours != nullptr ? colours->Values() : std::span<const VlCol>(),
                                  color.GetValue() == nullptr ? VlGetEmissiveColor() : nullptr);
        }
    }
    viewer.SetLighting(true);
    return 0;
}

int VlIndexedLineSet::ExecTraverse(const VlMatrix&) {
    const int end = coordIndex.GetCount();
    if (end <= 2) return 0;
    const int* index = coordIndex.Values().data();
    int at = 0;
    while (at < end && index[at] < 0) ++at;
    VlViewer& viewer = VlViewer::GetCurrent();
    viewer.SetLighting(false);
    {
        const VlPickNameScope name;
        const VlVec3f* points[kMaxSegmentPoints];
        const VlCol* colours[kMaxSegmentPoints];
        for (int polyline = 0; at < end; ++polyline) {
            int count = 0;
            if (GetSegment(&count, points, colours, polyline, at) == 0 && count > 0) {
                const auto corners = static_cast<std::size_t>(count);
                viewer.InsertLineStrip(std::span(points, corners), std::span(colours, corners),
                                       VlGetEmissiveColor());
            }
            while (at < end && index[at] >= 0) ++at;
            while (at < end && index[at] < 0) ++at;
        }
    }
    viewer.SetLighting(true);
    return 0;
}

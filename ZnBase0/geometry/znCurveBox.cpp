// Curve boxes and display polylines, with their caches in the attributes of the edge that
// holds a registered curve.
#include <algorithm>
#include <cstdint>

#include "znAtValues.h"
#include "znCurve.h"
#include "znCurveUse.h"
#include "znEdge.h"
#include "znEps.h"
#include "znHalfEdge.h"
#include "znModel.h"
#include "znPoint.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// World mode bits.
constexpr std::uint32_t kModeCacheBox = 0x8;
constexpr std::uint32_t kModeCachePolyline = 0x20;
constexpr std::uint32_t kModePolygon = 0x8000;

// Curve flags of the two caches.
constexpr std::uint32_t kBoxCached = 0x40000;
constexpr std::uint32_t kPolylineCached = 0x80000;

constexpr int kLineClass = 1;

bool WorldMode(std::uint32_t bit) {
    return zn_World != nullptr && zn_World->TestMode(bit) != 0;
}

// The edge a registered curve is tied to. A free curve's link is the next curve of its
// image chain and holds no cache of this one.
const znEdge* EdgeOf(const znCurve& c) {
    const znElem* link = c.Link();
    if (link == nullptr || link->Type() != ZN_KIND_EDGE) return nullptr;
    return static_cast<const znEdge*>(link);
}

double VertexPointTolerance(const znHalfEdge* he) {
    const znVertex* v = he != nullptr ? he->Vertex() : nullptr;
    const znPoint* p = v != nullptr ? v->Point() : nullptr;
    return p != nullptr ? p->Tolerance() : 0.0;
}

// Only registered curves with their own free-form 3D data are worth caching: owned curves
// and lines are cheap to recompute.
bool Cacheable(const znCurve& c) {
    return EdgeOf(c) != nullptr && c.Data() != nullptr && !c.IsOwned() &&
           c.SpaceType() == znGeomData::kSpace3D && c.Data()->ClassCode() != kLineClass;
}

// Runs a computation with the model's tolerance as the element tolerance; the tolerance
// is restored however the computation ends.
class ModelTolerance {
  public:
    explicit ModelTolerance(const znCurve& c) {
        const znElem* owner = c.Parent();
        if (zn_Eps == nullptr || owner == nullptr || owner->Type() != ZN_KIND_MODEL) return;
        zn_Eps->PushTolerance2(static_cast<const znModel*>(owner)->Tolerance());
        pushed_ = true;
    }
    ~ModelTolerance() {
        if (pushed_ && zn_Eps != nullptr) zn_Eps->PopTolerance2();
    }
    ModelTolerance(const ModelTolerance&) = delete;
    ModelTolerance& operator=(const ModelTolerance&) = delete;

  private:
    bool pushed_ = false;
};

template <class Value, class T>
void SetCache(znCurve& c, const char* name, const T* values, int n) {
    const znAtDataPtr value(new Value(name));
    value->SetValues(values, n);
    c.SetAttr(value.Get(), 0);
}

template <class T>
znArray<T> ValuesOf(const znAtDataPtr& value) {
    if (!value || value->Count() <= 0) return {};
    return znArray<T>(static_cast<const T*>(value->Data()), value->Count());
}

}  // namespace

void znCurve::Box(znBox& out, int exact) const {
    const Use use(*this);
    double t = Tolerance();
    const znEdge* edge = EdgeOf(*this);
    if (edge != nullptr) {
        t = std::max({t, VertexPointTolerance(edge->FirstHalfEdge()),
                      VertexPointTolerance(edge->SecondHalfEdge())});
    }
    const znVector* points = nullptr;
    int count = 0;
    if (edge != nullptr && WorldMode(kModePolygon) &&
        edge->GetPlmAttrs(&points, &count, nullptr, nullptr) != 0 && count > 0) {
        out = znBox::FromPoints(points[0], points[0], znBox::kSpace3D,
                                t > 0.0 ? t : znEps::Current().DistTol());
        for (int i = 1; i < count; ++i)
            out.Add(points[i]);
        return;
    }
    if (Data() == nullptr) return;
    if (exact) {
        out = Data()->Box(t);
        return;
    }
    // The box of the two ends does not depend on the orientation.
    znVector start, end;
    Data()->StartPoint(&start);
    Data()->EndPoint(&end);
    out = znBox::FromPoints(start, start, SpaceType(), t);
    out.Add(end);
}

void znCurve::EdgeBox(znBox& out, int exact) const {
    if (exact && (Flags() & kBoxCached) != 0 && EdgeOf(*this) != nullptr) {
        const znArray<znVector> v = ValuesOf<znVector>(GetAttr("E!BndBox"));
        // A cache that lost its value is rebuilt rather than trusted.
        if (v.Size() >= 3) {
            out = znBox::FromPoints(v[0], v[1], znBox::kSpace3D, v[2].GetX());
            return;
        }
    }
    {
        const ModelTolerance scope(*this);
        Box(out, exact);
    }
    if (exact && WorldMode(kModeCacheBox) && Cacheable(*this)) {
        const znVector corners[3] = {out.Min(), out.Max(), znVector(out.Tolerance(), 0.0, 0.0)};
        auto* self = const_cast<znCurve*>(this);
        SetCache<znAtVector>(*self, "E!BndBox", corners, 3);
        self->OrFlags(kBoxCached);
    }
}

void znCurve::Polyline(znPolyline& out, int mode, int count, double tol) const {
    if (mode == 3) mode = 0;
    if (count > 1) count = (count + 1) / 2 * 2;
    const znEdge* edge = EdgeOf(*this);
    const znVector* points = nullptr;
    const int* indices = nullptr;
    int np = 0, ni = 0;
    if (edge != nullptr && WorldMode(kModePolygon) &&
        edge->GetPlmAttrs(&points, &np, &indices, &ni) != 0) {
        znPolyline result;
        result.Points() = znArray<znVector>(points, np);
        result.Runs() = znArray<std::int32_t>(indices, ni);
        out = result;
        return;
    }
    const Use use(*this);
    if (Data() == nullptr) {
        out = znPolyline();
        return;
    }
    znPolyline result = Data()->Polyline(mode, count, tol);
    const int n = result.Runs().Size();
    if (IsReversed() && n > 1) {
        // The data's list may share its block with a cache: reverse a copy of our own.
        result.Runs() = result.Runs().Detach();
        std::int32_t* runs = result.Runs().Data();
        std::reverse(runs, runs + n - 1);
    }
    out = result;
}

void znCurve::DisplayPolyline(znPolyline& out, int mode, int count, double tol) const {
    if (count <= 1) tol = 0.0;
    const bool polygonMode = WorldMode(kModePolygon);
    if (!polygonMode && (Flags() & kPolylineCached) != 0 && EdgeOf(*this) != nullptr) {
        const znArray<std::int32_t> num = ValuesOf<std::int32_t>(GetAttr("E!PlnNum"));
        const znArray<double> storedTol = ValuesOf<double>(GetAttr("E!PlnTol"));
        const double t = storedTol.Size() > 0 ? storedTol[0] : 0.0;
        if (num.Size() > 0 && ((num[0] >> 16) & 0xf) == mode && (num[0] & 0xffff) == count &&
            t == tol) {
            const znAtDataPtr points = GetAttr("E!PlnPnt");
            const znAtDataPtr runs = GetAttr("E!PlnIdx");
            // Half a cache is no cache: rebuild when either part is gone.
            if (points && runs) {
                znPolyline result;
                result.Points() = ValuesOf<znVector>(points);
                result.Runs() = ValuesOf<std::int32_t>(runs);
                out = result;
                return;
            }
        }
    }
    {
        const ModelTolerance scope(*this);
        Polyline(out, mode, count, tol);
    }
    if (!polygonMode && WorldMode(kModeCachePolyline) && Cacheable(*this)) {
        auto* self = const_cast<znCurve*>(this);
        const std::int32_t num =
            static_cast<std::int32_t>(((static_cast<std::uint32_t>(mode) << 16) & 0xf0000u) |
                                      (static_cast<std::uint32_t>(count) & 0xffffu));
        SetCache<znAtInt>(*self, "E!PlnNum", &num, 1);
        if (tol > 0.0) {
            SetCache<znAtReal>(*self, "E!PlnTol", &tol, 1);
        } else {
            // A tolerance left from an earlier write would make this polyline answer for it.
            self->RemoveAttr("E!PlnTol", 0);
        }
        SetCache<znAtPoints>(*self, "E!PlnPnt", out.Points().Data(), out.Points().Size());
        SetCache<znAtInt>(*self, "E!PlnIdx", out.Runs().Data(), out.Runs().Size());
        self->OrFlags(kPolylineCached);
    }
}

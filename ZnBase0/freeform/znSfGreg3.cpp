// The Gregory patch data: construction, its record, box, boundary edges and in-place
// motions.
#include "znSfGreg3.h"

#include <algorithm>
#include <utility>

#include "znAtValues.h"
#include "znCvBez3.h"
#include "znEps.h"
#include "znError.h"
#include "znGeomRecord.h"

namespace {

constexpr const char* kUnit = "znSfGreg3";
constexpr int kLineNoBuffer = 953;
constexpr int kLineSplit = 1636;
constexpr int kLineSubSurface = 1660;
constexpr int kLineJoin = 1684;
constexpr int kLineIsoParam = 1707;
constexpr int kLineBadTag = 2163;
// Room for the longest text of every field: 20 vectors of three "\t%.15e" numbers, the
// tag, the flag and the separators stay below it.
constexpr int kRecordBytes = 1960;
constexpr char kTag[] = "greg3  ";
// Attribute operations on the cache go straight to the table: it is never recorded.
constexpr int kCacheFlags = znElem::kAttrDirect | znElem::kAttrNoHook;

// Each inner point with its twin.
constexpr int kInner[4] = {5, 6, 9, 10};
constexpr int kTwin[4] = {16, 17, 18, 19};

// The boundary edges' control points in curve order, edges 1 to 4.
constexpr int kEdge[4][4] = {{0, 4, 8, 12}, {3, 7, 11, 15}, {0, 1, 2, 3}, {12, 13, 14, 15}};

template <class T>
void Put(T* out, const T& value) {
    if (out != nullptr) *out = value;
}

}  // namespace

znSfGreg3::znSfGreg3(const znVector (&points)[kNumPoints], int innerTwins)
    : znSfGreg3(&points[0], innerTwins) {}

znSfGreg3::znSfGreg3(const znVector* points, int innerTwins) {
    ZN_ASSERT(points != nullptr, "znSfGreg3", 61);
    SetClassCode(kClassCode);
    if (innerTwins != 0) {
        for (int i = 0; i < 16; ++i)
            p_[i] = points[i];
        for (int k = 0; k < 4; ++k)
            p_[kTwin[k]] = p_[kInner[k]];
        twinsEqual_ = 1;
    } else {
        for (int i = 0; i < kNumPoints; ++i)
            p_[i] = points[i];
        UpdateTwinsEqual();
    }
}

znSfGreg3::znSfGreg3(const znSfGreg3& other) : znSfGreg3Base(), twinsEqual_(other.twinsEqual_) {
    SetClassCode(kClassCode);
    for (int i = 0; i < kNumPoints; ++i)
        p_[i] = other.p_[i];
}

znSfGreg3::znSfGreg3(int text, const char* buf, int len, int& used) {
    used = 0;
    zn_geom::RecordReader in(text, buf, len);
    if (!in.Tag(kTag, kUnit, kLineBadTag)) return;
    // Read aside: a record cut inside the points must not leave half of them behind.
    znVector p[kNumPoints];
    if (!in.Field(znStr::kVector, kNumPoints, p)) return;
    std::int32_t flag = 0;
    if (!in.Field(znStr::kInt, 1, &flag)) return;
    for (int i = 0; i < kNumPoints; ++i)
        p_[i] = p[i];
    twinsEqual_ = flag;
    SetClassCode(kClassCode);
    used = in.Used();
}

void znSfGreg3::UpdateTwinsEqual() {
    twinsEqual_ = 1;
    for (int k = 0; k < 4; ++k) {
        const znVector d = p_[kTwin[k]] - p_[kInner[k]];
        if (d.GetX() != 0.0 || d.GetY() != 0.0 || d.GetZ() != 0.0) twinsEqual_ = 0;
    }
}

void znSfGreg3::Moved() {
    ClearShapeCache();
    RemoveAttr(kBoxAttr, kCacheFlags);
}

int znSfGreg3::Check() const {
    const int base = znSfData::Check();
    if (base != 0) return base;
    if (twinsEqual_ != 0) {
        for (int k = 0; k < 4; ++k) {
            const znVector& a = p_[kTwin[k]];
            const znVector& b = p_[kInner[k]];
            if (a.GetX() != b.GetX() || a.GetY() != b.GetY() || a.GetZ() != b.GetZ()) return -1;
        }
    }
    return 0;
}

std::unique_ptr<char[]> znSfGreg3::Write(int text, int& length) const {
    length = 0;
    zn_geom::RecordWriter out(text, kRecordBytes, kUnit, kLineNoBuffer);
    out.Sep('\t');
    out.Tag(kTag);
    out.Sep('\n');
    out.Field(znStr::kVector, kNumPoints, p_);
    out.Sep('\n');
    const std::int32_t flag = twinsEqual_;
    out.Field(znStr::kInt, 1, &flag);
    return out.TakeExact(length);
}

int znSfGreg3::Evaluate(double u, double v, znVector* point, znVector* du, znVector* dv,
                        znVector* normal, znVector* f0, znVector* f1, znVector* f2, znVector* f3,
                        znVector* f4, znVector* f5) const {
    Evaluate(p_, twinsEqual_ != 0, u, v, point, du, dv, normal, f0, f1, f2, f3, f4, f5);
    return 0;
}

int znSfGreg3::Curvature(double u, double v, znVector* point, znVector* dir1, znVector* dir2,
                         double* k1, double* k2) const {
    return PrincipalCurvatures(u, v, point, dir1, dir2, k1, k2);
}

znBox znSfGreg3::Box(double tol) const {
    const double t = tol > 0.0 ? tol : znEps::Current().DistTol();
    const znAtDataPtr cached = GetAttr(kBoxAttr);
    if (cached && cached->Count() == 2) {
        const auto* ab = static_cast<const znVector*>(cached->Data());
        znVector lo;
        znVector hi;
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(ab[0][c], ab[1][c]);
            hi[c] = std::max(ab[0][c], ab[1][c]);
        }
        znBox box = znBox::FromPoints(lo, hi, znBox::kSpace3D, t);
        return box;
    }
    znBox box = znBox::FromPoints(p_[0], p_[0], znBox::kSpace3D, t);
    const int n = twinsEqual_ != 0 ? 16 : kNumPoints;
    for (int i = 1; i < n; ++i)
        box.Add(p_[i]);
    box.SetSpaceType(znBox::kSpace3D);
    box.SetTolerance(t);
    // The cache is an attribute of the data, not part of its value: a const query may
    // keep it.
    auto* value = new znAtVector(kBoxAttr);
    const znAtDataPtr hold(value);
    const znVector corners[2] = {box.Min(), box.Max()};
    value->SetValues(corners, 2);
    const_cast<znSfGreg3*>(this)->SetAttr(value, kCacheFlags);
    return box;
}

void znSfGreg3::EdgePoints(int edge, znVector (&out)[4]) const {
    if (edge < 1 || edge > 4) {
        for (znVector& p : out)
            p = znVector();
        return;
    }
    for (int k = 0; k < 4; ++k)
        out[k] = p_[kEdge[edge - 1][k]];
}

int znSfGreg3::IsEdgeDegenerate(int edge, double tol) const {
    znVector q[4];
    EdgePoints(edge, q);
    const znCvBez3 curve(q, kSpace3D);
    return curve.IsDegenerate(nullptr, tol) == 1 ? -1 : 0;
}

int znSfGreg3::EdgeDegeneratePoint(int edge, znVector* point, double tol) const {
    znVector q[4];
    EdgePoints(edge, q);
    const znCvBez3 curve(q, kSpace3D);
    return curve.IsDegenerate(point, tol);
}

int znSfGreg3::IsSame(const znSfData& other, double tol) const {
    if (other.ClassCode() != kClassCode) return 0;
    const auto* greg = dynamic_cast<const znSfGreg3*>(&other);
    if (greg == nullptr) return 0;
    if (greg->twinsEqual_ != twinsEqual_) return 0;
    const double t = TolOr(tol);
    const int n = twinsEqual_ != 0 ? 16 : kNumPoints;
    for (int i = 0; i < n; ++i) {
        if (!p_[i].IsEqual(greg->p_[i], t)) return 0;
    }
    return 1;
}

std::unique_ptr<znSfData> znSfGreg3::Clone() const {
    return std::make_unique<znSfGreg3>(*this);
}

std::unique_ptr<znSfData> znSfGreg3::Split(int, double, double, int*, std::unique_ptr<znSfData>*,
                                           std::unique_ptr<znSfData>*) const {
    throw znErrInvSfType(kUnit, kLineSplit);
}

std::unique_ptr<znSfData> znSfGreg3::SubSurface(int, double, double, int*, double*, double*) const {
    throw znErrInvSfType(kUnit, kLineSubSurface);
}

std::unique_ptr<znSfData> znSfGreg3::Join(int, const znSfData*, const znSfData*, int*, double*,
                                          double*) const {
    throw znErrInvSfType(kUnit, kLineJoin);
}

std::unique_ptr<znCvData> znSfGreg3::IsoCurve(int dir, double t) const {
    if (t != 0.0 && t != 1.0) throw znErrInvSfType(kUnit, kLineIsoParam);
    znVector q[4];
    EdgePoints(dir + (t == 1.0 ? 1 : 0), q);
    return std::make_unique<znCvBez3>(q, kSpace3D);
}

znVector* znSfGreg3::ControlPoint(znVector* out, int i, int j, int twin) const {
    ZN_ASSERT(0 <= i && i < 4 && 0 <= j && j < 4, "znSfGreg3", 248);
    if (i < 0 || i > 3 || j < 0 || j > 3) return out;
    int index = i + 4 * j;
    if (twin != 1) {
        for (int k = 0; k < 4; ++k) {
            if (kInner[k] == index) index = kTwin[k];
        }
    }
    Put(out, p_[index]);
    return out;
}

znArray<znVector> znSfGreg3::ControlPoints() const {
    return znArray<znVector>(p_, kNumPoints);
}

znSfData& znSfGreg3::Translate(const znVector& v) {
    for (znVector& p : p_)
        p += v;
    Moved();
    return *this;
}

znSfData& znSfGreg3::Rotate(const znVector& axisPoint, const znVector& axisDir, double angle) {
    for (znVector& p : p_)
        p.RotateAbout(axisPoint, axisDir, angle);
    Moved();
    return *this;
}

znSfData& znSfGreg3::Scale(const znVector& centre, double factor) {
    for (znVector& p : p_)
        p.ScaleAbout(centre, factor);
    Moved();
    return *this;
}

znSfData& znSfGreg3::Mirror(const znVector& planePoint, const znVector& unitNormal) {
    for (znVector& p : p_)
        p.Mirror(planePoint, unitNormal);
    Moved();
    return *this;
}

znSfData& znSfGreg3::Transform(const znMatrix& m) {
    for (znVector& p : p_)
        p.TransformBy(m, 1);
    Moved();
    return *this;
}

znSfData& znSfGreg3::Reverse() {
    // Each inner point trades places with the twin at the transposed position: across
    // the transposed edges the roles of inner point and twin exchange as well.
    static constexpr int kSwap[9][2] = {{4, 1},  {8, 2},  {12, 3}, {13, 7}, {14, 11},
                                        {5, 16}, {9, 17}, {6, 18}, {10, 19}};
    for (const auto& s : kSwap)
        std::swap(p_[s[0]], p_[s[1]]);
    // The same set of points: the cached box still holds.
    ClearShapeCache();
    return *this;
}

znSfData& znSfGreg3::RotateParameters(int quarters) {
    const int k = ((quarters % 4) + 4) % 4;
    if (k == 0) return *this;
    static constexpr int kRing[12] = {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4};
    static constexpr int kInnerRing[8] = {16, 17, 6, 10, 19, 18, 9, 5};
    znVector old[kNumPoints];
    for (int i = 0; i < kNumPoints; ++i)
        old[i] = p_[i];
    for (int i = 0; i < 12; ++i)
        p_[kRing[i]] = old[kRing[(i + 3 * k) % 12]];
    for (int j = 0; j < 8; ++j)
        p_[kInnerRing[j]] = old[kInnerRing[(j + 2 * k) % 8]];
    ClearShapeCache();
    return *this;
}

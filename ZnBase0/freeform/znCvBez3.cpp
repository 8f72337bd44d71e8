// The cubic Bezier curve data: construction, its record, evaluation, shape tests and
// in-place motions.
#include "znCvBez3.h"

#include <cmath>
#include <utility>

#include "znEps.h"
#include "znError.h"
#include "znGeomRecord.h"

namespace {

constexpr const char* kUnit = "znCvBez3";
constexpr int kLineNoBuffer = 364;
constexpr int kLineBadTag = 1338;
constexpr int kLineBadSpace = 1343;
// Room for the longest text of every field: the record is far shorter.
constexpr int kRecordBytes = 424;
constexpr char kTag[] = "bez3   ";

template <class T>
void Put(T* out, const T& value) {
    if (out != nullptr) *out = value;
}

bool Finite(const znVector& v) {
    return std::isfinite(v.GetX()) && std::isfinite(v.GetY()) && std::isfinite(v.GetZ());
}

}  // namespace

znCvBez3::znCvBez3(const znVector& p0, const znVector& p1, const znVector& p2, const znVector& p3,
                   int spaceType)
    : znCvBez3Base(p0, p1, p2, p3) {
    SetClassCode(kClassCode);
    SetSpaceType(spaceType);
}

znCvBez3::znCvBez3(const znVector (&p)[kNumPoints], int spaceType)
    : znCvBez3(p[0], p[1], p[2], p[3], spaceType) {}

znCvBez3::znCvBez3(int text, const char* buf, int len, int& used) {
    used = 0;
    SetClassCode(kClassCode);
    zn_geom::RecordReader in(text, buf, len);
    int spaceType = 0;
    if (!in.Tag(kTag, kUnit, kLineBadTag)) return;
    if (!in.SpaceType(spaceType, kUnit, kLineBadSpace)) return;
    SetSpaceType(spaceType);
    // Read aside: a record cut inside the points must not leave half of them behind.
    znVector p[kNumPoints];
    if (!in.Field(znStr::kVector, kNumPoints, p)) return;
    for (int i = 0; i < kNumPoints; ++i)
        p_[i] = p[i];
    used = in.Used();
}

std::unique_ptr<znCvBez3> znCvBez3::FromTangents(const znVector& p0, const znVector& d0,
                                                 const znVector& p3, const znVector& d3,
                                                 int spaceType) {
    return std::make_unique<znCvBez3>(p0, p0 + d0 / 3.0, p3 - d3 / 3.0, p3, spaceType);
}

int znCvBez3::Check() const {
    return znCvData::Check();
}

std::unique_ptr<char[]> znCvBez3::Write(int text, int& length) const {
    length = 0;
    zn_geom::RecordWriter out(text, kRecordBytes, kUnit, kLineNoBuffer);
    out.Sep('\t');
    out.Tag(kTag);
    const std::int32_t spaceType = SpaceType();
    out.Field(znStr::kInt, 1, &spaceType);
    out.Sep('\n');
    out.Field(znStr::kVector, kNumPoints, p_);
    return out.Take(length);
}

znVector* znCvBez3::StartPoint(znVector* out) const {
    Put(out, p_[0]);
    return out;
}

znVector* znCvBez3::EndPoint(znVector* out) const {
    Put(out, p_[3]);
    return out;
}

znVector* znCvBez3::StartTangent(znVector* out) const {
    Put(out, 3.0 * (p_[1] - p_[0]));
    return out;
}

znVector* znCvBez3::EndTangent(znVector* out) const {
    Put(out, 3.0 * (p_[3] - p_[2]));
    return out;
}

void znCvBez3::Evaluate(double t, znVector* point, znVector* first, znVector* second) const {
    const znVector& p0 = p_[0];
    const znVector& p1 = p_[1];
    const znVector& p2 = p_[2];
    const znVector& p3 = p_[3];
    // The ends take no arithmetic on t: curves that meet at an end must meet exactly.
    if (t == 0.0) {
        Put(point, p0);
        Put(first, 3.0 * (p1 - p0));
        Put(second, 6.0 * ((p2 + p0) - 2.0 * p1));
        return;
    }
    if (t == 1.0) {
        Put(point, p3);
        Put(first, 3.0 * (p3 - p2));
        Put(second, 6.0 * ((p3 + p1) - 2.0 * p2));
        return;
    }
    const double s = 1.0 - t;
    if (point != nullptr) {
        const double b3 = t * t * t;
        const double b2 = 3.0 * t * t * s;
        const double b1 = 3.0 * t * s * s;
        const double b0 = s * s * s;
        *point = b3 * p3 + b2 * p2 + b1 * p1 + b0 * p0;
    }
    if (first != nullptr) {
        *first = 3.0 * (t * t * (p3 - p2) + 2.0 * t * s * (p2 - p1) + s * s * (p1 - p0));
    }
    if (second != nullptr) {
        *second = 6.0 * (s * ((p2 - p1) - (p1 - p0)) + t * ((p3 - p2) - (p2 - p1)));
    }
}

znVector znCvBez3::PointAt(double t) const {
    znVector p;
    Evaluate(t, &p, nullptr, nullptr);
    return p;
}

void znCvBez3::CurvatureVector(double t, znVector* out) const {
    if (out == nullptr) return;
    znVector d1;
    znVector d2;
    Evaluate(t, nullptr, &d1, &d2);
    // A parameter that is not a number, or so far out that the derivatives overflow, has
    // no curvature to report either.
    const double speed2 = d1 * d1;
    if (!(speed2 > znEps::Current().DistTol2()) || !std::isfinite(speed2)) {
        *out = znVector();
        return;
    }
    const znVector u = d1 / std::sqrt(speed2);
    const znVector k = (d2 - (d2 * u) * u) / speed2;
    *out = Finite(k) ? k : znVector();
}

znBox znCvBez3::Box(double tol) const {
    znBox box = znBox::FromPoints(p_[0], p_[1], SpaceType(), TolOr(tol));
    box.Add(p_[2]);
    box.Add(p_[3]);
    return box;
}

int znCvBez3::IsOnPlane(const znVector& origin, const znVector& normal, double tol) const {
    const double t = tol > 0.0 ? tol : znEps::Current().DistTol();
    for (const znVector& p : p_) {
        if (!p.OnPlane(origin, normal, t)) return 0;
    }
    return 1;
}

int znCvBez3::IsPlanar(znVector* point, znVector* normal, double tol) const {
    const znEps& eps = znEps::Current();
    const double t = tol > 0.0 ? tol : eps.DistTol();
    if (!p_[0].IsPlanarQuad(p_[1], p_[2], p_[3], t)) return 0;
    if (normal != nullptr) {
        znVector n = p_[0].QuadNormal(p_[1], p_[2], p_[3]);
        if (n.IsZero()) {
            // No area to take a normal from: any plane through the chord will do, one
            // that is vertical where possible.
            if (IsDegenerate(nullptr, t)) {
                n = znVector(0.0, 0.0, 1.0);
            } else {
                znVector d = p_[3] - p_[0];
                if (d.IsZero()) d = PointAt(0.5) - p_[0];
                n = d.Cross(znVector(0.0, 1.0, 0.0));
                n.Normalize();
                if (n.IsZero()) {
                    n = d.Cross(znVector(0.0, 0.0, 1.0));
                    n.Normalize();
                }
            }
        }
        *normal = n;
    }
    Put(point, p_[0]);
    return 1;
}

int znCvBez3::IsDegenerate(znVector* point, double tol) const {
    const double t = TolOr(tol);
    for (int i = 1; i < kNumPoints; ++i) {
        if (!(p_[i] - p_[0]).IsZero(t)) return 0;
    }
    Put(point, (p_[0] + p_[3] + 3.0 * (p_[1] + p_[2])) / 8.0);
    return 1;
}

int znCvBez3::IsStraight(znVector* start, znVector* end, double tol) const {
    const double t = TolOr(tol);
    if (!((2.0 * p_[0] + p_[3]) / 3.0).IsEqual(p_[1], t)) return 0;
    if (!((p_[0] + 2.0 * p_[3]) / 3.0).IsEqual(p_[2], t)) return 0;
    Put(start, p_[0]);
    Put(end, p_[3]);
    return 1;
}

int znCvBez3::IsArc(znVector* centre, znVector* xAxis, znVector* yAxis, znVector* normal,
                    double* radius, double* sweep, double tol) const {
    return IsCircularArc(centre, xAxis, yAxis, normal, radius, sweep, tol);
}

int znCvBez3::IsSame(const znCvData& other, double tol) const {
    if (other.ClassCode() != kClassCode) return 0;
    const auto* bez = dynamic_cast<const znCvBez3Base*>(&other);
    if (bez == nullptr) return 0;
    const double t = TolOr(tol);
    for (int i = 0; i < kNumPoints; ++i) {
        if (!p_[i].IsEqual(bez->P(i), t)) return 0;
    }
    return 1;
}

std::unique_ptr<znCvData> znCvBez3::Clone() const {
    return std::make_unique<znCvBez3>(p_, SpaceType());
}

std::unique_ptr<znCvData> znCvBez3::ProjectToPlane(const znVector& origin,
                                                   const znVector& normal) const {
    znVector q[kNumPoints];
    for (int i = 0; i < kNumPoints; ++i)
        q[i] = p_[i] - normal * ((p_[i] - origin) * normal);
    return std::make_unique<znCvBez3>(q, SpaceType());
}

std::unique_ptr<znCvData> znCvBez3::MoveEnd(int side, const znVector& point,
                                            int keepTangent) const {
    znVector q[kNumPoints] = {p_[0], p_[1], p_[2], p_[3]};
    if (side == 1) {
        if (keepTangent) q[1] = q[1] + (point - q[0]);
        q[0] = point;
    } else {
        if (keepTangent) q[2] = q[2] + (point - q[3]);
        q[3] = point;
    }
    return std::make_unique<znCvBez3>(q, SpaceType());
}

znVector* znCvBez3::ControlPoint(znVector* out, int index) const {
    Put(out, P(index));
    return out;
}

znArray<znVector> znCvBez3::ControlPoints() const {
    return znArray<znVector>(p_, kNumPoints);
}

znCvData& znCvBez3::Translate(const znVector& v) {
    for (znVector& p : p_)
        p += v;
    Moved();
    return *this;
}

znCvData& znCvBez3::Rotate(const znVector& axisPoint, const znVector& axisDir, double angle) {
    for (znVector& p : p_)
        p.RotateAbout(axisPoint, axisDir, angle);
    Moved();
    return *this;
}

znCvData& znCvBez3::Scale(const znVector& centre, double factor) {
    for (znVector& p : p_)
        p.ScaleAbout(centre, factor);
    Moved();
    return *this;
}

znCvData& znCvBez3::Mirror(const znVector& planePoint, const znVector& unitNormal) {
    for (znVector& p : p_)
        p.Mirror(planePoint, unitNormal);
    Moved();
    return *this;
}

znCvData& znCvBez3::Transform(const znMatrix& m) {
    for (znVector& p : p_)
        p.TransformBy(m, 1);
    Moved();
    return *this;
}

znCvData& znCvBez3::Reverse() {
    std::swap(p_[0], p_[3]);
    std::swap(p_[1], p_[2]);
    Moved();
    return *this;
}

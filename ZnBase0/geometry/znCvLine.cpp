#include "znCvLine.h"

#include <algorithm>
#include <cmath>

#include "znEps.h"
#include "znError.h"
#include "znGeomRecord.h"
#include "znSfPlane.h"

namespace {

constexpr const char* kUnit = "znCvLine";
constexpr int kLineNoBuffer = 82;
constexpr int kLineBadTag = 1122;
constexpr int kLineBadSpace = 1127;
constexpr int kLineNotLine = 1190;
constexpr int kRecordBytes = 232;

// The square of a tolerance; the stored square serves the distance tolerance itself, so
// that squared and unsquared tests agree at the boundary.
double Square(double tol) {
    const znEps& eps = znEps::Current();
    return tol == eps.DistTol() ? eps.DistTol2() : tol * tol;
}

const znCvLine* AsLine(const znCvData* data) {
    if (data == nullptr || data->ClassCode() != znCvLine::kClassCode) return nullptr;
    return dynamic_cast<const znCvLine*>(data);
}

template <class T>
void Put(T* out, const T& value) {
    if (out != nullptr) *out = value;
}

}  // namespace

znCvLine::znCvLine(const znVector& p0, const znVector& p1, int spaceType) : p0_(p0), p1_(p1) {
    SetClassCode(kClassCode);
    SetSpaceType(spaceType);
}

znCvLine::znCvLine(int text, const char* buf, int len, int& used) {
    used = 0;
    SetClassCode(kClassCode);
    zn_geom::RecordReader in(text, buf, len);
    int spaceType = 0;
    if (!in.Tag("line   ", kUnit, kLineBadTag)) return;
    if (!in.SpaceType(spaceType, kUnit, kLineBadSpace)) return;
    SetSpaceType(spaceType);
    if (!in.Field(znStr::kVector, 1, &p0_)) return;
    if (!in.Field(znStr::kVector, 1, &p1_)) return;
    used = in.Used();
}

int znCvLine::Check() const {
    return znCvData::Check();
}

std::unique_ptr<char[]> znCvLine::Write(int text, int& length) const {
    length = 0;
    zn_geom::RecordWriter out(text, kRecordBytes, kUnit, kLineNoBuffer);
    out.Sep('\t');
    out.Tag("line   ");
    const std::int32_t spaceType = SpaceType();
    out.Field(znStr::kInt, 1, &spaceType);
    out.Sep('\n');
    out.Field(znStr::kVector, 1, &p0_);
    out.Sep('\n');
    out.Field(znStr::kVector, 1, &p1_);
    return out.Take(length);
}

znVector* znCvLine::StartPoint(znVector* out) const {
    Put(out, p0_);
    return out;
}

znVector* znCvLine::EndPoint(znVector* out) const {
    Put(out, p1_);
    return out;
}

znVector* znCvLine::StartTangent(znVector* out) const {
    Put(out, p1_ - p0_);
    return out;
}

znVector* znCvLine::EndTangent(znVector* out) const {
    Put(out, p1_ - p0_);
    return out;
}

znVector znCvLine::Evaluate(double t) const {
    // The ends come back bit for bit: p0 + 1 (p1 - p0) need not round to p1, and
    // curves that meet at an end must meet exactly.
    if (t == 0.0) return p0_;
    if (t == 1.0) return p1_;
    return p0_ + t * (p1_ - p0_);
}

void znCvLine::Evaluate(double t, znVector* point, znVector* first, znVector* second) const {
    if (t == 0.0) {
        StartPoint(point);
        StartTangent(first);
    } else if (t == 1.0) {
        EndPoint(point);
        EndTangent(first);
    } else {
        Put(point, Evaluate(t));
        Put(first, p1_ - p0_);
    }
    Put(second, znVector());
}

void znCvLine::CurvatureVector(double, znVector* out) const {
    Put(out, znVector());
}

int znCvLine::ProjectPoint(const znVector& point, znVector* foot, double* t, double* distance,
                           int bounded, double maxDistance, int, double) const {
    const znVector d = p1_ - p0_;
    const znVector w = point - p0_;
    const double e = DefaultTol();
    const double dd = d * d;
    double tt = dd > Square(e) ? (d * w) / dd : 0.5;

    int answer = 1;
    znVector f;
    double dist = 0.0;
    // The bounded test runs whatever outputs are asked for: a caller that wants only t
    // must not get an unbounded parameter reported as a success.
    if (foot != nullptr || distance != nullptr || maxDistance > 0.0 || bounded) {
        f = Evaluate(tt);
        if (bounded && tt < 0.0) {
            if (f.IsEqual(p0_, e)) {
                f = p0_;
                tt = 0.0;
            } else {
                answer = 0;
            }
        } else if (bounded && tt > 1.0) {
            if (f.IsEqual(p1_, e)) {
                f = p1_;
                tt = 1.0;
            } else {
                answer = 0;
            }
        }
    }
    if (distance != nullptr || maxDistance > 0.0) {
        dist = (f - point).Length();
        if (maxDistance > 0.0 && dist > maxDistance) answer = 0;
    }
    Put(foot, f);
    Put(t, tt);
    Put(distance, dist);
    return answer;
}

void znCvLine::Sample(int, int, znArray<double>* params, znArray<znVector>* points, double) const {
    // Fresh arrays: the caller's old blocks may be shared with other holders.
    if (params != nullptr) {
        znArray<double> p(2);
        p[0] = 0.0;
        p[1] = 1.0;
        *params = p;
    }
    if (points != nullptr) {
        znArray<znVector> p(2);
        p[0] = p0_;
        p[1] = p1_;
        *points = p;
    }
}

znPolyline znCvLine::Polyline(int, int, double) const {
    znPolyline pl;
    znArray<znVector> points(2);
    points[0] = p0_;
    points[1] = p1_;
    znArray<std::int32_t> runs(3);
    runs[0] = 0;
    runs[1] = 1;
    runs[2] = -1;
    pl.Points() = points;
    pl.Runs() = runs;
    return pl;
}

double znCvLine::ArcLength(double t0, double t1) const {
    return (p1_ - p0_).Length() * (t1 - t0);
}

znVector znCvLine::AreaVector(double t0, double t1) const {
    znVector a;
    znVector b;
    if (t0 == 0.0 && t1 == 1.0) {
        a = p0_;
        b = p1_;
    } else if (t0 == 1.0 && t1 == 0.0) {
        a = p1_;
        b = p0_;
    } else {
        Evaluate(t0, &a, nullptr, nullptr);
        Evaluate(t1, &b, nullptr, nullptr);
    }
    return znVector((b.GetZ() - a.GetZ()) * (a.GetY() + b.GetY()) / 2.0,
                    (b.GetX() - a.GetX()) * (a.GetZ() + b.GetZ()) / 2.0,
                    (b.GetY() - a.GetY()) * (a.GetX() + b.GetX()) / 2.0);
}

znBox znCvLine::Box(double tol) const {
    return znBox::FromPoints(p0_, p1_, SpaceType(), TolOr(tol));
}

int znCvLine::IsOnPlane(const znVector& origin, const znVector& normal, double tol) const {
    const double t = tol > 0.0 ? tol : znEps::Current().DistTol();
    return (p0_.OnPlane(origin, normal, t) && p1_.OnPlane(origin, normal, t)) ? 1 : 0;
}

int znCvLine::IsPlanar(znVector* point, znVector* normal, double) const {
    Put(point, p0_);
    if (normal != nullptr) {
        const znVector d = p1_ - p0_;
        if (d.IsZero()) {
            *normal = znVector(0.0, 0.0, 1.0);
        } else {
            znVector n = d.Cross(znVector(0.0, 0.0, 1.0));
            if (n.IsZero()) n = d.Cross(znVector(0.0, 1.0, 0.0));
            n.Normalize();
            *normal = n;
        }
    }
    return 1;
}

int znCvLine::IsDegenerate(znVector* point, double tol) const {
    if (!(p1_ - p0_).IsZero(TolOr(tol))) return 0;
    Put(point, (p0_ + p1_) / 2.0);
    return 1;
}

int znCvLine::IsStraight(znVector* start, znVector* end, double) const {
    Put(start, p0_);
    Put(end, p1_);
    return 1;
}

int znCvLine::IsArc(znVector*, znVector*, znVector*, znVector*, double*, double*, double) const {
    return 0;
}

int znCvLine::IsSame(const znCvData& other, double tol) const {
    const znCvLine* line = AsLine(&other);
    if (line == nullptr) return 0;
    const double t = TolOr(tol);
    return (p0_.IsEqual(line->p0_, t) && p1_.IsEqual(line->p1_, t)) ? 1 : 0;
}

int znCvLine::IntersectLine(const znCvLine& other, znVector* pointThis, znVector* pointOther,
                            double* tThis, double* tOther) const {
    const double e = DefaultTol();
    const double e2 = Square(e);
    const znVector d1 = p1_ - p0_;
    const znVector d2 = other.p1_ - other.p0_;
    const double a11 = d1 * d1;
    const double a22 = d2 * d2;
    const bool point1 = a11 <= e2;
    const bool point2 = a22 <= e2;

    double s = 0.5;
    double t = 0.5;
    if (point1 && !point2) {
        // A segment collapsed to a point meets the other line where that point projects.
        t = (d2 * (Evaluate(0.5) - other.p0_)) / a22;
    } else if (point2 && !point1) {
        s = (d1 * (other.Evaluate(0.5) - p0_)) / a11;
    } else if (!point1 && !point2) {
        // Parallel when, over the longer segment, the lines drift apart by no more than
        // the tolerance. |d1 x d2|^2 is also the determinant below, free of the
        // cancellation in a11 a22 - a12^2.
        const double cross2 = d1.Cross(d2).Length2();
        if (cross2 <= e2 * std::min(a11, a22)) {
            const double off2 = d1.Cross(other.p0_ - p0_).Length2() / a11;
            return off2 <= e2 ? 1 : 0;
        }
        const znVector w = p0_ - other.p0_;
        const double a12 = d1 * d2;
        const double c1 = d1 * w;
        const double c2 = d2 * w;
        const double det = cross2;
        s = (a12 * c2 - a22 * c1) / det;
        t = (a11 * c2 - a12 * c1) / det;
    }
    const znVector a = Evaluate(s);
    const znVector b = other.Evaluate(t);
    Put(pointThis, a);
    Put(pointOther, b);
    Put(tThis, s);
    Put(tOther, t);
    return a.IsEqual(b, e) ? 3 : -1;
}

int znCvLine::Intersect(const znCvData& other, znArray<znVector>* pointsThis,
                        znArray<znVector>* pointsOther, znArray<double>* tThis,
                        znArray<double>* tOther, double tol) const {
    const znCvLine* line = AsLine(&other);
    if (line == nullptr) throw znErrInvCvType(kUnit, kLineNotLine);
    znVector a;
    znVector b;
    double s = 0.0;
    double t = 0.0;
    const int r = IntersectLine(*line, &a, &b, &s, &t);
    if (r == 0 || r == 1) return r;
    if ((b - a).Length() > TolOr(tol)) return 0;
    if (pointsThis != nullptr) pointsThis->Append(a);
    if (pointsOther != nullptr) pointsOther->Append(b);
    if (tThis != nullptr) tThis->Append(s);
    if (tOther != nullptr) tOther->Append(t);
    return 3;
}

std::unique_ptr<znCvData> znCvLine::Clone() const {
    return std::make_unique<znCvLine>(p0_, p1_, SpaceType());
}

std::unique_ptr<znCvData> znCvLine::ProjectToPlane(const znVector& origin,
                                                   const znVector& normal) const {
    auto project = [&](const znVector& p) { return p - normal * ((p - origin) * normal); };
    return std::make_unique<znCvLine>(project(p0_), project(p1_), kSpace3D);
}

std::unique_ptr<znCvData> znCvLine::MoveEnd(int side, const znVector& point, int) const {
    if (side == 1) return std::make_unique<znCvLine>(point, p1_, SpaceType());
    return std::make_unique<znCvLine>(p0_, point, SpaceType());
}

std::unique_ptr<znCvData> znCvLine::Split(double t0, double t1, int* ok,
                                          std::unique_ptr<znCvData>* before,
                                          std::unique_ptr<znCvData>* after) const {
    const znVector a = Evaluate(t0);
    const znVector b = Evaluate(t1);
    Put(ok, 1);
    if (before != nullptr) {
        before->reset(t0 > 0.0 ? new znCvLine(p0_, a, SpaceType()) : nullptr);
    }
    if (after != nullptr) {
        after->reset(t1 < 1.0 ? new znCvLine(b, p1_, SpaceType()) : nullptr);
    }
    return std::make_unique<znCvLine>(a, b, SpaceType());
}

std::unique_ptr<znCvData> znCvLine::SubCurve(double t0, double t1, int* ok, double* start,
                                             double* end) const {
    auto piece = std::make_unique<znCvLine>(Evaluate(t0), Evaluate(t1), SpaceType());
    Put(start, -t0 / (t1 - t0));
    Put(end, (1.0 - t0) / (t1 - t0));
    Put(ok, 1);
    return piece;
}

std::unique_ptr<znCvData> znCvLine::Join(const znCvData* a, const znCvData* b, int* ok, double* tA,
                                         double* tB) const {
    Put(ok, 0);
    const znCvLine* la = AsLine(a);
    const znCvLine* lb = AsLine(b);
    if ((a != nullptr && la == nullptr) || (b != nullptr && lb == nullptr)) return nullptr;
    const double e = DefaultTol();
    znVector s0 = p0_;
    znVector s1 = p1_;
    double ta = 0.0;
    double tb = 1.0;
    if (la != nullptr) {
        if (!la->p1_.IsEqual(s0, e)) return nullptr;
        const znCvLine grown(la->p0_, s1, SpaceType());
        const int r = grown.Locate(s0, nullptr, &ta, 1);
        if (r != 1 && r != 2) return nullptr;
        s0 = la->p0_;
    }
    if (lb != nullptr) {
        if (!lb->p0_.IsEqual(s1, e)) return nullptr;
        const znCvLine grown(s0, lb->p1_, SpaceType());
        const int r = grown.Locate(s1, nullptr, &tb, 1);
        if (r != 1 && r != 2) return nullptr;
        s1 = lb->p1_;
        if (la != nullptr) ta *= tb;
    }
    Put(tA, ta);
    Put(tB, tb);
    Put(ok, 1);
    return std::make_unique<znCvLine>(s0, s1, SpaceType());
}

int znCvLine::Locate(const znVector& point, znVector* foot, double* t, int ends) const {
    znVector f;
    double tt = 0.0;
    double dist = 0.0;
    ProjectPoint(point, &f, &tt, &dist, 0, 0.0, 0, 0.0);
    Put(foot, f);
    const double e = DefaultTol();
    int answer = 0;
    if (dist > e) {
        answer = 0;
    } else if (!ends) {
        answer = 1;
    } else if (f.IsEqual(p0_, e)) {
        tt = std::max(tt, 0.0);
        answer = 1;
    } else if (f.IsEqual(p1_, e)) {
        tt = std::min(tt, 1.0);
        answer = 1;
    } else {
        answer = (0.0 <= tt && tt <= 1.0) ? 2 : 0;
    }
    Put(t, tt);
    return answer;
}

int znCvLine::IntersectPlane(const znSfPlane& plane, znVector* point, double* t, double* u,
                             double* v) const {
    return plane.IntersectLine(*this, point, u, v, t);
}

znCvData& znCvLine::Translate(const znVector& v) {
    p0_ += v;
    p1_ += v;
    return *this;
}

znCvData& znCvLine::Rotate(const znVector& axisPoint, const znVector& axisDir, double angle) {
    p0_.RotateAbout(axisPoint, axisDir, angle);
    p1_.RotateAbout(axisPoint, axisDir, angle);
    return *this;
}

znCvData& znCvLine::Scale(const znVector& centre, double factor) {
    p0_.ScaleAbout(centre, factor);
    p1_.ScaleAbout(centre, factor);
    return *this;
}

znCvData& znCvLine::Mirror(const znVector& planePoint, const znVector& unitNormal) {
    p0_.Mirror(planePoint, unitNormal);
    p1_.Mirror(planePoint, unitNormal);
    return *this;
}

znCvData& znCvLine::Transform(const znMatrix& m) {
    p0_.Transform(m);
    p1_.Transform(m);
    return *this;
}

znCvData& znCvLine::Reverse() {
    std::swap(p0_, p1_);
    return *this;
}

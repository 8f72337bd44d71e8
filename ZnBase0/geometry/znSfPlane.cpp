#include "znSfPlane.h"

#include <algorithm>
#include <cmath>

#include "znCvLine.h"
#include "znEps.h"
#include "znError.h"
#include "znGeomRecord.h"

namespace {

constexpr const char* kUnit = "znSfPlane";
constexpr int kLineNoBuffer = 275;
constexpr int kLineNotRigid = 1404;
constexpr int kLineBadTag = 1532;
constexpr int kLineBadCode = 1540;
constexpr int kScratchBytes = 1024;

template <class T>
void Put(T* out, const T& value) {
    if (out != nullptr) *out = value;
}

// The square's map T of the orientation code: (a, b) to (x, y).
void MapSquare(int code, double a, double b, double& x, double& y) {
    switch (code) {
        case 0:
            x = a, y = b;
            break;
        case 1:
            x = 1.0 - b, y = a;
            break;
        case 2:
            x = 1.0 - a, y = 1.0 - b;
            break;
        case 3:
            x = b, y = 1.0 - a;
            break;
        case 4:
            x = b, y = a;
            break;
        case 5:
            x = a, y = 1.0 - b;
            break;
        case 6:
            x = 1.0 - b, y = 1.0 - a;
            break;
        default:
            x = 1.0 - a, y = b;
            break;
    }
}

// Its exact inverse.
void UnmapSquare(int code, double x, double y, double& u, double& v) {
    switch (code) {
        case 0:
            u = x, v = y;
            break;
        case 1:
            u = y, v = 1.0 - x;
            break;
        case 2:
            u = 1.0 - x, v = 1.0 - y;
            break;
        case 3:
            u = 1.0 - y, v = x;
            break;
        case 4:
            u = y, v = x;
            break;
        case 5:
            u = x, v = 1.0 - y;
            break;
        case 6:
            u = 1.0 - y, v = 1.0 - x;
            break;
        default:
            u = 1.0 - x, v = y;
            break;
    }
}

// e1 of a frame around n: n x (1, 0, 0), or n x (0, 1, 0) when n lies along x.
znVector FirstDirection(const znVector& n) {
    const znEps& eps = znEps::Current();
    znVector d = n.Cross(znVector(1.0, 0.0, 0.0));
    if (d.IsZero(eps.RelTol())) d = n.Cross(znVector(0.0, 1.0, 0.0));
    d.Normalize();
    return d;
}

const znSfPlane* AsPlane(const znSfData* data) {
    if (data == nullptr || data->ClassCode() != znSfPlane::kClassCode) return nullptr;
    return dynamic_cast<const znSfPlane*>(data);
}

}  // namespace

znSfPlane::znSfPlane() {
    SetClassCode(kClassCode);
}

znSfPlane::znSfPlane(const znVector& origin, const znVector& normal)
    : o_(origin), n_(normal), su_(1.0), sv_(1.0) {
    SetClassCode(kClassCode);
    v_ = FirstDirection(n_);
    u_ = v_.Cross(n_);
}

znSfPlane::znSfPlane(int text, const char* buf, int len, int& used) {
    used = 0;
    SetClassCode(kClassCode);
    zn_geom::RecordReader in(text, buf, len);
    if (!in.Tag("plane  ", kUnit, kLineBadTag)) return;
    znVector frame[4];
    if (!in.Field(znStr::kVector, 4, frame)) return;
    o_ = frame[0];
    u_ = frame[1];
    v_ = frame[2];
    n_ = frame[3];
    double extent[4] = {};
    if (!in.Field(znStr::kDouble, 4, extent)) return;
    ou_ = extent[0];
    ov_ = extent[1];
    su_ = extent[2];
    sv_ = extent[3];
    std::int32_t code = 0;
    if (!in.Field(znStr::kInt, 1, &code)) return;
    // Every map of the plane is chosen by the code: one outside the eight is no plane.
    if (code < 0 || code > 7) throw znErrInvFormat(kUnit, kLineBadCode);
    code_ = code;
    used = in.Used();
}

void znSfPlane::Init(double uFactor, double vFactor, const znVector& O, const znVector& U,
                     const znVector& V, const znVector& N, double ua, double va, double ub,
                     double vb) {
    o_ = O;
    u_ = U;
    v_ = V;
    n_ = N;
    su_ = std::fabs(ub - ua) * uFactor;
    sv_ = std::fabs(vb - va) * vFactor;
    if (ub >= ua && vb >= va) {
        code_ = 0;
        ou_ = ua * uFactor;
        ov_ = va * vFactor;
    } else if (ub < ua && vb < va) {
        code_ = 2;
        ou_ = ub * uFactor;
        ov_ = vb * vFactor;
    } else if (ub >= ua) {
        code_ = 5;
        ou_ = ua * uFactor;
        ov_ = vb * vFactor;
    } else {
        code_ = 7;
        ou_ = ub * uFactor;
        ov_ = va * vFactor;
    }
}

int znSfPlane::Check() const {
    znSfData::Check();
    const znEps& eps = znEps::Current();
    const double r = eps.RelTol() < 0.0 ? eps.DistTol() : eps.RelTol();
    auto unit = [r](const znVector& a) { return std::fabs(a.Length() - 1.0) <= r; };
    if (!unit(u_) || !unit(v_) || !unit(n_)) return -1;
    if (!u_.Cross(v_).IsEqual(n_, r)) return -1;
    if (!(su_ > 0.0) || !(sv_ > 0.0)) return -1;
    if (code_ < 0 || code_ > 7) return -1;
    if (ClassCode() != kClassCode) return -1;
    return 0;
}

std::unique_ptr<char[]> znSfPlane::Write(int text, int& length) const {
    length = 0;
    zn_geom::RecordWriter out(text, kScratchBytes, kUnit, kLineNoBuffer);
    out.Sep('\t');
    out.Tag("plane  ");
    out.Sep('\n');
    const znVector frame[4] = {o_, u_, v_, n_};
    out.Field(znStr::kVector, 4, frame);
    out.Sep('\n');
    const double extent[4] = {ou_, ov_, su_, sv_};
    out.Field(znStr::kDouble, 4, extent);
    out.Sep('\n');
    const std::int32_t code = code_;
    out.Field(znStr::kInt, 1, &code);
    return out.TakeExact(length);
}

znSfPlane::AxisRun znSfPlane::RunOf(int dir) const {
    // Codes 0, 2, 5 and 7 run u along U and v along V; the others swap the axes.
    const bool straight = code_ == 0 || code_ == 2 || code_ == 5 || code_ == 7;
    if (dir == kDirU) {
        if (straight) return {0, code_ == 2 || code_ == 7};
        return {1, code_ == 3 || code_ == 6};
    }
    if (straight) return {1, code_ == 2 || code_ == 5};
    return {0, code_ == 1 || code_ == 6};
}

znVector znSfPlane::DirVector(int dir) const {
    const AxisRun run = RunOf(dir);
    return run.backwards ? -AxisVector(run.axis) : AxisVector(run.axis);
}

double znSfPlane::AxisCoord(int dir, double t) const {
    const AxisRun run = RunOf(dir);
    const double p = run.backwards ? 1.0 - t : t;
    return AxisScale(run.axis) * p + AxisOffset(run.axis);
}

void znSfPlane::Derivatives(znVector* du, znVector* dv) const {
    auto derivative = [this](int dir) {
        const AxisRun run = RunOf(dir);
        const znVector d = AxisScale(run.axis) * AxisVector(run.axis);
        return run.backwards ? -d : d;
    };
    Put(du, derivative(kDirU));
    Put(dv, derivative(kDirV));
}

znVector znSfPlane::PointAt(double u, double v) const {
    double x = 0.0;
    double y = 0.0;
    MapSquare(code_, u, v, x, y);
    const double X = su_ * x + ou_;
    const double Y = sv_ * y + ov_;
    return o_ + X * u_ + Y * v_;
}

void znSfPlane::ParamsOf(const znVector& point, double* u, double* v) const {
    const znVector w = point - o_;
    const double x = (w * u_ - ou_) / su_;
    const double y = (w * v_ - ov_) / sv_;
    double uu = 0.0;
    double vv = 0.0;
    UnmapSquare(code_, x, y, uu, vv);
    Put(u, uu);
    Put(v, vv);
}

znVector znSfPlane::Corner() const {
    return PointAt(0.0, 0.0);
}

int znSfPlane::Evaluate(double u, double v, znVector* point, znVector* du, znVector* dv,
                        znVector* normal, znVector* f0, znVector* f1, znVector* f2, znVector* f3,
                        znVector* f4, znVector* f5) const {
    Put(point, PointAt(u, v));
    Derivatives(du, dv);
    Put(normal, SurfaceNormal());
    for (znVector* f : {f0, f1, f2, f3, f4, f5})
        Put(f, znVector());
    return 0;
}

int znSfPlane::Curvature(double u, double v, znVector* point, znVector* dir1, znVector* dir2,
                         double* k1, double* k2) const {
    Put(point, PointAt(u, v));
    const znVector e1 = FirstDirection(n_);
    Put(dir1, e1);
    Put(dir2, e1.Cross(n_));
    Put(k1, 0.0);
    Put(k2, 0.0);
    return 1;
}

int znSfPlane::ProjectPoint(const znVector& point, znVector* foot, double* u, double* v,
                            double* distance, int inside, double maxDistance, int, double,
                            double) const {
    const double s = (point - o_) * n_;
    if (foot != nullptr || distance != nullptr || maxDistance > 0.0) {
        Put(foot, point - s * n_);
        Put(distance, std::fabs(s));
        if (maxDistance > 0.0 && std::fabs(s) > maxDistance) return 0;
    }
    if (u != nullptr || v != nullptr || inside) {
        double uu = 0.0;
        double vv = 0.0;
        ParamsOf(point, &uu, &vv);
        if (inside && !(0.0 <= uu && uu <= 1.0 && 0.0 <= vv && vv <= 1.0)) return 0;
        Put(u, uu);
        Put(v, vv);
    }
    return 1;
}

int znSfPlane::ProjectPoint(const znVector& point, znVector* foot, double* u, double* v) const {
    const double s = (point - o_) * n_;
    Put(foot, point - s * n_);
    ParamsOf(point, u, v);
    if (std::fabs(s) <= znEps::Current().DistTol()) return 1;
    return s > 0.0 ? 0 : 2;
}

void znSfPlane::TessellateGrid(int, int, int* nu, int* nv, znArray<znVector>* params,
                               znArray<znVector>* points, znArray<znVector>* normals,
                               double) const {
    static constexpr double kCorners[4][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}};
    Put(nu, 2);
    Put(nv, 2);
    // Fresh arrays: the caller's old blocks may be shared with other holders.
    if (params != nullptr) {
        znArray<znVector> p(4);
        for (int i = 0; i < 4; ++i)
            p[i] = znVector(kCorners[i][0], kCorners[i][1], 0.0);
        *params = p;
    }
    if (points != nullptr) {
        znArray<znVector> p(4);
        for (int i = 0; i < 4; ++i)
            p[i] = PointAt(kCorners[i][0], kCorners[i][1]);
        *points = p;
    }
    if (normals != nullptr) {
        znArray<znVector> p(4);
        for (int i = 0; i < 4; ++i)
            p[i] = SurfaceNormal();
        *normals = p;
    }
}

znPolygon znSfPlane::TriangleMesh(int, int normals, int, double) const {
    const znVector K = o_ + ou_ * u_ + ov_ * v_;
    const znVector A = su_ * u_;
    const znVector B = sv_ * v_;
    znArray<znVector> corners(4);
    corners[0] = K;
    if (code_ < 4) {
        corners[1] = K + A;
        corners[2] = K + A + B;
        corners[3] = K + B;
    } else {
        corners[1] = K + B;
        corners[2] = K + B + A;
        corners[3] = K + A;
    }
    static constexpr std::int32_t kRuns[8] = {0, 1, 2, -1, 0, 2, 3, -1};
    znPolygon mesh;
    mesh.Points() = corners;
    mesh.PointRuns() = znArray<std::int32_t>(kRuns, 8);
    if (normals) {
        znArray<znVector> n(4);
        for (int i = 0; i < 4; ++i)
            n[i] = SurfaceNormal();
        mesh.Normals() = n;
    }
    return mesh;
}

double znSfPlane::Area(double ua, double va, double ub, double vb) const {
    return (ub - ua) * (vb - va) * su_ * sv_;
}

znBox znSfPlane::Box(double tol) const {
    const znVector K = o_ + ou_ * u_ + ov_ * v_;
    const znVector A = su_ * u_;
    const znVector B = sv_ * v_;
    const double t = tol > 0.0 ? tol : znEps::Current().DistTol();
    znBox box = znBox::FromPoints(K, K + A + B, kSpace3D, t);
    box.Add(K + A);
    box.Add(K + B);
    return box;
}

int znSfPlane::IsEdgeDegenerate(int, double) const {
    return 0;
}

int znSfPlane::EdgeDegeneratePoint(int, znVector*, double) const {
    return 0;
}

int znSfPlane::Frame(znVector* origin, znVector* uDir, znVector* vDir, znVector* normal,
                     double* uLength, double* vLength, double) const {
    Put(origin, Corner());
    Put(uDir, DirVector(kDirU));
    Put(vDir, DirVector(kDirV));
    Put(normal, SurfaceNormal());
    Put(uLength, AxisScale(RunOf(kDirU).axis));
    Put(vLength, AxisScale(RunOf(kDirV).axis));
    return 1;
}

int znSfPlane::EdgeCurve(std::unique_ptr<znCvData>* curve, znVector* sweep, int* kind,
                         double) const {
    const znVector s00 = PointAt(0.0, 0.0);
    if (curve != nullptr) *curve = std::make_unique<znCvLine>(s00, PointAt(1.0, 0.0));
    Put(sweep, PointAt(0.0, 1.0) - s00);
    Put(kind, 1);
    return 1;
}

int znSfPlane::IsRevolved(int*, znVector*, znVector*, znVector*, znVector*, int*, int*,
                          double) const {
    return 0;
}

int znSfPlane::IsSame(const znSfData& other, double tol) const {
    const znSfPlane* p = AsPlane(&other);
    if (p == nullptr || p->code_ != code_) return 0;
    const znEps& eps = znEps::Current();
    const double t = tol > 0.0 ? tol : eps.DistTol();
    const double r = eps.RelTol();
    auto close = [t](double a, double b) { return std::fabs(a - b) <= t; };
    return (close(ou_, p->ou_) && close(ov_, p->ov_) && close(su_, p->su_) && close(sv_, p->sv_) &&
            o_.IsEqual(p->o_, t) && u_.IsEqual(p->u_, r) && v_.IsEqual(p->v_, r) &&
            n_.IsEqual(p->n_, r))
               ? 1
               : 0;
}

std::unique_ptr<znSfData> znSfPlane::Clone() const {
    auto p = std::make_unique<znSfPlane>();
    p->o_ = o_;
    p->u_ = u_;
    p->v_ = v_;
    p->n_ = n_;
    p->ou_ = ou_;
    p->ov_ = ov_;
    p->su_ = su_;
    p->sv_ = sv_;
    p->code_ = code_;
    return p;
}

std::unique_ptr<znSfPlane> znSfPlane::Covering(int dir, double z0, double z1) const {
    std::unique_ptr<znSfData> copy = Clone();
    std::unique_ptr<znSfPlane> p(static_cast<znSfPlane*>(copy.release()));
    const AxisRun run = RunOf(dir);
    (run.axis == 0 ? p->ou_ : p->ov_) = std::min(z0, z1);
    (run.axis == 0 ? p->su_ : p->sv_) = std::fabs(z1 - z0);
    return p;
}

std::unique_ptr<znSfData> znSfPlane::Split(int dir, double t0, double t1, int* ok,
                                           std::unique_ptr<znSfData>* before,
                                           std::unique_ptr<znSfData>* after) const {
    const double r = znEps::Current().RelTol();
    Put(ok, 1);
    const double z0 = AxisCoord(dir, t0);
    const double z1 = AxisCoord(dir, t1);
    if (before != nullptr) {
        before->reset();
        if (t0 > r) *before = Covering(dir, AxisCoord(dir, 0.0), z0);
    }
    if (after != nullptr) {
        after->reset();
        if (t1 < 1.0 - r) *after = Covering(dir, z1, AxisCoord(dir, 1.0));
    }
    if (t1 - t0 <= r) return nullptr;
    return Covering(dir, z0, z1);
}

std::unique_ptr<znSfData> znSfPlane::SubSurface(int dir, double t0, double t1, int* ok,
                                                double* start, double* end) const {
    auto piece = Covering(dir, AxisCoord(dir, t0), AxisCoord(dir, t1));
    Put(start, -t0 / (t1 - t0));
    Put(end, (1.0 - t0) / (t1 - t0));
    Put(ok, 1);
    return piece;
}

std::unique_ptr<znSfData> znSfPlane::Join(int dir, const znSfData* a, const znSfData* b, int* ok,
                                          double* tA, double* tB) const {
    Put(ok, 0);
    const znSfPlane* pa = AsPlane(a);
    const znSfPlane* pb = AsPlane(b);
    if ((a != nullptr && pa == nullptr) || (b != nullptr && pb == nullptr)) return nullptr;
    const znEps& eps = znEps::Current();
    const double e = eps.DistTol();
    const double r = eps.RelTol();
    const znVector axis = DirVector(dir);
    const znVector normal = SurfaceNormal();
    const int across = dir == kDirU ? kDirV : kDirU;
    const double scale = AxisScale(RunOf(dir).axis);
    const double width = AxisScale(RunOf(across).axis);
    // A neighbour must be a piece of the same rectangle strip: same signed frame and, so
    // that the union is a rectangle and nothing of the neighbour is lost, the same width
    // across the joining direction.
    auto fits = [&](const znSfPlane& p) {
        return p.SurfaceNormal().IsEqual(normal, r) && p.DirVector(dir).IsEqual(axis, r) &&
               std::fabs(p.AxisScale(p.RunOf(across).axis) - width) <= e;
    };
    if ((pa != nullptr && !fits(*pa)) || (pb != nullptr && !fits(*pb))) return nullptr;

    const znVector corner = Corner();
    double t0 = 0.0;
    double t1 = 1.0;
    bool joined = false;
    if (pa != nullptr) {
        const znVector w = corner - pa->Corner();
        const double along = w * axis;
        if (std::fabs(along - w.Length()) > e) return nullptr;
        if (along > 0.0) {
            if (std::fabs(pa->AxisScale(pa->RunOf(dir).axis) - along) > e) return nullptr;
            t0 = -along / scale;
            joined = true;
        }
    }
    if (pb != nullptr) {
        const znVector w = pb->Corner() - corner;
        const double along = w * axis;
        if (std::fabs(along - w.Length()) > e) return nullptr;
        if (along > 0.0) {
            if (std::fabs(scale - along) > e) return nullptr;
            t1 = (along + pb->AxisScale(pb->RunOf(dir).axis)) / scale;
            joined = true;
        }
    }
    if (!joined) return nullptr;
    double start = 0.0;
    double end = 1.0;
    auto result = SubSurface(dir, t0, t1, nullptr, &start, &end);
    Put(tA, start);
    Put(tB, end);
    Put(ok, 1);
    return result;
}

std::unique_ptr<znCvData> znSfPlane::IsoCurve(int dir, double t) const {
    if (dir == kDirU) return std::make_unique<znCvLine>(PointAt(t, 0.0), PointAt(t, 1.0));
    return std::make_unique<znCvLine>(PointAt(0.0, t), PointAt(1.0, t));
}

znVector* znSfPlane::Origin(znVector* out) const {
    Put(out, o_);
    return out;
}

znVector* znSfPlane::UAxis(znVector* out) const {
    Put(out, u_);
    return out;
}

znVector* znSfPlane::VAxis(znVector* out) const {
    Put(out, v_);
    return out;
}

znVector* znSfPlane::Normal(znVector* out) const {
    Put(out, n_);
    return out;
}

double znSfPlane::ParamScale(int dir) const {
    return dir == kDirU ? su_ : sv_;
}

double znSfPlane::ParamShift(int) const {
    return 0.0;
}

double znSfPlane::ParamStart(int dir) const {
    if (dir == kDirU) return ou_ / su_;
    if (dir == kDirV) return ov_ / sv_;
    return 0.0;
}

double znSfPlane::ParamEnd(int dir) const {
    if (dir == kDirU || dir == kDirV) return ParamStart(dir) + 1.0;
    return 0.0;
}

znSfData& znSfPlane::Translate(const znVector& v) {
    o_ += v;
    return *this;
}

znSfData& znSfPlane::Rotate(const znVector& axisPoint, const znVector& axisDir, double angle) {
    o_.RotateAbout(axisPoint, axisDir, angle);
    u_.Rotate(axisDir, angle);
    v_.Rotate(axisDir, angle);
    n_.Rotate(axisDir, angle);
    return *this;
}

znSfData& znSfPlane::Scale(const znVector& centre, double factor) {
    o_.ScaleAbout(centre, factor);
    ou_ *= factor;
    ov_ *= factor;
    su_ *= factor;
    sv_ *= factor;
    return *this;
}

znSfData& znSfPlane::Mirror(const znVector& planePoint, const znVector& unitNormal) {
    o_.Mirror(planePoint, unitNormal);
    u_.Reflect(unitNormal);
    v_.Reflect(unitNormal);
    // A reflection turns the frame left-handed: the normal turns over to keep U x V = N.
    n_.Reflect(unitNormal);
    n_ = -n_;
    return *this;
}

znSfData& znSfPlane::Transform(const znMatrix& m) {
    if (!m.Rigid()) throw znErrInvSfType(kUnit, kLineNotRigid);
    o_.Transform(m);
    u_.TransformDir(m);
    v_.TransformDir(m);
    n_.TransformDir(m);
    return *this;
}

znSfData& znSfPlane::Reverse() {
    code_ ^= 4;
    return *this;
}

znSfData& znSfPlane::RotateParameters(int quarters) {
    // quarters & 3 is the turn modulo 4 for negative counts too, and cannot overflow.
    code_ = (code_ & ~3) | ((code_ + (quarters & 3)) & 3);
    return *this;
}

int znSfPlane::IntersectLine(const znCvLine& line, znVector* point, double* u, double* v,
                             double* t) const {
    const double e = znEps::Current().DistTol();
    znVector d;
    line.StartTangent(&d);
    const znVector& p0 = line.P0();
    if (d.IsZero(e)) {
        const znVector m = (line.P0() + line.P1()) / 2.0;
        if (std::fabs((m - o_) * n_) > e) return 0;
        ParamsOf(m, u, v);
        return 1;
    }
    const double dn = d * n_;
    if (std::fabs(dn) > e) {
        const double tt = -((p0 - o_) * n_) / dn;
        const znVector p = p0 + tt * d;
        Put(point, p);
        Put(t, tt);
        ParamsOf(p, u, v);
        return 3;
    }
    return std::fabs((p0 - o_) * n_) <= e ? 1 : 0;
}

int znSfPlane::IntersectPlane(const znSfPlane& other, znCvLine* line) const {
    const znEps& eps = znEps::Current();
    const double e = eps.DistTol();
    znVector d = n_.Cross(other.n_);
    d.Normalize(eps.RelTol());
    const znVector dO = other.o_ - o_;
    if (d.IsZero(e)) return std::fabs(dO * n_) <= e ? 1 : 0;
    if (line != nullptr) {
        const znVector inOther = d.Cross(other.n_);
        const double k = -(dO * n_) / (inOther * n_);
        const znVector p = other.o_ + inOther * k;
        line->SetEnds(p, p + d);
    }
    return 3;
}

#include "ktScene.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>

#include "GlSurface.h"
#include "ktSceneChanges.h"
#include "znAtData.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

int ktScene::polygonOffset = 0;

namespace {

using Matrix = ktScene::Matrix;

constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees) { return degrees / 180.0 * kPi; }

Matrix Identity() {
    Matrix m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// a * b, column-major.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
            m[c * 4 + r] = s;
        }
    return m;
}

Matrix Translation(double x, double y, double z) {
    Matrix m = Identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// Rotation about a coordinate axis (0 X, 1 Y, 2 Z), as glRotated builds it.
Matrix Rotation(double degrees, int axis) {
    const double c = std::cos(Radians(degrees));
    const double s = std::sin(Radians(degrees));
    const int i = (axis + 1) % 3;
    const int j = (axis + 2) % 3;
    Matrix m = Identity();
    m[i * 4 + i] = c;
    m[j * 4 + j] = c;
    m[j * 4 + i] = -s;
    m[i * 4 + j] = s;
    return m;
}

znVector RotateAbout(const znVector& v, double degrees, int axis) {
    const Matrix m = Rotation(degrees, axis);
    znVector out;
    for (int r = 0; r < 3; ++r) out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2];
    return out;
}

// Gauss-Jordan inverse with partial pivoting; false when the matrix is singular.
bool Invert(const Matrix& m, Matrix& inv) {
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[c * 4 + r];
            a[r][4 + c] = r == c ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (!(std::fabs(a[pivot][c]) > 0.0)) return false;
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
        const double d = a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0.0) continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            inv[c * 4 + r] = a[r][4 + c];
            if (!std::isfinite(inv[c * 4 + r])) return false;
        }
    return true;
}

// Homogeneous transform of (x, y, z, 1); false when w is zero.
bool Transform(const Matrix& m, double x, double y, double z, double out[3]) {
    double v[4];
    for (int r = 0; r < 4; ++r) v[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    if (v[3] == 0.0) return false;
    for (int r = 0; r < 3; ++r) out[r] = v[r] / v[3];
    return true;
}

// The point where the line through a and b meets the plane (p, n); false when they are
// parallel within a small angle or the normal has no length.
bool LinePlane(const znVector& a, const znVector& b, const znVector& p, const znVector& n, znVector& out) {
    const znVector d = b - a;
    const double nl = std::sqrt(n * n);
    const double dl = std::sqrt(d * d);
    if (!(nl > 1e-12) || !(dl > 0.0)) return false;
    const znVector u = n / nl;
    const double denom = u * d;
    if (!(std::fabs(denom) > 1e-12 * dl)) return false;
    out = a + d * ((u * (p - a)) / denom);
    return std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

// The model's colour attribute of at least n doubles, or null.
const double* ModelColor(const char* name, int n) {
    znModel* model = CurrentModel();
    if (model == nullptr) return nullptr;
    znAtDataPtr attr = model->GetAttr(name);
    if (!attr.Get() || attr->ValueType() != 2 || attr->Count() < n) return nullptr;
    return static_cast<const double*>(attr->Data());
}

}  // namespace

ktScene::ktScene() { polygonOffset = 1; }

ktScene::~ktScene() = default;

int ktScene::SetupPixelFormat(GlSurface* surface, int) {
    surface_ = surface;
    hasContext_ = false;
    if (surface_ == nullptr || !surface_->MakeCurrent()) return 0;
    hasContext_ = true;
    glDrawBuffer(GL_BACK);
    return 1;
}

int ktScene::SetPlainMode(int plain) {
    plainMode_ = plain;
    return 1;
}

int ktScene::ReleaseContext() {
    if (hasContext_ && surface_ != nullptr && surface_->MakeCurrent()) {
        for (int& list : lists_) {
            if (list != -1) glDeleteLists(static_cast<GLuint>(list), 1);
            list = -1;
        }
        ReleaseLists();
        ReleaseTextures();
        surface_->DoneCurrent();
    }
    hasContext_ = false;
    surface_ = nullptr;
    return 1;
}

int ktScene::ReleaseModelLists() {
    // The context stays current, as MakeCurrent leaves it: the caller may draw next.
    if (!hasContext_ || surface_ == nullptr || !surface_->MakeCurrent()) return 0;
    ReleaseLists();
    return 1;
}

int ktScene::MakeCurrent(GlSurface* surface) {
    if (surface != nullptr) surface_ = surface;
    if (surface_ == nullptr || !surface_->MakeCurrent()) return 74;
    hasContext_ = true;
    return 0;
}

int ktScene::SwapBuffers() {
    if (surface_ != nullptr) surface_->Swap();
    return 0;
}

int ktScene::SetViewport(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return 4;
    viewport_ = {x, y, width, height};
    return 0;
}

int ktScene::GetViewport(int& x, int& y, int& width, int& height) const {
    std::tie(x, y, width, height) = std::tuple_cat(viewport_);
    return 0;
}

int ktScene::SetPerspective(double fovy, double aspect, double zNear, double zFar) {
    if (!(fovy > 0.0) || !(aspect > 0.0) || !(zFar >= zNear)) return 4;
    perspective_ = {fovy, aspect, zNear, zFar};
    depthMoved_ = false;
    return 0;
}

int ktScene::GetPerspective(double& fovy, double& aspect, double& zNear, double& zFar) const {
    fovy = perspective_[0];
    aspect = perspective_[1];
    std::tie(zNear, zFar) = Depth();
    return 0;
}

std::pair<double, double> ktScene::Depth() const {
    // An eye at no distance sits on the gaze, which no near plane keeps in view: the
    // planes as set serve as well as any.
    if (!(distance_ > 0.0)) return {perspective_[2], perspective_[3]};
    return {std::min(perspective_[2], distance_ * kNearestInView), std::max(perspective_[3], distance_ * kFarthestInView)};
}

int ktScene::SetGazePoint(const znVector& p) {
    gaze_ = p;
    return 0;
}

int ktScene::GetGazePoint(znVector& p) const {
    p = gaze_;
    return 0;
}

int ktScene::SetViewpoint(double ax, double ay, double az, double distance) {
    if (!(distance >= 0.0)) return 4;
    angles_[0] = ax;
    angles_[1] = ay;
    angles_[2] = az;
    distance_ = distance;
    return 0;
}

int ktScene::GetViewpoint(double& ax, double& ay, double& az, double& distance) const {
    double* out[3] = {&ax, &ay, &az};
    for (int i = 0; i < 3; ++i) {
        const double a = angles_[i];
        // Truncate in floating point: an angle beyond the int range must not overflow.
        const double q = std::trunc(std::trunc(a) / 360.0);
        double c = a - 360.0 * q;
        if (c > 180.0)
            c -= 360.0;
        else if (c < -180.0)
            c += 360.0;
        *out[i] = c;
    }
    distance = distance_;
    return 0;
}

int ktScene::SetZoom(double z) {
    if (!(z > 0.0)) return 4;
    if (z < 0.1) {
        zoom_ = 0.1;
        return 1;
    }
    if (z > 10.0) {
        zoom_ = 10.0;
        return 1;
    }
    zoom_ = z;
    return 0;
}

int ktScene::GetZoom(double& z) const {
    z = zoom_;
    return 0;
}

int ktScene::ResetCamera() {
    gaze_ = znVector(0.0, 0.0, 0.0);
    angles_[0] = -30.0;
    angles_[1] = 0.0;
    angles_[2] = 0.0;
    distance_ = kDefaultDistance;
    zoom_ = 1.0;
    // Back at the default distance, the clipping planes a fit moved come back too.
    if (depthMoved_) {
        perspective_[2] = depthBefore_[0];
        perspective_[3] = depthBefore_[1];
        depthMoved_ = false;
    }
    return 0;
}

namespace {

// Every vertex of the model where its shell's placements put it.
std::vector<znVector> PlacedPoints(const znModel& model) {
    std::vector<znVector> points;
    for (znShell* s = model.FirstShell(); s != nullptr; s = s->Next()) {
        if (s->VertexRing() == nullptr) continue;
        for (const ktPlacement& p : ktScene::DrawnPlacements(s))
            for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
                points.push_back(v->Position() * p.matrix);
    }
    return points;
}

// The box of the points, by its centre and half its diagonal.
struct Ball {
    znVector centre;
    double radius = 0.0;
};

Ball BoxBall(const std::vector<znVector>& points) {
    const double inf = std::numeric_limits<double>::infinity();
    znVector lo(inf, inf, inf), hi(-inf, -inf, -inf);
    for (const znVector& p : points)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    return {(lo + hi) * 0.5, (hi - lo).Length() * 0.5};
}

// Where a fit that moves the eye puts it, in radii of the model's box: far enough that a
// zoom near 1 frames the model.
constexpr double kFitDistancePerRadius = 8.0;

}  // namespace

double ktScene::ModelDistance() const {
    const znModel* model = CurrentModel();
    if (model == nullptr) return 0.0;
    const std::vector<znVector> points = PlacedPoints(*model);
    return points.empty() ? 0.0 : kFitDistancePerRadius * BoxBall(points).radius;
}

int ktScene::FitView() {
    znModel* model = CurrentModel();
    if (model == nullptr) return 0;
    const std::vector<znVector> points = PlacedPoints(*model);
    if (points.empty()) return ResetCamera();
    const Ball ball = BoxBall(points);
    gaze_ = ball.centre;
    const double radius = ball.radius;

    // The zoom that puts the farthest point at nine tenths of the half viewport; 0 when
    // every point projects onto the centre. The zoom only scales the picture about its
    // centre, so the points are taken at zoom 1, in the window's own fractions rather
    // than whole pixels: the answer then owes nothing to the zoom in force, and a fit of
    // a model already fitted gives back the zoom it has.
    const auto fitting = [&] {
        const Matrix pm = Multiply(Projection(1.0), ModelViewMatrix());
        double r = 0.0;
        for (const znVector& p : points) {
            double ndc[3];
            if (!Transform(pm, p[0], p[1], p[2], ndc)) continue;
            r = std::max({r, std::fabs(ndc[0]), std::fabs(ndc[1])});
        }
        return r > 0.0 ? 0.9 / r : 0.0;
    };
    if (!(radius > 0.0)) {
        // Every vertex on one point: the largest zoom.
        SetZoom(10.0);
        return 0;
    }
    double zoom = 0.0;
    // From where the eye is, the model must lie between the clipping planes and the zoom
    // it needs within the zoom's range; otherwise the eye moves to where a zoom near 1
    // frames it, the clipping planes keeping their proportions to the distance.
    const auto [zNear, zFar] = Depth();
    const bool inDepth = distance_ - radius > zNear && distance_ + radius < zFar;
    if (inDepth) zoom = fitting();
    if (!inDepth || !(zoom >= 0.1 && zoom <= 10.0)) {
        if (!depthMoved_) {
            depthBefore_[0] = perspective_[2];
            depthBefore_[1] = perspective_[3];
            depthMoved_ = true;
        }
        distance_ = kFitDistancePerRadius * radius;
        perspective_[2] = distance_ / 100.0;
        perspective_[3] = distance_ * 10.0;
        zoom = fitting();
    }
    SetZoom(zoom > 0.0 ? zoom : 10.0);
    return 0;
}

int ktScene::GetEyePoint(znVector& p) const {
    znVector e(0.0, 0.0, distance_);
    for (int i = 0; i < 3; ++i) e = RotateAbout(e, -angles_[i], i);
    p = e + gaze_;
    return 0;
}

int ktScene::GetUpVector(znVector& v) const {
    znVector u(0.0, 1.0, 0.0);
    for (int i = 0; i < 3; ++i) u = RotateAbout(u, -angles_[i], i);
    v = u;
    return 0;
}

int ktScene::SetBackColor(double r, double g, double b, double a) {
    backColor_[0] = r;
    backColor_[1] = g;
    backColor_[2] = b;
    backColor_[3] = a;
    return 0;
}

int ktScene::GetBackColor(double& r, double& g, double& b, double& a) const {
    if (const double* c = ModelColor("M#BackColor", 3)) {
        r = c[0];
        g = c[1];
        b = c[2];
        a = 0.0;
        return 1;
    }
    r = backColor_[0];
    g = backColor_[1];
    b = backColor_[2];
    a = backColor_[3];
    return 0;
}

int ktScene::GetLineColor(double& r, double& g, double& b) const {
    if (const double* c = ModelColor("M#LineColor", 3)) {
        r = c[0];
        g = c[1];
        b = c[2];
        return 1;
    }
    r = lineColor_[0];
    g = lineColor_[1];
    b = lineColor_[2];
    return 0;
}

int ktScene::SetOption(int type, int value) {
    if (type < 1 || type > 6) return 0;
    const int old = options_[type - 1];
    const bool lockedInPlain = type == 1 || type == 5 || type == 6;
    if (!(lockedInPlain && plainMode_ != 0)) options_[type - 1] = value;
    return old;
}

int ktScene::GetOption(int type) const { return type < 1 || type > 6 ? 0 : options_[type - 1]; }

int ktScene::RequestRedraw(int pending, int kind) {
    const int old = redrawPending_;
    redrawPending_ = pending;
    redrawKind_ = kind;
    // A replaced model: the placements picked on the old one mean nothing.
    if (kind == -1) pickedPlacement_.clear();
    return old;
}

double ktScene::Aspect() const { return static_cast<double>(viewport_[2]) / viewport_[3]; }

ktScene::Matrix ktScene::ProjectionMatrix() const { return Projection(zoom_); }

ktScene::Matrix ktScene::Projection(double zoom) const {
    const double t = std::tan(Radians(perspective_[0]) / 2.0);
    const auto [n, f] = Depth();
    const double hh = n * t / zoom;
    const double hw = hh * Aspect();
    // glFrustum (-hw, hw, -hh, hh, n, f)
    Matrix m{};
    m[0] = n / hw;
    m[5] = n / hh;
    m[10] = -(f + n) / (f - n);
    m[11] = -1.0;
    m[14] = -2.0 * f * n / (f - n);
    return m;
}

ktScene::Matrix ktScene::ModelViewMatrix() const {
    Matrix m = Translation(0.0, 0.0, -distance_);
    for (int i = 0; i < 3; ++i) m = Multiply(m, Rotation(angles_[i], i));
    return Multiply(m, Translation(-gaze_[0], -gaze_[1], -gaze_[2]));
}

namespace {

// v on a grid of the given step, nearest; 0 when it is not finite.
double OnGrid(double v, double step) { return std::isfinite(v) ? std::nearbyint(v / step) * step : 0.0; }

// 16 times the power of two above the size, a unit at the least: far beyond the size, so
// a grid point a few sizes away is within reach, and exact in double.
double GridStep(double size) {
    int e = 0;
    std::frexp(std::isfinite(size) ? std::max(size, 1.0) : 1.0, &e);
    return std::ldexp(16.0, e);
}

}  // namespace

znVector ktScene::Origin() const {
    // Beyond the eye's distance the view is small beside the distance itself: a step of
    // the distance's scale keeps what it shows near the origin.
    const double step = GridStep(distance_);
    return znVector(OnGrid(gaze_[0], step), OnGrid(gaze_[1], step), OnGrid(gaze_[2], step));
}

znVector ktScene::ShellAnchor(const znShell* shell) {
    const znVertex* v = shell != nullptr ? shell->VertexRing() : nullptr;
    if (v == nullptr) return znVector();
    znVector lo = v->Position(), hi = lo;
    for (; v != nullptr; v = v->Next()) {
        const znVector& p = v->Position();
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    const double step = GridStep(std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}));
    znVector anchor;
    for (int k = 0; k < 3; ++k) anchor[k] = OnGrid(lo[k] + (hi[k] - lo[k]) * 0.5, step);
    return anchor;
}

ktScene::Matrix ktScene::LocalModelViewMatrix() const {
    const znVector origin = Origin();
    Matrix m = Translation(0.0, 0.0, -distance_);
    for (int i = 0; i < 3; ++i) m = Multiply(m, Rotation(angles_[i], i));
    // The gaze taken from the origin first, in double: the matrix never holds either alone.
    const znVector d = gaze_ - origin;
    return Multiply(m, Translation(-d[0], -d[1], -d[2]));
}

int ktScene::SetProjection() {
    perspective_[1] = Aspect();
    glMatrixMode(GL_PROJECTION);
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    const Matrix m = ProjectionMatrix();
    glLoadMatrixd(m.data());
    return 1;
}

int ktScene::SetModelView() {
    glMatrixMode(GL_MODELVIEW);
    const Matrix m = LocalModelViewMatrix();
    glLoadMatrixd(m.data());
    return 1;
}

bool ktScene::UnprojectGl(double wx, double wy, double wz, znVector& out) const {
    Matrix inv;
    if (!Invert(Multiply(ProjectionMatrix(), LocalModelViewMatrix()), inv)) return false;
    const double nx = (wx - viewport_[0]) / viewport_[2] * 2.0 - 1.0;
    const double ny = (wy - viewport_[1]) / viewport_[3] * 2.0 - 1.0;
    double p[3];
    if (!Transform(inv, nx, ny, wz * 2.0 - 1.0, p)) return false;
    out = znVector(p[0], p[1], p[2]) + Origin();
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

int ktScene::LocateOnPlane(const znVector& point, const znVector& normal, int x, int y, znVector& out) const {
    const double gy = viewport_[3] - y;
    znVector a, b;
    if (!UnprojectGl(x, gy, 0.0, a) || !UnprojectGl(x, gy, 1.0, b) || !LinePlane(a, b, point, normal, out)) {
        out = point;
        return 75;
    }
    return 0;
}

int ktScene::LocateOnLine(const znVector& point, const znVector& dir, int, int y, znVector& out) const {
    const double gy = viewport_[3] - y;
    znVector a, b, eye;
    GetEyePoint(eye);
    if (!UnprojectGl(0.0, gy, 0.0, a) || !UnprojectGl(viewport_[2], gy, 0.0, b) ||
        !LinePlane(point, point + dir, eye, znVector::Cross(a - eye, b - eye), out)) {
        out = point;
        return 75;
    }
    return 0;
}

int ktScene::Project(const znVector& q, int& x, int& y) const {
    double ndc[3] = {0.0, 0.0, 0.0};
    const znVector local = ToLocal(q);
    Transform(Multiply(ProjectionMatrix(), LocalModelViewMatrix()), local[0], local[1], local[2], ndc);
    x = static_cast<int>(viewport_[0] + viewport_[2] * (ndc[0] + 1.0) / 2.0);
    y = viewport_[3] - static_cast<int>(viewport_[1] + viewport_[3] * (ndc[1] + 1.0) / 2.0);
    return 0;
}

int ktScene::Unproject(int x, int y, znVector& out) const {
    if (!UnprojectGl(x, viewport_[3] - y, 0.0, out)) {
        out = znVector(0.0, 0.0, 0.0);
        return 2;
    }
    return 0;
}

int ktScene::ScreenDeltaToModel(const znVector& offset, znVector& out) const {
    znVector eye;
    GetEyePoint(eye);
    const znVector v = gaze_ - eye;
    const int cx = viewport_[0] + viewport_[2] / 2;
    const int cy = viewport_[1] + viewport_[3];
    znVector a, b;
    LocateOnPlane(gaze_, v, cx, cy, a);
    LocateOnPlane(gaze_, v, cx + static_cast<int>(offset[0]), cy + static_cast<int>(offset[1]), b);
    out = b - a;
    return 0;
}

// Overlay drawables: the ground grid and the axes with the temporary frame.
#include <GL/gl.h>

#include <cmath>

#include "ktScene.h"
#include "znAtData.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znWorld.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double AngleBetween(const znVector& a, const znVector& b) {
    const double la = std::sqrt(a * a), lb = std::sqrt(b * b);
    if (!(la > 0.0) || !(lb > 0.0)) return 0.0;
    return std::acos(std::max(-1.0, std::min(1.0, (a * b) / (la * lb))));
}

// Rotation about Y, then about Z, both right-handed.
znVector Orient(const znVector& p, double phi, double theta) {
    const double cy = std::cos(-phi), sy = std::sin(-phi);
    const znVector r(p[0] * cy + p[2] * sy, p[1], -p[0] * sy + p[2] * cy);
    const double cz = std::cos(theta), sz = std::sin(theta);
    return znVector(r[0] * cz - r[1] * sz, r[0] * sz + r[1] * cz, r[2]);
}

void Line(const znVector& a, const znVector& b) {
    glVertex3d(a[0], a[1], a[2]);
    glVertex3d(b[0], b[1], b[2]);
}

}  // namespace

int ktGridDrawable::Draw() {
    if (scene_ == nullptr) return 0;
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    double b[4];
    scene_->GetBackColor(b[0], b[1], b[2], b[3]);
    glBegin(GL_LINES);
    for (int i = -20; i <= 20; ++i) {
        const double k = i % 5 == 0 ? 0.9 : 0.7;
        glColor3d((1.0 - b[0]) * k, (1.0 - b[1]) * k, (1.0 - b[2]) * k);
        Line(znVector(i, -20, -0.001), znVector(i, 20, -0.001));
        Line(znVector(-20, i, -0.001), znVector(20, i, -0.001));
    }
    glEnd();
    return 1;
}

std::vector<znVector> ktAxesDrawable::Arrow(const znVector& o, const znVector& v, double length,
                                            double headRatio) {
    const double h = length * headRatio;
    const double a = length - std::cos(kPi / 6.0) * h;
    const double c = std::sin(kPi / 6.0) * h;
    double theta = 0.0, phi = kPi / 2.0;
    const znVector q(v[0], v[1], 0.0);
    if (std::sqrt(q * q) > 1e-12) {
        theta = AngleBetween(q, znVector(1, 0, 0));
        phi = AngleBetween(q, v);
    }
    if (v[1] < 0.0) theta = -theta;
    if (v[2] < 0.0) phi = -phi;
    const auto at = [&](const znVector& p) { return Orient(p, phi, theta) + o; };
    const znVector tip = at(znVector(length, 0, 0));
    return {at(znVector(0, 0, 0)), tip,
            tip, at(znVector(a, c, 0)),
            tip, at(znVector(a, 0, c)),
            tip, at(znVector(a, -c, 0)),
            tip, at(znVector(a, 0, -c))};
}

int ktAxesDrawable::Draw() {
    if (scene_ == nullptr) return 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    znVector d;
    scene_->ScreenDeltaToModel(znVector(0, 50, 0), d);
    const double L = std::sqrt(d * d);
    const znVector axes[3] = {znVector(1, 0, 0), znVector(0, 1, 0), znVector(0, 0, 1)};
    glBegin(GL_LINES);
    for (int i = 0; i < 3; ++i) {
        glColor3d(axes[i][0], axes[i][1], axes[i][2]);
        Line(znVector(0, 0, 0), axes[i] * L);
    }
    znMatrix M;
    const znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model != nullptr) {
        const znAtDataPtr frame = model->GetAttr("M$Matrix");
        if (frame.Get() && frame->ValueType() == 4 && frame->Count() >= 1 && frame->Data() != nullptr)
            M = *static_cast<const znMatrix*>(frame->Data());
    }
    znVector O(0, 0, 0);
    O.Transform(M);
    for (int i = 0; i < 3; ++i) {
        znVector p = axes[i];
        p.Transform(M);
        glColor3d(axes[i][0], axes[i][1], axes[i][2]);
        const std::vector<znVector> lines = Arrow(O, p - O, L, 0.25);
        for (std::size_t k = 0; k + 1 < lines.size(); k += 2) Line(lines[k], lines[k + 1]);
    }
    glEnd();
    glFinish();
    return 1;
}

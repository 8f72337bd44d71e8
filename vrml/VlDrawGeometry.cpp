// The drawing of the solids, point sets and line sets, in immediate mode under the
// current modelview matrix, each bracketed by a pick name.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "VlDiagnostics.h"
#include "VlDraw.h"
#include "VlGeometryNodes.h"
#include "VlOGLControl.h"

namespace {

constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;
constexpr int kStepDegrees = 20;
constexpr int kSphereSlices = 32;
constexpr int kSphereStacks = 32;

struct BoxCorner {
    float x, y, z, s, t;
};
struct BoxFace {
    float normal[3];
    BoxCorner corners[4];
};
constexpr BoxFace kBoxFaces[6] = {
    {{0, 0, 1}, {{0.5f, -0.5f, 0.5f, 1, 0}, {0.5f, 0.5f, 0.5f, 1, 1}, {-0.5f, 0.5f, 0.5f, 0, 1}, {-0.5f, -0.5f, 0.5f, 0, 0}}},
    {{0, 0, -1}, {{-0.5f, -0.5f, -0.5f, 0, 0}, {-0.5f, 0.5f, -0.5f, 0, 1}, {0.5f, 0.5f, -0.5f, 1, 1}, {0.5f, -0.5f, -0.5f, 1, 0}}},
    {{0, 1, 0}, {{0.5f, 0.5f, 0.5f, 1, 1}, {0.5f, 0.5f, -0.5f, 1, 0}, {-0.5f, 0.5f, -0.5f, 0, 0}, {-0.5f, 0.5f, 0.5f, 0, 1}}},
    {{0, -1, 0}, {{-0.5f, -0.5f, 0.5f, 0, 1}, {-0.5f, -0.5f, -0.5f, 0, 0}, {0.5f, -0.5f, -0.5f, 1, 0}, {0.5f, -0.5f, 0.5f, 1, 1}}},
    {{-1, 0, 0}, {{-0.5f, 0.5f, 0.5f, 1, 1}, {-0.5f, 0.5f, -0.5f, 1, 0}, {-0.5f, -0.5f, -0.5f, 0, 0}, {-0.5f, -0.5f, 0.5f, 0, 1}}},
    {{1, 0, 0}, {{0.5f, -0.5f, 0.5f, 0, 1}, {0.5f, -0.5f, -0.5f, 0, 0}, {0.5f, 0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 0.5f, 1, 1}}},
};

float Sin(int degrees) { return std::sin(static_cast<float>(degrees) * kRadiansPerDegree); }
float Cos(int degrees) { return std::cos(static_cast<float>(degrees) * kRadiansPerDegree); }

}  // namespace

int VlBox::ExecTraverse(const VlMatrix&) {
    const VlPickNameScope name;
    const bool textured = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    if (textured) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
    const VlVec3f& s = size.GetValue();
    for (const BoxFace& face : kBoxFaces) {
        glBegin(GL_POLYGON);
        glNormal3fv(face.normal);
        for (const BoxCorner& c : face.corners) {
            if (textured) glTexCoord2f(c.s, c.t);
            glVertex3f(s.x * c.x, s.y * c.y, s.z * c.z);
        }
        glEnd();
    }
    return 0;
}

int VlSphere::ExecTraverse(const VlMatrix&) {
    VlOGLControl* control = VlOGLControl::GetCurrent();
    if (control == nullptr) return 0;
    if (control->NeedsQuadric() && control->CreateQuadric() != 0) return 0;
    const VlPickNameScope name;
    gluSphere(control->GetQuadric(), radius.GetValue(), kSphereSlices, kSphereStacks);
    return 0;
}

int VlCylinder::ExecTraverse(const VlMatrix&) {
    const VlPickNameScope name;
    const float r = radius.GetValue();
    const float half = height.GetValue() / 2.0f;
    if (top.GetValue() == kVlTrue) {
        glBegin(GL_POLYGON);
        glNormal3f(0.0f, 1.0f, 0.0f);
        for (int a = 0; a < 360; a += kStepDegrees) glVertex3f(r * Sin(a), half, r * Cos(a));
        glEnd();
    }
    if (side.GetValue() == kVlTrue) {
        for (int a = 0; a < 360; a += kStepDegrees) {
            const int b = a + kStepDegrees;
            glBegin(GL_POLYGON);
            glNormal3f(Sin(a), 0.0f, Cos(a));
            glVertex3f(r * Sin(a), half, r * Cos(a));
            glVertex3f(r * Sin(a), -half, r * Cos(a));
            glNormal3f(Sin(b), 0.0f, Cos(b));
            glVertex3f(r * Sin(b), -half, r * Cos(b));
            glVertex3f(r * Sin(b), half, r * Cos(b));
            glEnd();
        }
    }
    if (bottom.GetValue() == kVlTrue) {
        glBegin(GL_POLYGON);
        glNormal3f(0.0f, -1.0f, 0.0f);
        for (int a = 360; a >= 0; a -= kStepDegrees) glVertex3f(r * Sin(a), -half, r * Cos(a));
        glEnd();
    }
    return 0;
}

int VlCone::ExecTraverse(const VlMatrix&) {
    const VlPickNameScope name;
    const float r = bottomRadius.GetValue();
    const float half = height.GetValue() / 2.0f;
    VlVec3f slope(half, r, 0.0f);
    slope.Normalize();
    if (side.GetValue() == kVlTrue) {
        for (int a = 0; a < 360; a += kStepDegrees) {
            const int b = a + kStepDegrees;
            glBegin(GL_POLYGON);
            glNormal3f(slope.x * Sin(a), slope.y, slope.x * Cos(a));
            glVertex3f(0.0f, half, 0.0f);
            glVertex3f(r * Sin(a), -half, r * Cos(a));
            glNormal3f(slope.x * Sin(b), slope.y, slope.x * Cos(b));
            glVertex3f(r * Sin(b), -half, r * Cos(b));
            glEnd();
        }
    }
    if (bottom.GetValue() == kVlTrue) {
        glBegin(GL_POLYGON);
        glNormal3f(0.0f, -1.0f, 0.0f);
        for (int a = 360; a >= 0; a -= kStepDegrees) {
            glTexCoord2f((Sin(a) + 1.0f) / 2.0f, (Cos(a) + 1.0f) / 2.0f);
            glVertex3f(r * Sin(a), -half, r * Cos(a));
        }
        glEnd();
    }
    return 0;
}

int VlPointSet::ExecTraverse(const VlMatrix&) {
    glDisable(GL_LIGHTING);
    {
        const VlPickNameScope name;
        const VlMFVec3f* points = coord.GetValue() != nullptr ? GetMFVec3f(coord.GetValue()) : nullptr;
        if (points != nullptr) {
            const VlMFColor* colours = color.GetValue() != nullptr ? GetMFColor(color.GetValue()) : nullptr;
            if (color.GetValue() == nullptr) glColor4fv(VlGetEmissiveColor());
            if (colours != nullptr && colours->GetCount() < points->GetCount()) {
                VlReport(VlChannel::kError, "VlPointSet::ExecTraverse\n");
                VlReportf(VlChannel::kError, "  %d colours for %d points: the last one goes on.\n",
                          colours->GetCount(), points->GetCount());
            }
            glBegin(GL_POINTS);
            for (int i = 0; i < points->GetCount(); ++i) {
                if (colours != nullptr && i < colours->GetCount()) {
                    const VlCol& c = colours->Values()[static_cast<std::size_t>(i)];
                    glColor3f(c.r, c.g, c.b);
                }
                const VlVec3f& p = points->Values()[static_cast<std::size_t>(i)];
                glVertex3f(p.x, p.y, p.z);
            }
            glEnd();
        }
    }
    glEnable(GL_LIGHTING);
    return 0;
}

int VlIndexedLineSet::ExecTraverse(const VlMatrix&) {
    const int end = coordIndex.GetCount();
    if (end <= 2) return 0;
    const int* index = coordIndex.Values().data();
    int at = 0;
    while (at < end && index[at] < 0) ++at;
    glDisable(GL_LIGHTING);
    {
        const VlPickNameScope name;
        const VlVec3f* points[kMaxSegmentPoints];
        const VlCol* colours[kMaxSegmentPoints];
        for (int polyline = 0; at < end; ++polyline) {
            int count = 0;
            if (GetSegment(&count, points, colours, polyline, at) == 0 && count > 0) {
                const VlCol* remembered = nullptr;
                glBegin(GL_LINE_STRIP);
                for (int k = 0; k < count; ++k) {
                    if (colours[k] == nullptr) {
                        glColor4fv(VlGetEmissiveColor());
                    } else if (remembered == nullptr || !(*colours[k] == *remembered)) {
                        glColor3f(colours[k]->r, colours[k]->g, colours[k]->b);
                        remembered = colours[k];
                    }
                    glVertex3f(points[k]->x, points[k]->y, points[k]->z);
                }
                glEnd();
            }
            while (at < end && index[at] >= 0) ++at;
            while (at < end && index[at] < 0) ++at;
        }
    }
    glEnable(GL_LIGHTING);
    return 0;
}

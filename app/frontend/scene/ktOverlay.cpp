// Overlay drawables: the ground grid, the axes with the temporary frame, the material
// preview and the light glyphs.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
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

// Turns shapes built along +x so that +x runs along v, then moves them to o: a rotation
// about Y, then about Z, both right-handed. A v parallel to Z (or zero) turns +x onto +Z,
// or -Z by the sign of v's z.
class Orientation {
  public:
    Orientation(const znVector& o, const znVector& v) : origin_(o) {
        const znVector q(v[0], v[1], 0.0);
        if (std::sqrt(q * q) > 1e-12) {
            theta_ = AngleBetween(q, znVector(1, 0, 0));
            phi_ = AngleBetween(q, v);
        }
        if (v[1] < 0.0) theta_ = -theta_;
        if (v[2] < 0.0) phi_ = -phi_;
    }
    znVector operator()(const znVector& p) const {
        const double cy = std::cos(-phi_), sy = std::sin(-phi_);
        const znVector r(p[0] * cy + p[2] * sy, p[1], -p[0] * sy + p[2] * cy);
        const double cz = std::cos(theta_), sz = std::sin(theta_);
        return znVector(r[0] * cz - r[1] * sz, r[0] * sz + r[1] * cz, r[2]) + origin_;
    }

  private:
    znVector origin_;
    double theta_ = 0.0;
    double phi_ = kPi / 2.0;
};

// A model point under the scene's view, which is loaded relative to its origin.
void LocalVertex(const znVector& p, const znVector& origin) {
    glVertex3d(p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]);
}

void Line(const znVector& a, const znVector& b, const znVector& origin) {
    LocalVertex(a, origin);
    LocalVertex(b, origin);
}

}  // namespace

int ktGridDrawable::Draw() {
    if (scene_ == nullptr) return 0;
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    double b[4];
    scene_->GetBackColor(b[0], b[1], b[2], b[3]);
    const znVector origin = scene_->Origin();
    glBegin(GL_LINES);
    for (int i = -20; i <= 20; ++i) {
        const double k = i % 5 == 0 ? 0.9 : 0.7;
        glColor3d((1.0 - b[0]) * k, (1.0 - b[1]) * k, (1.0 - b[2]) * k);
        Line(znVector(i, -20, -0.001), znVector(i, 20, -0.001), origin);
        Line(znVector(-20, i, -0.001), znVector(20, i, -0.001), origin);
    }
    glEnd();
    return 1;
}

std::vector<znVector> ktAxesDrawable::Arrow(const znVector& o, const znVector& v, double length,
                                            double headRatio) {
    const double h = length * headRatio;
    const double a = length - std::cos(kPi / 6.0) * h;
    const double c = std::sin(kPi / 6.0) * h;
    const Orientation at(o, v);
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
    const znVector origin = scene_->Origin();
    glBegin(GL_LINES);
    for (int i = 0; i < 3; ++i) {
        glColor3d(axes[i][0], axes[i][1], axes[i][2]);
        Line(znVector(0, 0, 0), axes[i] * L, origin);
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
        for (std::size_t k = 0; k + 1 < lines.size(); k += 2) Line(lines[k], lines[k + 1], origin);
    }
    glEnd();
    glFinish();
    return 1;
}

// ---- material preview ----------------------------------------------------------------------

ktMaterialPreviewDrawable::ktMaterialPreviewDrawable(ktScene* scene) : ktSceneDrawable(scene) {
    if (scene_ != nullptr) {
        scene_->DefaultMaterial(material_, 0);
        scene_->DefaultMaterial(texturedMaterial_, 1);
        for (ktSceneLight& light : lights_) scene_->DefaultLight(light);
    } else {
        std::fill(std::begin(texturedMaterial_.diffuse), std::end(texturedMaterial_.diffuse), 1.0);
    }
    lights_[0].enabled = 1;
}

ktMaterialPreviewDrawable::~ktMaterialPreviewDrawable() {
    if (texture_ != 0) {
        const GLuint name = texture_;
        glDeleteTextures(1, &name);
    }
}

int ktMaterialPreviewDrawable::SetTexture(const char* file) {
    if (file == nullptr) {
        if (texture_ != 0) {
            const GLuint name = texture_;
            glDeleteTextures(1, &name);
        }
        texture_ = 0;
        return 1;
    }
    ktImage image;
    if (!ktReadBmp(file, image)) return 0;
    ktCropToPowerOfTwo(image);
    // The rows are packed without padding; GL reads rows on 4-byte boundaries unless told.
    GLint alignment = 4, bound = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // An image larger than GL takes would leave an empty texture behind the old one.
    GLint width = 0;
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, 3, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    GLuint name = texture_;
    if (width != 0 && name == 0) glGenTextures(1, &name);
    if (width != 0 && name != 0) {
        texture_ = name;
        glBindTexture(GL_TEXTURE_2D, name);
        ktRepeatNearestTexels();
        textureScale_ = static_cast<float>(128.0 / std::max(image.width, image.height) / textureDivisor_);
        glTexImage2D(GL_TEXTURE_2D, 0, 3, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     image.pixels.data());
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return width != 0 && name != 0 ? 1 : 0;
}

int ktMaterialPreviewDrawable::SetMaterial(const ktSceneMaterial& m) {
    std::copy_n(m.ambient, 3, material_.ambient);
    std::copy_n(m.diffuse, 3, material_.diffuse);
    std::copy_n(m.specular, 3, material_.specular);
    std::copy_n(m.emission, 3, material_.emission);
    material_.shininess = m.shininess;
    std::copy_n(m.transparency, 3, material_.transparency);
    material_.further[0] = m.further[0];
    return 1;
}

int ktMaterialPreviewDrawable::SetLight(int index, const ktSceneLight& light) {
    if (index < 0 || index > 4) return 0;
    if (index == 0)
        lights_[0].enabled = light.enabled;
    else
        lights_[index] = light;
    return 1;
}

int ktMaterialPreviewDrawable::Draw() {
    if (scene_ == nullptr) return 0;
    GLUquadric* quadric = gluNewQuadric();
    if (quadric == nullptr) return 0;
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    for (unsigned i = 0; i < 5; ++i) {
        // Light 0 keeps GL's own parameters: the headlight.
        if (lights_[i].enabled != 0 && i != 0)
            scene_->SetLight(GL_LIGHT0 + i, lights_[i]);
        else if (lights_[i].enabled != 0)
            glEnable(GL_LIGHT0);
        else
            glDisable(GL_LIGHT0 + i);
    }
    const ktSceneMaterial& m = texture_ != 0 ? texturedMaterial_ : material_;
    scene_->ApplyMaterial(m);
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    const bool blend = 1.0 - (m.transparency[0] + m.transparency[1] + m.transparency[2]) / 3.0 != 1.0;
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    if (texture_ != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Eye planes given under the camera alone: the texture lies on the model's XY
        // plane and the spheres move through it.
        ktGenerateTextureCoordinates(true, textureScale_, scene_->Origin());
    }
    glPushMatrix();
    // Around the model's origin, which the loaded view is relative to its own origin from.
    const znVector origin = scene_->Origin();
    glTranslated(-0.9 - origin[0], -0.9 - origin[1], -origin[2]);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            gluSphere(quadric, 0.4, 16, 16);
            glTranslated(0.9, 0.0, 0.0);
        }
        glTranslated(-2.7, 0.9, 0.0);
    }
    glPopMatrix();
    // What the next drawing finds is what it found before: no texturing, no blending.
    if (texture_ != 0) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    if (blend) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    gluDeleteQuadric(quadric);
    return 1;
}

// ---- light glyphs ---------------------------------------------------------------------------

std::vector<ktLightGlyphDrawable::Vertex> ktLightGlyphDrawable::Glyph(const ktSceneLight& light, double size) {
    const double* c = light.diffuse;
    const Vertex bright{znVector(), {c[0], c[1], c[2]}};
    const Vertex dim{znVector(), {c[0] / 4.0, c[1] / 4.0, c[2] / 4.0}};
    const auto line = [&](std::vector<Vertex>& out, const znVector& from, const znVector& to) {
        out.push_back(dim);
        out.back().point = from;
        out.push_back(bright);
        out.back().point = to;
    };
    const bool directional = light.kind == 1;
    const double* d = directional ? light.position : light.spotDirection;
    const znVector direction(d[0], d[1], d[2]);
    // A zero direction points nowhere: GL lights nothing by it, and there is nothing to show.
    const double length = std::sqrt(direction * direction);
    if (!(length > 0.0) || !std::isfinite(length)) return {};
    std::vector<Vertex> out;
    if (directional) {
        // Rays travel away from the light: bright where they enter.
        const Orientation at(znVector(0, 0, 0), -direction);
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z)
                if (y != 0 || z != 0) line(out, at(znVector(size / 2.0, y, z)), at(znVector(-size / 2.0, y, z)));
        return out;
    }
    const znVector apex(light.position[0], light.position[1], light.position[2]);
    const Orientation at(apex, direction);
    const double half = light.spotCutoff / 2.0 * kPi / 180.0;
    for (int k = 0; k < 8; ++k) {
        const double around = k * kPi / 4.0;
        const znVector rim(size * std::cos(half), size * std::sin(half) * std::cos(around),
                           size * std::sin(half) * std::sin(around));
        line(out, at(rim), apex);
    }
    return out;
}

int ktLightGlyphDrawable::Draw() {
    if (scene_ == nullptr) return 0;
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    double ax = 0, ay = 0, az = 0, distance = 0;
    scene_->GetViewpoint(ax, ay, az, distance);
    const znVector origin = scene_->Origin();
    glBegin(GL_LINES);
    for (int i = 1; i <= 4; ++i) {
        ktSceneLight light;
        scene_->GetLight(i, light);
        if (light.enabled == 0) continue;
        for (const Vertex& v : Glyph(light, 2.0 * distance)) {
            glColor3d(v.colour[0], v.colour[1], v.colour[2]);
            LocalVertex(v.point, origin);
        }
    }
    glEnd();
    glShadeModel(GL_FLAT);
    glFinish();
    return 1;
}

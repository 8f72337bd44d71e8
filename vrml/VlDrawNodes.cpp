// The drawing of the grouping nodes, the shape and the nodes that set how a shape looks.
#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "VlAppearanceNodes.h"
#include "VlDiagnostics.h"
#include "VlDraw.h"
#include "VlGroupNodes.h"
#include "VlOGLControl.h"
#include "VlTraversal.h"

namespace {

constexpr float kDegreesPerRadian = 180.0f / 3.1415927f;

// How deep the drawing is in nested grouping nodes: a graph that holds itself (which
// only code can build) ends at the cap, reported once for each drawing that reaches it.
int drawDepth = 0;
bool depthReported = false;

class DrawDepth {
  public:
    DrawDepth() {
        if (drawDepth == 0) depthReported = false;
        ++drawDepth;
    }
    ~DrawDepth() { --drawDepth; }
    DrawDepth(const DrawDepth&) = delete;
    DrawDepth& operator=(const DrawDepth&) = delete;

    // Past the cap: reported once, and true.
    bool TooDeep(const char* owner) const {
        if (drawDepth <= VlNode::kMaxGraphDepth) return false;
        if (!depthReported) {
            depthReported = true;
            VlReportf(VlChannel::kError, "%s::ExecTraverse\n", owner);
            VlReportf(VlChannel::kError, "  Nodes nested deeper than %d are not drawn.\n",
                      VlNode::kMaxGraphDepth);
        }
        return true;
    }
};

void Rotate(const VlRotation& rotation, float sign = 1.0f) {
    glRotatef(sign * rotation.angle * kDegreesPerRadian, rotation.axis.x, rotation.axis.y,
              rotation.axis.z);
}

// 2D texturing modulating the lit colour, s and t from object coordinates through the
// planes (scale, 0, 0, 0) and (0, scale, 0, 0), with the texture bound.
void UseTexture(unsigned name, float scale) {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const GLfloat s[4] = {scale, 0, 0, 0}, t[4] = {0, scale, 0, 0};
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, name);
}

// An RGB texture replaces the material's colour: it modulates white.
void WhiteDiffuse() {
    const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
}

// Whether the node's texture must be made: after a member changed the old one goes.
bool TextureWanted(VlOGLControl* control, unsigned* name, int* loaded, bool askGl) {
    if (*loaded == 0 && *name != 0) {
        control->DeleteTexture(*name);
        *name = 0;
        *loaded = 1;
    }
    return *name == 0 || (askGl && glIsTexture(*name) == GL_FALSE);
}

}  // namespace

// Grouping -------------------------------------------------------------------------------

int VlGroup::TraverseChildren(const VlMatrix& matrix) {
    const DrawDepth depth;
    if (depth.TooDeep(GetClassName())) return 1;
    int sensor = -1;
    bool registered = false;
    for (int i = 0; i < children.GetCount(); ++i) {
        VlNode* child = children.GetNode(i);
        if (child != nullptr && child->IsNotPointingSensor() == 0) {
            sensor = VlTraversal::RegisterSensor(VlSensorDescriptor(child, this, matrix));
            registered = true;
            break;
        }
    }
    const int previous = registered ? VlTraversal::SwapCurrentSensor(sensor) : 0;
    int result = 0;
    for (int i = 0; i < children.GetCount() && result == 0; ++i) {
        VlNode* child = children.GetNode(i);
        if (child == nullptr) continue;
        VlTraversal::PushPath(i);
        result = child->ExecTraverse(matrix);
        VlTraversal::PopPath();
    }
    if (registered) VlTraversal::SetCurrentSensor(previous);
    return result;
}

int VlGroup::ExecTraverse(const VlMatrix& matrix) {
    const VlPickNameScope name(std::strcmp(GetClassName(), "VlGroup") == 0);
    return TraverseChildren(matrix);
}

int VlTransform::ExecTraverse(const VlMatrix& matrix) {
    VlMatrix local;
    GetLocalMatrix(&local);
    const VlMatrix combined = VlMatrix::Product(matrix, local);
    const VlPickNameScope name;
    const VlVec3f& t = translation.GetValue();
    const VlVec3f& c = center.GetValue();
    const VlVec3f& s = scale.GetValue();
    glPushMatrix();
    glTranslatef(t.x, t.y, t.z);
    glTranslatef(c.x, c.y, c.z);
    Rotate(rotation.GetValue());
    Rotate(scaleOrientation.GetValue());
    glScalef(s.x, s.y, s.z);
    Rotate(scaleOrientation.GetValue(), -1.0f);
    glTranslatef(-c.x, -c.y, -c.z);
    TraverseChildren(combined);
    glPopMatrix();
    return 0;
}

int VlAnchor::ExecTraverse(const VlMatrix& matrix) {
    const VlPickNameScope name(std::strcmp(GetClassName(), "VlAnchor") == 0);
    TraverseChildren(matrix);
    return 0;
}

int VlCollision::ExecTraverse(const VlMatrix& matrix) {
    TraverseChildren(matrix);
    return 0;
}

int VlBillboard::ExecTraverse(const VlMatrix& matrix) {
    const VlPickNameScope name;
    TraverseChildren(matrix);
    VlReport(VlChannel::kError, "VlBillboard::ExecTraverse\n");
    VlReport(VlChannel::kError, "  Warning : Not Completed Yet.\n");
    return 0;
}

int VlLOD::ExecTraverse(const VlMatrix& matrix) {
    const DrawDepth depth;
    if (depth.TooDeep(GetClassName())) return 1;
    const VlPickNameScope name;
    VlNode* active = GetActiveLevel(matrix);
    return active != nullptr ? active->ExecTraverse(matrix) : 0;
}

int VlSwitch::ExecTraverse(const VlMatrix& matrix) {
    const DrawDepth depth;
    if (depth.TooDeep(GetClassName())) return 1;
    VlNode* active = GetActiveChoice();
    return active != nullptr ? active->ExecTraverse(matrix) : 0;
}

int VlShape::ExecTraverse(const VlMatrix& matrix) {
    glDisable(GL_TEXTURE_2D);
    int result = 0;
    if (VlNode* node = appearance.GetValue(); node != nullptr && node->ExecTraverse(matrix) != 0)
        result = 1;
    if (VlNode* node = geometry.GetValue(); node != nullptr && node->ExecTraverse(matrix) != 0)
        result = 1;
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    return result;
}

// Appearance ------------------------------------------------------------------------------

int VlAppearance::ExecTraverse(const VlMatrix& matrix) {
    for (VlSFNode* member : {&material, &texture, &textureTransform}) {
        VlNode* node = member->GetValue();
        if (node != nullptr && node->ExecTraverse(matrix) != 0) return 1;
    }
    return 0;
}

int VlMaterial::ExecTraverse(const VlMatrix&) {
    const float t = transparency.GetValue();
    const float alpha = 1.0f - t;
    if (t != 0.0f) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    const VlCol& d = diffuseColor.GetValue();
    const VlCol& s = specularColor.GetValue();
    const VlCol& e = emissiveColor.GetValue();
    const float a = ambientIntensity.GetValue();
    const GLfloat diffuse[4] = {d.r, d.g, d.b, alpha};
    const GLfloat specular[4] = {s.r, s.g, s.b, alpha};
    const GLfloat emission[4] = {e.r, e.g, e.b, alpha};
    const GLfloat ambient[4] = {d.r * a, d.g * a, d.b * a, alpha};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    VlSetEmissiveColor(e.r, e.g, e.b);
    // Truncated, as a file's 0.2 gives 25; GL refuses exponents outside 0 to 128, and a
    // value that is not a number must not reach the conversion.
    const float exponent = shininess.GetValue() * 128.0f;
    const int shine = exponent >= 0.0f ? (exponent <= 128.0f ? static_cast<int>(exponent) : 128) : 0;
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, shine);
    return 0;
}

int VlImageTexture::ExecTraverse(const VlMatrix&) {
    VlOGLControl* control = VlOGLControl::GetCurrent();
    if (control == nullptr) return 0;
    if (TextureWanted(control, &textureName, &textureLoaded, true)) {
        const std::optional<std::string> file = url.ResolveUrl(0);
        if (!file) return 0;
        int isBmp = 0;
        const std::optional<ktImage> image =
            VlGetTextureImageLoader()(file->c_str(), GetComponentsRef(), &isBmp);
        if (isBmp == 0) return 0;
        if (!image) {
            VlReport(VlChannel::kError, "Texture Read Error.\n");
            return 1;
        }
        if (control->CreateTexture(image->width, image->height, GetComponents(),
                                   image->pixels.data(), repeatS.GetValue(), repeatT.GetValue(),
                                   &textureName) != 0)
            return 0;
        textureLoaded = 1;
    }
    UseTexture(textureName, 1.0f);
    if (GetComponents() == 3) WhiteDiffuse();
    return 0;
}

int VlPixelTexture::ExecTraverse(const VlMatrix&) {
    VlOGLControl* control = VlOGLControl::GetCurrent();
    if (control == nullptr) return 0;
    const VlImage& picture = image.GetValue();
    if (TextureWanted(control, &textureName, &textureLoaded, false)) {
        const long long needed = static_cast<long long>(picture.Width()) * picture.Height() *
                                 picture.Components();
        if (picture.Width() <= 0 || picture.Height() <= 0 || picture.Components() <= 0 ||
            static_cast<long long>(picture.Bytes().size()) < needed)
            return 0;
        if (control->CreateTexture(picture.Width(), picture.Height(), picture.Components(),
                                   picture.Bytes().data(), repeatS.GetValue(), repeatT.GetValue(),
                                   &textureName) != 0)
            return 0;
        textureLoaded = 1;
    }
    UseTexture(textureName, 0.5f);
    if (picture.Components() == 3) WhiteDiffuse();
    return 0;
}

int VlTextureTransform::ExecTraverse(const VlMatrix&) {
    const VlVec2f& c = center.GetValue();
    const VlVec2f& s = scale.GetValue();
    const VlVec2f& t = translation.GetValue();
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(c.x, c.y, 0.0f);
    glScalef(s.x, s.y, 1.0f);
    glRotatef(rotation.GetValue() * kDegreesPerRadian, 0.0f, 0.0f, 1.0f);
    glTranslatef(t.x, t.y, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    return 0;
}

int VlDirectionalLight::ExecTraverse(const VlMatrix&) {
    if (on.GetValue() != kVlTrue) {
        glDisable(GL_LIGHT1);
        return 0;
    }
    glEnable(GL_LIGHT1);
    const VlCol& c = color.GetValue();
    const float i = ambientIntensity.GetValue();
    const GLfloat diffuse[4] = {c.r, c.g, c.b, 1.0f};
    const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat ambient[4] = {i, i, i, 1.0f};
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    VlVec3f d = direction.GetValue();
    if (d.IsUnit() != 0) {
        d.Normalize();
        direction.SetValue(d);
        VlReport(VlChannel::kError, "VlDirectionalLight::Traverse()\n");
        VlReport(VlChannel::kError, "  Unnormalized Direction Detected.\n");
        VlReport(VlChannel::kError, "  Automatically Normalizing.\n");
    }
    const GLfloat position[4] = {-d.x, -d.y, -d.z, 0.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    return 0;
}

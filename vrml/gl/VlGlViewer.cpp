#include "VlGlViewer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstddef>

#include "VlDraw.h"
#include "VlOGLControl.h"

static_assert(sizeof(GLuint) == sizeof(unsigned) && sizeof(GLint) == sizeof(int),
              "corners and viewports are handed over as unsigned and int");

namespace {

constexpr float kDegreesPerRadian = 180.0f / 3.1415927f;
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

void Rotate(const VlRotation& rotation, float sign = 1.0f) {
    glRotatef(sign * rotation.angle * kDegreesPerRadian, rotation.axis.x, rotation.axis.y,
              rotation.axis.z);
}

void Vertex(const VlVec3f& v) { glVertex3f(v.x, v.y, v.z); }

// An RGB texture replaces the material's colour: it modulates white.
void WhiteDiffuse() {
    const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
}

// Texture coordinates from the arrays, or generated from object coordinates without them.
void GenerateTexture(bool generated) {
    if (generated) {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}

// Face culling as the face sets draw it in GL's render mode: solid culls back faces with
// one-sided lighting; otherwise both sides are drawn and lit.
void SetSolidCulling(bool solid) {
    glCullFace(GL_FRONT);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (solid) glEnable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, solid ? GL_FALSE : GL_TRUE);
}

// Whether GL draws into the frame buffer rather than into feedback or selection.
bool RenderMode() {
    GLint renderMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    return renderMode == GL_RENDER;
}

}  // namespace

VlGlViewer* VlGlViewer::GetProcessInstance() {
    static VlGlViewer viewer;
    return &viewer;
}

void VlGlViewer::GetViewport(int viewport[4]) {
    glGetIntegerv(GL_VIEWPORT, viewport);
}

void VlGlViewer::PushName(unsigned name) {
    glPushName(name);
}

void VlGlViewer::PopName() {
    glPopName();
}

void VlGlViewer::PushTransform(const VlVec3f& t, const VlVec3f& c, const VlRotation& rotation,
                               const VlRotation& scaleOrientation, const VlVec3f& s) {
    glPushMatrix();
    glTranslatef(t.x, t.y, t.z);
    glTranslatef(c.x, c.y, c.z);
    Rotate(rotation);
    Rotate(scaleOrientation);
    glScalef(s.x, s.y, s.z);
    Rotate(scaleOrientation, -1.0f);
    glTranslatef(-c.x, -c.y, -c.z);
}

void VlGlViewer::PopTransform() {
    glPopMatrix();
}

void VlGlViewer::BeginShape() {
    glDisable(GL_TEXTURE_2D);
}

void VlGlViewer::EndShape() {
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void VlGlViewer::SetMaterial(float a, const VlCol& d, const VlCol& e, float shininess,
                             const VlCol& s, float transparency) {
    const float alpha = 1.0f - transparency;
    if (transparency != 0.0f) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    const GLfloat diffuse[4] = {d.r, d.g, d.b, alpha};
    const GLfloat specular[4] = {s.r, s.g, s.b, alpha};
    const GLfloat emission[4] = {e.r, e.g, e.b, alpha};
    const GLfloat ambient[4] = {d.r * a, d.g * a, d.b * a, alpha};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    // Truncated, as a file's 0.2 gives 25; GL refuses exponents outside 0 to 128, and a
    // value that is not a number must not reach the conversion.
    const float exponent = shininess * 128.0f;
    const int shine = exponent >= 0.0f ? (exponent <= 128.0f ? static_cast<int>(exponent) : 128) : 0;
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, shine);
}

void VlGlViewer::SetTextureTransform(const VlVec2f& c, float rotation, const VlVec2f& s,
                                     const VlVec2f& t) {
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(c.x, c.y, 0.0f);
    glScalef(s.x, s.y, 1.0f);
    glRotatef(rotation * kDegreesPerRadian, 0.0f, 0.0f, 1.0f);
    glTranslatef(t.x, t.y, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void VlGlViewer::SetDirectionalLight(bool on, float i, const VlCol& c, const VlVec3f& d) {
    if (!on) {
        glDisable(GL_LIGHT1);
        return;
    }
    glEnable(GL_LIGHT1);
    const GLfloat diffuse[4] = {c.r, c.g, c.b, 1.0f};
    const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat ambient[4] = {i, i, i, 1.0f};
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    const GLfloat position[4] = {-d.x, -d.y, -d.z, 0.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, position);
}

void VlGlViewer::SetLighting(bool on) {
    if (on) glEnable(GL_LIGHTING);
    else glDisable(GL_LIGHTING);
}

void VlGlViewer::SetColour(const VlCol& colour) {
    glColor3f(colour.r, colour.g, colour.b);
}

bool VlGlViewer::Prepare(Need need) {
    VlOGLControl* control = VlOGLControl::GetCurrent();
    if (control == nullptr) return false;
    switch (need) {
        case Need::kFont:
            if (control->NeedsFonts()) control->BuildFonts();
            return true;
        case Need::kQuadric: return !control->NeedsQuadric() || control->CreateQuadric() == 0;
        case Need::kTextures: return true;
    }
    return false;
}

bool VlGlViewer::IsTexture(unsigned name) {
    return glIsTexture(name) != GL_FALSE;
}

int VlGlViewer::MakeTexture(int width, int height, int components, const unsigned char* pixels,
                            int repeatS, int repeatT, unsigned* name) {
    VlOGLControl* control = VlOGLControl::GetCurrent();
    if (control == nullptr) return 1;
    return control->CreateTexture(width, height, components, pixels, repeatS, repeatT, name);
}

void VlGlViewer::DeleteTexture(unsigned name) {
    if (VlOGLControl* control = VlOGLControl::GetCurrent(); control != nullptr)
        control->DeleteTexture(name);
}

// 2D texturing modulating the lit colour, s and t from object coordinates through the
// planes (scale, 0, 0, 0) and (0, scale, 0, 0), with the texture bound.
void VlGlViewer::BindTexture(unsigned name, float scale, bool replacesColour) {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const GLfloat s[4] = {scale, 0, 0, 0}, t[4] = {0, scale, 0, 0};
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
    GenerateTexture(true);
    glBindTexture(GL_TEXTURE_2D, name);
    if (replacesColour) WhiteDiffuse();
}

// Six quadrilaterals with their normals; with texturing on, explicit texture coordinates
// in place of generated ones.
void VlGlViewer::InsertBox(const VlVec3f& s) {
    const bool textured = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    if (textured) GenerateTexture(false);
    for (const BoxFace& face : kBoxFaces) {
        glBegin(GL_POLYGON);
        glNormal3fv(face.normal);
        for (const BoxCorner& c : face.corners) {
            if (textured) glTexCoord2f(c.s, c.t);
            glVertex3f(s.x * c.x, s.y * c.y, s.z * c.z);
        }
        glEnd();
    }
}

// A GLU sphere of 32 slices and 32 stacks on the resource manager's quadric.
void VlGlViewer::InsertSphere(float radius) {
    VlOGLControl* control = VlOGLControl::GetCurrent();
    if (control == nullptr || control->GetQuadric() == nullptr) return;
    gluSphere(control->GetQuadric(), radius, kSphereSlices, kSphereStacks);
}

// In steps of 20 degrees.
void VlGlViewer::InsertCylinder(float r, float height, bool top, bool side, bool bottom) {
    const float half = height / 2.0f;
    if (top) {
        glBegin(GL_POLYGON);
        glNormal3f(0.0f, 1.0f, 0.0f);
        for (int a = 0; a < 360; a += kStepDegrees) glVertex3f(r * Sin(a), half, r * Cos(a));
        glEnd();
    }
    if (side) {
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
    if (bottom) {
        glBegin(GL_POLYGON);
        glNormal3f(0.0f, -1.0f, 0.0f);
        for (int a = 360; a >= 0; a -= kStepDegrees) glVertex3f(r * Sin(a), -half, r * Cos(a));
        glEnd();
    }
}

// In steps of 20 degrees.
void VlGlViewer::InsertCone(float r, float height, bool side, bool bottom) {
    const float half = height / 2.0f;
    VlVec3f slope(half, r, 0.0f);
    slope.Normalize();
    if (side) {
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
    if (bottom) {
        glBegin(GL_POLYGON);
        glNormal3f(0.0f, -1.0f, 0.0f);
        for (int a = 360; a >= 0; a -= kStepDegrees) {
            glTexCoord2f((Sin(a) + 1.0f) / 2.0f, (Cos(a) + 1.0f) / 2.0f);
            glVertex3f(r * Sin(a), -half, r * Cos(a));
        }
        glEnd();
    }
}

void VlGlViewer::InsertPointSet(std::span<const VlVec3f> points, std::span<const VlCol> colours,
                                const float* uncoloured) {
    if (uncoloured != nullptr) glColor4fv(uncoloured);
    glBegin(GL_POINTS);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i < colours.size()) glColor3f(colours[i].r, colours[i].g, colours[i].b);
        Vertex(points[i]);
    }
    glEnd();
}

// A colour is set only where it changes along the strip.
void VlGlViewer::InsertLineStrip(std::span<const VlVec3f* const> points,
                                 std::span<const VlCol* const> colours, const float uncoloured[4]) {
    const VlCol* remembered = nullptr;
    glBegin(GL_LINE_STRIP);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const VlCol* colour = k < colours.size() ? colours[k] : nullptr;
        if (colour == nullptr) {
            glColor4fv(uncoloured);
        } else if (remembered == nullptr || !(*colour == *remembered)) {
            glColor3f(colour->r, colour->g, colour->b);
            remembered = colour;
        }
        Vertex(*points[k]);
    }
    glEnd();
}

void VlGlViewer::InsertPolygon(std::span<const VlVec3f> corners, const VlVec3f* normal,
                               std::span<const VlCol* const> colours) {
    glBegin(GL_POLYGON);
    if (normal != nullptr) glNormal3f(normal->x, normal->y, normal->z);
    for (std::size_t k = 0; k < corners.size(); ++k) {
        if (k < colours.size() && colours[k] != nullptr)
            glColor3f(colours[k]->r, colours[k]->g, colours[k]->b);
        Vertex(corners[k]);
    }
    glEnd();
}

void VlGlViewer::InsertFaceSet(const VlFaceSetArrays& faces) {
    const std::span<const unsigned> corners = faces.corners;
    const bool wasLit = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    if (!faces.lit) glDisable(GL_LIGHTING);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, faces.vertices);
    glNormalPointer(GL_FLOAT, 0, faces.normals);
    if (faces.colours != nullptr) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, faces.colours);
    }
    if (faces.texture != nullptr) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, faces.texture);
    }
    GenerateTexture(faces.texture == nullptr);
    if (glIsEnabled(GL_TEXTURE_2D) == GL_TRUE) WhiteDiffuse();
    if (RenderMode()) {
        SetSolidCulling(faces.solid);
        // Faces all of one kind need no batch of their own: the corners are one already.
        bool onlyTriangles = true, onlyQuads = true;
        for (int n : faces.faceSizes) {
            onlyTriangles = onlyTriangles && (n == 3 || n == 0);
            onlyQuads = onlyQuads && (n == 4 || n == 0);
        }
        const GLenum oneKind = onlyTriangles ? GL_TRIANGLES : GL_QUADS;
        if ((onlyTriangles || onlyQuads) && faces.cornersInOrder) {
            // Per-corner arrays of one kind of face are the batch itself, in order.
            glDrawArrays(oneKind, 0, static_cast<GLsizei>(corners.size()));
        } else if (onlyTriangles || onlyQuads) {
            if (!corners.empty())
                glDrawElements(oneKind, static_cast<GLsizei>(corners.size()), GL_UNSIGNED_INT, corners.data());
        } else {
            triangles_.clear();
            quads_.clear();
            std::size_t at = 0;
            for (int n : faces.faceSizes) {
                const unsigned* face = corners.data() + at;
                if (n == 3) triangles_.insert(triangles_.end(), face, face + 3);
                else if (n == 4) quads_.insert(quads_.end(), face, face + 4);
                at += static_cast<std::size_t>(n);
            }
            if (!triangles_.empty())
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles_.size()), GL_UNSIGNED_INT, triangles_.data());
            if (!quads_.empty())
                glDrawElements(GL_QUADS, static_cast<GLsizei>(quads_.size()), GL_UNSIGNED_INT, quads_.data());
            at = 0;
            for (int n : faces.faceSizes) {
                if (n != 3 && n != 4 && n > 0)
                    glDrawElements(GL_POLYGON, n, GL_UNSIGNED_INT, corners.data() + at);
                at += static_cast<std::size_t>(n);
            }
            VlTrimScratch(triangles_);
            VlTrimScratch(quads_);
        }
    } else {
        std::size_t at = 0;
        for (int n : faces.faceSizes) {
            if (n > 0) {
                if (faces.pickName) glPushName(*faces.pickName);
                glDrawElements(GL_POLYGON, n, GL_UNSIGNED_INT, corners.data() + at);
                if (faces.pickName) glPopName();
            }
            at += static_cast<std::size_t>(n);
        }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (!faces.lit && wasLit) glEnable(GL_LIGHTING);
}

void VlGlViewer::InsertTriangleSet(const VlTriangleArrays& triangles) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, triangles.vertices);
    if (triangles.normals != nullptr) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, triangles.normals);
    }
    if (triangles.texture != nullptr) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, triangles.texture);
    }
    GenerateTexture(triangles.texture == nullptr);
    const bool render = RenderMode();
    if (render) SetSolidCulling(triangles.solid);
    if (!triangles.corners.empty()) {
        // Shown output goes as it is; picked output under the batch's name.
        const bool named = !render && triangles.pickName.has_value();
        if (named) glPushName(*triangles.pickName);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles.corners.size()), GL_UNSIGNED_INT,
                       triangles.corners.data());
        if (named) glPopName();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// The resource manager's bitmap font.
void VlGlViewer::InsertText(std::string_view text) {
    // The node's own origin under the modelview, which holds the enclosing transforms.
    glRasterPos3f(0.0f, 0.0f, 0.0f);
    glPushAttrib(GL_LIST_BIT);
    glListBase(static_cast<GLuint>(VlOGLControl::kFontListBase));
    if (!text.empty()) glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
    glPopAttrib();
}

void VlGlViewer::ResetScratch() {
    triangles_ = VlScratchVector<unsigned>();
    quads_ = VlScratchVector<unsigned>();
}

void VlResetDrawingState() {
    VlResetNodeDrawingState();
    VlGlViewer* viewer = VlGlViewer::GetProcessInstance();
    viewer->ResetScratch();
    if (VlOGLControl* control = VlOGLControl::GetCurrent(); control != nullptr) control->Shutdown();
    VlOGLControl::GetProcessInstance()->Shutdown();
    VlOGLControl::SetCurrent(VlOGLControl::GetProcessInstance());
    VlOGLControl::SetContextToken(nullptr);
    VlViewer::SetCurrent(viewer);
}

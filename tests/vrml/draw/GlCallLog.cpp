#include "GlCallLog.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <dlfcn.h>

#include <algorithm>

namespace vrmltest {

namespace {
GlCallLog*& Live() {
    static GlCallLog* live = nullptr;
    return live;
}
}  // namespace

GlCallLog::GlCallLog() { Live() = this; }
GlCallLog::~GlCallLog() {
    if (Live() == this) Live() = nullptr;
}

std::vector<GlCall> GlCallLog::Calls(const std::string& name) const {
    std::vector<GlCall> found;
    for (const GlCall& call : calls_)
        if (call.name == name) found.push_back(call);
    return found;
}

int GlCallLog::Count(const std::string& name) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [&](const GlCall& call) { return call.name == name; }));
}

bool GlCallLog::Enabled(unsigned cap) const {
    for (const GlCall& call : Calls("glEnable"))
        if (static_cast<unsigned>(call.args[0]) == cap) return true;
    return false;
}

bool GlCallLog::Disabled(unsigned cap) const {
    for (const GlCall& call : Calls("glDisable"))
        if (static_cast<unsigned>(call.args[0]) == cap) return true;
    return false;
}

std::vector<GlPrimitive> GlCallLog::Primitives() const {
    std::vector<GlPrimitive> primitives;
    GlVertex current;
    bool open = false;
    for (const GlCall& call : calls_) {
        const std::vector<double>& a = call.args;
        if (call.name == "glBegin") {
            primitives.push_back(GlPrimitive{static_cast<unsigned>(a[0]), {}});
            open = true;
        } else if (call.name == "glEnd") {
            open = false;
        } else if (call.name == "glNormal3f") {
            std::copy(a.begin(), a.end(), current.normal);
        } else if (call.name == "glTexCoord2f") {
            std::copy(a.begin(), a.end(), current.texture);
        } else if (call.name.rfind("glColor", 0) == 0) {
            current.color[3] = 1;
            std::copy(a.begin(), a.end(), current.color);
        } else if (call.name == "glVertex3f" && open) {
            std::copy(a.begin(), a.end(), current.point);
            primitives.back().vertices.push_back(current);
        }
    }
    return primitives;
}

void GlCallLog::RecordArrayDraw(GlPrimitive primitive) {
    if (Live() != nullptr) Live()->arrayDraws_.push_back(std::move(primitive));
}

void GlCallLog::Record(const char* name, std::vector<double> args) {
    if (Live() != nullptr) Live()->calls_.push_back(GlCall{name, std::move(args)});
}

}  // namespace vrmltest

// The next definition of a function in the libraries loaded after the test binary.
template <typename F>
F NextGl(F, const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

#define VL_PASS_ON(function, ...)                                             \
    static const auto next = NextGl(&function, #function);                   \
    next(__VA_ARGS__)

using vrmltest::GlCallLog;

// A function of three floats, logged under its own name.
#define VL_LOG_3F(function)                                 \
    void function(GLfloat a, GLfloat b, GLfloat c) {       \
        GlCallLog::Record(#function, {a, b, c});           \
        VL_PASS_ON(function, a, b, c);                     \
    }

extern "C" {

void glColor4fv(const GLfloat* v) {
    GlCallLog::Record("glColor4fv", {v[0], v[1], v[2], v[3]});
    VL_PASS_ON(glColor4fv, v);
}
void glColor3fv(const GLfloat* v) {
    GlCallLog::Record("glColor3fv", {v[0], v[1], v[2]});
    VL_PASS_ON(glColor3fv, v);
}
VL_LOG_3F(glColor3f)
void glBegin(GLenum mode) {
    GlCallLog::Record("glBegin", {static_cast<double>(mode)});
    VL_PASS_ON(glBegin, mode);
}
void glEnd() {
    GlCallLog::Record("glEnd", {});
    VL_PASS_ON(glEnd);
}
VL_LOG_3F(glVertex3f)
VL_LOG_3F(glNormal3f)
void glNormal3fv(const GLfloat* v) {
    GlCallLog::Record("glNormal3f", {v[0], v[1], v[2]});
    VL_PASS_ON(glNormal3fv, v);
}
void glTexCoord2f(GLfloat s, GLfloat t) {
    GlCallLog::Record("glTexCoord2f", {s, t});
    VL_PASS_ON(glTexCoord2f, s, t);
}
void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    std::vector<double> args;
    if (type == GL_UNSIGNED_BYTE)
        for (GLsizei i = 0; i < n; ++i) args.push_back(static_cast<const unsigned char*>(lists)[i]);
    GlCallLog::Record("glCallLists", args);
    VL_PASS_ON(glCallLists, n, type, lists);
}
void glListBase(GLuint base) {
    GlCallLog::Record("glListBase", {static_cast<double>(base)});
    VL_PASS_ON(glListBase, base);
}
void glNewList(GLuint list, GLenum mode) {
    GlCallLog::Record("glNewList", {static_cast<double>(list)});
    VL_PASS_ON(glNewList, list, mode);
}
void glDeleteLists(GLuint list, GLsizei range) {
    GlCallLog::Record("glDeleteLists", {static_cast<double>(list), static_cast<double>(range)});
    VL_PASS_ON(glDeleteLists, list, range);
}
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    GlCallLog::Record("glRotatef", {angle, x, y, z});
    VL_PASS_ON(glRotatef, angle, x, y, z);
}
VL_LOG_3F(glTranslatef)
VL_LOG_3F(glScalef)
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* v) {
    const int n = pname == GL_SHININESS ? 1 : 4;
    std::vector<double> args{static_cast<double>(face), static_cast<double>(pname)};
    for (int i = 0; i < n; ++i) args.push_back(v[i]);
    GlCallLog::Record("glMaterialfv", args);
    VL_PASS_ON(glMaterialfv, face, pname, v);
}
void glMateriali(GLenum face, GLenum pname, GLint param) {
    GlCallLog::Record("glMateriali",
                      {static_cast<double>(face), static_cast<double>(pname), static_cast<double>(param)});
    VL_PASS_ON(glMateriali, face, pname, param);
}
void glLightfv(GLenum light, GLenum pname, const GLfloat* v) {
    GlCallLog::Record("glLightfv", {static_cast<double>(light), static_cast<double>(pname), v[0], v[1],
                                    v[2], v[3]});
    VL_PASS_ON(glLightfv, light, pname, v);
}
void glEnable(GLenum cap) {
    GlCallLog::Record("glEnable", {static_cast<double>(cap)});
    VL_PASS_ON(glEnable, cap);
}
void glDisable(GLenum cap) {
    GlCallLog::Record("glDisable", {static_cast<double>(cap)});
    VL_PASS_ON(glDisable, cap);
}
void glBlendFunc(GLenum s, GLenum d) {
    GlCallLog::Record("glBlendFunc", {static_cast<double>(s), static_cast<double>(d)});
    VL_PASS_ON(glBlendFunc, s, d);
}
void glCullFace(GLenum mode) {
    GlCallLog::Record("glCullFace", {static_cast<double>(mode)});
    VL_PASS_ON(glCullFace, mode);
}
void glLightModeli(GLenum pname, GLint param) {
    GlCallLog::Record("glLightModeli", {static_cast<double>(pname), static_cast<double>(param)});
    VL_PASS_ON(glLightModeli, pname, param);
}
void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    GlCallLog::Record("glTexParameteri",
                      {static_cast<double>(target), static_cast<double>(pname), static_cast<double>(param)});
    VL_PASS_ON(glTexParameteri, target, pname, param);
}
void glGenTextures(GLsizei n, GLuint* names) {
    VL_PASS_ON(glGenTextures, n, names);
    GlCallLog::Record("glGenTextures", {static_cast<double>(names[0])});
}
void glDeleteTextures(GLsizei n, const GLuint* names) {
    GlCallLog::Record("glDeleteTextures", {static_cast<double>(names[0])});
    VL_PASS_ON(glDeleteTextures, n, names);
}
void glBindTexture(GLenum target, GLuint name) {
    GlCallLog::Record("glBindTexture", {static_cast<double>(name)});
    VL_PASS_ON(glBindTexture, target, name);
}
namespace {
// The client arrays as the drawing set them: components and first float, or null.
struct ClientArray {
    int size = 0;
    const GLfloat* data = nullptr;
    bool enabled = false;
};
ClientArray clientVertices, clientNormals{3}, clientColours, clientTexture;

ClientArray* ArrayOf(GLenum state) {
    switch (state) {
        case GL_VERTEX_ARRAY: return &clientVertices;
        case GL_NORMAL_ARRAY: return &clientNormals;
        case GL_COLOR_ARRAY: return &clientColours;
        case GL_TEXTURE_COORD_ARRAY: return &clientTexture;
        default: return nullptr;
    }
}

void Copy(const ClientArray& array, GLuint index, double* to) {
    if (!array.enabled || array.data == nullptr) return;
    for (int i = 0; i < array.size; ++i) to[i] = array.data[static_cast<std::size_t>(index) * static_cast<std::size_t>(array.size) + static_cast<std::size_t>(i)];
}
}  // namespace

void glEnableClientState(GLenum state) {
    if (ClientArray* array = ArrayOf(state)) array->enabled = true;
    VL_PASS_ON(glEnableClientState, state);
}
void glDisableClientState(GLenum state) {
    if (ClientArray* array = ArrayOf(state)) array->enabled = false;
    VL_PASS_ON(glDisableClientState, state);
}
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* data) {
    clientVertices.size = size;
    clientVertices.data = type == GL_FLOAT && stride == 0 ? static_cast<const GLfloat*>(data) : nullptr;
    VL_PASS_ON(glVertexPointer, size, type, stride, data);
}
void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* data) {
    clientNormals.data = type == GL_FLOAT && stride == 0 ? static_cast<const GLfloat*>(data) : nullptr;
    VL_PASS_ON(glNormalPointer, type, stride, data);
}
void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* data) {
    clientColours.size = size;
    clientColours.data = type == GL_FLOAT && stride == 0 ? static_cast<const GLfloat*>(data) : nullptr;
    VL_PASS_ON(glColorPointer, size, type, stride, data);
}
void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* data) {
    clientTexture.size = size;
    clientTexture.data = type == GL_FLOAT && stride == 0 ? static_cast<const GLfloat*>(data) : nullptr;
    VL_PASS_ON(glTexCoordPointer, size, type, stride, data);
}
}  // extern "C"

namespace {
// The vertices of the enabled arrays at the indices given.
template <typename Index>
void RecordArrays(GLenum mode, GLsizei count, Index index) {
    vrmltest::GlPrimitive primitive{mode, {}};
    for (GLsizei i = 0; i < count; ++i) {
        const GLuint at = index(i);
        vrmltest::GlVertex v;
        Copy(clientVertices, at, v.point);
        Copy(clientNormals, at, v.normal);
        Copy(clientColours, at, v.color);
        Copy(clientTexture, at, v.texture);
        primitive.vertices.push_back(v);
    }
    GlCallLog::RecordArrayDraw(std::move(primitive));
}
}  // namespace

extern "C" {

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    GlCallLog::Record("glDrawElements", {static_cast<double>(mode), static_cast<double>(count)});
    if (type == GL_UNSIGNED_INT)
        RecordArrays(mode, count, [indices](GLsizei i) { return static_cast<const GLuint*>(indices)[i]; });
    VL_PASS_ON(glDrawElements, mode, count, type, indices);
}
void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    GlCallLog::Record("glDrawArrays",
                      {static_cast<double>(mode), static_cast<double>(first), static_cast<double>(count)});
    RecordArrays(mode, count, [first](GLsizei i) { return static_cast<GLuint>(first + i); });
    VL_PASS_ON(glDrawArrays, mode, first, count);
}

void glRasterPos3f(GLfloat x, GLfloat y, GLfloat z) {
    GlCallLog::Record("glRasterPos3f", {x, y, z});
    VL_PASS_ON(glRasterPos3f, x, y, z);
}
void gluSphere(GLUquadric* quadric, GLdouble radius, GLint slices, GLint stacks) {
    GlCallLog::Record("gluSphere", {radius, static_cast<double>(slices), static_cast<double>(stacks)});
    VL_PASS_ON(gluSphere, quadric, radius, slices, stacks);
}
void gluDeleteQuadric(GLUquadric* quadric) {
    GlCallLog::Record("gluDeleteQuadric", {});
    VL_PASS_ON(gluDeleteQuadric, quadric);
}
GLint gluBuild2DMipmaps(GLenum target, GLint internal, GLsizei width, GLsizei height, GLenum format,
                        GLenum type, const void* data) {
    GlCallLog::Record("gluBuild2DMipmaps", {static_cast<double>(internal), static_cast<double>(width),
                                            static_cast<double>(height), static_cast<double>(format)});
    static const auto next = NextGl(&gluBuild2DMipmaps, "gluBuild2DMipmaps");
    return next(target, internal, width, height, format, type, data);
}

}  // extern "C"

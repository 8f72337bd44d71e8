// Drawing the current model: faces, edges and vertices through one display list per shell
// and family, materials, lights and the selection highlight.
#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <set>

#include "ktScene.h"
#include "ktSceneChanges.h"
#include "znAtData.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPolygon.h"
#include "znPolyline.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

ktScene::ListCount ktScene::listCount;

namespace {

constexpr double kZeroTangent = 1e-6;

// The element's real-array attribute of at least n values, or null; count gets its size.
const double* Reals(const znElem* elem, const char* name, int n, int* count = nullptr) {
    if (elem == nullptr) return nullptr;
    const znAtDataPtr attr = elem->GetAttr(name);
    if (!attr.Get() || attr->ValueType() != 2 || attr->Count() < n || attr->Data() == nullptr)
        return nullptr;
    if (count != nullptr) *count = attr->Count();
    return static_cast<const double*>(attr->Data());
}

// A file's real truncated towards zero as an int; beyond the int range (where a plain
// conversion is undefined) it holds at the nearest end, and NaN gives 0.
int Truncated(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

const std::int32_t* Ints(const znElem* elem, const char* name, int n) {
    if (elem == nullptr) return nullptr;
    const znAtDataPtr attr = elem->GetAttr(name);
    if (!attr.Get() || attr->ValueType() != 1 || attr->Count() < n || attr->Data() == nullptr)
        return nullptr;
    return static_cast<const std::int32_t*>(attr->Data());
}

// FNV-1a over the bytes of values.
class KeyHash {
  public:
    template <typename T>
    void Add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) h_ = (h_ ^ b) * 1099511628211ull;
    }
    void Add(const znVector& v) {
        for (int i = 0; i < 3; ++i) Add(v[i]);
    }
    void AddAttr(const znElem* elem, const char* name) {
        const znAtDataPtr attr = elem != nullptr ? elem->GetAttr(name) : znAtDataPtr();
        if (!attr.Get() || attr->Data() == nullptr) {
            Add(-1);
            return;
        }
        const int size = attr->ValueType() == 2 ? 8 : attr->ValueType() == 1 ? 4 : 0;
        Add(attr->Count());
        const auto* p = static_cast<const unsigned char*>(attr->Data());
        for (int i = 0; i < attr->Count() * size; ++i) Add(p[i]);
    }
    std::uint64_t Value() const { return h_; }

  private:
    std::uint64_t h_ = 14695981039346656037ull;
};

// What the face meshes of the shell smooth their normals by.
std::uint64_t CreaseKey(const znShell* shell) {
    const znSs* ss = shell != nullptr ? shell->SurfaceSet() : nullptr;
    KeyHash h;
    h.AddAttr(ss != nullptr ? ss->Shell() : nullptr, "S@CrsAng");
    return h.Value();
}

bool ZeroTangent(const znVector& t) {
    return std::fabs(t[0]) <= kZeroTangent && std::fabs(t[1]) <= kZeroTangent &&
           std::fabs(t[2]) <= kZeroTangent;
}

// Whether the face's surface is a plane; a face whose plane cannot be made is not.
bool Flat(const znFace& face) {
    const znSurface* surface = face.Surface();
    try {
        return surface != nullptr && surface->DataClass() == 1;
    } catch (const znError&) {
        return false;
    }
}

// False when the face's outer boundary cannot carry a patch: fewer than three sides, or a
// side without a curve or with a zero end tangent. The edges' own curves are asked: the
// loop's polygon would copy every curve (turned where the loop runs against it, which
// only negates its tangents) for each face drawn, a fifth of the paint on a large model.
// A flat face is no patch: it is filled from its loop's points and lit by its plane's
// normal, so a straight side of no length (two vertices at one place) is no side of it and
// leaves it drawable; skipped, it would leave a hole that shows the inside of its shell.
bool DrawableBoundary(const znFace* face) {
    const znLoop* outer = face->OuterLoop();
    if (outer == nullptr) return false;
    const znHalfEdge* first = outer->FirstHalfEdge();
    if (first == nullptr || first->Edge() == nullptr) return false;
    int sides = 0;
    for (const znHalfEdge* h = first; h != nullptr;) {
        const znCurve* c = h->Edge() != nullptr ? h->Edge()->Curve() : nullptr;
        if (c == nullptr) return false;
        znVector a, b;
        c->StartTangent(&a);
        c->EndTangent(&b);
        if (!ZeroTangent(a) && !ZeroTangent(b)) {
            ++sides;
        } else if (c->DataClass() != 1 || !Flat(*face)) {
            // Flatness is asked only here, where it decides: the question may build the
            // face's plane.
            return false;
        }
        h = h->Next();
        if (h == first) break;
    }
    return sides >= 3;
}

// A point for GL relative to the anchor, taken in double: only the small difference
// becomes a float.
void Vertex(const znVector& p, const znVector& anchor) {
    glVertex3d(p[0] - anchor[0], p[1] - anchor[1], p[2] - anchor[2]);
}

// The face's display mesh as the GL polygons that draw it, with its texture coordinates
// when it has them (ktScene::FaceDisplay): an index out of range ends a polygon.
void RecordMesh(const znPolygon& mesh, std::vector<double>& calls) {
    const znArray<znVector>& points = mesh.Points();
    const znArray<std::int32_t>& runs = mesh.PointRuns();
    const znArray<znVector>& normals = mesh.Normals();
    const znArray<std::int32_t>& normalRuns = mesh.NormalRuns();
    const bool separate = normalRuns.Size() == runs.Size() && normalRuns.Size() > 0;
    const znArray<znVector>& coords = mesh.TexCoords();
    const znArray<std::int32_t>& texRuns = mesh.TexRuns();
    const bool texSeparate = texRuns.Size() == runs.Size() && texRuns.Size() > 0;
    std::size_t head = 0;  // where the open polygon's corner count goes
    bool open = false;
    for (int k = 0; k < runs.Size(); ++k) {
        const int i = runs[k];
        if (i < 0 || i >= points.Size()) {
            open = false;
            continue;
        }
        if (!open) {
            head = calls.size();
            calls.push_back(0.0);
        }
        open = true;
        calls[head] += 1.0;
        const std::size_t what = calls.size();
        calls.push_back(0.0);
        const int n = separate ? normalRuns[k] : i;
        if (n >= 0 && n < normals.Size()) {
            calls[what] += 1.0;
            calls.insert(calls.end(), {normals[n][0], normals[n][1], normals[n][2]});
        }
        const int t = texSeparate ? texRuns[k] : i;
        if (t >= 0 && t < coords.Size()) {
            calls[what] += 2.0;
            calls.insert(calls.end(), {coords[t][0], coords[t][1]});
        }
        calls.insert(calls.end(), {points[i][0], points[i][1], points[i][2]});
    }
}

// The calls RecordMesh kept, the points relative to the anchor.
void DrawDisplay(const std::vector<double>& calls, const znVector& anchor) {
    std::size_t k = 0;
    while (k < calls.size()) {
        const int corners = static_cast<int>(calls[k++]);
        glBegin(GL_POLYGON);
        for (int c = 0; c < corners; ++c) {
            const int what = static_cast<int>(calls[k++]);
            if ((what & 1) != 0) {
                glNormal3d(calls[k], calls[k + 1], calls[k + 2]);
                k += 3;
            }
            if ((what & 2) != 0) {
                glTexCoord2d(calls[k], calls[k + 1]);
                k += 2;
            }
            Vertex(znVector(calls[k], calls[k + 1], calls[k + 2]), anchor);
            k += 3;
        }
        glEnd();
    }
}

// The edge's display polyline as one strip; -1 entries are skipped without ending it.
void DrawPolyline(const znEdge* edge, const znVector& anchor) {
    const znCurve* curve = edge->Curve();
    if (curve == nullptr) return;
    znPolyline line;
    curve->DisplayPolyline(line, 1, 4, 0.0);
    const znArray<znVector>& points = line.Points();
    const znArray<std::int32_t>& runs = line.Runs();
    glBegin(GL_LINE_STRIP);
    for (int k = 0; k < runs.Size(); ++k) {
        const int i = runs[k];
        if (i >= 0 && i < points.Size()) Vertex(points[i], anchor);
    }
    glEnd();
}

// A vertex with no edge, or with at most two, is drawn large.
bool FewEdges(const znVertex* v) {
    const znHalfEdge* h = v->HalfEdge();
    if (h == nullptr || h->Edge() == nullptr) return true;
    const znHalfEdge* mate = h->Mate();
    if (mate == nullptr || h->Prev() == nullptr || mate->Next() == nullptr) return true;
    return h->Prev()->Edge() == mate->Next()->Edge();
}

GLuint Name(const znElem* elem) { return static_cast<GLuint>(elem->Id()); }

void SetColor3(const double c[3]) { glColor3d(c[0], c[1], c[2]); }

}  // namespace

// ---- pair shells, materials and lights ----------------------------------------------------

int ktScene::GetPairShell(const znShell* shell, znShell** partner) {
    if (partner != nullptr) *partner = nullptr;
    const std::int32_t* pair = Ints(shell, "S$PairShell", 1);
    if (pair == nullptr) return 0;
    const znAtDataPtr attr = shell->GetAttr("S$PairShell");
    if (partner != nullptr && attr->Count() >= 2 && shell->Model() != nullptr) {
        if (znElHash* table = shell->Model()->ElementTable())
            *partner = static_cast<znShell*>(table->Find(40, pair[1]));
    }
    return pair[0];
}

int ktScene::DefaultMaterial(ktSceneMaterial& out, int textured) const {
    out = ktSceneMaterial();
    if (textured != 0 && plainMode_ == 0) out.diffuse[0] = out.diffuse[1] = out.diffuse[2] = 1.0;
    return 1;
}

namespace {
void FillMaterial(const double* v, int count, ktSceneMaterial& m) {
    for (int i = 0; i < 3; ++i) {
        m.ambient[i] = v[i];
        m.diffuse[i] = v[3 + i];
        m.specular[i] = v[6 + i];
        m.emission[i] = v[9 + i];
        m.transparency[i] = v[13 + i];
    }
    m.shininess = v[12];
    m.further[0] = v[16];
    if (count > 17) m.further[1] = v[17];
}
}  // namespace

int ktScene::GetMaterial(const znShell* shell, ktSceneMaterial& out) const {
    DefaultMaterial(out, 0);
    znModel* model = CurrentModel();
    if (model == nullptr) return 0;
    int count = 0;
    if (const double* v = Reals(model, "M#DefMaterial", 17, &count)) FillMaterial(v, count, out);
    if (plainMode_ != 0 || shell == nullptr) return 1;
    if (const double* v = Reals(shell, "S$Material", 17, &count)) {
        FillMaterial(v, count, out);
        return 1;
    }
    return 0;
}

namespace {

bool HasOwnMaterial(const znShell* shell) { return Reals(shell, "S$Material", 17) != nullptr; }

// The live material table entry of the index, or null.
bool TableEntry(int index, znMaterial& out) {
    znSceneAttrModule* tables = Scene();
    const znModel* model = CurrentModel();
    if (tables == nullptr || model == nullptr || index <= 0) return false;
    if (index > tables->GetMaterialCount(model, nullptr)) return false;
    out = tables->GetMaterial(model, index);
    return out.FreeNext() == 0;
}

int MaterialIndex(const znElem* elem) {
    znSceneAttrModule* tables = Scene();
    return tables != nullptr && elem != nullptr ? tables->GetMaterialIndex(elem) : 0;
}


// A file's colour component held to [0, 1]; not a number gives 0.
double Unit(double v) { return v >= 0.0 ? (v <= 1.0 ? v : 1.0) : 0.0; }

}  // namespace

ktSceneMaterial ktTableMaterial(const znMaterial& entry) {
    ktSceneMaterial m;
    const double a = Unit(entry.ambientIntensity);
    for (int i = 0; i < 3; ++i) {
        m.diffuse[i] = Unit(entry.diffuseColor[i]);
        m.ambient[i] = m.diffuse[i] * a;
        m.specular[i] = Unit(entry.specularColor[i]);
        m.emission[i] = Unit(entry.emissiveColor[i]);
        m.transparency[i] = Unit(entry.transparency);
    }
    m.shininess = Unit(entry.shininess) * 128.0;
    return m;
}

int ktScene::GetTableMaterial(const znShell* shell, const znFace* face, ktSceneMaterial& out) const {
    znMaterial entry;
    if (!TableEntry(MaterialIndex(face), entry) && !TableEntry(MaterialIndex(shell), entry)) return 0;
    out = ktTableMaterial(entry);
    return 1;
}

void ktScene::ShellMaterial(const znShell* source, ktSceneMaterial& out) const {
    GetMaterial(source, out);
    if (source == nullptr || HasOwnMaterial(source)) return;
    if (GetTableMaterial(source, nullptr, out) == 0) GetTableMaterial(source, source->FaceRing(), out);
}

int ktScene::ApplyMaterial(const ktSceneMaterial& m) const {
    const double alpha = 1.0 - (m.transparency[0] + m.transparency[1] + m.transparency[2]) / 3.0;
    const auto rgba = [](const double c[3], double scale, double a) {
        return std::array<float, 4>{static_cast<float>(c[0] * scale), static_cast<float>(c[1] * scale),
                                    static_cast<float>(c[2] * scale), static_cast<float>(a)};
    };
    const auto front = [&](GLenum what, const double c[3]) { glMaterialfv(GL_FRONT, what, rgba(c, 1.0, alpha).data()); };
    front(GL_AMBIENT, m.ambient);
    front(GL_DIFFUSE, m.diffuse);
    front(GL_SPECULAR, m.specular);
    glMaterialf(GL_FRONT, GL_SHININESS, static_cast<float>(m.shininess));
    front(GL_EMISSION, m.emission);
    const double backAlpha = alpha == 1.0 ? 1.0 : 0.0;
    const double black[3] = {0.0, 0.0, 0.0};
    glMaterialfv(GL_BACK, GL_AMBIENT, rgba(m.ambient, 0.25, backAlpha).data());
    glMaterialfv(GL_BACK, GL_DIFFUSE, rgba(m.diffuse, 0.25, backAlpha).data());
    glMaterialfv(GL_BACK, GL_SPECULAR, rgba(black, 1.0, backAlpha).data());
    glMaterialf(GL_BACK, GL_SHININESS, 0.0f);
    glMaterialfv(GL_BACK, GL_EMISSION, rgba(black, 1.0, backAlpha).data());
    return 1;
}

int ktScene::DefaultLight(ktSceneLight& out) const {
    out = ktSceneLight();
    znVector eye;
    GetEyePoint(eye);
    znVector d = eye - gaze_;
    const double len = std::sqrt(d * d);
    if (len > 0.0) d = d / len;
    for (int i = 0; i < 3; ++i) out.position[i] = d[i];
    return 1;
}

int ktScene::GetLight(int index, ktSceneLight& out) const {
    DefaultLight(out);
    znModel* model = CurrentModel();
    if (model == nullptr) {
        if (index == 0) out.enabled = 1;
        return 0;
    }
    if (index < 0 || index > 4) return 0;
    const char names[5][10] = {"M#Light0", "M#Light1", "M#Light2", "M#Light3", "M#Light4"};
    const double* v = Reals(model, names[index], 22);
    if (v == nullptr) {
        if (index == 0) out.enabled = 1;
        return 0;
    }
    out.enabled = Truncated(v[0]);
    out.kind = Truncated(v[1]);
    for (int i = 0; i < 3; ++i) {
        out.ambient[i] = v[2 + i];
        out.diffuse[i] = v[5 + i];
        out.specular[i] = v[8 + i];
        out.position[i] = v[11 + i];
        out.attenuation[i] = v[14 + i];
        out.spotDirection[i] = v[17 + i];
    }
    out.spotCutoff = v[20];
    out.spotExponent = v[21];
    return 1;
}

int ktScene::SetLight(unsigned int light, const ktSceneLight& r) const {
    if (light < GL_LIGHT0 || light > GL_LIGHT4) return 0;
    if (r.enabled != 0)
        glEnable(light);
    else
        glDisable(light);
    if (light == GL_LIGHT0) return 0;
    const auto four = [](const double c[3], float w) {
        return std::array<float, 4>{static_cast<float>(c[0]), static_cast<float>(c[1]),
                                    static_cast<float>(c[2]), w};
    };
    glLightfv(light, GL_AMBIENT, four(r.ambient, 1.0f).data());
    glLightfv(light, GL_DIFFUSE, four(r.diffuse, 1.0f).data());
    glLightfv(light, GL_SPECULAR, four(r.specular, 1.0f).data());
    // A light with a place is given it relative to the origin the view is loaded from.
    double position[3] = {r.position[0], r.position[1], r.position[2]};
    if (r.kind != 1) {
        const znVector origin = Origin();
        for (int i = 0; i < 3; ++i) position[i] -= origin[i];
    }
    glLightfv(light, GL_POSITION, four(position, r.kind == 1 ? 0.0f : 1.0f).data());
    glLightf(light, GL_CONSTANT_ATTENUATION, static_cast<float>(r.attenuation[0]));
    glLightf(light, GL_LINEAR_ATTENUATION, static_cast<float>(r.attenuation[1]));
    glLightf(light, GL_QUADRATIC_ATTENUATION, static_cast<float>(r.attenuation[2]));
    glLightfv(light, GL_SPOT_DIRECTION, four(r.spotDirection, 0.0f).data());
    glLightf(light, GL_SPOT_CUTOFF, static_cast<float>(r.spotCutoff));
    glLightf(light, GL_SPOT_EXPONENT, static_cast<float>(r.spotExponent));
    return 0;
}

int ktScene::SetupLights() const {
    ktSceneLight light;
    GetLight(0, light);
    if (plainMode_ != 0) {
        light.enabled = 1;
        SetLight(GL_LIGHT0, light);
        for (unsigned l = GL_LIGHT1; l <= GL_LIGHT4; ++l) glDisable(l);
        return 1;
    }
    for (int i = 0; i < 5; ++i) {
        GetLight(i, light);
        SetLight(GL_LIGHT0 + static_cast<unsigned>(i), light);
    }
    return 1;
}

int ktScene::GetTextureId(const znShell* shell) const {
    const std::int32_t* id = Ints(shell, "S$TextureID", 1);
    return id != nullptr ? id[0] : 0;
}

// ---- the frame ----------------------------------------------------------------------------

int ktScene::Render(int pending, int bits) {
    const ktSceneChanges::DrawingScope drawing;
    SetProjection();
    SetModelView();
    double r, g, b, a;
    GetBackColor(r, g, b, a);
    glClearColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (pending != 0) rebuild_[0] = rebuild_[1] = rebuild_[2] = 1;
    // Another model: nothing kept of the last one may stand for its elements.
    if (pending != 0 && redrawKind_ == -1) forget_ = true;
    // The model holds still while a frame draws; its keys go with the frame.
    struct FrameScope {
        FrameKeys& keys;
        explicit FrameScope(FrameKeys& k) : keys(k) {
            keys = FrameKeys();
            keys.open = true;
        }
        ~FrameScope() { keys = FrameKeys{}; }
    } frame(frameKeys_);
    // A paint never lets a kernel failure out: the lists already ended, what was drawn stays.
    try {
        if ((bits & kShade) != 0)
            DrawFaces(0);
        else if (options_[3] != 0 && (bits & kWire) != 0)
            DrawFaces(1);
        if ((bits & kWire) != 0) DrawEdges();
        if ((bits & kPoints) != 0) DrawVertices();
    } catch (const znError&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

void ktScene::Blending(bool on) const {
    if (on) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

int ktScene::DrawFaces(int fill) {
    glEnable(GL_DEPTH_TEST);
    if (fill != 0) {
        glShadeModel(GL_FLAT);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        double r, g, b, a;
        GetBackColor(r, g, b, a);
        glColor3d(r, g, b);
    } else {
        glShadeModel(options_[1] != 0 ? GL_SMOOTH : GL_FLAT);
        if (TablePictures())
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        SetupLights();
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    }
    const bool offset = options_[3] != 0 && polygonOffset == 1;
    if (offset) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
    }
    const bool blend = fill == 0 && options_[5] != 0;
    DrawFamily(kFaces, blend);
    if (offset) glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_TEXTURE_2D);
    if (fill == 0) glDisable(GL_LIGHTING);
    return 1;
}

namespace {

// Depth test, smoothing and lighting of the edges and the vertices.
struct LineState {
    LineState(int hidden, int smooth, GLenum what) : smooth_(smooth), what_(what) {
        if (hidden != 0)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        if (smooth_ != 0) {
            glEnable(what_);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glHint(what_ == GL_LINE_SMOOTH ? GL_LINE_SMOOTH_HINT : GL_POINT_SMOOTH_HINT, GL_NICEST);
        } else {
            glDisable(what_);
            glDisable(GL_BLEND);
        }
        glDisable(GL_LIGHTING);
    }
    ~LineState() {
        if (smooth_ != 0) {
            glDisable(what_);
            glDisable(GL_BLEND);
        }
    }
    int smooth_;
    GLenum what_;
};

}  // namespace

int ktScene::DrawEdges() {
    const LineState state(options_[3], options_[0], GL_LINE_SMOOTH);
    DrawFamily(kEdges, false);
    return 1;
}

int ktScene::DrawVertices() {
    const LineState state(options_[3], options_[0], GL_POINT_SMOOTH);
    DrawFamily(kVertices, false);
    glPointSize(1.0f);
    return 1;
}

int ktScene::ShellPass(const znShell* shell) const {
    znShell* partner = nullptr;
    const int role = GetPairShell(shell, &partner);
    const znShell* source = role != 0 && partner != nullptr ? partner : shell;
    if (GetTextureId(source) != 0) return 1;
    ktSceneMaterial m;
    ShellMaterial(source, m);
    return m.transparency[0] != 0.0 || m.transparency[1] != 0.0 || m.transparency[2] != 0.0 ? 2 : 1;
}

std::uint64_t ktScene::SceneKey() const {
    KeyHash h;
    h.Add(plainMode_);
    h.Add(TablePictures());
    h.Add(textureChanges_);
    const znModel* model = CurrentModel();
    h.Add(model);
    h.AddAttr(model, "M#DefMaterial");
    h.AddAttr(model, "M#LineColor");
    // The material table: the lists hold the colours of its entries.
    if (znSceneAttrModule* tables = Scene(); tables != nullptr && model != nullptr) {
        const int count = tables->GetMaterialCount(model, nullptr);
        h.Add(count);
        for (int i = 1; i <= count; ++i) {
            const znMaterial entry = tables->GetMaterial(model, i);
            h.Add(entry.FreeNext());
            const ktSceneMaterial m = ktTableMaterial(entry);
            for (int k = 0; k < 3; ++k) {
                h.Add(m.ambient[k]);
                h.Add(m.diffuse[k]);
                h.Add(m.specular[k]);
                h.Add(m.emission[k]);
                h.Add(m.transparency[k]);
            }
            h.Add(m.shininess);
        }
        // And its textures: a changed picture is read again and its faces drawn anew.
        const int textures = tables->GetTextureCount(model, nullptr);
        h.Add(textures);
        for (int i = 1; i <= textures; ++i) {
            const znTexture entry = tables->GetTexture(model, i);
            h.Add(entry.FreeNext());
            h.Add(entry.format);
            const znByteArray& bytes = entry.Pixels();
            h.Add(bytes.Size());
            for (int k = 0; k < bytes.Size(); ++k) h.Add(bytes[k]);
        }
    }
    return h.Value();
}

std::uint64_t ktScene::ShellKey(const znShell* shell, std::uint64_t sceneKey) const {
    KeyHash h;
    h.Add(sceneKey);
    h.Add(shell);
    h.Add(shell->Id());
    znShell* partner = nullptr;
    h.Add(GetPairShell(shell, &partner));
    h.Add(partner);
    for (const znShell* s : {shell, static_cast<const znShell*>(partner)}) {
        h.AddAttr(s, "S$Material");
        h.AddAttr(s, "S$TextureID");
        h.Add(MaterialIndex(s));
    }
    h.Add(CreaseKey(shell));
    return h.Value();
}

long ktScene::loneShells = 512;

namespace {

// A run holds at most this many faces, edges and vertices (a larger shell stands alone),
// so that a change to one small shell compiles little besides it.
constexpr long kRunElements = 4096;

// The shells a run holds on average: 1 up to loneShells, doubled as the model doubles.
std::size_t RunLength(std::size_t shells) {
    std::size_t length = 1;
    while (ktScene::loneShells >= 0 && shells > static_cast<std::size_t>(ktScene::loneShells) * length &&
           length < (std::size_t{1} << 20))
        length *= 2;
    return length;
}

// Whether a run ends after the shell: by its id alone, so that a shell added or deleted
// changes the runs of its neighbours only, never where the runs after them begin.
bool EndsRun(int id, std::size_t length) {
    std::uint32_t x = static_cast<std::uint32_t>(id);
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return (x & (length - 1)) == 0;
}

// One placement each, under the same matrix.
bool SamePlacement(const std::vector<ktPlacement>& a, const std::vector<ktPlacement>& b) {
    if (a.size() != 1 || b.size() != 1) return false;
    const double* m = a[0].matrix.Data();
    return std::equal(m, m + 16, b[0].matrix.Data());
}

bool SamePoint(const znVector& a, const znVector& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The members' keys cover the shells and their order.
std::uint64_t RunKey(const std::vector<std::uint64_t>& keys) {
    if (keys.size() == 1) return keys[0];
    KeyHash h;
    for (std::uint64_t k : keys) h.Add(k);
    return h.Value();
}

}  // namespace

std::vector<ktScene::Run> ktScene::ShellRuns(const std::vector<const znShell*>& shells,
                                             std::uint64_t sceneKey) {
    const std::size_t length = RunLength(shells.size());
    std::vector<Run> runs;
    std::vector<std::uint64_t> keys;
    for (std::size_t i = 0; i < shells.size(); ++i) {
        Run one;
        one.begin = i;
        one.end = i + 1;
        ShellState& state = StateOf(shells[i]);
        // The faces' normals are smoothed by the shell's crease angle, which no setter tells of.
        const std::uint64_t crease = CreaseKey(shells[i]);
        if (state.crease != crease) {
            if (state.crease != 0)
                for (const znFace* f = shells[i]->FaceRing(); f != nullptr; f = f->Next()) faceDisplays_.erase(f);
            state.crease = crease;
        }
        KeyHash key;
        key.Add(ShellKey(shells[i], sceneKey));
        key.Add(state.version);
        one.key = key.Value();
        one.elements = state.count[0] + state.count[1] + state.count[2];
        one.pass = ShellPass(shells[i]);
        one.anchor = state.anchor;
        one.placements = DrawnPlacements(shells[i]);
        Run* last = runs.empty() ? nullptr : &runs.back();
        if (last != nullptr && length > 1 && !EndsRun(shells[i - 1]->Id(), length) && last->pass == one.pass &&
            SamePoint(last->anchor, one.anchor) && SamePlacement(last->placements, one.placements) &&
            last->elements + one.elements <= kRunElements) {
            last->end = one.end;
            last->elements += one.elements;
            keys.push_back(one.key);
            continue;
        }
        if (last != nullptr) last->key = RunKey(keys);
        keys.assign(1, one.key);
        runs.push_back(std::move(one));
    }
    if (!runs.empty()) runs.back().key = RunKey(keys);
    return runs;
}

void ktScene::DrawFamily(Family family, bool blend) {
    znModel* model = CurrentModel();
    const int passes = family == kFaces ? 2 : 1;
    if (rebuild_[family] == 0) {
        for (int pass = 1; pass <= passes; ++pass) {
            if (pass == 2 && blend) Blending(true);
            for (int id : order_[family]) {
                const auto it = shellLists_.find(id);
                if (it == shellLists_.end() || it->second.list[family] == 0) continue;
                if (family == kFaces && (it->second.blended ? 2 : 1) != pass) continue;
                const unsigned list = it->second.list[family];
                DrawPlaced(it->second.placements, true, it->second.anchor[family], [list] { glCallList(list); });
            }
            if (pass == 2 && blend) Blending(false);
        }
        return;
    }

    // Rebuild: runs gone from the model lose this family's list; changed ones compile
    // theirs again, the others replay.
    TakeChanges();
    std::vector<const znShell*> shells;
    if (model != nullptr)
        for (const znShell* s = model->FirstShell(); s != nullptr; s = s->Next()) shells.push_back(s);
    const std::uint64_t sceneKey = SceneKey();
    FrameKeys& frame = frameKeys_;
    if (!frame.filled || frame.sceneKey != sceneKey || frame.shells != shells) {
        // Shells gone from the model leave nothing behind that a new one could be taken for.
        if (shellStates_.size() > shells.size()) {
            const std::unordered_set<const znShell*> live(shells.begin(), shells.end());
            std::erase_if(shellStates_, [&live](const auto& s) { return live.count(s.first) == 0; });
        }
        frame.runs = ShellRuns(shells, sceneKey);
        frame.shells = shells;
        frame.sceneKey = sceneKey;
        // Outside a frame (a pick) nothing else would use them.
        frame.filled = frame.open;
    }
    const std::vector<Run>& runs = frame.runs;
    std::set<int> heads;
    for (const Run& r : runs) heads.insert(shells[r.begin]->Id());
    for (auto it = shellLists_.begin(); it != shellLists_.end();) {
        if (heads.count(it->first) == 0 && it->second.list[family] != 0) {
            glDeleteLists(it->second.list[family], 1);
            it->second.list[family] = 0;
            ReleasePieces(it->second.pieces[family]);
        }
        const ShellLists& l = it->second;
        it = l.list[0] == 0 && l.list[1] == 0 && l.list[2] == 0 && heads.count(it->first) == 0
                 ? shellLists_.erase(it)
                 : std::next(it);
    }
    bool complete = true;
    std::vector<int> order;
    order.reserve(runs.size());
    for (const Run& r : runs) order.push_back(shells[r.begin]->Id());
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    for (int pass = 1; pass <= passes; ++pass) {
        if (pass == 2 && blend) Blending(true);
        for (const Run& r : runs) {
            if ((family == kFaces ? r.pass : 1) != pass) continue;
            ShellLists& l = shellLists_[shells[r.begin]->Id()];
            l.placements = r.placements;
            if (family == kFaces) l.blended = pass == 2;
            if (l.list[family] != 0 && l.key[family] == r.key) {
                const unsigned list = l.list[family];
                DrawPlaced(l.placements, true, l.anchor[family], [list] { glCallList(list); });
                continue;
            }
            // A list compiled again may stand somewhere else.
            const znVector& anchor = r.anchor;
            const znShell* lone = r.end - r.begin == 1 ? shells[r.begin] : nullptr;
            // A large shell's list calls its pieces, compiled first: lists do not nest.
            const bool pieces = lone != nullptr && StateOf(lone).count[family] > pieceElements &&
                                CompilePieces(family, lone, anchor, l, ShellKey(lone, sceneKey));
            if (!pieces) ReleasePieces(l.pieces[family]);
            const auto drawRun = [&] {
                if (pieces) return CallPieces(family, lone, anchor, l.pieces[family]);
                long names = 0;
                for (std::size_t i = r.begin; i < r.end; ++i) names += DrawShell(family, shells[i], anchor);
                return names;
            };
            if (l.list[family] == 0) l.list[family] = glGenLists(1);
            if (l.list[family] == 0) {
                complete = false;
                DrawPlaced(l.placements, true, anchor, [&] { drawRun(); });
                continue;
            }
            // A list left open by a throw would swallow every later GL call.
            struct ListGuard {
                ~ListGuard() { glEndList(); }
            };
            {
                glNewList(l.list[family], GL_COMPILE);
                const ListGuard guard;
                ++listCount.compiled;
                listCount.shells += static_cast<long>(r.end - r.begin);
                if (mode == GL_SELECT) ++listCount.inSelection;
                l.key[family] = r.key;
                l.anchor[family] = anchor;
                l.names[family] = drawRun();
            }
            // Drawn once per placement, each under its own matrix.
            const unsigned list = l.list[family];
            DrawPlaced(l.placements, true, anchor, [list] { glCallList(list); });
        }
        if (pass == 2 && blend) Blending(false);
    }
    glFinish();
    order_[family] = order;
    if (complete) {
        rebuild_[family] = 0;
        dirty_[family].clear();
    }
}

long ktScene::DrawShell(Family family, const znShell* shell, const znVector& anchor) const {
    switch (family) {
        case kFaces:
            return DrawShellFaces(shell, anchor);
        case kEdges:
            return DrawShellEdges(shell, anchor);
        default:
            return DrawShellVertices(shell, anchor);
    }
}

ktScene::FaceSetup ktScene::ShellFaceSetup(const znShell* shell) const {
    FaceSetup setup;
    znShell* partner = nullptr;
    const int role = GetPairShell(shell, &partner);
    setup.rounded = role != 0;
    setup.source = setup.rounded && partner != nullptr ? partner : shell;
    ShellMaterial(setup.source, setup.material);
    setup.texture = GetTextureId(setup.source);
    // Without a material of the shell's own, a face may name a table entry of its own.
    setup.faceMaterials = setup.texture == 0 && !HasOwnMaterial(setup.source);
    // A control shell under its rounded partner stays pickable but is never seen.
    setup.hidden = !setup.rounded && partner != nullptr;
    if (setup.texture != 0) DefaultMaterial(setup.material, 1);
    return setup;
}

void ktScene::BeginShellFaces(const FaceSetup& setup, const znVector& anchor) const {
    glPushName(setup.rounded ? 0 : 38);
    if (setup.hidden) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
    }
    ApplyMaterial(setup.material);
    // Texturing may be on for table pictures alone: a shell's texture keeps to its option.
    const_cast<ktScene*>(this)->BindTexture(options_[4] != 0 ? setup.texture : 0, anchor);
}

void ktScene::EndShellFaces(const FaceSetup& setup) const {
    if (setup.hidden) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
    }
    glPopName();
}

long ktScene::DrawShellFaces(const znShell* shell, const znVector& anchor) const {
    const FaceSetup setup = ShellFaceSetup(shell);
    BeginShellFaces(setup, anchor);
    const long names = DrawFaceRange(setup, shell->FaceRing(), -1, anchor);
    EndShellFaces(setup);
    return names;
}

long ktScene::DrawFaceRange(const FaceSetup& setup, const znFace* first, long count, const znVector& anchor) const {
    const ktSceneMaterial& m = setup.material;
    long names = 0;
    bool applied = false;  // a face's own material is in force
    for (const znFace* f = first; f != nullptr && count != 0; f = f->Next(), --count) {
        const znSurface* surface = f->Surface();
        if (surface == nullptr) continue;
        glPushName(setup.rounded ? 0 : Name(f));
        ++names;
        ktSceneTexture* picture = setup.faceMaterials && TablePictures() ? TableTexture(f) : nullptr;
        if (setup.faceMaterials) {
            ktSceneMaterial fm = m;
            if (picture != nullptr) {
                // The picture's colours take the place of the diffuse colour.
                GetTableMaterial(setup.source, f, fm);
                fm.diffuse[0] = fm.diffuse[1] = fm.diffuse[2] = 1.0;
                ApplyMaterial(fm);
                applied = true;
            } else if (MaterialIndex(f) > 0 && GetTableMaterial(setup.source, f, fm) != 0) {
                ApplyMaterial(fm);
                applied = true;
            } else if (applied) {
                ApplyMaterial(m);
                applied = false;
            }
        }
        // A face the kernel cannot mesh is skipped like a degenerate one.
        try {
            const FaceDisplay* display = DisplayOf(f, picture != nullptr);
            if (display != nullptr && display->drawable) {
                if (picture != nullptr) ktBindTableTexture(*picture, display->coords, anchor);
                DrawDisplay(display->calls, anchor);
            }
        } catch (const znError&) {
        } catch (const std::bad_alloc&) {
        }
        if (picture != nullptr) glBindTexture(GL_TEXTURE_2D, 0);
        glPopName();
    }
    // A piece hands the shell's material on to the next, as the faces of one list would.
    if (applied && count >= 0) ApplyMaterial(m);
    return names;
}

namespace {

// Pushes each element's name around its drawing (0 on a rounded shell, which is never
// picked), for count elements of the ring from first (-1: to its end); elements draws
// skips draw nothing. Returns the number of element names pushed.
template <class T, class Draws, class Draw>
long DrawNamedRange(bool rounded, T* first, long count, Draws draws, Draw draw) {
    long names = 0;
    for (T* e = first; e != nullptr && count != 0; e = e->Next(), --count) {
        if (!draws(e)) continue;
        glPushName(rounded ? 0 : Name(e));
        ++names;
        try {
            draw(e);
        } catch (const znError&) {
        } catch (const std::bad_alloc&) {
        }
        glPopName();
    }
    return names;
}

bool HasCurve(const znEdge* e) { return e->Curve() != nullptr; }
bool Always(const znVertex*) { return true; }

long DrawEdgeRange(bool rounded, const znEdge* first, long count, const znVector& anchor) {
    return DrawNamedRange(rounded, first, count, HasCurve, [&anchor](const znEdge* e) { DrawPolyline(e, anchor); });
}

long DrawVertexRange(bool rounded, const znVertex* first, long count, const znVector& anchor) {
    return DrawNamedRange(rounded, first, count, Always, [&anchor](const znVertex* v) {
        glPointSize(FewEdges(v) ? 4.0f : 1.0f);
        glBegin(GL_POINTS);
        Vertex(v->Position(), anchor);
        glEnd();
    });
}

// The kind for the shell's elements (0 on a rounded shell) around draw.
template <class Draw>
long DrawKind(bool rounded, GLuint kind, Draw draw) {
    glPushName(rounded ? 0 : kind);
    const long names = draw();
    glPopName();
    return names;
}

}  // namespace

bool ktScene::ShellLineColour(const znShell* shell) const {
    const bool rounded = GetPairShell(shell, nullptr) != 0;
    double c[3];
    GetLineColor(c[0], c[1], c[2]);
    if (rounded)
        for (double& v : c) v *= 0.5;
    SetColor3(c);
    return rounded;
}

long ktScene::DrawShellEdges(const znShell* shell, const znVector& anchor) const {
    const bool rounded = ShellLineColour(shell);
    return DrawKind(rounded, 36, [&] { return DrawEdgeRange(rounded, shell->EdgeRing(), -1, anchor); });
}

long ktScene::DrawShellVertices(const znShell* shell, const znVector& anchor) const {
    const bool rounded = ShellLineColour(shell);
    const long names =
        DrawKind(rounded, 33, [&] { return DrawVertexRange(rounded, shell->VertexRing(), -1, anchor); });
    glPointSize(1.0f);
    return names;
}

// ---- pieces of large shells ---------------------------------------------------------------

long ktScene::pieceElements = 4096;

namespace {

// The elements a piece holds on average (a power of two), a quarter of what makes a shell
// large: 1024, so that a piece compiles in about a millisecond and holds more than the few
// dozen elements Mesa packs into one store. A piece holds four times that at most.
std::size_t PieceLength() {
    std::size_t length = 1;
    while (static_cast<long>(length) * 8 <= ktScene::pieceElements) length *= 2;
    return length;
}

const znElem* FirstOf(int family, const znShell* shell) {
    if (family == 0) return shell->FaceRing();
    if (family == 1) return shell->EdgeRing();
    return shell->VertexRing();
}

const znElem* NextOf(int family, const znElem* e) {
    if (family == 0) return static_cast<const znFace*>(e)->Next();
    if (family == 1) return static_cast<const znEdge*>(e)->Next();
    return static_cast<const znVertex*>(e)->Next();
}

}  // namespace

bool ktScene::CompilePieces(Family family, const znShell* shell, const znVector& anchor, ShellLists& l,
                            std::uint64_t shellKey) {
    KeyHash base;
    base.Add(shellKey);
    base.Add(StateOf(shell).whole);
    base.Add(anchor);
    base.Add(static_cast<int>(family));
    // Cut where an element's id says, so that elements added or taken out change the
    // pieces round them only; a piece is compiled again when its elements or their order
    // changed, or one of them did.
    struct Cut {
        const znElem* first = nullptr;
        long count = 0;
        KeyHash signature;
        bool changed = false;
    };
    std::vector<Cut> cuts;
    const std::size_t length = PieceLength();
    const long longest = 4 * static_cast<long>(length);
    Cut cut;
    for (const znElem* e = FirstOf(family, shell); e != nullptr; e = NextOf(family, e)) {
        if (cut.count == 0) {
            cut = Cut();
            cut.first = e;
            cut.signature = base;
        }
        cut.signature.Add(e);
        cut.signature.Add(e->Id());
        if (!cut.changed) {
            if (family == kFaces) {
                const auto it = faceDisplays_.find(e);
                cut.changed = it == faceDisplays_.end() || it->second.id != e->Id();
            } else {
                cut.changed = dirty_[family].count(e) != 0;
            }
        }
        if (++cut.count >= longest || EndsRun(e->Id(), length)) {
            cuts.push_back(cut);
            cut.count = 0;
        }
    }
    if (cut.count > 0) cuts.push_back(cut);

    std::vector<Piece>& old = l.pieces[family];
    std::unordered_map<std::uint64_t, std::size_t> bySignature;
    for (std::size_t i = 0; i < old.size(); ++i) bySignature.emplace(old[i].signature, i);
    std::vector<bool> kept(old.size(), false);
    std::vector<Piece> now;
    now.reserve(cuts.size());
    const bool rounded = GetPairShell(shell, nullptr) != 0;
    const FaceSetup setup = family == kFaces ? ShellFaceSetup(shell) : FaceSetup();
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    bool made = true;
    for (const Cut& c : cuts) {
        Piece p;
        p.signature = c.signature.Value();
        const auto it = bySignature.find(p.signature);
        if (it != bySignature.end() && !kept[it->second]) {
            kept[it->second] = true;
            p = old[it->second];
            if (!c.changed) {
                now.push_back(p);
                continue;
            }
        }
        if (p.list == 0) p.list = glGenLists(1);
        if (p.list == 0) {
            made = false;
            break;
        }
        now.push_back(p);
        struct ListGuard {
            ~ListGuard() { glEndList(); }
        };
        glNewList(p.list, GL_COMPILE);
        const ListGuard guard;
        ++listCount.pieces;
        if (mode == GL_SELECT) ++listCount.inSelection;
        switch (family) {
            case kFaces:
                now.back().names = DrawFaceRange(setup, static_cast<const znFace*>(c.first), c.count, anchor);
                break;
            case kEdges:
                now.back().names = DrawEdgeRange(rounded, static_cast<const znEdge*>(c.first), c.count, anchor);
                break;
            default:
                now.back().names = DrawVertexRange(rounded, static_cast<const znVertex*>(c.first), c.count, anchor);
                break;
        }
    }
    for (std::size_t i = 0; i < old.size(); ++i)
        if (!kept[i] && old[i].list != 0) glDeleteLists(old[i].list, 1);
    old = std::move(now);
    if (!made) ReleasePieces(old);
    return made;
}

long ktScene::CallPieces(Family family, const znShell* shell, const znVector& anchor,
                         const std::vector<Piece>& pieces) const {
    const auto calls = [&pieces] {
        long names = 0;
        for (const Piece& p : pieces) {
            glCallList(p.list);
            names += p.names;
        }
        return names;
    };
    if (family == kFaces) {
        const FaceSetup setup = ShellFaceSetup(shell);
        BeginShellFaces(setup, anchor);
        const long names = calls();
        EndShellFaces(setup);
        return names;
    }
    const bool rounded = ShellLineColour(shell);
    const long names = DrawKind(rounded, family == kEdges ? 36 : 33, calls);
    if (family == kVertices) glPointSize(1.0f);
    return names;
}

void ktScene::ReleaseLists() {
    for (auto& [id, l] : shellLists_) {
        for (unsigned& list : l.list)
            if (list != 0) glDeleteLists(list, 1);
        for (std::vector<Piece>& pieces : l.pieces) ReleasePieces(pieces);
    }
    shellLists_.clear();
    for (auto& o : order_) o.clear();
    for (int& r : rebuild_) r = 1;
    // What the lists were made from goes with them, and the watch until the next frame: a
    // read that follows runs unwatched.
    ForgetDisplays();
    changes_.reset();
    forget_ = true;
}

void ktScene::ReleasePieces(std::vector<Piece>& pieces) {
    for (const Piece& p : pieces)
        if (p.list != 0) glDeleteLists(p.list, 1);
    pieces.clear();
}

const ktScene::FaceDisplay* ktScene::DisplayOf(const znFace* face, bool textured) const {
    const auto it = faceDisplays_.find(face);
    if (it != faceDisplays_.end() && it->second.id == face->Id() && it->second.textured == textured)
        return &it->second;
    FaceDisplay d;
    d.id = face->Id();
    d.textured = textured;
    for (const znLoop* l = face->LoopRing(); l != nullptr; l = l->Next()) {
        const znHalfEdge* first = l->FirstHalfEdge();
        const znHalfEdge* he = first;
        for (int guard = 0; he != nullptr && guard < 1000000; ++guard) {
            if (he->Vertex() != nullptr) d.corners.push_back(he->Vertex()->Id());
            he = he->Next();
            if (he == first) break;
        }
    }
    ++listCount.meshed;
    try {
        if (DrawableBoundary(face)) {
            znPolygon mesh;
            FaceDisplayMesh(*face, mesh, textured ? 1 : 0);
            d.coords = mesh.TexCoords().Size() > 0;
            RecordMesh(mesh, d.calls);
            d.drawable = true;
        }
    } catch (const znError&) {
        // Drawn as nothing until it changes, as each frame would find it.
        d.calls.clear();
        d.drawable = false;
    }
    FaceDisplay& kept = faceDisplays_[face];
    kept = std::move(d);
    return &kept;
}

long ktScene::NamesDrawn(int kind) const {
    const int family = kind == 33 ? kVertices : kind == 36 ? kEdges : kFaces;
    long n = 0;
    for (const auto& [id, l] : shellLists_)
        n += l.names[family] * static_cast<long>(std::max<std::size_t>(1, l.placements.size()));
    // Shells drawn without a list, or not yet compiled, count by the model.
    if (const znModel* model = CurrentModel())
        for (const znShell* s = model->FirstShell(); s != nullptr; s = s->Next()) {
            long k = 0;
            if (family == kVertices)
                for (const znVertex* v = s->VertexRing(); v != nullptr; v = v->Next()) ++k;
            else if (family == kEdges)
                for (const znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next()) ++k;
            else
                for (const znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) ++k;
            n += k * static_cast<long>(DrawnPlacements(s).size());
        }
    return n;
}

// ---- selection and overlays ---------------------------------------------------------------

namespace {

void HighlightLoop(const znLoop* l, const znVector& anchor) {
    const znHalfEdge* first = l != nullptr ? l->FirstHalfEdge() : nullptr;
    const znHalfEdge* he = first;
    while (he != nullptr) {
        if (he->Edge() != nullptr) DrawPolyline(he->Edge(), anchor);
        he = he->Next();
        if (he == first) break;
    }
}

void Highlight(const znElem* e, const znVector& anchor) {
    switch (e->Type()) {
        case 33: {
            glBegin(GL_POINTS);
            Vertex(static_cast<const znVertex*>(e)->Position(), anchor);
            glEnd();
            break;
        }
        case 36:
            DrawPolyline(static_cast<const znEdge*>(e), anchor);
            break;
        case 38:
            HighlightLoop(static_cast<const znFace*>(e)->OuterLoop(), anchor);
            break;
        case 40:
            for (const znEdge* ed = static_cast<const znShell*>(e)->EdgeRing(); ed != nullptr; ed = ed->Next())
                DrawPolyline(ed, anchor);
            break;
        default:
            break;
    }
}

}  // namespace

int ktScene::DrawSelection(const znArray<znElem*>* list) {
    if (list == nullptr) return 0;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(2.0f);
    glPointSize(4.0f);
    glColor3d(1.0, 0.0, 0.0);
    for (int i = list->Size() - 1; i >= 0; --i) {
        const znElem* e = (*list)[i];
        if (e == nullptr) continue;
        try {
            // Where the user sees it: under every placement of its shell.
            DrawPlacedElement(e, [e](const znVector& anchor) { Highlight(e, anchor); });
        } catch (const znError&) {
        }
    }
    glLineWidth(1.0f);
    glPointSize(1.0f);
    return 0;
}

int ktScene::DrawOverlays() {
    for (ktSceneDrawable* d : std::vector<ktSceneDrawable*>(drawables_)) d->Draw();
    return 0;
}

int ktScene::AddDrawable(ktSceneDrawable* drawable) {
    if (drawable != nullptr && std::find(drawables_.begin(), drawables_.end(), drawable) == drawables_.end())
        drawables_.push_back(drawable);
    return 0;
}

int ktScene::RemoveDrawable(ktSceneDrawable* drawable) {
    const auto it = std::find(drawables_.begin(), drawables_.end(), drawable);
    if (it != drawables_.end()) drawables_.erase(it);
    return 0;
}

int ktScene::ClearDrawables() {
    drawables_.clear();
    return 0;
}

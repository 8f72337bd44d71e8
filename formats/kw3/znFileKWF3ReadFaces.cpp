// KWF3 reading: what a shell's faces carry beyond their loops, read once the shell is
// built: references, the each-face flag, texture transforms and projections, corner
// texture coordinates and surface components.
//
// A Faces element gives its Face members defaults: a reference or transform a Face
// leaves out is its group's. A face is found again through the vertices of its ix, as the
// builder made it; a Face whose loop names no face is passed over, since nothing of it
// can be placed. Corners that name one UV entry share one coordinate value, as they did
// when written.
//
// Components hold geometry the libraries of this level cannot build: what they name is
// checked first, so that a document that names what it does not have is a format error
// whatever the library can do, and only then is the library asked.
#include <xercesc/dom/DOMElement.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "znAtData.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileKWF3Read.h"
#include "znHalfEdge.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znKWF3SceneNames.h"
#include "znKWF3ShellNames.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znPoint.h"
#include "znReadRefusal.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znFileKWF3Read";
constexpr int kLineTexIndex = 1810;
constexpr int kLineComponentIndex = 1820;
constexpr int kLineSurfaceDerivatives = 1830;
constexpr int kLineSingularTransform = 1840;

// Matrices and centres this close to the identity and the origin are none.
constexpr double kIdentityTolerance = 1e-9;
constexpr double kZeroCentre = 1e-6;
// The longest walk around one vertex; a ring that does not close within it is left.
constexpr int kMostCorners = 1 << 20;

using xercesc::DOMElement;

bool NoTransform(const znMatrix& matrix, const znVector& centre) {
    return matrix.IsIdentity(kIdentityTolerance) != 0 && centre.IsZero(kZeroCentre) != 0;
}

bool NoProjection(const znMatrix& matrix) {
    return matrix.IsIdentity(kIdentityTolerance) != 0 && matrix.Kind() == 0;
}

// What a Faces element gives its members.
struct FaceDefaults {
    int material = 0;
    int texture = 0;
    int link = 0;
    znMatrix transform;
    znVector centre;
    znMatrix projection;
};

znArray<int> IntList(const DOMElement* element, const char16_t* name) {
    znArray<int> values;
    znKWF3::ReadIntList(znKWF3::Attribute(element, name), &values, nullptr, 0);
    return values;
}

// The full parameter list of a component: 0, the interior values, 1.
znArray<double> FullParameters(const DOMElement* element, const char16_t* name) {
    znArray<double> values;
    values.Append(0.0);
    znKWF3::ReadDoubleList(znKWF3::Attribute(element, name), &values, nullptr, 0);
    values.Append(1.0);
    return values;
}

// The points a component's index list names: vertex points below the vertex count where
// they are allowed, extra points from it on. znErrInvFormat for an index naming neither.
znArray<znVector> ComponentPoints(const znFileKWF3Read::ShellState& state,
                                  const DOMElement* element, const char16_t* name,
                                  bool vertices) {
    const znArray<int> indices = IntList(element, name);
    const int n = state.points.Size();
    znArray<znVector> points;
    for (int k = 0; k < indices.Size(); ++k) {
        const int i = indices[k];
        if (i >= 0 && i < n && vertices && state.points[i] != nullptr) {
            points.Append(state.points[i]->Position());
            continue;
        }
        if (i < n || i - n >= state.extraPoints.Size())
            znRefuse<znErrInvFormat>(kUnit, kLineComponentIndex,
                                     "index " + std::to_string(i) +
                                         " names no point of the shell's XYZ list that it "
                                         "may use");
        points.Append(state.extraPoints[i - n]);
    }
    return points;
}

znArray<znVector> Copies(const znVector& v, int count) {
    znArray<znVector> out;
    for (int i = 0; i < count; ++i)
        out.Append(v);
    return out;
}

// Sets value as the corner coordinate of every corner of face at the vertex of point.
void SetCornersAt(const znPoint* point, const znFace* face, const znAtDataPtr& value) {
    const auto* vertex = point != nullptr ? static_cast<const znVertex*>(point->Link()) : nullptr;
    znHalfEdge* start = vertex != nullptr ? vertex->HalfEdge() : nullptr;
    znHalfEdge* h = start;
    for (int n = 0; h != nullptr && n < kMostCorners; ++n) {
        if (h->Loop() != nullptr && h->Loop()->Face() == face) h->SetAttr(value.Get(), 0);
        if (h->Mate() == nullptr) return;
        h = h->Mate()->Next();
        if (h == start) return;
    }
}

}  // namespace

// ---- texture transforms and projections -----------------------------------------------

void znFileKWF3Read::ReadTextureTransform(const DOMElement* parent, znMatrix& matrix,
                                          znVector& centre) {
    const DOMElement* element = znKWF3::FirstChildElement(parent, znKWF3::kTextureTransformElement);
    if (element == nullptr) return;
    const znReadPlace place(znKWF3::ElementPlace, element);
    if (const char16_t* text = znKWF3::FindAttribute(element, znKWF3::kCenterAttr)) {
        double u = 0.0;
        double v = 0.0;
        znKWF3::ParseDouble2(std::u16string_view(text), u, v);
        centre = znVector(u, v, 0.0);
    }
    double angle = 0.0;
    if (const char16_t* text = znKWF3::FindAttribute(element, znKWF3::kRotationAttr))
        angle = znKWF3::ParseDouble(std::u16string_view(text));
    double scale[2] = {1.0, 1.0};
    if (const char16_t* text = znKWF3::FindAttribute(element, znKWF3::kScaleAttr))
        znKWF3::ParseDouble2(std::u16string_view(text), scale[0], scale[1]);
    double move[2] = {0.0, 0.0};
    if (const char16_t* text = znKWF3::FindAttribute(element, znKWF3::kTranslationAttr))
        znKWF3::ParseDouble2(std::u16string_view(text), move[0], move[1]);
    // Scaled and turned about the centre, then moved.
    try {
        matrix.Translate(-centre);
        matrix.Scale3(scale[0], scale[1], 1.0);
        if (angle != 0.0) matrix.Rotate(znVector(0.0, 0.0, 1.0), angle);
        matrix.Translate(centre);
        matrix.Translate(znVector(move[0], move[1], 0.0));
    } catch (const znErrInvMatrix&) {
        // A scale of 0 folds the texture onto a line: no mapping the file could mean.
        znRefuse<znErrInvFormat>(kUnit, kLineSingularTransform,
                                 "a scale of 0 folds the texture onto a line");
    }
}

int znFileKWF3Read::ReadTextureProjection(const DOMElement* parent, znMatrix& matrix) {
    const DOMElement* element =
        znKWF3::FirstChildElement(parent, znKWF3::kTextureProjectionElement);
    if (element == nullptr) return matrix.Kind();
    const znReadPlace place(znKWF3::ElementPlace, element);
    matrix = znMatrix();
    ReadTransform(element, matrix, true);
    return matrix.Kind();
}

// ---- components -----------------------------------------------------------------------

namespace {

// The surface of an SfCmp onto its face. The grid is completed as the element's reduced
// forms say (one point and two derivatives: a parallelogram; a row and one v derivative:
// the row swept along it); a component without points stands for the face's own surface
// and adds nothing to a face whose surface is the kernel's.
void ReadSurfaceComponent(const znFileKWF3Read& reader, const DOMElement* component,
                          znFace* face) {
    const znReadPlace place(znKWF3::ElementPlace, component);
    const znFileKWF3Read::ShellState& state = reader.shellState;
    znArray<double> u = FullParameters(component, znKWF3::kSurfaceUAttr);
    znArray<double> v = FullParameters(component, znKWF3::kSurfaceVAttr);
    znArray<znVector> p = ComponentPoints(state, component, znKWF3::kComponentPointsAttr, true);
    znArray<znVector> du = ComponentPoints(state, component, znKWF3::kSurfaceDuAttr, false);
    znArray<znVector> dv = ComponentPoints(state, component, znKWF3::kSurfaceDvAttr, false);
    znArray<znVector> duv = ComponentPoints(state, component, znKWF3::kSurfaceDuvAttr, false);

    if (p.Size() == 0) {
        const znSurface* own = face->Surface();
        if (own == nullptr || own->IsOwned() != 0 || own->Data() == nullptr) return;
        const double corners[4][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}};
        for (const auto& at : corners) {
            znVector point;
            own->Evaluate(at[0], at[1], &point, nullptr, nullptr, nullptr);
            p.Append(point);
        }
    } else if (p.Size() == 1) {
        if (du.Size() == 0 || dv.Size() == 0)
            znRefuse<znErrInvFormat>(kUnit, kLineSurfaceDerivatives,
                                     "a surface of one point needs both its derivatives");
        const znVector p0 = p[0];
        const znVector a = du[0];
        const znVector b = dv[0];
        p = znArray<znVector>();
        for (const znVector& corner : {p0, p0 + a, p0 + b, p0 + a + b})
            p.Append(corner);
        du = Copies(a, 4);
        dv = Copies(b, 4);
    } else if (dv.Size() == 1) {
        const znVector b = dv[0];
        const int n = p.Size();
        for (int i = 0; i < n; ++i)
            p.Append(p[i] + b);
        for (int i = 0; i < n && i < du.Size(); ++i)
            du.Append(du[i]);
        dv = Copies(b, 2 * n);
    }

    const std::intptr_t words[8] = {reinterpret_cast<std::intptr_t>(&u),
                                    reinterpret_cast<std::intptr_t>(&v),
                                    reinterpret_cast<std::intptr_t>(&p),
                                    reinterpret_cast<std::intptr_t>(&du),
                                    reinterpret_cast<std::intptr_t>(&dv),
                                    reinterpret_cast<std::intptr_t>(&duv),
                                    0,
                                    0};
    znSurface surface;
    // The libraries of this level have no grid surface: znErrNoModule.
    surface.SetByAbsentModuleOp(words);
    znShell* shell = face->Shell();
    if (const znSs* ss = shell->SurfaceSet(); ss != nullptr && ss->ShapeKind() == 1)
        zn_World->Euler()->SetShellShape(shell, -1, 2);
    zn_World->Euler()->RetieSurface(face, &surface);
}

}  // namespace

znEdge* znFileKWF3Read::ReadCurveComponent(const DOMElement* component, znEdge* edge,
                                           const znPoint* start, const znPoint* end) {
    const znReadPlace place(znKWF3::ElementPlace, component);
    znArray<znVector> points;
    points.Append(start->Position());
    const znArray<znVector> inner =
        ComponentPoints(shellState, component, znKWF3::kComponentPointsAttr, false);
    for (int i = 0; i < inner.Size(); ++i)
        points.Append(inner[i]);
    points.Append(end->Position());
    znArray<znVector> tangents =
        ComponentPoints(shellState, component, znKWF3::kCurveTangentsAttr, false);
    znArray<double> parameters = FullParameters(component, znKWF3::kCurveParamsAttr);

    const std::intptr_t words[7] = {reinterpret_cast<std::intptr_t>(&parameters),
                                    reinterpret_cast<std::intptr_t>(&points),
                                    reinterpret_cast<std::intptr_t>(&tangents),
                                    0,
                                    0,
                                    0,
                                    0};
    znCurve curve;
    // The libraries of this level have no interpolating curve: znErrNoModule.
    curve.SetByAbsentModuleOp(words);
    if (edge->FirstHalfEdge()->Vertex()->Point() != start) curve = curve.ReversedCopy();
    znShell* shell = edge->Shell();
    if (const znSs* ss = shell->SurfaceSet(); ss != nullptr && ss->ShapeKind() == 1)
        zn_World->Euler()->SetShellShape(shell, -1, 2);
    if (const znCs* cs = shell->GetCs(); cs != nullptr && cs->ShapeKind() <= 1)
        zn_World->Euler()->SetShellShape(shell, 2, -1);
    zn_World->Euler()->TieCurve(edge, &curve);
    return edge;
}

// ---- the face attribute pass ----------------------------------------------------------

namespace {

class FacePass {
  public:
    FacePass(znFileKWF3Read& reader, const DOMElement* shellElement)
        : reader_(reader), scene_(Scene()) {
        if (const DOMElement* uv = znKWF3::FirstChildElement(shellElement, znKWF3::kUVElement)) {
            const znReadPlace place(znKWF3::ElementPlace, uv);
            znKWF3::ParseVectorList(znKWF3::FirstChildText(uv), uv_, 2);
        }
        shared_.resize(static_cast<std::size_t>(uv_.Size()));
    }

    void Group(const DOMElement* faces) {
        const znReadPlace place(znKWF3::ElementPlace, faces);
        FaceDefaults group;
        reader_.GetSceneRefs(faces, ZN_KIND_FACE, &group.material, &group.texture, &group.link);
        znFileKWF3Read::ReadTextureTransform(faces, group.transform, group.centre);
        reader_.ReadTextureProjection(faces, group.projection);
        const bool groupGives = group.material != 0 || group.texture != 0 || group.link != 0;
        for (const DOMElement* face = znKWF3::FirstChildElement(faces, znKWF3::kFaceElement);
             face != nullptr; face = znKWF3::NextSiblingElement(face, znKWF3::kFaceElement)) {
            if (!reader_.IsNoGeometryFace(face) && (groupGives || Carries(face))) Face(face, group);
        }
    }

  private:
    // Whether a Face says anything of its own that this pass reads: without, and without
    // references from its group, its face stays as the builder made it, and is not looked
    // for.
    bool Carries(const DOMElement* element) const {
        return znKWF3::FirstChildElement(element) != nullptr ||
               znKWF3::FindAttribute(element, znKWF3::kIdAttr) != nullptr ||
               (uv_.Size() > 0 && znKWF3::FindAttribute(element, znKWF3::kTexIndexAttr) != nullptr);
    }

    void Face(const DOMElement* element, const FaceDefaults& group) {
        const znReadPlace place(znKWF3::ElementPlace, element);
        const znArray<int> ix = IntList(element, znKWF3::kIndexAttr);
        znFace* face = reader_.FindLoopFace(ix, 0);
        if (face == nullptr) return;
        znFileKWF3Read::ReadId(element, face);
        for (const DOMElement* component =
                 znKWF3::FirstChildElement(element, znKWF3::kSurfaceComponentElement);
             component != nullptr;
             component = znKWF3::NextSiblingElement(component, znKWF3::kSurfaceComponentElement))
            ReadSurfaceComponent(reader_, component, face);

        int material = 0;
        int texture = 0;
        int link = 0;
        reader_.GetSceneRefs(element, ZN_KIND_FACE, &material, &texture, &link);
        if (material == 0) material = group.material;
        if (texture == 0) texture = group.texture;
        if (link == 0) link = group.link;
        if (texture > 0) {
            int each = 0;
            if (const char16_t* text = znKWF3::FindAttribute(element, znKWF3::kEachFaceAttr))
                znKWF3::ReadIntList(std::u16string_view(text), nullptr, &each, 1);
            if (each != 0) texture = -texture;
        }
        znFileKWF3Read::ApplySceneIndices(face, material, texture, link);
        if (link != 0) reader_.ReadLinkPos(element, face);
        if (texture != 0 && scene_ != nullptr) Mapping(element, face, group);
        Corners(element, ix, face);
    }

    // A face's own transform and projection, or its group's where it has none.
    void Mapping(const DOMElement* element, znFace* face, const FaceDefaults& group) {
        znMatrix transform;
        znVector centre;
        znFileKWF3Read::ReadTextureTransform(element, transform, centre);
        if (NoTransform(transform, centre)) {
            transform = group.transform;
            centre = group.centre;
        }
        if (!NoTransform(transform, centre)) scene_->SetTextureTransform(face, transform, &centre);
        znMatrix projection;
        reader_.ReadTextureProjection(element, projection);
        if (NoProjection(projection)) projection = group.projection;
        if (!NoProjection(projection)) scene_->SetTextureProjection(face, projection);
    }

    // The corners named in tx take their UV entries; a vertex the loop passes twice takes
    // its last.
    void Corners(const DOMElement* element, const znArray<int>& ix, const znFace* face) {
        if (uv_.Size() == 0 || scene_ == nullptr) return;
        const znArray<int> tx = IntList(element, znKWF3::kTexIndexAttr);
        const znArray<znPoint*>& points = reader_.shellState.points;
        for (int i = 0; i < ix.Size() && i < tx.Size(); ++i) {
            if (ix[i] == -1 || tx[i] == -1) continue;
            if (tx[i] < 0 || tx[i] >= uv_.Size())
                znRefuse<znErrInvFormat>(kUnit, kLineTexIndex,
                                         "texture index " + std::to_string(tx[i]) +
                                             " names no entry: the shell's UV list holds " +
                                             std::to_string(uv_.Size()));
            if (ix[i] < 0 || ix[i] >= points.Size()) continue;
            SetCornersAt(points[ix[i]], face, Shared(tx[i]));
        }
    }

    const znAtDataPtr& Shared(int entry) {
        znAtDataPtr& value = shared_[static_cast<std::size_t>(entry)];
        if (!value) {
            if (!coordinateType_) coordinateType_ = zn_World->FindAttrType("H@TxtCrd");
            value = coordinateType_->Clone();
            const znVector uvw(uv_[entry][0], uv_[entry][1], 0.0);
            value->SetValues(&uvw, 1);
        }
        return value;
    }

    znFileKWF3Read& reader_;
    znSceneAttrModule* scene_;
    znArray<znVector> uv_;
    // One coordinate value per UV entry, made on first use from the registered type.
    std::vector<znAtDataPtr> shared_;
    znAtDataPtr coordinateType_;
};

}  // namespace

void znFileKWF3Read::ReadFaceAttributes(DOMElement* shellElement, znShell*) {
    FacePass pass(*this, shellElement);
    for (const DOMElement* faces = znKWF3::FirstChildElement(shellElement, znKWF3::kFacesElement);
         faces != nullptr; faces = znKWF3::NextSiblingElement(faces, znKWF3::kFacesElement))
        pass.Group(faces);
}

// The validating module's entries to the set builders and the face segments.
#include "znAtData.h"
#include "znBasic.h"
#include "znBasic0.h"
#include "znError.h"
#include "znEuler0.h"
#include "znHalfEdge.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znPolyline.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kSets = "znEuler0Sets";

znBasic& Basic() {
    znBasic* basic = zn_World != nullptr ? zn_World->Basic() : nullptr;
    if (basic == nullptr) throw znErrNoModule(kSets, 40);
    return *basic;
}

// The current model when the builders may work on it: one without a history, whose undo
// would not know the unrecorded shells.
znModel* BuildTarget() {
    znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    return model != nullptr && model->History() == nullptr ? model : nullptr;
}

// The half-edge of the face whose corners start at u, v and w, found around u; u's own
// half-edge when none matches.
znHalfEdge* CornerAt(znVertex* u, const znVertex* v, const znVertex* w) {
    znHalfEdge* first = u->HalfEdge();
    znHalfEdge* h = first;
    do {
        if (h->Next()->Vertex() == v && h->Next()->Next()->Vertex() == w) return h;
        h = h->Mate()->Next();
    } while (h != first);
    return first;
}

// The attribute type of corner texture coordinates when the mesh has some to give.
znAtDataPtr TexCoordType(const znPolygon& mesh) {
    return mesh.TexCoords().Size() > 0 ? zn_World->FindAttrType("H@TxtCrd") : znAtDataPtr();
}

// Every corner of the new faces (those of three corners or more) gets its texture coordinate.
void SetCornerTexCoords(const znPolygon& mesh, const znArray<znPoint*>& points,
                        const znAtDataPtr& type) {
    if (type.Get() == nullptr) return;
    const znArray<std::int32_t>& corners = mesh.PointRuns();
    const bool ownRuns = mesh.TexRuns().Size() == corners.Size();
    const znArray<std::int32_t>& tex = ownRuns ? mesh.TexRuns() : corners;
    const std::int32_t texCount = mesh.TexCoords().Size();
    int start = 0, end = 0;
    for (int from = 0; mesh.NextRun(from, start, end) > 0; from = end) {
        if (end - start < 3) continue;
        const auto vertexAt = [&](int k) {
            return static_cast<znVertex*>(points[corners[k]]->Link());
        };
        znHalfEdge* h = CornerAt(vertexAt(start), vertexAt(start + 1), vertexAt(start + 2));
        znHalfEdge* first = h;
        int k = start;
        do {
            const std::int32_t t = k < end ? tex[k] : -1;
            const znVector value = t >= 0 && t < texCount ? mesh.TexCoords()[t] : znVector();
            znAtDataPtr v = type->Clone();
            v->SetValues(&value, 1);
            h->SetAttr(v.Get(), 0);
            h = h->Next();
            ++k;
        } while (h != first);
    }
}

}  // namespace

znArray<znCs*> znEuler0::BuildFromPolylineSet(const znPolyline& set, int kind,
                                              znArray<znPoint*>* pointsOut) {
    znModel* model = BuildTarget();
    if (model == nullptr) return {};
    znArray<znPoint*> scratch;
    return Basic().BuildFromPolylineSet(set, kind, pointsOut != nullptr ? pointsOut : &scratch,
                                        model);
}

znArray<znSs*> znEuler0::BuildFromPolygonSet(const znPolygon& mesh, int kind,
                                             znArray<znPoint*>* pointsOut) {
    znModel* model = BuildTarget();
    if (model == nullptr) return {};
    znArray<znPoint*> scratch;
    znArray<znPoint*>& points = pointsOut != nullptr ? *pointsOut : scratch;
    const znAtDataPtr type = TexCoordType(mesh);
    znArray<znSs*> result = Basic().BuildFromPolygonSet(mesh, kind, &points, model);
    if (result.Size() > 0) SetCornerTexCoords(mesh, points, type);
    return result;
}

znArray<znSs*> znEuler0::BuildFromPolygonSetRecorded(const znPolygon& mesh, int kind,
                                                     znArray<znPoint*>* pointsOut) {
    znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr) return {};
    if (model->History() == nullptr) return BuildFromPolygonSet(mesh, kind, pointsOut);
    auto* basic = dynamic_cast<znBasic0*>(&Basic());
    if (basic == nullptr) throw znErrNoModule(kSets, 41);
    znArray<znPoint*> scratch;
    znArray<znPoint*>& points = pointsOut != nullptr ? *pointsOut : scratch;
    const znAtDataPtr type = TexCoordType(mesh);
    const znArray<znSs*> result = basic->BuildFromPolygonSetRecorded(mesh, kind, &points, model);
    if (result.Size() > 0) SetCornerTexCoords(mesh, points, type);
    return result;
}

void znEuler0::UpdateSegmentFlags(znShell* shell) {
    Basic().UpdateSegmentFlags(shell);
}

void znEuler0::BuildSegments(znShell* shell) {
    Basic().BuildSegments(shell);
}

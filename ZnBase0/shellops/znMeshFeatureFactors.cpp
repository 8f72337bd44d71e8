// The round factors of a finished control mesh: folds sharper than the pass angle get a
// half edge factor, smooth edges round fully, boundary corners and bends keep their shape,
// and the shell gets a half factor. Everything goes through the surface-shape module's
// setters, so the factors are recorded and linked partners learn of them.
#include <algorithm>
#include <cmath>

#include "znCurve.h"
#include "znEps.h"
#include "znMeshFeature.h"
#include "znSsOp.h"
#include "znSsOp0Edit.h"
#include "znQEMImpl.h"
#include "znShape.h"
#include "znShell.h"

namespace {

bool IsPlainFace(const znFace* f) {
    return f->Surface() != nullptr && f->LoopRing() != nullptr && f->LoopRing()->Next() == nullptr;
}

bool IsBoundary(const znHalfEdge* h) {
    return !qem::HasSurface(h) || !qem::HasSurface(h->Mate());
}

// The unit start tangent of h's curve along h, or zero.
znVector StartDirection(const znHalfEdge* h) {
    znCurve curve;
    h->GetCurve(curve);
    znVector t(0, 0, 0);
    if (curve.StartTangent(&t) == nullptr) return znVector(0, 0, 0);
    t.Normalize(zn_Eps->DistTol());
    return t;
}

}  // namespace

void znMeshFeature::SetRoundFactors(znShell* shell, double angle) {
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    const double r = zn_Eps->RelTol();
    const double d = zn_Eps->DistTol();
    const double edgeCos = std::cos(angle);
    const double vertexCos = std::cos(std::min(2.0 * angle, M_PI));
    // The face normals are kept under a scratch name that goes again with the Mark,
    // whether the pass finishes or not: a cancelled step would not take it away.
    znSsOp0Edit::Mark normals("F%");
    const char* normalName = normals.Name();

    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (!IsPlainFace(f)) continue;
        // Asked with an area, the loop leaves no normal cache behind on the face.
        double area = 0.0;
        const znVector n = f->LoopRing()->Normal(&area);
        if (n.IsZero(d) != 0) continue;
        qem::Put<znAtVector>(f, normalName, n);
        normals.Watch(f);
    }

    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        const znFace* f1 = e->FirstHalfEdge()->Face();
        const znFace* f2 = e->SecondHalfEdge()->Face();
        znVector na, nb;
        if (!IsPlainFace(f1) || !IsPlainFace(f2) || !qem::Get(f1, normalName, na) ||
            !qem::Get(f2, normalName, nb))
            continue;
        if (edgeCos - r > na * nb)
            ops.SetEdgeRoundFactor(e->Curve(), 0.5);
        else
            ops.ResetEdgeRoundFactor(e->Curve(), nullptr);
    }

    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        znHalfEdge* const first = v->HalfEdge();
        if (first == nullptr || first->Edge() == nullptr) {
            ops.ResetVertexRoundFactor(v->Point(), nullptr);
            continue;
        }
        int valence = 0, boundary = 0;
        const znHalfEdge* ends[2] = {nullptr, nullptr};
        const znHalfEdge* h = first;
        do {
            ++valence;
            if (IsBoundary(h)) {
                if (boundary < 2) ends[boundary] = h;
                ++boundary;
            }
            h = h->Mate()->Next();
        } while (h != first && h->Edge() != nullptr);

        if (valence == 2) {
            if (boundary == 2)
                ops.SetVertexRoundFactor(v->Point(), 0.0);
            else
                ops.ResetVertexRoundFactor(v->Point(), nullptr);
        } else if (boundary == 2) {
            const znVector t1 = StartDirection(ends[0]);
            const znVector t2 = StartDirection(ends[1]);
            if (t1.IsZero(d) != 0 || t2.IsZero(d) != 0)
                ops.SetVertexRoundFactor(v->Point(), 0.5);
            // Nearly straight on through the vertex: the boundary rounds smoothly there.
            else if (t1 * t2 < r - vertexCos)
                ops.ResetVertexRoundFactor(v->Point(), nullptr);
            else
                ops.SetVertexRoundFactor(v->Point(), 0.5);
        } else {
            ops.ResetVertexRoundFactor(v->Point(), nullptr);
        }
    }

    ops.SetShellRoundFactor(shell->SurfaceSet(), 0.5, 1);
}

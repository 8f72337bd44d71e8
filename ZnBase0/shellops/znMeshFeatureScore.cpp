// The quad score and the triangle corner labels of the triangle-to-quad pass.
#include <cmath>

#include "znEps.h"
#include "znMeshFeature.h"
#include "znQEMImpl.h"

namespace {

// Unit length, or exactly zero when within the distance tolerance.
znVector UnitOrZero(znVector v, double d) {
    v.Normalize(d);
    return v;
}

int LoopSize(const znHalfEdge* h0) {
    int n = 0;
    qem::ForLoop(const_cast<znHalfEdge*>(h0), [&n](znHalfEdge*) { ++n; });
    return n;
}

}  // namespace

int znMeshFeature::ScoreQuad(const znVector& p0, const znVector& p1, const znVector& p2,
                             const znVector& p3, double dihedralLimit, double cornerLimit,
                             double* score) {
    const double d = zn_Eps->DistTol();
    const double r = zn_Eps->RelTol();
    const znVector e[4] = {UnitOrZero(p1 - p0, d), UnitOrZero(p2 - p1, d), UnitOrZero(p3 - p2, d),
                           UnitOrZero(p0 - p3, d)};
    for (const znVector& s : e)
        if (s.IsZero(d) != 0) return 0;
    if (e[0] * e[2] > r || e[1] * e[3] > r) return 0;
    const znVector n = p0.QuadNormal(p1, p2, p3, nullptr, d);
    if (n.IsZero(d) != 0) return 0;
    for (int i = 0; i < 4; ++i)
        if (n * znVector::Cross(e[(i + 3) % 4], e[i]) <= r) return 0;
    const znVector na = p0.TriangleNormal(p1, p3, nullptr, d);
    const znVector nb = p1.TriangleNormal(p2, p3, nullptr, d);
    if (na.IsZero(d) != 0 || nb.IsZero(d) != 0) return 0;
    if (na * nb < std::cos(dihedralLimit) - r) return 0;
    // c[i] is the cosine at the corner where e[i] meets e[i + 1].
    double c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = e[i] * e[(i + 1) % 4];
    const double bound = std::cos(cornerLimit) + r;
    for (const int i : {0, 1, 2, 3})
        if (std::fabs(c[i]) > bound) return 0;
    if (score != nullptr) {
        *score = 0.25 * (c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + c[3] * c[3]) +
                 0.5 * (znVector::Cross(e[0], e[2]).Length2() + znVector::Cross(e[1], e[3]).Length2()) +
                 znVector::Cross(na, nb).Length2();
    }
    return 1;
}

void znMeshFeature::LabelTriangle(znFace* face, double angle) {
    if (face->Surface() == nullptr || face->LoopRing() == nullptr ||
        face->LoopRing()->Next() != nullptr)
        return;
    znHalfEdge* h[3];
    h[0] = face->OuterLoop()->FirstHalfEdge();
    if (h[0] == nullptr || h[0]->Edge() == nullptr || LoopSize(h[0]) != 3) return;
    h[1] = h[0]->Next();
    h[2] = h[1]->Next();
    znVector a[3], b[3];
    int cand[3];
    for (int j = 0; j < 3; ++j) {
        a[j] = h[j]->Vertex()->Position();
        const znHalfEdge* q = h[j]->Next()->Mate()->Prev();
        b[j] = q->Vertex()->Position();
        cand[j] = LoopSize(q) == 3 && qem::HasSurface(q) ? 0 : -1;
    }
    double dist[3];
    for (int j = 0; j < 3; ++j) {
        dist[j] = 10000.0;
        if (cand[j] >= 0)
            ScoreQuad(a[j], a[(j + 1) % 3], b[j], a[(j + 2) % 3], angle * 2.0 / 3.0, M_PI / 6.0,
                      &dist[j]);
    }
    int best = -1;
    double bound = 100000.0;
    for (int j = 0; j < 3; ++j)
        if (cand[j] >= 0 && dist[j] < bound) {
            best = j;
            bound = dist[j];
        }
    if (best >= 0) {
        // 3 sin^2(pi/36): the choice must be clear, not a rounding accident.
        const double g = 0.022788370481687907;
        if (dist[best] <= dist[(best + 1) % 3] - g && dist[best] <= dist[(best + 2) % 3] - g) {
            for (int& c : cand)
                if (c == 0) c = 1;
            cand[best] = 2;
        }
    }
    for (int j = 0; j < 3; ++j)
        SetLabel(h[j], cand[j]);
}

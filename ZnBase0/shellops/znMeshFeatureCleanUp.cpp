// The clean-up edits of the triangle-to-quad pass: triangles left after the pairing are
// merged with a neighbour, or a quadrilateral or a short strip of them between two
// triangles is re-cut, whenever every quadrilateral made scores as acceptable.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "znEuler.h"
#include "znMeshFeature.h"
#include "znQEMImpl.h"
#include "znQEMTree.h"
#include "znShell.h"

namespace {

int OuterSides(const znFace* f, int want) {
    if (f->Surface() == nullptr || f->LoopRing() == nullptr || f->LoopRing()->Next() != nullptr)
        return 0;
    const znHalfEdge* h0 = f->OuterLoop()->FirstHalfEdge();
    if (h0 == nullptr) return 0;
    int n = 0;
    const znHalfEdge* h = h0;
    do {
        if (++n > want) return 0;
        h = h->Next();
    } while (h != h0);
    return n == want ? 1 : 0;
}

const znVector& At(const znHalfEdge* h) {
    return h->Vertex()->Position();
}

znFace* Across(const znHalfEdge* h) {
    return h->Mate()->Face();
}

bool Seam(const znHalfEdge* h) {
    return znIsSeamEdge(h->Edge()) != 0;
}

// The level rule shared by the edits: the corner limit it allows, or a negative value when
// the bad neighbours refuse the edit.
double CornerLimit(int level, std::initializer_list<const znHalfEdge*> across,
                   const std::vector<const znHalfEdge*>& more = {}) {
    double limit = M_PI / 6.0;
    if (level < 0) {
        limit = M_PI / 12.0;
        level = 0;
    }
    int bad = 0;
    for (const znHalfEdge* h : across)
        bad += znMeshFeature::IsQuadOrOpenFace(Across(h)) ? 0 : 1;
    for (const znHalfEdge* h : more)
        bad += znMeshFeature::IsQuadOrOpenFace(Across(h)) ? 0 : 1;
    return bad > 2 || bad > level ? -1.0 : limit;
}

}  // namespace

int znMeshFeature::IsTriangleFace(const znFace* f) {
    return OuterSides(f, 3);
}

int znMeshFeature::IsQuadFace(const znFace* f) {
    return OuterSides(f, 4);
}

int znMeshFeature::IsQuadOrOpenFace(const znFace* f) {
    return f->Surface() == nullptr || IsQuadFace(f) ? 1 : 0;
}

void znMeshFeature::CleanUpTriangles(znShell* shell, double angle) {
    std::vector<std::int32_t> ids;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
        if (IsTriangleFace(f)) ids.push_back(f->Id());
    const auto pass = [&](int level) {
        int edits = 0;
        for (const std::int32_t id : ids)
            if (auto* f = static_cast<znFace*>(qem::Find(ZN_KIND_FACE, id)))
                edits += FixTriangle(f, angle, level);
        return edits;
    };
    // Every edit takes at least one triangle away, so the passes end.
    int level = 0;
    int edits = pass(level++);
    edits = pass(level++);
    while (edits > 0)
        edits = pass(level++);
    pass(-1);
}

int znMeshFeature::FixTriangle(znFace* face, double angle, int level) {
    if (!IsTriangleFace(face)) return 0;
    znHalfEdge* h0 = face->OuterLoop()->FirstHalfEdge();
    znHalfEdge* const h[3] = {h0, h0->Next(), h0->Prev()};
    for (znHalfEdge* x : h)
        if (MergePair(x, angle, level)) return 1;
    for (znHalfEdge* x : h)
        if (RecutQuad(x, angle, level)) return 1;
    for (znHalfEdge* x : h)
        if (RecutStrip(x, angle, level)) return 1;
    return 0;
}

int znMeshFeature::MergePair(znHalfEdge* h, double angle, int level) {
    znHalfEdge* m = h->Mate();
    if (m == nullptr || m->Face() == h->Face() || !IsTriangleFace(m->Face())) return 0;
    const double corner = CornerLimit(level, {h->Next(), h->Prev(), m->Next(), m->Prev()});
    if (corner < 0.0 || Seam(h)) return 0;
    if (!ScoreQuad(At(h->Prev()), At(h), At(m->Prev()), At(m), 2.0 * angle, corner, nullptr))
        return 0;
    zn_World->Euler()->Kef(h, m, nullptr);
    return 1;
}

int znMeshFeature::RecutQuad(znHalfEdge* h, double angle, int level) {
    znHalfEdge* m = h->Mate();
    if (m == nullptr || !IsQuadFace(m->Face())) return 0;
    znHalfEdge* u = m->Next();
    znHalfEdge* k = u->Mate();
    // The triangle beyond must be another face than the one the edit starts from.
    if (!IsTriangleFace(k->Face()) || k->Face() == h->Face()) return 0;
    const double corner =
        CornerLimit(level, {h->Next(), h->Prev(), m->Prev(), u->Next(), k->Next(), k->Prev()});
    if (corner < 0.0 || Seam(h) || Seam(k)) return 0;
    const znVector& a = At(h);
    const znVector& b = At(m);
    const znVector& c = At(h->Prev());
    const znVector& x = At(k);
    const znVector& y = At(m->Prev());
    const znVector& z = At(k->Prev());
    if (!ScoreQuad(c, a, y, b, 2.0 * angle, corner, nullptr) ||
        !ScoreQuad(z, x, y, a, 2.0 * angle, corner, nullptr))
        return 0;
    znHalfEdge* p = k->Next();
    znHalfEdge* q = m->Prev();
    znEuler& euler = *zn_World->Euler();
    euler.Kef(m, h, nullptr);
    euler.Kef(u, k, nullptr);
    euler.Mef(p, q, nullptr);
    return 1;
}

int znMeshFeature::RecutStrip(znHalfEdge* h, double angle, int level) {
    znHalfEdge* s = h->Mate();
    if (s == nullptr || !IsQuadFace(s->Face()) || Seam(h)) return 0;
    std::vector<const znFace*> faces = {h->Face(), s->Face()};
    const auto seen = [&faces](const znFace* f) {
        for (const znFace* g : faces)
            if (g == f) return true;
        return false;
    };
    std::vector<znHalfEdge*> r1, r2;
    znHalfEdge* cur = s->Next()->Next();
    znHalfEdge* o = nullptr;
    for (;;) {
        o = cur->Mate();
        // A strip that runs into a face it already crossed cannot be re-cut; one longer than
        // three quadrilaterals never is, so the walk stops there.
        if (seen(o->Face()) || Seam(cur)) return 0;
        r1.push_back(cur->Prev());
        r2.push_back(cur->Next());
        if (r1.size() > 3) return 0;
        if (IsQuadFace(o->Face())) {
            faces.push_back(o->Face());
            cur = o->Next()->Next();
            continue;
        }
        if (!IsTriangleFace(o->Face())) return 0;
        break;
    }
    const int k = static_cast<int>(r1.size());
    std::vector<const znHalfEdge*> rails(r1.begin(), r1.end());
    rails.insert(rails.end(), r2.begin(), r2.end());
    const double corner = CornerLimit(level, {h->Next(), h->Prev(), o->Next(), o->Prev()}, rails);
    if (corner < 0.0) return 0;

    std::vector<znHalfEdge*> P = {h->Prev()};
    P.insert(P.end(), r1.begin(), r1.end());
    P.push_back(o->Next());
    P.push_back(o->Prev());
    std::vector<znHalfEdge*> Q = {o->Prev()};
    Q.insert(Q.end(), r2.rbegin(), r2.rend());
    Q.push_back(h->Next());
    Q.push_back(h->Prev());
    const auto p = [&P](int i) -> const znVector& { return At(P[static_cast<std::size_t>(i)]); };
    const auto q = [&Q](int i) -> const znVector& { return At(Q[static_cast<std::size_t>(i)]); };

    // Variant 1 cuts every quadrilateral of the strip one way, variant 2 the other.
    bool ok1 = true, ok2 = true;
    double l1 = 0.0, l2 = 0.0;
    for (int i = 0; i <= k && ok1; ++i)
        ok1 = ScoreQuad(p(i), p(i + 1), q(k - i), q(k + 1 - i), 2.0 * angle, corner, nullptr) != 0;
    for (int i = 0; i <= k && ok2; ++i)
        ok2 = ScoreQuad(p(i + 1), p(i + 2), q(k + 1 - i), q(k + 2 - i), 2.0 * angle, corner,
                        nullptr) != 0;
    if (!ok1 && !ok2) return 0;
    for (int i = 0; i < k; ++i) {
        l1 += (p(i + 1) - q(k - i)).Length();
        l2 += (p(i + 2) - q(k + 1 - i)).Length();
    }

    znEuler& euler = *zn_World->Euler();
    for (int i = 1; i <= k + 1; ++i) {
        znHalfEdge* e = P[static_cast<std::size_t>(i)]->Prev();
        euler.Kef(e, e->Mate(), nullptr);
    }
    if (ok1 && (!ok2 || l1 <= l2)) {
        for (int i = 1; i <= k; ++i)
            euler.Mef(P[static_cast<std::size_t>(i)], Q[static_cast<std::size_t>(k + 1 - i)], nullptr);
    } else {
        for (int i = 0; i < k; ++i)
            euler.Mef(P[static_cast<std::size_t>(i + 2)], Q[static_cast<std::size_t>(k + 1 - i)],
                      nullptr);
    }
    return 1;
}

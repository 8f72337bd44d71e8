// Corner normals and the collapse point of an edge: where two vertices can meet without
// tilting the tangent planes of the faces around them. Nothing here changes the model.
#include <vector>

#include "znAtData.h"
#include "znCurve.h"
#include "znCvLine.h"
#include "znEps.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znSfPlane.h"
#include "znSsOp0.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

// Two directions name one plane when they agree up to sign within tol.
bool SameDirection(const znVector& a, const znVector& b, double tol) {
    return (a - b).Length() <= tol || (a + b).Length() <= tol;
}

// The distinct tangent planes around the two vertices: P's entries first, Q's from
// secondStart on.
struct PlaneList {
    std::vector<znVector> normals;
    std::vector<znVector> origins;
    std::vector<const znFace*> faces;
    std::vector<int> planar;
    std::size_t secondStart = 0;
    int planarCount = 0;

    std::size_t Size() const { return normals.size(); }
    void Remove(std::size_t j) {
        if (planar[j] != 0) --planarCount;
        normals.erase(normals.begin() + static_cast<std::ptrdiff_t>(j));
        origins.erase(origins.begin() + static_cast<std::ptrdiff_t>(j));
        faces.erase(faces.begin() + static_cast<std::ptrdiff_t>(j));
        planar.erase(planar.begin() + static_cast<std::ptrdiff_t>(j));
        if (j < secondStart) --secondStart;
    }
    znSfPlane Plane(std::size_t i) const { return znSfPlane(origins[i], normals[i]); }

    // Adds the planes of the faces around v, one entry per direction; a planar face
    // takes over the entry of a curved one.
    void Collect(const znVertex* v, const char* attribute) {
        const std::size_t begin = Size();
        znHalfEdge* const h0 = v->HalfEdge();
        znHalfEdge* h = h0;
        do {
            const znFace* face = h->Face();
            if (face->Surface() != nullptr &&
                (attribute == nullptr || !face->GetAttr(attribute))) {
                int flat = 0;
                const znVector n = znSsOp0::CornerNormal(h, &flat);
                if (n.IsZero(zn_Eps->DistTol()) == 0) Offer(begin, n, v->Position(), face, flat);
            }
            const znHalfEdge* m = h->Mate();
            h = m != nullptr ? m->Next() : h0;
        } while (h != h0);
    }

    void Offer(std::size_t begin, const znVector& n, const znVector& origin, const znFace* face,
               int flat) {
        for (std::size_t k = begin; k < Size(); ++k) {
            const double tol = (flat != 0 && planar[k] != 0) ? zn_Eps->RelTol() : 0.01;
            if (!SameDirection(n, normals[k], tol)) continue;
            if (flat != 0 && planar[k] == 0) {
                normals[k] = n;
                faces[k] = face;
                planar[k] = 1;
                ++planarCount;
            }
            return;
        }
        normals.push_back(n);
        origins.push_back(origin);
        faces.push_back(face);
        planar.push_back(flat);
        if (flat != 0) ++planarCount;
    }

    // Folds the planes that two entries share into one; false when two are parallel
    // apart (a step) or a face's two corner normals cancel.
    bool Merge(const znVector& mid) {
        for (std::size_t i = 0; i < Size(); ++i) {
            const znSfPlane plane = Plane(i);
            for (std::size_t j = i + 1; j < Size();) {
                if (faces[i] == faces[j] && i < secondStart && j >= secondStart) {
                    const znVector a = (normals[i] + normals[j]) * 0.5;
                    const znVector d = (normals[i] - normals[j]) * 0.5;
                    znVector n = d.Length2() > a.Length2() ? d : a;
                    n.Normalize(1e-9);
                    if (n.IsZero(zn_Eps->DistTol()) != 0) return false;
                    normals[i] = n;
                    Remove(j);
                    continue;
                }
                znCvLine line(znVector(0, 0, 0), znVector(0, 0, 0));
                const int r = plane.IntersectPlane(Plane(j), &line);
                if (r == 0) return false;
                if (r == 1) {
                    origins[i] = mid;
                    Remove(j);
                    continue;
                }
                ++j;
            }
        }
        return true;
    }
};

// The foot of point on the infinite line through the segment.
znVector FootOn(const znCvLine& line, const znVector& point) {
    znVector foot;
    double t = 0.0;
    line.Locate(point, &foot, &t, 0);
    return foot;
}

}  // namespace

znVector znSsOp0::CornerNormal(znHalfEdge* h, int* planar) {
    if (planar != nullptr) *planar = 0;
    znFace* face = h->Face();
    const znSurface* s = face->Surface();
    if (s == nullptr) return znVector(0, 0, 0);
    znSurface copy;
    try {
        copy.Assign(*s);
    } catch (const znErrNoIntpl&) {
        copy.Release();
    }
    if (copy.Data() != nullptr) {
        if (planar != nullptr && copy.DataClass() == 1) *planar = 1;
        double u = 0.0, v = 0.0, distance = 0.0;
        znVector foot, point, normal;
        if (copy.ProjectPoint(h->Vertex()->Position(), &foot, &u, &v, &distance, 0, 0.0, 1, 0.5,
                              0.5) != 0 &&
            copy.Evaluate(u, v, &point, nullptr, nullptr, &normal) == 0)
            return normal;
    }

    double area = 0.0;
    const znVector n = face->OuterLoop()->Normal(&area);
    znVector k(0, 0, 0);
    znHalfEdge* prev = h->Prev();
    if (prev->CompareCurves(*h, znVector(0, 0, 0)) == 1) {
        znCurve along, back;
        h->GetCurve(along);
        prev->Mate()->GetCurve(back);
        znVector t1(0, 0, 0), t2(0, 0, 0);
        along.StartTangent(&t1);
        back.StartTangent(&t2);
        k = znVector::Cross(t1, t2);
        const double tiny = zn_Eps->DistTol2() * zn_Eps->DistTol2();
        if (k.Length2() <= tiny)
            k = znVector(0, 0, 0);
        else
            k = k / k.Length();
        if (k * n < 0.0) k = -k;
    }
    if (k.IsZero(zn_Eps->DistTol()) != 0) k = n;
    return k;
}

int znSsOp0::CollapsePoint(znVertex* p, znVertex* q, double tolerance, const char* attribute,
                           znVector* point) {
    if (point != nullptr) *point = znVector(0, 0, 0);
    const znVector P = p->Position();
    const znVector Q = q->Position();
    const znVector mid = (P + Q) * 0.5;

    PlaneList list;
    list.Collect(p, attribute);
    list.secondStart = list.Size();
    list.Collect(q, attribute);
    if (!list.Merge(mid)) return 0;

    const std::size_t m = list.Size();
    if (m <= 1) {
        if (point != nullptr) *point = mid;
        return 1;
    }
    znVector x(0, 0, 0);
    if (m == 2) {
        znCvLine line(znVector(0, 0, 0), znVector(0, 0, 0));
        if (list.Plane(0).IntersectPlane(list.Plane(1), &line) != 3) return 0;
        x = (FootOn(line, P) + FootOn(line, Q)) * 0.5;
    } else {
        if (list.planarCount > 3) return 0;
        znVector sum(0, 0, 0);
        int used = 0;
        for (std::size_t i = 0; i < m; ++i) {
            for (std::size_t j = i + 1; j < m; ++j) {
                for (std::size_t k = j + 1; k < m; ++k) {
                    if (list.planar[i] + list.planar[j] + list.planar[k] != list.planarCount)
                        continue;
                    znCvLine line(znVector(0, 0, 0), znVector(0, 0, 0));
                    if (list.Plane(i).IntersectPlane(list.Plane(j), &line) != 3) return 0;
                    znVector at;
                    double t = 0.0, u = 0.0, v = 0.0;
                    if (line.IntersectPlane(list.Plane(k), &at, &t, &u, &v) != 3) return 0;
                    sum += at;
                    ++used;
                }
            }
        }
        // No triple holds every planar entry: there is no point to average.
        if (used == 0) return 0;
        x = sum / static_cast<double>(used);
    }
    const double tol2 = tolerance * tolerance;
    if ((x - P).Length2() > tol2 || (x - Q).Length2() > tol2) return 0;
    if (point != nullptr) *point = x;
    return 1;
}

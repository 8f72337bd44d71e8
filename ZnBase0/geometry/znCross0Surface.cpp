// The surface-point test of the level-0 cross library.
#include <algorithm>
#include <typeinfo>

#include "znBound.h"
#include "znCross0.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znCross0";
constexpr int kLineSpace = 257;
constexpr int kLineSurfaceType = 282;

bool Level0Current() {
    const znCross* current = zn_World != nullptr ? zn_World->CrossLibrary() : nullptr;
    return current == nullptr || typeid(*current) == typeid(znCross0);
}

// The (u, v) of the first image of p on the surface data.
bool ImageOnSurface(const znPoint& p, const znSfData* data, double& u, double& v) {
    for (const znPoint* img = p.NextImage(); img != nullptr; img = img->NextImage()) {
        if (img->BaseSurface() == data) {
            u = img->Position().GetX();
            v = img->Position().GetY();
            return true;
        }
    }
    return false;
}

// The parameter of the first curve-parameter image of a coincidence point.
double CurveImage(const znPoint& p) {
    for (const znPoint* img = p.NextImage(); img != nullptr; img = img->NextImage()) {
        if (img->SpaceType() == znGeomData::kSpaceCurve) return img->Position().GetX();
    }
    return 0.0;
}

bool InUnit(double t) {
    return t >= 0.0 && t <= 1.0;
}

// out = a copy of found without images, carrying the surface-parameter image (u, v).
void WithSurfaceImage(znPoint* out, const znPoint& found, double u, double v, znSfData* data) {
    znPoint plain;
    found.CopyWith(plain, -1.0);
    if (data == nullptr) {
        *out = plain;
        return;
    }
    znPoint image;
    image.SetUV(u, v, data);
    plain.CopyInsert(*out, image, -1.0, 0);
}

}  // namespace

int znCross0::SurfacePoint(const znSurface& s, const znPoint& p, znPoint* out,
                           int outerOnly) const {
    if (out != nullptr) *out = znPoint();
    if (p.SpaceType() != znGeomData::kSpace3D) throw znErrInvSpType(kUnit, kLineSpace);
    const double t = std::max(p.Tolerance(), znEps::Current().DistTol());
    const znVector& q = p.Position();

    // A free copy holds the data, built for a face surface; a face that cannot be filled
    // leaves a surface without data, tested by its loops alone.
    znSurface copy;
    try {
        copy = s;
    } catch (const znErrNoIntpl&) {
        copy = znSurface();
    }
    znSfData* data = copy.Data();
    if (data != nullptr && Level0Current() && copy.DataKind() == 1) {
        throw znErrInvSfType(kUnit, kLineSurfaceType);
    }

    double u = 0.0, v = 0.0;
    const bool known = data != nullptr && ImageOnSurface(p, data, u, v);
    // The (u, v) of q on the surface within tol (no limit for 0), from the image when p
    // carries one.
    auto locate = [&](double tol) {
        if (known) return true;
        double dist = 0.0;
        if (!copy.ProjectPoint(q, nullptr, &u, &v, &dist, 0, tol, 1, 0.5, 0.5)) return false;
        return tol <= 0.0 || dist <= tol;
    };
    // The interior answer: a 3D point at q with the image (u, v).
    auto inside = [&]() {
        if (out != nullptr) {
            znPoint at;
            at.SetPosition(q, t);
            if (data == nullptr) {
                *out = at;
            } else {
                znPoint image;
                image.SetUV(u, v, data);
                at.CopyInsert(*out, image, -1.0, 0);
            }
        }
        return 2;
    };

    const znFace* face = s.Face();
    if (face == nullptr) {
        // Without a face and without data there is nothing to lie on.
        if (data == nullptr) return 0;
        // The boundary curves v = 0, u = 1, v = 1, u = 0, each with the surface parameter
        // of its curve parameter w.
        struct Side {
            int dir;
            double at;
        };
        const Side sides[4] = {{2, 0.0}, {1, 1.0}, {2, 1.0}, {1, 0.0}};
        for (int k = 0; k < 4; ++k) {
            znCurve iso;
            copy.IsoCurve(iso, sides[k].dir, sides[k].at);
            znPoint found;
            if (CurvePoint(iso, p, out != nullptr ? &found : nullptr) == 0) continue;
            if (out != nullptr) {
                const double w = CurveImage(found);
                const double cu = sides[k].dir == 2 ? w : sides[k].at;
                const double cv = sides[k].dir == 2 ? sides[k].at : w;
                WithSurfaceImage(out, found, cu, cv, data);
            }
            return 1;
        }
        if (!locate(t) || !InUnit(u) || !InUnit(v)) return 0;
        return inside();
    }

    // On one of the face's loops.
    for (const znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
        if (outerOnly && loop != face->OuterLoop()) continue;
        const znHalfEdge* first = loop->FirstHalfEdge();
        const znHalfEdge* he = first;
        do {
            if (he == nullptr) break;
            znPoint found;
            znPoint* f = out != nullptr ? &found : nullptr;
            int r = 0;
            if (he->Edge() != nullptr) {
                if (he->Edge()->Curve() != nullptr) r = CurvePoint(*he->Edge()->Curve(), p, f);
            } else if (he->Vertex() != nullptr && he->Vertex()->Point() != nullptr) {
                r = PointPoint(*he->Vertex()->Point(), p, f);
            }
            if (r != 0) {
                if (data != nullptr && !locate(0.0)) return 0;
                if (out != nullptr) WithSurfaceImage(out, found, u, v, data);
                return 1;
            }
            he = he->Next();
        } while (he != first);
    }

    // Inside the region the loops bound.
    znVector n;
    int planar = 0;
    if (data != nullptr && copy.DataClass() == 1) {
        copy.PlaneNormal(&n);
        if (s.IsReversed()) n = -n;
        planar = 1;
    }
    int r = 0;
    if (outerOnly) {
        const znLoop* outer = face->OuterLoop();
        if (outer != nullptr)
            r = PointInSequence(outer->GetPolygon(0, 0), p, nullptr, &n, 1, planar);
    } else {
        r = ClassifyPoint(face->GetPolygons(0, 0), p, nullptr, &n, 1, planar);
    }
    if (r != 2) return 0;
    if (data != nullptr && (!locate(t) || !InUnit(u) || !InUnit(v))) return 0;
    return inside();
}

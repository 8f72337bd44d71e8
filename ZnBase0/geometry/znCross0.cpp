#include "znCross0.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "znBox.h"
#include "znCurve.h"
#include "znCvLine.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znHalfEdge.h"
#include "znPoint.h"
#include "znSfData.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znCross0";
constexpr int kLinePointSpace = 56;
constexpr int kLinePointSurface = 58;
constexpr int kLinePointCurve = 60;
constexpr int kLineCurveType = 105;
constexpr int kLineCurveSpace = 108;
constexpr int kLineCurveSurface = 110;
constexpr int kLineSequenceSpace = 457;

// Where the ray is aimed: a point inside its curve, away from both ends.
constexpr double kRayParam = 8.0 / 13.0;
// A crossing tangent this close to the ray direction makes the crossing doubtful.
constexpr double kParallelLine = 1e-6;
constexpr double kParallelCurve = 1e-4;

void Reset(znPoint* out) {
    if (out != nullptr) *out = znPoint();
}

// Inserts a copy of image right after the head of out's chain.
void AddImage(znPoint* out, const znPoint& image) {
    znPoint with;
    out->CopyInsert(with, image, -1.0, 0);
    *out = with;
}

// A 3D point at q with tolerance tol carrying the curve-parameter image t on data.
void PointWithCurveImage(znPoint* out, const znVector& q, double tol, double t, znCvData* data) {
    znPoint point;
    point.SetPosition(q, tol);
    znPoint image;
    image.SetT(t, data);
    point.CopyInsert(*out, image, -1.0, 0);
}

// The parameter of the first image of p on the curve data, in the data's orientation.
bool ImageOnCurve(const znPoint& p, const znCvData* data, double& t) {
    for (const znPoint* img = p.NextImage(); img != nullptr; img = img->NextImage()) {
        if (img->BaseCurve() == data) {
            t = img->Position().GetX();
            return true;
        }
    }
    return false;
}

// The edge of a registered curve. A free curve heading an image chain has its link set
// too, to its first image, which is no edge.
const znEdge* EdgeOf(const znCurve& c) {
    const znElem* link = c.Link();
    if (c.Id() == 0 || link == nullptr || link->Type() != ZN_KIND_EDGE) return nullptr;
    return static_cast<const znEdge*>(link);
}

const znPoint* VertexPoint(const znHalfEdge* he) {
    const znVertex* v = he != nullptr ? he->Vertex() : nullptr;
    return v != nullptr ? v->Point() : nullptr;
}

// The space type of a curve as the tests see it: an owned curve stands for a 3D line.
int CurveSpace(const znCurve& c) {
    return c.IsOwned() ? znGeomData::kSpace3D : c.SpaceType();
}

// The element parameter of the foot of q on the curve, unbounded, within tol; false when
// no foot lies that close.
bool ProjectOnto(const znCurve& c, const znVector& q, double tol, double& t) {
    double dist = 0.0;
    if (!c.ProjectPoint(q, nullptr, &t, &dist, 0, tol, 0, 0.0)) return false;
    return dist <= tol;
}

bool InUnit(double t) {
    return t >= 0.0 && t <= 1.0;
}

// The level-0 restriction applies while the world's current cross library is a level-0
// object (or no world names one).
bool Level0Current() {
    const znCross* current = zn_World != nullptr ? zn_World->CrossLibrary() : nullptr;
    return current == nullptr || typeid(*current) == typeid(znCross0);
}

}  // namespace

int znCross0::PointPoint(const znPoint& a, const znPoint& b, znPoint* out) const {
    Reset(out);
    if (a.SpaceType() != b.SpaceType()) throw znErrInvSpType(kUnit, kLinePointSpace);
    if (a.BaseSurface() != b.BaseSurface()) throw znErrInvSfData(kUnit, kLinePointSurface);
    if (a.BaseCurve() != b.BaseCurve()) throw znErrInvCvData(kUnit, kLinePointCurve);
    if (!a.IsEqual(b)) return 0;
    if (out == nullptr) return 1;
    const double ta = a.Tolerance();
    const double tb = b.Tolerance();
    // Each position is weighted by its own tolerance: the vaguer point gives way less.
    const double sum = ta + tb;
    const double wa = sum > 0.0 ? ta / sum : 0.5;
    const double wb = sum > 0.0 ? tb / sum : 0.5;
    const znVector mean = a.Position() * wa + b.Position() * wb;
    switch (a.SpaceType()) {
        case znGeomData::kSpaceSurface:
            out->SetUVFromVector(mean, a.BaseSurface());
            break;
        case znGeomData::kSpaceCurve:
            out->SetTFromVector(mean, a.BaseCurve());
            break;
        default:
            out->SetPosition(mean, std::max(ta, tb));
            break;
    }
    return 1;
}

int znCross0::CurvePoint(const znCurve& c, const znPoint& p, znPoint* out) const {
    Reset(out);
    if (Level0Current() && c.DataKind() == 1) throw znErrInvCvType(kUnit, kLineCurveType);
    const int space = CurveSpace(c);
    if (space != p.SpaceType()) throw znErrInvSpType(kUnit, kLineCurveSpace);
    if (c.BaseSurfaceData() != p.BaseSurface()) throw znErrInvSfData(kUnit, kLineCurveSurface);

    // A free copy holds the line of an owned curve, so that the images made below have
    // data to refer to.
    const znCurve g = c.Copy(-1.0);
    znCvData* data = g.Data();
    if (data == nullptr) return 0;
    const double ct = c.Tolerance();

    znVector start, end, at;
    g.StartPoint(&start);
    g.EndPoint(&end);
    if (start.IsEqual(end, ct) && c.IsDegenerate(&at)) {
        znPoint point;
        if (space == znGeomData::kSpaceSurface) {
            point.SetUVFromVector(at, c.BaseSurfaceData());
        } else {
            point.SetPosition(at, ct);
        }
        const int r = PointPoint(point, p, out);
        if (r == 1 && out != nullptr && out->SpaceType() == znGeomData::kSpace3D) {
            znPoint image;
            image.SetT(0.5, data);
            AddImage(out, image);
        }
        return r;
    }

    const double t = std::max(p.Tolerance(), ct);
    const znVector& q = p.Position();
    double param = 0.0;
    // An owned curve's line is new with every use: no image can name it.
    bool known = space == znGeomData::kSpace3D && !c.IsOwned() && ImageOnCurve(p, data, param);
    if (known) param = c.MapParam(param);

    // The point found on the curve at element parameter s, with its answer.
    auto found = [&](int answer, double s) {
        if (out == nullptr) return answer;
        if (space == znGeomData::kSpaceSurface) {
            out->SetUVFromVector(q, c.BaseSurfaceData());
        } else {
            PointWithCurveImage(out, q, t, c.MapParam(s), data);
        }
        return answer;
    };

    const znEdge* edge = EdgeOf(c);
    if (edge != nullptr) {
        const znHalfEdge* ends[2] = {edge->FirstHalfEdge(), edge->SecondHalfEdge()};
        for (int k = 0; k < 2; ++k) {
            const znPoint* vp = VertexPoint(ends[k]);
            if (vp == nullptr || PointPoint(p, *vp, out) != 1) continue;
            if (out != nullptr) {
                znPoint image;
                image.SetT(c.MapParam(k), data);
                AddImage(out, image);
            }
            return 1;
        }
    } else {
        if (q.IsEqual(start, t)) return found(1, 0.0);
        if (q.IsEqual(end, t)) return found(1, 1.0);
    }
    if (!known && !ProjectOnto(g, q, t, param)) return 0;
    if (!InUnit(param)) return 0;
    return found(2, param);
}

int znCross0::ClassifyPoint(const znArray<znBound>& bounds, const znPoint& p, znPoint* out,
                            znVector* normal, int skip, int planar) const {
    Reset(out);
    if (bounds.Size() == 0) return 0;
    const znEps& eps = znEps::Current();
    znVector n;
    if (normal != nullptr && !normal->IsZero(eps.RelTol())) {
        n = *normal;
    } else {
        bounds[0].AreaNormal(n);
    }
    const int outer = PointInSequence(bounds[0], p, out, &n, skip, planar);
    if (outer == 0) return 0;
    if (outer == 1) {
        if (normal != nullptr) *normal = n;
        return 1;
    }
    for (int i = 1; i < bounds.Size(); ++i) {
        if (bounds[i].Count() == 0) continue;
        const int r = PointInSequence(bounds[i], p, out, &n, skip, planar);
        if (r == 2) return 0;
        if (r == 1) {
            if (normal != nullptr) *normal = n;
            return 1;
        }
    }
    if (normal != nullptr) *normal = n;
    return 2;
}

int znCross0::PointInSequence(const znBound& bound, const znPoint& p, znPoint* out,
                              znVector* normal, int skip, int planar) const {
    Reset(out);
    const int count = bound.Count();
    if (count == 0) return 0;
    if (CurveSpace(*bound.Curve(0)) != p.SpaceType()) {
        throw znErrInvSpType(kUnit, kLineSequenceSpace);
    }
    const znEps& eps = znEps::Current();
    znVector n;
    if (normal != nullptr && !normal->IsZero(eps.RelTol())) {
        n = *normal;
    } else {
        bound.AreaNormal(n);
    }

    if (!skip) {
        const znVector& pos = p.Position();
        for (int i = 0; i < count; ++i) {
            const znCurve& c = *bound.Curve(i);
            if (c.Data() == nullptr) continue;
            const znBox box = c.Data()->Box(std::max(c.Tolerance(), p.Tolerance()));
            if (!box.Contains(pos) || CurvePoint(c, p, out) == 0) continue;
            if (normal != nullptr) *normal = n;
            return 1;
        }
    }
    if (n.IsZero(eps.e0)) {
        if (normal != nullptr) *normal = n;
        return 0;
    }

    // Parallel projection onto the plane through the origin, so that the ray and the
    // curves meet in one plane.
    const bool parametric = p.SpaceType() != znGeomData::kSpace3D;
    znBound flat = bound;
    znVector q = p.Position();
    if (!planar && !parametric) {
        flat = znBound(count, 0);
        for (int i = 0; i < count; ++i)
            *flat.Curve(i) = bound.Curve(i)->ProjectToPlane(znVector(), n);
        q = q - (q * n) * n;
    }

    const double e = parametric ? eps.RelTol() : eps.DistTol();
    int rayCurve = 0;
    for (int i = 0; i < count; ++i) {
        znVector s, f;
        flat.Curve(i)->StartPoint(&s);
        flat.Curve(i)->EndPoint(&f);
        if ((f - s).Length() > 100.0 * e) {
            rayCurve = i;
            break;
        }
    }

    // The crossings are counted on a segment from q that reaches past every curve, so
    // that data which intersect segments only see the whole ray.
    double reach = 0.0;
    for (int j = 0; j < count; ++j) {
        const znCurve& c = *flat.Curve(j);
        if (c.Data() == nullptr) continue;
        const znBox b = c.Data()->Box(e);
        for (int k = 0; k < 8; ++k) {
            const znVector corner((k & 1) ? b.Max().GetX() : b.Min().GetX(),
                                  (k & 2) ? b.Max().GetY() : b.Min().GetY(),
                                  (k & 4) ? b.Max().GetZ() : b.Min().GetZ());
            reach = std::max(reach, (corner - q).Length());
        }
    }

    for (int tried = 0; tried < count; ++tried, rayCurve = (rayCurve + 1) % count) {
        znVector m;
        flat.Curve(rayCurve)->Evaluate(kRayParam, &m, nullptr, nullptr);
        znVector dir = m - q;
        dir.Normalize(e);
        if (dir.IsZero(eps.e0)) continue;
        const double far = std::max((m - q).Length(), 2.0 * reach + 1.0);
        const znCvLine ray(q, q + dir * far, p.SpaceType());

        int crossings = 0;
        bool again = false;
        for (int j = 0; j < count && !again; ++j) {
            const znCurve& c = *flat.Curve(j);
            const znCvData* data = c.Data();
            if (data == nullptr) continue;
            const znBox box = data->Box(e);
            const double bt = box.Tolerance();
            bool behind = false;
            for (int k = 0; k < 2; ++k) {
                if (dir[k] > 0.0 && box.Max()[k] + bt < q[k]) behind = true;
                if (dir[k] < 0.0 && box.Min()[k] - bt > q[k]) behind = true;
            }
            if (behind || !box.IntersectsSegment(q, m, 0)) continue;

            // A ray through the curve's start would count that corner once or twice.
            znVector s, foot;
            data->StartPoint(&s);
            double rs = 0.0;
            ray.ProjectPoint(s, &foot, &rs, nullptr, 0, 0.0, 0, 0.0);
            if ((foot - s).IsZero(e) && rs >= 0.0) {
                again = true;
                break;
            }

            znArray<double> tc, tr;
            int r = 0;
            if (data->ClassCode() == znCvLine::kClassCode) {
                double a = 0.0, b = 0.0;
                r = static_cast<const znCvLine*>(data)->IntersectLine(ray, nullptr, nullptr, &a,
                                                                      &b);
                if (r == 3 || r == -1) {
                    tc.Append(a);
                    tr.Append(b);
                }
            } else {
                r = data->Intersect(ray, nullptr, nullptr, &tc, &tr, e);
            }
            if (r == 1) {
                again = true;
                break;
            }
            if (r != 3 && r != -1) continue;
            const double parallel =
                data->ClassCode() == znCvLine::kClassCode ? kParallelLine : kParallelCurve;
            for (int k = 0; k < tc.Size() && !again; ++k) {
                if (!InUnit(tc[k]) || tr[k] < 0.0) continue;
                znVector tangent;
                data->Evaluate(tc[k], nullptr, &tangent, nullptr);
                tangent.Normalize(eps.e0);
                if (tangent.IsZero(eps.e0) || tangent.IsEqual(dir, parallel) ||
                    tangent.IsEqual(-dir, parallel)) {
                    again = true;
                } else {
                    ++crossings;
                }
            }
        }
        if (!again) return crossings % 2 == 1 ? 2 : 0;
    }
    return 0;
}

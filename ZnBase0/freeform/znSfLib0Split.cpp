// The level-0 surface library: cutting boundary loops at reflex corners, so that every
// piece can be filled by a patch that does not fold over.
#include <algorithm>

#include "znCvLine.h"
#include "znEps.h"
#include "znSfLib0.h"
#include "znSfPlane.h"

namespace {

constexpr int kStraightCut = 2;
constexpr int kCurvedCut = 6;

znVector Unit(znVector v) {
    v.Normalize();
    return v;
}

int Wrap(int i, int n) {
    return ((i % n) + n) % n;
}

znVector StartPointOf(const znCurve& c) {
    znVector p;
    c.StartPoint(&p);
    return p;
}
znVector EndPointOf(const znCurve& c) {
    znVector p;
    c.EndPoint(&p);
    return p;
}
znVector StartTangentOf(const znCurve& c) {
    znVector t;
    c.StartTangent(&t);
    return t;
}
znVector EndTangentOf(const znCurve& c) {
    znVector t;
    c.EndTangent(&t);
    return t;
}

// Owned curves stand for the straight line between their vertices, whatever their cached
// data says.
bool IsCurved(const znCurve& c) {
    return c.Data() != nullptr && c.IsOwned() == 0 && c.DataClass() != znCvLine::kClassCode;
}

znVector LoopNormal(const znBound& loop) {
    znVector n;
    loop.AreaNormal(n);
    return Unit(n);
}

// The geometry of the loop at vertex i: unit tangents of the arriving and leaving curves.
struct Corner {
    znVector point;
    znVector tIn;
    znVector tOut;
    bool smooth = false;

    Corner(const znBound& loop, int i) {
        const int n = loop.Count(0);
        const znCurve& prev = *loop.Curve(Wrap(i - 1, n));
        const znCurve& cur = *loop.Curve(Wrap(i, n));
        point = StartPointOf(cur);
        tIn = Unit(EndTangentOf(prev));
        tOut = Unit(StartTangentOf(cur));
        smooth = prev.Continuity(cur, 1) != 0;
    }

    // The normal of the tangent plane spanned by the two curves, turned to the side of
    // the loop normal when asked; the loop normal where the curves span no plane.
    znVector PlaneNormal(const znVector& loopNormal, bool orient) const {
        if (smooth) return loopNormal;
        znVector q = Unit(tOut.Cross(tIn));
        if (q.IsZero()) return loopNormal;
        if (orient && loopNormal * q < -znEps::Current().RelTol()) q = -q;
        return q;
    }
};

// A piece of the loop: count curves from index first on (with their partners and corner
// vectors), closed by the cut, which starts at vertex cutVertex of the loop.
znBound Piece(const znBound& loop, int first, int count, const znCurve& cut, int cutVertex) {
    const int n = loop.Count(0);
    const int numVectors = loop.Count(1);
    znBound piece(count + 1, numVectors > 0 ? 1 : 0);
    auto copyVectors = [&](int from, int to) {
        // A loop may carry fewer corner vectors than curves; the rest stay zero.
        if (numVectors <= 0 || from >= numVectors) return;
        piece.Vectors()[2 * to] = loop.Vectors()[2 * from];
        piece.Vectors()[2 * to + 1] = loop.Vectors()[2 * from + 1];
    };
    for (int j = 0; j < count; ++j) {
        const int k = Wrap(first + j, n);
        *piece.Curve(j) = *loop.Curve(k);
        *piece.PartnerCurve(j) = *loop.PartnerCurve(k);
        copyVectors(k, j);
    }
    *piece.Curve(count) = cut;
    copyVectors(cutVertex, count);
    return piece;
}

// Whether a chord from the corner (offset 0) to the vertex at offset m runs into the loop
// before it reaches that vertex.
bool IsBlocked(const znBound& loop, const znVector& normal, int c, int m, const znVector& R) {
    const int n = loop.Count(0);
    const znVector chord = StartPointOf(*loop.Curve(Wrap(c + m, n))) - R;
    const double length = chord.Length();
    const znVector O = Unit(chord);
    const znVector Y = Unit(O.Cross(normal));
    // A chord of no length, or one along the normal, has no plane to check it in.
    if (O.IsZero() || Y.IsZero()) return true;
    znSfPlane check;
    check.Init(1.0, 1.0, R, O, Unit(Y.Cross(O)), Y, 0.0, 0.0, 1.0, 1.0);
    for (int j = 1; j <= n - 2; ++j) {
        if (j == m) continue;
        znVector x;
        double u = 0.0;
        if (znSfLib0::CrossPlane(check, *loop.Curve(Wrap(c + j, n)), &x, &u, nullptr) != 0 &&
            u >= 0.0 && (x - R).Length() < length) {
            return true;
        }
    }
    return false;
}

// The vertex index to cut to from corner c of a loop of five curves or more, or -1. Trials
// first follow the cut direction (the frame's plane), then walk the loop vertex by vertex;
// a blocked target makes the next trial look beyond it.
int ChooseTarget(const znBound& loop, const znVector& normal, int c, const znSfPlane& frame) {
    const int n = loop.Count(0);
    auto at = [&](int offset) { return Wrap(c + offset, n); };
    znVector R, e;
    frame.Origin(&R);
    frame.UAxis(&e);
    bool planeMode = true;
    int previous = 1;
    for (int trial = 0; trial < n; ++trial) {
        int m = -1;
        if (planeMode) {
            double farthest = -1.0;
            for (int j = previous + 1; j <= n - 2; ++j) {
                znVector x;
                double u = 0.0;
                if (znSfLib0::CrossPlane(frame, *loop.Curve(at(j)), &x, &u, nullptr) == 0) continue;
                if (!(u > 0.0) || znSfLib0::IsChordInside(loop, normal, c, at(j)) == 0) continue;
                const double d = (x - R).Length2();
                if (d > farthest) {
                    farthest = d;
                    m = j;
                }
            }
            if (m < 0) {
                planeMode = false;
                previous = 1;
                continue;
            }
            // The end of the crossed curve may lie closer to the cut direction.
            const znCurve& crossed = *loop.Curve(at(m));
            const znVector I = Unit(StartPointOf(crossed) - R);
            const znVector M = Unit(EndPointOf(crossed) - R);
            if (e * I < e * M && m + 1 != 1 && m + 1 != n - 1) ++m;
        } else {
            for (int j = previous + 1; j <= n - 2; ++j) {
                if (znSfLib0::IsChordInside(loop, normal, c, at(j)) != 0) {
                    m = j;
                    break;
                }
            }
            // Every later trial would look at the same vertices again.
            if (m < 0) return -1;
        }
        if (!IsBlocked(loop, normal, c, m, R)) return at(m);
        previous = m;
    }
    return -1;
}

// The two orientations of the cut from vertex c to vertex g: forward from c, backward to c.
void MakeCut(const znBound& loop, const znVector& normal, int c, int g, const znVector& e,
             int cutMode, znCurve& forward, znCurve& backward) {
    const Corner atC(loop, c);
    const Corner atG(loop, g);
    const znVector& P0 = atC.point;
    const znVector& P3 = atG.point;
    const double tol = loop.Curve(c)->Tolerance();
    if (cutMode == kCurvedCut) {
        const znVector O = Unit(P3 - P0);
        const double h = (P3 - P0).Length() / 3.0;
        const znVector Mc = atC.PlaneNormal(normal, false);
        const znVector Mg = atG.PlaneNormal(normal, true);
        const znVector startDir =
            znSfLib0::IsInsideCorner(O, atC.tIn, atC.tOut, Mc) != 0 ? Unit(O - (O * Mc) * Mc) : e;
        const znVector endDir = znSfLib0::IsInsideCorner(-O, atG.tIn, atG.tOut, Mg) != 0
                                    ? Unit(O - (O * Mg) * Mg)
                                    : Unit(atG.tIn - atG.tOut);
        const znVector points[4] = {P0, P0 + h * startDir, P3 - h * endDir, P3};
        const bool straight = (points[1] - (2.0 * P0 + P3) / 3.0).IsZero() != 0 &&
                              (points[2] - (P0 + 2.0 * P3) / 3.0).IsZero() != 0;
        if (!straight) {
            forward.SetBezier(points, tol);
            backward = forward.ReversedCopy();
            return;
        }
    }
    forward.SetLine(P0, P3, tol);
    backward.SetLine(P3, P0, tol);
}

}  // namespace

znArray<znBound> znSfLib0::SplitLoop(const znBound& loop, int cutMode) {
    znArray<znBound> pieces;
    if (loop.Count(0) > 2) {
        SplitAtReflexCorners(loop, cutMode, pieces);
    } else {
        pieces.Append(loop);
    }
    return pieces;
}

void znSfLib0::SplitAtReflexCorners(const znBound& loop, int cutMode, znArray<znBound>& out) {
    const int n = loop.Count(0);
    if (n <= 3) {
        out.Append(loop);
        return;
    }
    const znVector normal = LoopNormal(loop);
    int start = 0;
    int c = 0;
    znSfPlane frame;
    while (start < n && FindReflexCorner(loop, start, &c, &frame) != 0) {
        const int g = n == 4 ? (c + 2) % 4 : ChooseTarget(loop, normal, c, frame);
        // A target on the corner itself would give a cut of no length.
        if (g >= 0 && (StartPointOf(*loop.Curve(g)) - StartPointOf(*loop.Curve(c))).IsZero() == 0) {
            znVector e;
            frame.UAxis(&e);
            znCurve forward, backward;
            MakeCut(loop, normal, c, g, e, cutMode == kCurvedCut ? kCurvedCut : kStraightCut,
                    forward, backward);
            const int firstCount = Wrap(g - c, n);
            // Each piece has fewer curves than the loop, so the recursion ends.
            SplitAtReflexCorners(Piece(loop, c, firstCount, backward, g), cutMode, out);
            SplitAtReflexCorners(Piece(loop, g, n - firstCount, forward, c), cutMode, out);
            return;
        }
        // A search from any index up to c finds c again, and it fails the same way.
        start = c + 1;
    }
    out.Append(loop);
}

int znSfLib0::FindReflexCorner(const znBound& loop, int first, int* corner, znSfPlane* frame) {
    const znEps& eps = znEps::Current();
    const int n = loop.Count(0);
    const znVector normal = LoopNormal(loop);
    for (int i = std::max(first, 0); i < n; ++i) {
        const Corner at(loop, i);
        if (at.tIn.IsZero() != 0 || at.tOut.IsZero() != 0) continue;
        znVector e, second, p;
        if (at.smooth) {
            const znCurve& prev = *loop.Curve(Wrap(i - 1, n));
            const znCurve& cur = *loop.Curve(i);
            if (!IsCurved(prev) && !IsCurved(cur)) continue;
            e = Unit(normal.Cross(at.tOut));
            znVector kPrev, kCur;
            prev.CurvatureVector(1.0, &kPrev);
            cur.CurvatureVector(0.0, &kCur);
            // Bending away from the inside on either side of the junction.
            if (!(e * kPrev < -eps.AngleTol() || e * kCur < -eps.AngleTol())) continue;
            second = normal;
            p = Unit(e.Cross(normal));
        } else {
            if (!(normal * Unit(at.tIn.Cross(at.tOut)) < -eps.RelTol())) continue;
            e = Unit(at.tIn - at.tOut);
            p = Unit(e.Cross(normal));
            second = Unit(p.Cross(e));
        }
        if (corner != nullptr) *corner = i;
        if (frame != nullptr) frame->Init(1.0, 1.0, at.point, e, second, p, 0.0, 0.0, 1.0, 1.0);
        return 1;
    }
    return 0;
}

int znSfLib0::IsInsideCorner(const znVector& dir, const znVector& tangentIn,
                             const znVector& tangentOut, const znVector& normal) {
    const znVector o = Unit(tangentOut);
    const znVector r = Unit(-tangentIn);
    return o.AngleAbout(r, normal) > o.AngleAbout(dir, normal) ? 1 : 0;
}

int znSfLib0::IsChordInside(const znBound& loop, const znVector& normal, int corner, int target) {
    const int n = loop.Count(0);
    if (n < 1) return 0;
    const int c = Wrap(corner, n);
    const int g = Wrap(target, n);
    const znVector s = Unit(StartPointOf(*loop.Curve(g)) - StartPointOf(*loop.Curve(c)));
    return IsInsideCorner(s, EndTangentOf(*loop.Curve(Wrap(c - 1, n))),
                          StartTangentOf(*loop.Curve(c)), normal) != 0 &&
                   IsInsideCorner(-s, EndTangentOf(*loop.Curve(Wrap(g - 1, n))),
                                  StartTangentOf(*loop.Curve(g)), normal) != 0
               ? 1
               : 0;
}

int znSfLib0::CrossPlane(const znSfPlane& frame, const znCurve& curve, znVector* point, double* u,
                         double* v) {
    const double rel = znEps::Current().RelTol();
    // A crossing at the curve's end belongs to the next curve.
    auto allowed = [rel](double t) { return t >= -rel && t < 1.0 - rel; };
    znVector origin, axis;
    frame.Origin(&origin);
    frame.UAxis(&axis);
    auto report = [&](const znVector& x) {
        if (point != nullptr) *point = x;
        frame.ProjectPoint(x, nullptr, u, v);
        return 1;
    };

    if (!IsCurved(curve)) {
        znVector p0, p1;
        if (curve.StartPoint(&p0) == nullptr || curve.EndPoint(&p1) == nullptr) return 0;
        const znCvLine line(p0, p1);
        znVector x;
        double t = 0.0, pu = 0.0, pv = 0.0;
        if (line.IntersectPlane(frame, &x, &t, &pu, &pv) == 3 && allowed(t)) return report(x);
        const double d0 = (p0 - origin) * axis;
        const double d1 = (p1 - origin) * axis;
        if (d0 - d1 <= rel && d0 > rel) return report(p0);
        return 0;
    }

    // The data's line intersection first tests the segment against the curve's box: the
    // segment must reach past the curve, or curves farther than one unit are missed.
    double reach = 1.0;
    const znArray<znVector> controls = curve.ControlPoints();
    for (int i = 0; i < controls.Size(); ++i) {
        reach = std::max(reach, (controls[i] - origin).Length() + 1.0);
    }
    const znCurve ray(new znCvLine(origin, origin + reach * axis), curve.Tolerance());
    znArray<znVector> points;
    znArray<double> params;
    if (curve.IntersectCurve(ray, &points, nullptr, &params, nullptr) != 3) return 0;
    int nearest = -1;
    double best = 0.0;
    for (int i = 0; i < points.Size() && i < params.Size(); ++i) {
        const double d = (points[i] - origin).Length2();
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    if (nearest < 0 || !allowed(params[nearest])) return 0;
    return report(points[nearest]);
}

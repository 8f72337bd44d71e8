// Recognising Gregory patches that are simpler surfaces: the flat rectangle, the straight
// extrusion of a boundary curve and the surface of revolution between two circular arcs.
#include <algorithm>
#include <cmath>
#include <memory>

#include "znBox.h"
#include "znCvBez3.h"
#include "znEps.h"
#include "znSfGreg3.h"

namespace {

template <class T>
void Put(T* out, const T& value) {
    if (out != nullptr) *out = value;
}

// The cached answer of one test: a pair of flag bits, the lower one standing for
// direction code 1 and the upper one for code 3.
struct CacheBits {
    std::uint32_t low;
    std::uint32_t high;

    // 1 or 3 for a cached yes, 0 for a cached no, -1 when nothing is cached.
    int Read(std::uint32_t flags) const {
        const bool l = (flags & low) != 0;
        const bool h = (flags & high) != 0;
        if (!l && !h) return -1;
        if (l && h) return 0;
        return l ? 1 : 3;
    }
    // code 0 stores a no.
    void Write(znSfGreg3& g, int code) const {
        g.OrFlags(low | high);
        if (code == 1) g.ClearFlags(high);
        if (code == 3) g.ClearFlags(low);
    }
};

constexpr CacheBits kExtrusionBits{znSfGreg3::kExtrusionLow, znSfGreg3::kExtrusionHigh};
constexpr CacheBits kRevolutionBits{znSfGreg3::kRevolutionLow, znSfGreg3::kRevolutionHigh};

// The unit vector along v; the zero vector when v is within the distance tolerance.
znVector UnitOrZero(const znVector& v) {
    const double l2 = v.Length2();
    if (znEps::Current().IsZero2(l2)) return znVector(0.0, 0.0, 0.0);
    return v / std::sqrt(l2);
}

znCvBez3 Curve(const znVector* p, int a, int b, int c, int d) {
    return znCvBez3(p[a], p[b], p[c], p[d], znCvData::kSpace3D);
}

// The straight extrusion of the curve a along the vector from a's start to b's start: the
// other end curve b is a translated copy of a and every connecting curve is a straight
// segment at constant speed. connect[k] lists the control points of connecting curve k.
bool SweepsStraight(const znVector* p, const znCvBez3& a, znCvBez3 b, const int (&connect)[4][4],
                    double t) {
    b.Translate(a.P(0) - b.P(0));
    if (!a.IsSame(b, t)) return false;
    for (const auto& c : connect) {
        if (!Curve(p, c[0], c[1], c[2], c[3]).IsStraight(nullptr, nullptr, t)) return false;
    }
    return true;
}

struct Arc {
    znVector centre, start, second, normal;
    double radius = 0.0, angle = 0.0;
};

bool ArcOf(const znCvData& curve, Arc& arc, double t) {
    const auto& bez = static_cast<const znCvBez3&>(curve);
    return bez.IsCircularArc(&arc.centre, &arc.start, &arc.second, &arc.normal, &arc.radius,
                             &arc.angle, t) != 0;
}

struct Revolution {
    znVector point, radial, binormal, axis;
    double angle = 0.0;
};

}  // namespace

int znSfGreg3::Frame(znVector* origin, znVector* uDir, znVector* vDir, znVector* normal,
                     double* uLength, double* vLength, double tol) const {
    if (twinsEqual_ == 0) return 0;
    const znEps& eps = znEps::Current();
    const double t = tol > eps.DistTol() ? tol : eps.DistTol();
    const znVector* p = p_;

    if (!(p[3] + p[12] - (p[0] + p[15])).IsZero(t)) return 0;
    znVector u = ((p[3] - p[0]) + (p[15] - p[12])) / 2.0;
    znVector v = ((p[12] - p[0]) + (p[15] - p[3])) / 2.0;
    const double lu = u.Length();
    const double lv = v.Length();
    if (!(lu > t) || !(lv > t)) return 0;
    u /= lu;
    v /= lv;
    const znVector n = UnitOrZero(u.Cross(v));
    const znVector w = n.Cross(u);
    // A parallelogram passes the corner test; only a right angle puts P12 here.
    if (!(p[0] + lv * w).IsEqual(p[12], eps.DistTol())) return 0;

    // Each point and the two it must divide in thirds, in the order tested.
    static constexpr int kThirds[12][3] = {{1, 0, 3},  {2, 3, 0},   {4, 0, 12},   {7, 3, 15},
                                           {8, 12, 0}, {11, 15, 3}, {13, 12, 15}, {14, 15, 12},
                                           {5, 4, 7},  {6, 7, 4},   {9, 8, 11},   {10, 11, 8}};
    for (const auto& k : kThirds) {
        if (!((2.0 * p[k[1]] + p[k[2]]) / 3.0).IsEqual(p[k[0]], t)) return 0;
    }

    Put(origin, p[0]);
    Put(uDir, u);
    Put(vDir, w);
    Put(normal, n);
    Put(uLength, lu);
    Put(vLength, lv);
    return 1;
}

int znSfGreg3::EdgeCurve(std::unique_ptr<znCvData>* curve, znVector* sweep, int* kind,
                         double tol) const {
    if (twinsEqual_ == 0) return 0;
    const bool cached = !(tol > 0.0);
    if (cached && curve == nullptr && sweep == nullptr) {
        const int code = kExtrusionBits.Read(Flags());
        if (code == 0) return 0;
        if (code > 0) {
            Put(kind, code);
            return 1;
        }
    }
    const double t = cached ? znEps::Current().AngleTol() : tol;
    const znVector* p = p_;

    // The profile along u moved along v, then the profile along v moved along u.
    static constexpr int kColumns[4][4] = {
        {0, 4, 8, 12}, {1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}};
    static constexpr int kRows[4][4] = {
        {0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}};
    znCvBez3 alongU = Curve(p, 0, 1, 2, 3);
    znCvBez3 alongV = Curve(p, 12, 8, 4, 0);
    int code = 0;
    if (SweepsStraight(p, alongU, Curve(p, 12, 13, 14, 15), kColumns, t)) {
        code = 1;
    } else if (SweepsStraight(p, alongV, Curve(p, 15, 11, 7, 3), kRows, t)) {
        code = 3;
    }
    // The flag word caches what the points are, not the object's state: a const query
    // may record it.
    if (cached) kExtrusionBits.Write(const_cast<znSfGreg3&>(*this), code);
    if (code == 0) return 0;

    if (curve != nullptr) *curve = (code == 1 ? alongU : alongV).Clone();
    Put(sweep, code == 1 ? p[12] - p[0] : p[3] - p[0]);
    Put(kind, code);
    return 1;
}

int znSfGreg3::IsRevolved(int* kind, znVector* a, znVector* b, znVector* c, znVector* d, int*, int*,
                          double tol) const {
    return IsRevolution(nullptr, a, b, c, d, nullptr, kind, tol);
}

int znSfGreg3::IsRevolution(std::unique_ptr<znCvData>* curve, znVector* axisPoint, znVector* radial,
                            znVector* binormal, znVector* axis, double* angle, int* code,
                            double tol) const {
    const bool cached = !(tol > 0.0);
    const bool wantsShape = curve != nullptr || axisPoint != nullptr || radial != nullptr ||
                            binormal != nullptr || axis != nullptr || angle != nullptr;
    if (cached && !wantsShape) {
        const int known = kRevolutionBits.Read(Flags());
        if (known == 0) return 0;
        if (known > 0) {
            Put(code, known);
            return 1;
        }
    }
    const znEps& eps = znEps::Current();
    double t = tol;
    if (cached) {
        const znBox box = Box(0.0);
        t = (box.Max() - box.Min()).Length() * eps.AngleTol();
    }

    // Pass A: arcs along u, profiles along v; pass B the other way round.
    struct Pass {
        int arcDir, profileDir, code;
    };
    static constexpr Pass kPasses[2] = {{kDirV, kDirU, 3}, {kDirU, kDirV, 1}};

    int found = 0;
    Revolution rev;
    std::unique_ptr<znCvData> profile;
    for (const Pass& pass : kPasses) {
        Arc a1, a2;
        if (!ArcOf(*IsoCurve(pass.arcDir, 0.0), a1, t)) continue;
        if (!ArcOf(*IsoCurve(pass.arcDir, 1.0), a2, t)) continue;
        const double rmax = std::max(a1.radius, a2.radius);
        if (!(rmax > eps.DistTol())) continue;
        const double q = std::clamp(t / rmax, eps.RelTol(), 0.01);
        if (std::fabs(a2.angle - a1.angle) > q) continue;
        if (!(a2.start - a1.start).IsZero(q) || !(a2.second - a1.second).IsZero(q) ||
            !(a2.normal - a1.normal).IsZero(q))
            continue;
        const znVector axisEnd = a1.centre + a1.normal;
        if (!a2.centre.OnLine(a1.centre, axisEnd, t) ||
            !(a2.centre + a2.normal).OnLine(a1.centre, axisEnd, t))
            continue;

        rev.point = (a1.centre + a2.centre) / 2.0;
        rev.axis = UnitOrZero((a1.normal + a2.normal) / 2.0);
        const znVector m = (a1.start + a2.start) / 2.0;
        rev.radial = UnitOrZero(m - (m * rev.axis) * rev.axis);
        rev.binormal = rev.axis.Cross(rev.radial);
        rev.angle = (a1.angle + a2.angle) / 2.0;

        // The far profile turned back must be the near one, and turned half-way it must run
        // through the middle of the patch.
        std::unique_ptr<znCvData> first = IsoCurve(pass.profileDir, 0.0);
        std::unique_ptr<znCvData> second = IsoCurve(pass.profileDir, 1.0);
        second->Rotate(rev.point, rev.axis, -rev.angle);
        if (!first->IsSame(*second, t)) continue;
        second->Rotate(rev.point, rev.axis, rev.angle / 2.0);
        znVector mid, patchMid;
        second->Evaluate(0.5, &mid, nullptr, nullptr);
        Evaluate(0.5, 0.5, &patchMid, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr);
        if (!mid.IsEqual(patchMid, t)) continue;

        found = pass.code;
        profile = std::move(first);
        break;
    }
    if (cached) kRevolutionBits.Write(const_cast<znSfGreg3&>(*this), found);
    if (found == 0) return 0;

    if (curve != nullptr) *curve = std::move(profile);
    Put(axisPoint, rev.point);
    Put(radial, rev.radial);
    Put(binormal, rev.binormal);
    Put(axis, rev.axis);
    Put(angle, rev.angle);
    Put(code, found);
    return 1;
}

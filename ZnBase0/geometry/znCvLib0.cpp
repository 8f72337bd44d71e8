#include "znCvLib0.h"

#include <cmath>
#include <cstdint>

#include "znCvBez3.h"
#include "znCvLine.h"
#include "znEps.h"
#include "znError.h"
#include "znGeomRecord.h"
#include "znSfData.h"

namespace {

constexpr const char* kUnit = "znCvLib0";
constexpr int kLineSameEnds = 69;
constexpr int kLineShoulderOffChord = 75;
constexpr int kLineShoulderOutsidePos = 87;
constexpr int kLineShoulderOutsideNeg = 91;
constexpr int kLineShoulderOnLeg = 93;
constexpr int kLineBadTag = 129;
constexpr int kLineNoDataClass = 174;

// A new Bezier on the four points: in the base surface's parameter plane (uv), else a 3D
// curve with the tolerance.
znCurve NewBezier(const znVector* p, bool uv, double tol, znSfData* base) {
    ZN_ASSERT(p != nullptr, "znCvLib0", 40);
    if (uv) {
        return znCurve(new znCvBez3(p[0], p[1], p[2], p[3], znGeomData::kSpaceSurface),
                       static_cast<znGeomData*>(base));
    }
    return znCurve(new znCvBez3(p[0], p[1], p[2], p[3], znGeomData::kSpace3D), tol);
}

}  // namespace

znCurve znCvLib0::ReadRecord(int text, const char* buf, int len, int& used) const {
    used = 0;
    zn_geom::RecordReader in(text, buf, len);
    if (!in.Tag("curve  ", kUnit, kLineBadTag)) return znCurve();
    std::int32_t flags[2] = {};
    double tol = 0.0;
    std::int32_t dataClass = 0;
    if (!in.Field(znStr::kInt, 2, flags) || !in.Field(znStr::kDouble, 1, &tol) ||
        !in.Field(znStr::kInt, 1, &dataClass)) {
        return znCurve();
    }
    const int headerBytes = in.Used();
    if (dataClass == 0) {
        znCurve header;
        if (flags[0] != 0) header.OrFlags(znGeomElem::kOwned);
        if (flags[1] != 0) header.OrFlags(znGeomElem::kReversed);
        used = headerBytes;
        return header;
    }
    if (headerBytes >= len) return znCurve();
    if (dataClass != znCvLine::kClassCode && dataClass != znCvBez3::kClassCode) {
        throw znErrNoModule(kUnit, kLineNoDataClass);
    }
    const char* rest = buf + headerBytes;
    const int left = len - headerBytes;
    int dataBytes = 0;
    znCvData* data = nullptr;
    if (dataClass == znCvLine::kClassCode) {
        data = new znCvLine(text, rest, left, dataBytes);
    } else {
        data = new znCvBez3(text, rest, left, dataBytes);
    }
    if (dataBytes <= 0) {
        delete data;
        return znCurve();
    }
    used = headerBytes + dataBytes;
    znCurve curve = data->IsParametric() ? znCurve(data, static_cast<znGeomData*>(nullptr))
                                         : znCurve(data, tol);
    if (flags[1] != 0) curve.OrFlags(znGeomElem::kReversed);
    return curve;
}

znCurve znCvLib0::MakeLineUV(const znVector& start, const znVector& end, znSfData* base) const {
    return znCurve(new znCvLine(start, end, znGeomData::kSpaceSurface),
                   static_cast<znGeomData*>(base));
}

znCurve znCvLib0::MakeLine(const znVector& start, const znVector& end, double tol) const {
    return znCurve(new znCvLine(start, end, znGeomData::kSpace3D), tol);
}

znCurve znCvLib0::MakeArcUV(const znVector& start, const znVector& apex, const znVector& end,
                            double weight, znSfData* base) const {
    return MakeConicBezier(start, apex, end, ArcShoulder(start, apex, end, weight), 0.0, base);
}

znCurve znCvLib0::MakeConicUV(const znVector& start, const znVector& apex, const znVector& end,
                              const znVector& shoulder, znSfData* base) const {
    return MakeConicBezier(start, apex, end, shoulder, 0.0, base);
}

znCurve znCvLib0::MakeArc(const znVector& start, const znVector& apex, const znVector& end,
                          double weight, double tol) const {
    return MakeConicBezier(start, apex, end, ArcShoulder(start, apex, end, weight), tol, nullptr);
}

znCurve znCvLib0::MakeConic(const znVector& start, const znVector& apex, const znVector& end,
                            const znVector& shoulder, double tol) const {
    return MakeConicBezier(start, apex, end, shoulder, tol, nullptr);
}

znCurve znCvLib0::MakeBezierUV(const znVector* controlPoints, znSfData* base) const {
    return NewBezier(controlPoints, true, 0.0, base);
}

znCurve znCvLib0::MakeBezier(const znVector* controlPoints, double tol) const {
    return NewBezier(controlPoints, false, tol, nullptr);
}

znVector znCvLib0::ArcShoulder(const znVector& start, const znVector& apex, const znVector& end,
                               double weight) {
    if (&start == &end || (end - start).IsZero() || apex.OnLine(start, end)) return apex;
    znVector a = start - apex;
    znVector b = end - apex;
    a.Normalize();
    b.Normalize();
    // Rounding can carry a . b a hair beyond 1; the half-angle sine is 0 there.
    const double c = (1.0 - a * b) / 2.0;
    const double w = weight * std::sqrt(c > 0.0 ? c : 0.0);
    return ((start + end) / 2.0 + w * apex) / (1.0 + w);
}

znCurve znCvLib0::MakeConicBezier(const znVector& start, const znVector& apex, const znVector& end,
                                  const znVector& shoulder, double tol, znSfData* base) const {
    const znEps& eps = znEps::Current();
    const znVector& p0 = start;
    const znVector& p3 = end;
    const znVector& m = apex;
    const znVector& x = shoulder;
    znVector n = znVector::Cross(p0 - m, p3 - m);
    n.Normalize();
    if (&start == &end || (p3 - p0).IsZero()) throw znErrInvVector(kUnit, kLineSameEnds);

    znVector p[4] = {p0, znVector(), znVector(), p3};
    if (m.OnLine(p0, p3) || n.IsZero(eps.e0)) {
        if (!x.OnLine(p0, p3)) throw znErrInvVector(kUnit, kLineShoulderOffChord);
        p[1] = (p0 + 2.0 * m) / 3.0;
        p[2] = (2.0 * m + p3) / 3.0;
    } else {
        double q = n * znVector::Cross(p3 - x, m - x);
        double r = n * znVector::Cross(p0 - x, p3 - x);
        double g = n * znVector::Cross(m - x, p0 - x);
        const double W = eps.DistTol2();
        if (q > W) {
            if (!(r > W && g >= -W)) throw znErrInvVector(kUnit, kLineShoulderOutsidePos);
        } else if (q < -W) {
            if (!(r < -W && g <= W)) throw znErrInvVector(kUnit, kLineShoulderOutsideNeg);
            q = -q;
            r = -r;
            g = -g;
        } else {
            // The shoulder lies on the line through the apex and the end: the weight's
            // root vanishes.
            throw znErrInvVector(kUnit, kLineShoulderOnLeg);
        }
        // The same on the line through the apex and the start, which the test above lets
        // through within the tolerance.
        if (!(g > 0.0)) throw znErrInvVector(kUnit, kLineShoulderOnLeg);
        const double w = r / (2.0 * std::sqrt(g * q));
        const double k = (4.0 / 3.0) * w / (1.0 + w);
        if (!std::isfinite(k)) throw znErrInvVector(kUnit, kLineShoulderOnLeg);
        p[1] = (1.0 - k) * p0 + k * m;
        p[2] = k * m + (1.0 - k) * p3;
    }
    return NewBezier(p, base != nullptr, tol, base);
}

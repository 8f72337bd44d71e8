// How curves meet and compare: continuity and corner type at a junction, sameness, the
// intersection with a line and the point test of the cross library.
#include <algorithm>
#include <optional>

#include "znCross.h"
#include "znCurve.h"
#include "znCurveUse.h"
#include "znEps.h"
#include "znError.h"
#include "znPoint.h"
#include "znSfData.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znCurve";
constexpr int kLineNotLine = 1999;
constexpr int kLineSpaceType = 2001;
constexpr int kLineBase = 2003;
constexpr int kLineNoCross = 2560;

// The four vectors that describe a junction of this curve's end into next's start.
struct Junction {
    znVector E, Te, S, Ts, P, Q;
    double tolThis = 0.0, tolNext = 0.0;

    Junction(const znCurve& c, const znCurve& next) {
        c.EndPoint(&E);
        c.EndTangent(&Te);
        next.StartPoint(&S);
        next.StartTangent(&Ts);
        P = E - Te;
        Q = S + Ts;
        tolThis = c.Tolerance();
        tolNext = next.Tolerance();
    }
    // A tangent that vanishes within its curve's tolerance makes no junction.
    bool ZeroTangent() const { return (P - E).IsZero(tolThis) || (Q - S).IsZero(tolNext); }
    // Both tangents lie on one line through both ends.
    bool Straight() const { return E.OnSegment(P, Q, tolThis) && S.OnSegment(P, Q, tolNext); }
};

}  // namespace

int znCurve::Continuity(const znCurve& next, int level) const {
    const Use use(*this);
    const Use useNext(next);
    const Junction j(*this, next);
    if (j.ZeroTangent() || !j.Straight()) return 0;
    if (level < 2) return 1;
    znVector k1, k2;
    CurvatureVector(1.0, &k1);
    next.CurvatureVector(0.0, &k2);
    return (k2 - k1).IsZero(znEps::Current().DirRatio()) ? 2 : 1;
}

int znCurve::JunctionType(const znCurve& next, const znVector& normal) const {
    const Use use(*this);
    const Use useNext(next);
    const Junction j(*this, next);
    if (j.ZeroTangent()) return 0;
    // The second curve turns back along the first.
    if (j.Q.OnSegment(j.E, j.P, j.tolThis) || j.P.OnSegment(j.S, j.Q, j.tolNext)) return 0;
    if (j.Straight()) return 2;
    if (!normal.IsZero(znEps::Current().e0) && znVector::Cross(j.Te, j.Ts) * normal < 0.0) return 3;
    return 1;
}

int znCurve::IsSame(const znCurve& other, int sampling) const {
    const Use use(*this);
    const Use useOther(other);
    if (SpaceType() != other.SpaceType()) return 0;
    if (BaseSurfaceData() != other.BaseSurfaceData()) return 0;
    // Without geometry on either side there is nothing to call the same.
    if (Data() == nullptr || other.Data() == nullptr) return 0;
    const double t = std::max(Tolerance(), other.Tolerance());
    if (DataClass() == other.DataClass()) {
        if (IsReversed() != other.IsReversed()) {
            const znCurve reversed(other.Data()->Clone().release(), other.BaseSurfaceData(),
                                   other.Tolerance());
            reversed.Data()->Reverse();
            if (Data()->IsSame(*reversed.Data(), t)) return 1;
        } else if (Data() == other.Data() || Data()->IsSame(*other.Data(), t)) {
            return 1;
        }
    }
    if (!sampling) return 0;
    if (DataClass() == 1 && other.DataClass() == 1) return 0;
    znVector a, b;
    StartPoint(&a);
    other.StartPoint(&b);
    if (!a.IsEqual(b, t)) return 0;
    EndPoint(&a);
    other.EndPoint(&b);
    if (!a.IsEqual(b, t)) return 0;
    // Three inner samples must lie on the other curve, in the same order along it.
    const double rel = znEps::Current().RelTol();
    double previous = 0.0;
    for (int w = 1; w <= 3; ++w) {
        znVector p;
        Evaluate(w * 0.25, &p, nullptr, nullptr);
        double tp = 0.0;
        if (!other.ProjectPoint(p, nullptr, &tp, nullptr, 1, t, 0, 0.5)) return 0;
        if (w > 1 && tp < previous - rel) return 0;
        previous = tp;
    }
    return 1;
}

int znCurve::IntersectCurve(const znCurve& other, znArray<znVector>* pointsThis,
                            znArray<znVector>* pointsOther, znArray<double>* tThis,
                            znArray<double>* tOther) const {
    const Use use(*this);
    const Use useOther(other);
    if (other.DataClass() != 1) throw znErrInvCvType(kUnit, kLineNotLine);
    if (SpaceType() != other.SpaceType()) throw znErrInvSpType(kUnit, kLineSpaceType);
    if (BaseSurfaceData() != other.BaseSurfaceData()) throw znErrInvSfData(kUnit, kLineBase);
    if (Data() == nullptr || other.Data() == nullptr) return 0;
    const double t = std::max(Tolerance(), other.Tolerance());
    // Copies in element orientation: a reversed curve's copy has its data reversed.
    znCurve a(Data(), BaseSurfaceData(), Tolerance());
    if (IsReversed()) a.Reverse();
    znCurve b(other.Data(), other.BaseSurfaceData(), other.Tolerance());
    if (other.IsReversed()) b.Reverse();
    return a.Data()->Intersect(*b.Data(), pointsThis, pointsOther, tThis, tOther, t);
}

int znCurve::ContainsPoint(const znPoint& point, znPoint* coincidence) const {
    const znCross* cross = zn_World != nullptr ? zn_World->CrossLibrary() : nullptr;
    if (cross == nullptr) throw znErrNoModule(kUnit, kLineNoCross);
    return cross->CurvePoint(*this, point, coincidence);
}

// The level-0 surface library: filling a loop that is no simple quadrilateral with Gregory
// patches around a centre point, the regions between the spokes that join the middles of
// the boundary curves (and the junctions inside sides) to that centre.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "znAtValues.h"
#include "znEps.h"
#include "znSfGreg3.h"
#include "znSfLib0.h"
#include "znSfLib0Impl.h"

namespace {

using znsflib0::EndPoint;
using znsflib0::EndTangent;
using znsflib0::StartPoint;
using znsflib0::StartTangent;
using znsflib0::Wrap;

void PointAndDerivative(const znCurve& c, double t, znVector& point, znVector& first) {
    point = znVector();
    first = znVector();
    c.Evaluate(t, &point, &first, nullptr);
}

znVector ValueAt(const znCurve& c, double t) {
    znVector p;
    znVector d;
    PointAndDerivative(c, t, p, d);
    return p;
}

znVector Unit(znVector v) {
    v.Normalize(znEps::Current().DistTol());
    return v;
}

// Partners that are owned or hold no data give no cross directions of their own.
bool IsGiven(const znCurve& c) {
    return c.Data() != nullptr && c.IsOwned() == 0;
}

znVector VectorAttr(const znCurve& c, const char* name) {
    const znAtDataPtr v = c.GetAttr(name);
    if (v.Get() == nullptr || v->Count() < 1 || v->Data() == nullptr) return znVector();
    return *static_cast<const znVector*>(v->Data());
}

// The corner normal turned to the loop's side, as the surface normal there that the cross
// directions are built on. The set-up takes it from the turn of the tangents, which points
// against the loop at a reflex corner, and a piece cut from a larger loop keeps the larger
// loop's value at the cut's reflex end, where the piece is convex. Cross directions built
// on the value as it stands would leave the loop there and fold the patches over.
znVector SurfaceNormalAt(const znCurve& c, const znVector& areaNormal) {
    const znVector n = VectorAttr(c, znSfLib0::kAttrNormal);
    return n * areaNormal < 0.0 ? -n : n;
}

int HasAttr(const znCurve& c, const char* name) {
    return c.GetAttr(name).Get() != nullptr ? 1 : 0;
}

// An index attribute that names no curve of this loop (a piece cut from a larger loop
// still carries the larger loop's positions) counts as absent.
std::int32_t IndexAttr(const znCurve& c, const char* name, std::int32_t fallback, std::int32_t n) {
    const znAtDataPtr v = c.GetAttr(name);
    if (v.Get() == nullptr || v->Count() < 1 || v->Data() == nullptr) return fallback;
    const std::int32_t i = *static_cast<const std::int32_t*>(v->Data());
    return (0 <= i && i < n) ? i : fallback;
}

double RealAttr(const znCurve& c, const char* name, double fallback) {
    const znAtDataPtr v = c.GetAttr(name);
    if (v.Get() == nullptr || v->Count() < 1 || v->Data() == nullptr) return fallback;
    const double x = *static_cast<const double*>(v->Data());
    return std::isfinite(x) ? x : fallback;
}

double OneWhenTiny(double x, double r) {
    return (-r <= x && x <= r) ? 1.0 : x;
}

// The two vectors of a loop entry.
struct Pair {
    znVector first;
    znVector second;
};

Pair Mean(const Pair& a, const Pair& b) {
    return {(a.first + b.first) / 2.0, (a.second + b.second) / 2.0};
}

// A curve piece of the loop with what the patches around it need.
struct Half {
    znCurve curve;
    // The cross directions in the loop's sense (along the half) and in the patch
    // construction's sense (from the half's end to its start); no data when absent.
    znCurve partnerAlong;
    znCurve partnerCross;
    std::int32_t spoke = -1;
    int corner = 0;
    int straight = 0;
    Pair pair;
};

struct Spoke {
    znVector t;
    znVector u;
};

// The side structure read from the attributes: the first curve of each side, in loop
// order. Empty when the attributes do not describe sides that tile this loop once.
std::vector<std::int32_t> SideStarts(const znBound& loop, int useAttrs) {
    const std::int32_t n = loop.Count(0);
    std::vector<std::int32_t> starts;
    if (useAttrs == 0) {
        for (std::int32_t i = 0; i < n; ++i)
            starts.push_back(i);
        return starts;
    }
    const std::int32_t c0 = Wrap(IndexAttr(*loop.Curve(0), znSfLib0::kAttrSgSNum, n - 1, n) + 1, n);
    std::int32_t c = c0;
    std::int32_t covered = 0;
    // Every step must move forwards and the steps must add up to the loop exactly, so the
    // walk ends inside the loop whatever the attributes say.
    while (covered < n) {
        starts.push_back(c);
        const std::int32_t e = IndexAttr(*loop.Curve(c), znSfLib0::kAttrVuRNum, Wrap(c + 1, n), n);
        std::int32_t step = Wrap(e - c, n);
        if (step == 0) step = n;
        covered += step;
        c = e;
    }
    if (covered != n || c != c0) starts.clear();
    return starts;
}

// The side parameters of curve j and the parameter lengths that divide tangents.
struct SideParams {
    const znBound* loop;
    int useAttrs;

    double Start(std::int32_t j) const {
        return useAttrs != 0 ? RealAttr(*loop->Curve(j), znSfLib0::kAttrSgSPrm, 0.0) : 0.0;
    }
    double End(std::int32_t j) const {
        return useAttrs != 0 ? RealAttr(*loop->Curve(j), znSfLib0::kAttrVuRPrm, 1.0) : 1.0;
    }
};

znCurve Bezier(const znVector& a, const znVector& b, const znVector& c, const znVector& d,
               double tol) {
    const znVector cp[4] = {a, b, c, d};
    znCurve out;
    out.SetBezier(cp, tol);
    return out;
}

void AppendLoop(znArray<znBound>& out, const znBound& b) {
    out.InsertOne(&b, -1);
}

void SetEntry(znBound& b, std::int32_t i, const znCurve& curve, const znCurve* partner,
              const Pair* pair) {
    *b.Curve(i) = curve;
    if (partner != nullptr) *b.PartnerCurve(i) = *partner;
    if (pair != nullptr && b.Count(1) > i) {
        *b.Vectors().At(2 * i) = pair->first;
        *b.Vectors().At(2 * i + 1) = pair->second;
    }
}

Pair PairOf(const znBound& loop, std::int32_t i) {
    if (loop.Count(1) <= i) return {};
    return {*loop.Vectors().At(2 * i), *loop.Vectors().At(2 * i + 1)};
}

// The one-patch fill of a three-curve loop, or 0 when its junctions do not single out
// one of them.
int FillThreeSided(const znBound& loop, const znVector& areaNormal, znArray<znBound>& loops,
                   znArray<znSurface>* patches, znArray<int>* flags) {
    int turns = 0, flats = 0, turn = -1, flat = -1;
    for (std::int32_t j = 0; j < 3; ++j) {
        const int type = loop.Curve(j)->JunctionType(*loop.Curve((j + 1) % 3), areaNormal);
        if (type == 1 || type == 3) {
            ++turns;
            turn = j;
        } else {
            ++flats;
            flat = j;
        }
    }
    std::int32_t a = -1;
    if (turns == 1) {
        a = turn;
    } else if (flats == 1) {
        a = flat;
    } else {
        return 0;
    }
    const std::int32_t b = (a + 1) % 3, c = (a + 2) % 3;
    const int withPairs = loop.Count(1) >= 3 ? 1 : 0;
    znBound sub(3, withPairs);
    const Pair pc = PairOf(loop, c), pa = PairOf(loop, a), pb = PairOf(loop, b);
    SetEntry(sub, 0, *loop.Curve(c), loop.PartnerCurve(c), &pc);
    SetEntry(sub, 1, *loop.Curve(a), nullptr, &pa);
    SetEntry(sub, 2, *loop.Curve(b), nullptr, &pb);
    znCurve cross;
    if (IsGiven(*loop.PartnerCurve(c))) {
        cross = *loop.PartnerCurve(c);
        cross.Reverse();
    } else {
        cross = znSfGreg3::DefaultCrossCurve(*loop.Curve(b), *loop.Curve(c), *loop.Curve(a));
    }
    AppendLoop(loops, sub);
    if (patches != nullptr) {
        znSurface s;
        znSfGreg3::FromCurves3(s, *loop.Curve(b), *loop.Curve(c), *loop.Curve(a), nullptr, &cross,
                               nullptr);
        patches->InsertOne(&s, -1);
    }
    if (flags != nullptr) flags->Append(0);
    return 1;
}

}  // namespace

znCurve znSfLib0::MoveCurveEnd(const znCurve& curve, int end, const znVector& offset) {
    // Lines, owned curves and curves without data have nothing to keep but their ends.
    if (curve.Data() == nullptr || curve.IsOwned() != 0 || curve.DataClass() == 1) {
        const znVector at = end == 1 ? StartPoint(curve) : EndPoint(curve);
        return curve.MoveEnd(end, at + offset);
    }
    const znVector p0 = StartPoint(curve), p3 = EndPoint(curve);
    znVector t0 = StartTangent(curve), t1 = EndTangent(curve);
    const znVector q0 = end == 1 ? p0 + offset : p0;
    const znVector q3 = end == 2 ? p3 + offset : p3;
    const double chord2 = (p3 - p0).Length2();
    // The end tangents stretch with the chord so that the shape stays alike.
    if (chord2 > znEps::Current().DistTol2()) {
        const double f = (q3 - q0).Length() / std::sqrt(chord2);
        t0 *= f;
        t1 *= f;
    }
    const double tol = curve.Tolerance();
    if (curve.IsReversed() == 0) return Bezier(q0, q0 + t0 / 3.0, q3 - t1 / 3.0, q3, tol);
    return Bezier(q3, q3 - t1 / 3.0, q0 + t0 / 3.0, q0, tol).ReversedCopy();
}

znArray<znBound> znSfLib0::FillNSided(const znBound& loopIn, znArray<znSurface>* patches,
                                      znArray<int>* flags, znArray<znVector>* points,
                                      int sampleMode, int sampleCount, double tolerance) {
    znArray<znBound> loops;
    // A copy shares the entries: partners built here are written into the caller's loop.
    znBound loop = loopIn;
    const std::int32_t n = loop.Count(0);
    if (n < 1) return loops;
    const znEps& eps = znEps::Current();
    const double d = eps.DistTol();
    const double r = eps.RelTol();
    const double spokeTol = loop.Curve(0)->Tolerance();

    znVector areaNormal;
    loop.AreaNormal(areaNormal);

    if (n == 3 && FillThreeSided(loop, areaNormal, loops, patches, flags) != 0) return loops;

    std::vector<int> straight(static_cast<std::size_t>(n), 0);
    if (tolerance > 0.0) {
        for (std::int32_t j = 0; j < n; ++j) {
            znArray<znVector> samples;
            loop.Curve(j)->Sample(sampleMode, sampleCount, nullptr, &samples, tolerance);
            straight[static_cast<std::size_t>(j)] = samples.Size() <= 2 ? 1 : 0;
        }
    }

    const int withPairs = loop.Count(1) >= n ? 1 : 0;
    Pair centrePair;
    if (withPairs != 0) {
        for (std::int32_t j = 0; j < n; ++j) {
            const Pair p = PairOf(loop, j);
            centrePair.first += p.first / n;
            centrePair.second += p.second / n;
        }
    }

    int hasCorners = 0;
    for (std::int32_t j = 0; j < n && hasCorners == 0; ++j)
        hasCorners = HasAttr(*loop.Curve(j), kAttrNormal);

    std::vector<Half> halves;
    std::vector<Spoke> spokes;
    znVector centre;

    if (hasCorners != 0) {
        int useAttrs = 1;
        std::vector<std::int32_t> starts = SideStarts(loop, 1);
        if (starts.empty()) {
            // Sides that do not tile this loop: every curve is a side of its own.
            useAttrs = 0;
            starts = SideStarts(loop, 0);
        }
        const SideParams sp{&loop, useAttrs};
        const std::int32_t sides = static_cast<std::int32_t>(starts.size());
        const double cosH = std::cos(std::numbers::pi / sides);
        const double f1 = sides % 2 != 0 ? cosH / (2.0 * (1.0 + cosH)) : 0.25;
        znVector centreSum;

        for (std::int32_t k = 0; k < sides; ++k) {
            const std::int32_t c = starts[static_cast<std::size_t>(k)];
            const std::int32_t e = starts[static_cast<std::size_t>((k + 1) % sides)];
            const std::int32_t p = Wrap(c - 1, n);
            const std::int32_t l = Wrap(e - 1, n);
            const double lp = OneWhenTiny(1.0 - sp.Start(p), r);
            const double le = OneWhenTiny(sp.End(e), r);
            const double lc = OneWhenTiny(sp.End(c), r);
            const double ll = OneWhenTiny(1.0 - sp.Start(l), r);
            const znVector ab = -EndTangent(*loop.Curve(p)) / lp;
            const znVector bs = -StartTangent(*loop.Curve(c)) / lc;
            const znVector ae = StartTangent(*loop.Curve(e)) / le;
            const znVector be = -EndTangent(*loop.Curve(l)) / ll;
            const znVector ns = SurfaceNormalAt(*loop.Curve(c), areaNormal);
            const znVector ne = SurfaceNormalAt(*loop.Curve(e), areaNormal);
            const znVector xe = IsGiven(*loop.PartnerCurve(l))
                                    ? ValueAt(*loop.PartnerCurve(l), 1.0)
                                    : Unit(-znVector::Cross(znVector::Cross(ae, be), be));
            const znVector xs = IsGiven(*loop.PartnerCurve(c))
                                    ? ValueAt(*loop.PartnerCurve(c), 0.0)
                                    : Unit(-znVector::Cross(znVector::Cross(ab, bs), bs));
            double alphaE = 0.0, betaE = 0.0, alphaS = 0.0, betaS = 0.0;
            ae.ClosestLinePoints(xe, be, alphaE, betaE, d, d);
            ab.ClosestLinePoints(xs, bs, alphaS, betaS, d, d);
            auto cross = [&](double sigma, const znVector& x, const znVector& t) {
                return ((1.0 - sigma) * alphaS + sigma * alphaE) * x +
                       ((1.0 - sigma) * betaS + sigma * betaE) * t;
            };

            int middleDone = 0;
            for (std::int32_t j = c;; j = Wrap(j + 1, n)) {
                const znCurve& curve = *loop.Curve(j);
                const bool last = Wrap(j + 1, n) == e;
                const double s = sp.Start(j);
                const double e1 = sp.End(j);
                const double q = e1 - s;
                const bool divide = std::fabs(q) > r;

                double f2 = 1.0;
                if (n == 3) {
                    const double lens[3] = {
                        (EndPoint(*loop.Curve(e)) - StartPoint(*loop.Curve(e))).Length(),
                        (EndPoint(*loop.Curve((c + 2) % 3)) - StartPoint(*loop.Curve((c + 2) % 3)))
                            .Length(),
                        (ValueAt(curve, 0.5) - EndPoint(*loop.Curve(e))).Length()};
                    const double lo = *std::min_element(lens, lens + 3);
                    const double hi = *std::max_element(lens, lens + 3);
                    f2 = hi <= d ? 1.0 : std::sqrt(lo / hi);
                }
                const double f = f2 * f1;

                Half first, second;
                first.curve = curve.Split(0.0, 0.5, nullptr, nullptr, &second.curve);
                // The pieces run in the curve's direction; the flag follows the curve's.
                for (Half* h : {&first, &second}) {
                    if (h->curve.Data() != nullptr && h->curve.IsReversed() != curve.IsReversed()) {
                        h->curve.Reverse();
                        h->curve = h->curve.ReversedCopy();
                    }
                }
                if (tolerance > 0.0) {
                    const int st = straight[static_cast<std::size_t>(j)];
                    first.straight = st != 0 ? 2 : 0;
                    second.straight = st != 0 ? 1 : 0;
                    if (points != nullptr) {
                        const znVector mid = (StartPoint(curve) + EndPoint(curve)) / 2.0;
                        points->Append(mid);
                    }
                }
                if (withPairs != 0) {
                    first.pair = PairOf(loop, j);
                    second.pair = Mean(PairOf(loop, j), PairOf(loop, Wrap(j + 1, n)));
                }
                first.corner = j == c ? 1 : 0;

                znCurve& partner = *loop.PartnerCurve(j);
                if (!IsGiven(partner)) {
                    const znVector na = (1.0 - s) * ns + s * ne;
                    const znVector nb = (1.0 - e1) * ns + e1 * ne;
                    const znVector b0 = Unit(-znVector::Cross(EndTangent(curve), nb));
                    const znVector b3 = Unit(-znVector::Cross(StartTangent(curve), na));
                    // Stored running along the curve, as the loop's partners do, so that
                    // every later reading (and a later fill) finds each end where it is.
                    partner =
                        Bezier(b3, (b0 + 2.0 * b3) / 3.0, (2.0 * b0 + b3) / 3.0, b0, spokeTol);
                }
                first.partnerAlong =
                    partner.Split(0.0, 0.5, nullptr, nullptr, &second.partnerAlong);
                for (Half* h : {&first, &second}) {
                    h->partnerCross = h->partnerAlong.ReversedCopy();
                }

                {
                    znVector t, der;
                    PointAndDerivative(curve, 0.5, t, der);
                    znVector tb = -der;
                    if (divide) tb /= q;
                    const znVector x = ValueAt(partner, 0.5);
                    const double sigma = (s + e1) / 2.0;
                    const znVector u =
                        t + f * cross(sigma, x, tb) + (1.0 / 3.0) * (sigma - 0.5) * tb;
                    first.spoke = static_cast<std::int32_t>(spokes.size());
                    spokes.push_back({t, u});
                }
                if (!last) {
                    znVector tb = -EndTangent(curve);
                    if (divide) tb /= q;
                    const znVector x = ValueAt(partner, 1.0);
                    const znVector t = EndPoint(curve);
                    const znVector u = t + f * cross(e1, x, tb) + (1.0 / 3.0) * (e1 - 0.5) * tb;
                    second.spoke = static_cast<std::int32_t>(spokes.size());
                    spokes.push_back({t, u});
                }
                if (middleDone == 0 && (e1 - 0.5 >= -r || last)) {
                    middleDone = 1;
                    const double lambda = std::clamp(divide ? (e1 - 0.5) / q : 0.5, 0.0, 1.0);
                    znVector pt, der;
                    PointAndDerivative(curve.ReversedCopy(), lambda, pt, der);
                    if (divide) der /= q;
                    const znVector x = ValueAt(partner, 1.0 - lambda);
                    centreSum +=
                        pt + f * ((alphaS + alphaE) / 2.0 * x + (betaS + betaE) / 2.0 * der);
                }
                halves.push_back(first);
                halves.push_back(second);
                if (last) break;
            }
        }
        centre = centreSum / sides;
    } else {
        for (std::int32_t j = 0; j < n; ++j) {
            Half h;
            h.curve = *loop.Curve(j);
            h.pair = PairOf(loop, j);
            h.spoke = Wrap(j + 1, n);
            halves.push_back(h);
            const znVector t = StartPoint(*loop.Curve(j));
            spokes.push_back({t, t + (2.0 / 3.0) * VectorAttr(*loop.Curve(j), kAttrIntNrm)});
            centre += spokes.back().u / n;
        }
    }

    // The spokes reach the centre in its tangent plane, so that the patches meeting there
    // share one normal.
    std::vector<znVector> us;
    for (const Spoke& s : spokes)
        us.push_back(s.u);
    const znVector cn =
        Unit(Unit(areaNormal) +
             znVector::NewellNormal(us.data(), static_cast<int>(us.size()), nullptr, d));
    std::vector<znCurve> spokeCurves;
    for (const Spoke& s : spokes) {
        znVector v = centre + (2.0 / 3.0) * (s.u - centre);
        v -= ((v - centre) * cn) * cn;
        const znVector u = s.t + (2.0 / 3.0) * (s.u - s.t);
        spokeCurves.push_back(Bezier(s.t, u, v, centre, spokeTol));
    }

    const std::int32_t m = static_cast<std::int32_t>(halves.size());
    auto half = [&](std::int32_t i) -> const Half& {
        return halves[static_cast<std::size_t>(Wrap(i, m))];
    };
    auto spokeOf = [&](std::int32_t i) -> const znCurve* {
        const std::int32_t k = half(i).spoke;
        return k < 0 ? nullptr : &spokeCurves[static_cast<std::size_t>(k)];
    };
    auto partnerOrNull = [](const znCurve& c) { return IsGiven(c) ? &c : nullptr; };

    for (std::int32_t i = 0; i < m; ++i) {
        const Half& h = half(i);
        if (h.corner != 0) {
            if (spokeOf(i) == nullptr || spokeOf(i - 2) == nullptr) continue;
            znCurve rr = h.curve;
            znCurve uu = *spokeOf(i);
            znCurve vv = spokeOf(i - 2)->ReversedCopy();
            znCurve ww = half(i - 1).curve;
            if (h.straight == 2) {
                const znVector o =
                    (StartPoint(h.curve) + EndPoint(half(i + 1).curve)) / 2.0 - EndPoint(h.curve);
                rr = MoveCurveEnd(rr, 2, o);
                uu = MoveCurveEnd(uu, 1, o);
            }
            if (half(i - 1).straight == 1) {
                const znVector o =
                    (StartPoint(half(i - 2).curve) + EndPoint(half(i - 1).curve)) / 2.0 -
                    StartPoint(half(i - 1).curve);
                vv = MoveCurveEnd(vv, 2, o);
                ww = MoveCurveEnd(ww, 1, o);
            }
            znBound sub(4, withPairs);
            const Pair centreP = centrePair;
            SetEntry(sub, 0, rr, &h.partnerAlong, &h.pair);
            SetEntry(sub, 1, uu, nullptr, &half(i + 1).pair);
            SetEntry(sub, 2, vv, nullptr, &centreP);
            SetEntry(sub, 3, ww, &half(i - 1).partnerAlong, &half(i - 1).pair);
            AppendLoop(loops, sub);
            if (patches != nullptr) {
                znSurface s;
                znSfGreg3::FromBoundary(s, ww, rr, uu, &vv, partnerOrNull(half(i - 1).partnerCross),
                                        partnerOrNull(h.partnerCross), nullptr, nullptr);
                patches->InsertOne(&s, -1);
            }
            if (flags != nullptr) flags->Append(1);
        } else if (half(i + 1).corner != 0) {
            continue;
        } else {
            if (spokeOf(i) == nullptr || spokeOf(i - 1) == nullptr) continue;
            znCurve s1 = h.curve;
            znCurve s2 = *spokeOf(i);
            znCurve s3 = spokeOf(i - 1)->ReversedCopy();
            if (h.straight == 2) {
                const znVector o =
                    (StartPoint(h.curve) + EndPoint(half(i + 1).curve)) / 2.0 - EndPoint(h.curve);
                s1 = MoveCurveEnd(s1, 2, o);
                s2 = MoveCurveEnd(s2, 1, o);
            }
            if (h.straight == 1) {
                const znVector o =
                    (StartPoint(half(i - 1).curve) + EndPoint(h.curve)) / 2.0 - StartPoint(h.curve);
                s3 = MoveCurveEnd(s3, 2, o);
                s1 = MoveCurveEnd(s1, 1, o);
            }
            znBound sub(3, withPairs);
            const Pair centreP = centrePair;
            SetEntry(sub, 0, s1, &h.partnerAlong, &h.pair);
            SetEntry(sub, 1, s2, nullptr, &half(i + 1).pair);
            SetEntry(sub, 2, s3, nullptr, &centreP);
            AppendLoop(loops, sub);
            if (patches != nullptr) {
                znSurface s;
                znSfGreg3::FromCurves3(s, s3, s1, s2, nullptr, partnerOrNull(h.partnerCross),
                                       nullptr);
                patches->InsertOne(&s, -1);
            }
            if (flags != nullptr) flags->Append(hasCorners != 0 ? 1 : 0);
        }
    }
    return loops;
}

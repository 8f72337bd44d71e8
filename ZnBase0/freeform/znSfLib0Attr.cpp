// The level-0 surface library: the description of a loop's corners and sides that the
// fills read, kept as temporary attributes of the loop's curve elements.
#include <cstdint>
#include <vector>

#include "znAtValues.h"
#include "znEps.h"
#include "znSfLib0.h"
#include "znSfLib0Impl.h"

namespace {

using znsflib0::EndTangent;
using znsflib0::StartPoint;
using znsflib0::StartTangent;
using znsflib0::Wrap;

constexpr std::uint32_t kVisited = 0x10000;

const char* const kAttrNames[] = {
    znSfLib0::kAttrNormal, znSfLib0::kAttrIntNrm, znSfLib0::kAttrSgSNum,
    znSfLib0::kAttrVuRNum, znSfLib0::kAttrSgSPrm, znSfLib0::kAttrVuRPrm,
};

void SetVector(znCurve& c, const char* name, const znVector& v) {
    znAtDataPtr value(new znAtVector(name));
    value->SetValues(&v, 1);
    c.SetAttr(value.Get());
}

void SetInt(znCurve& c, const char* name, std::int32_t i) {
    znAtDataPtr value(new znAtInt(name));
    value->SetValues(&i, 1);
    c.SetAttr(value.Get());
}

void SetReal(znCurve& c, const char* name, double x) {
    znAtDataPtr value(new znAtReal(name));
    value->SetValues(&x, 1);
    c.SetAttr(value.Get());
}

int Has(const znCurve& c, const char* name) {
    return c.GetAttr(name).Get() != nullptr ? 1 : 0;
}

znVector VectorOf(const znCurve& c, const char* name) {
    const znAtDataPtr value = c.GetAttr(name);
    if (value.Get() == nullptr || value->Count() < 1) return znVector();
    return *static_cast<const znVector*>(value->Data());
}

}  // namespace

znVector znSfLib0::CornerNormal(const znBound& loop, std::int32_t i) {
    return VectorOf(*loop.Curve(i), kAttrNormal);
}

znVector znSfLib0::JunctionVector(const znBound& loop, std::int32_t i) {
    return VectorOf(*loop.Curve(i), kAttrIntNrm);
}

int znSfLib0::HasJunctionVectors(const znBound& loop) {
    for (std::int32_t i = 0; i < loop.Count(0); ++i) {
        if (Has(*loop.Curve(i), kAttrIntNrm) != 0) return 1;
    }
    return 0;
}

znArray<double> znSfLib0::SideParameters(const znBound& loop, std::int32_t u, std::int32_t v) {
    const std::int32_t n = loop.Count(0);
    znArray<double> out;
    if (n < 1) return out;
    const std::int32_t m = Wrap(n - u + v, n);
    if (m < 1) return out;
    const double d = znEps::Current().DistTol();
    // Each junction scales the next curve's parameter speed by the ratio of its tangent
    // lengths, so that one parameter runs along the whole side without a jump in speed.
    std::vector<double> w(static_cast<std::size_t>(m), 1.0);
    for (std::int32_t j = 1; j < m; ++j) {
        double len = EndTangent(*loop.Curve(Wrap(u + j - 1, n))).Length();
        if (-d <= len && len <= d) len = 1.0;
        double r = StartTangent(*loop.Curve(Wrap(u + j, n))).Length() / len;
        if (r > 10000.0) r = 1.0;
        w[static_cast<std::size_t>(j)] = w[static_cast<std::size_t>(j - 1)] * r;
    }
    double total = 0.0;
    for (double x : w)
        total += x;
    out.SetSize(m);
    double sum = 0.0;
    for (std::int32_t k = 0; k < m; ++k) {
        sum += w[static_cast<std::size_t>(k)];
        out[k] = sum / total;
    }
    out[m - 1] = 1.0;
    return out;
}

void znSfLib0::SetCurveAttributes(const znBound& loop) {
    // A copy shares the curve elements, and through them their attributes.
    znBound b = loop;
    const std::int32_t n = b.Count(0);
    if (n < 1) return;
    const znEps& eps = znEps::Current();
    const double d = eps.DistTol();

    for (std::int32_t i = 0; i < n; ++i) {
        znCurve& c = *b.Curve(i);
        c.ClearFlags(kVisited);
        for (const char* name : kAttrNames)
            c.RemoveAttr(name);
    }

    int haveArea = 0;
    znVector area;
    auto areaNormal = [&]() -> const znVector& {
        if (haveArea == 0) {
            b.AreaNormal(area);
            haveArea = 1;
        }
        return area;
    };

    int corners = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const znCurve& prev = *b.Curve(Wrap(i - 1, n));
        znCurve& cur = *b.Curve(i);
        const znVector ts = StartTangent(cur);
        const znVector te = EndTangent(prev);
        znVector normal;
        if (ts.IsZero(d) != 0 || te.IsZero(d) != 0) {
            normal = areaNormal();
        } else if (prev.Continuity(cur, 1) == 0) {
            normal = znVector::Cross(te, ts);
            // Short tangents make a short cross product at a true corner: only a vanishing
            // one falls back to the loop's normal.
            normal.Normalize(eps.DistTol2());
            if (normal.IsZero(0.0) != 0) normal = areaNormal();
        } else {
            continue;
        }
        SetVector(cur, kAttrNormal, normal);
        ++corners;
    }

    if (corners < 2) {
        // No sides: every vertex gets a cross vector a third of the way to the centroid,
        // kept in the corner's tangent plane where the single corner was.
        znVector centroid;
        b.VertexCentroid(centroid);
        for (std::int32_t i = 0; i < n; ++i) {
            znCurve& c = *b.Curve(i);
            znVector v = (centroid - StartPoint(c)) / 3.0;
            const znAtDataPtr had = c.RemoveAttr(kAttrNormal);
            if (had.Get() != nullptr && had->Count() > 0) {
                const znVector nn = *static_cast<const znVector*>(had->Data());
                v -= (v * nn) * nn;
            }
            SetVector(c, kAttrIntNrm, v);
        }
        return;
    }

    for (std::int32_t bi = 0; bi < n; ++bi) {
        if ((b.Curve(bi)->Flags() & kVisited) != 0) continue;
        std::int32_t u = bi;
        while (Has(*b.Curve(u), kAttrNormal) == 0)
            u = Wrap(u - 1, n);
        std::int32_t v = Wrap(bi + 1, n);
        while (Has(*b.Curve(v), kAttrNormal) == 0)
            v = Wrap(v + 1, n);
        const znVector na = VectorOf(*b.Curve(u), kAttrNormal);
        const znVector nb = VectorOf(*b.Curve(v), kAttrNormal);
        const znVector ta = -EndTangent(*b.Curve(Wrap(u - 1, n)));
        const znVector tb = StartTangent(*b.Curve(v));
        const std::int32_t m = Wrap(v - u, n) == 0 ? n : Wrap(v - u, n);
        znArray<double> p;
        if (m == 1) {
            p.SetSize(1);
            p[0] = 1.0;
        } else {
            p = SideParameters(b, u, v);
        }
        const std::int32_t before = Wrap(u - 1, n);
        for (std::int32_t k = 0; k < m; ++k) {
            const std::int32_t j = Wrap(u + k, n);
            znCurve& c = *b.Curve(j);
            const double s = k == 0 ? 0.0 : p[k - 1];
            const double e = p[k];
            if (k > 0) {
                znVector nrm = (1.0 - s) * na + s * nb;
                nrm.Normalize(d);
                const znVector vv = (1.0 - s) * ta + s * tb;
                SetVector(c, kAttrIntNrm, vv - (nrm * vv) * nrm);
                if (s != 0.0) SetReal(c, kAttrSgSPrm, s);
            }
            if (e != 1.0) SetReal(c, kAttrVuRPrm, e);
            if (before != Wrap(j - 1, n)) SetInt(c, kAttrSgSNum, before);
            if (v != Wrap(j + 1, n)) SetInt(c, kAttrVuRNum, v);
            c.OrFlags(kVisited);
        }
    }
    for (std::int32_t i = 0; i < n; ++i)
        b.Curve(i)->ClearFlags(kVisited);
}

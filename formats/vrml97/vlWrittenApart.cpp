// Whether floats keep a shell's sides apart as placed, and the offset that makes them.
#include "vlWrittenApart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "znEdge.h"
#include "znEps.h"
#include "znHalfEdge.h"
#include "znLevelJoins.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

znVector Translation(const znMatrix& m) {
    return znVector(m.Element(3, 0), m.Element(3, 1), m.Element(3, 2));
}

// The placement without its translation: the turn and scale it gives a position, worked
// out as the whole placement works it out, so that adding the translation after gives
// the position as placed to the last bit.
znMatrix Linear(const znMatrix& placement) {
    znMatrix linear = placement;
    for (int k = 0; k < 3; ++k)
        linear.Element(3, k) = 0.0;
    return linear;
}

// The position as a file of floats gives it: each coordinate the float nearest, -0 as 0,
// as both writers write it.
znVector AsFloats(const znVector& p) {
    return znVector(static_cast<float>(p[0]) + 0.0f, static_cast<float>(p[1]) + 0.0f,
                    static_cast<float>(p[2]) + 0.0f);
}

// Whether a read tells the two positions a file gives apart: farther apart than the
// rounding of their numbers, by which the read takes a shorter side for noise.
bool ReadApart(const znVector& a, const znVector& b) {
    const znVector wa = AsFloats(a);
    const znVector wb = AsFloats(b);
    return (wb - wa).Length() > znExchange::RoundingOf(wa, wb, znEps::Current().AngleTol());
}

// Calls visit with the two ends of each side of the shell between two vertices, turned by
// linear (no translation yet); with pieces > 1, the end of the first piece for the second.
// False from visit ends the walk.
template <class Visit>
void ForEachSide(const znShell& shell, const znMatrix& linear, int pieces, Visit&& visit) {
    for (const znEdge* edge = shell.EdgeRing(); edge != nullptr; edge = edge->Next()) {
        const znHalfEdge* first = edge->FirstHalfEdge();
        const znHalfEdge* second = edge->SecondHalfEdge();
        if (first == nullptr || second == nullptr) continue;
        const znVertex* from = first->Vertex();
        const znVertex* to = second->Vertex();
        if (from == nullptr || to == nullptr || from == to) continue;
        const znVector a = from->Position() * linear;
        znVector b = to->Position() * linear;
        if (pieces > 1) b = a + (b - a) * (1.0 / pieces);
        if (!visit(a, b)) return;
    }
}

// The middle of the box of the shell's vertices as placed, each coordinate a float, and the
// length past which a side as placed is kept apart however its ends round: the read's
// rounding at the box's largest coordinate (twice that, as a float may round up to the
// next power of two) and the steps by which the rounding of its two ends may shorten it.
struct PlacedBox {
    znVector centre;
    double clear = 0.0;
};

PlacedBox BoxAsPlaced(const znShell& shell, const znMatrix& linear, const znVector& translation,
                      double scale) {
    constexpr double kBig = std::numeric_limits<double>::max();
    znVector low(kBig, kBig, kBig);
    znVector high(-kBig, -kBig, -kBig);
    bool any = false;
    for (const znVertex* vertex = shell.VertexRing(); vertex != nullptr; vertex = vertex->Next()) {
        const znVector p = (vertex->Position() * linear + translation) * scale;
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
        any = true;
    }
    if (!any) return {};
    double magnitude = 0.0;
    for (int k = 0; k < 3; ++k)
        magnitude = std::max({magnitude, std::fabs(low[k]), std::fabs(high[k])});
    const double reach = 2.0 * magnitude;
    return {AsFloats((low + high) * 0.5),
            znExchange::RoundingAt(reach, znEps::Current().AngleTol()) +
                2.0 * znExchange::FloatStep(reach)};
}

}  // namespace

znVector vlWrittenOffset(const znShell& shell, const znMatrix& placement, int pieces) {
    const znMatrix linear = Linear(placement);
    const znVector t = Translation(placement);
    const PlacedBox box = BoxAsPlaced(shell, linear, t, 1.0);
    const znVector centre = box.centre;
    const znVector toCentre = t - centre;
    // Almost every side of almost every model is longer than any rounding where it stands:
    // one look at its length passes it.
    const double clear2 = box.clear * box.clear;
    bool lostAsPlaced = false;
    ForEachSide(shell, linear, pieces, [&](const znVector& a, const znVector& b) {
        if ((b - a).Length2() > clear2) return true;
        lostAsPlaced = ReadApart(a + toCentre, b + toCentre) && !ReadApart(a + t, b + t);
        return !lostAsPlaced;
    });
    if (!lostAsPlaced) return znVector(0.0, 0.0, 0.0);
    const znVector own = AsFloats(t);
    if (!(own.Length2() > 0.0 && (own - centre).Length2() > 0.0)) return centre;
    const znVector toOwn = t - own;
    bool lostAboutOwn = false;
    ForEachSide(shell, linear, pieces, [&](const znVector& a, const znVector& b) {
        lostAboutOwn = ReadApart(a + toCentre, b + toCentre) && !ReadApart(a + toOwn, b + toOwn);
        return !lostAboutOwn;
    });
    return lostAboutOwn ? centre : own;
}

bool vlWrittenApart(const znShell& shell, const znMatrix& placement, double scale) {
    const znMatrix linear = Linear(placement);
    const znVector t = Translation(placement);
    const PlacedBox box = BoxAsPlaced(shell, linear, t, scale);
    const double clear2 = box.clear * box.clear;
    bool apart = true;
    ForEachSide(shell, linear, 1, [&](const znVector& a, const znVector& b) {
        const znVector placedA = (a + t) * scale;
        const znVector placedB = (b + t) * scale;
        if ((placedB - placedA).Length2() > clear2) return true;
        if (ReadApart(placedA - box.centre, placedB - box.centre)) apart = ReadApart(placedA, placedB);
        return apart;
    });
    return apart;
}

bool vlWrittenApartWherePlaced(const znShell& shell) {
    const double scale = shell.Model()->Scale();
    znArray<znGroup*> path;
    znMatrix matrix;
    shell.GetTransform(path, &matrix, nullptr);
    while (vlWrittenApart(shell, matrix, scale)) {
        if (path.Size() == 0) return true;
        znArray<znGroup*> next;
        shell.GetPathTransform(next, path, &matrix, nullptr);
        if (next.Size() == 0) return true;
        path = next;
    }
    return false;
}

znMatrix vlPlacementLess(const znMatrix& placement, const znVector& offset) {
    znMatrix less = placement;
    for (int k = 0; k < 3; ++k)
        less.Element(3, k) = placement.Element(3, k) - offset[k];
    return less;
}

// Cutting and joining curves. Every curve made here is free and runs in the orientation of
// the element it comes from.
#include <algorithm>
#include <memory>
#include <optional>

#include "znCurve.h"
#include "znCurveUse.h"
#include "znSfData.h"

namespace {

// A free copy of c on the same data whose data runs in c's orientation: a reversed
// curve's copy holds a reversed clone.
znCurve Oriented(const znCurve& c) {
    znCurve copy(c.Data(), c.BaseSurfaceData(), c.Tolerance());
    if (c.IsReversed()) copy.Reverse();
    return copy;
}

}  // namespace

znCurve znCurve::MoveEnd(int side, const znVector& point, int spare) const {
    const Use use(*this);
    if (Data() == nullptr) return znCurve();
    std::unique_ptr<znCvData> moved;
    if (IsReversed()) {
        // The element's start is the data's end.
        moved = Data()->MoveEnd(side == 1 ? 2 : 1, point, spare);
        if (moved) moved->Reverse();
    } else {
        moved = Data()->MoveEnd(side, point, spare);
    }
    return znCurve(moved.release(), BaseSurfaceData(), Tolerance());
}

znCurve znCurve::Split(double t0, double t1, int* ok, znCurve* before, znCurve* after) const {
    const Use use(*this);
    if (Data() == nullptr) {
        if (ok != nullptr) *ok = 0;
        return znCurve();
    }
    std::unique_ptr<znCvData> head, middle, tail;
    if (!IsReversed()) {
        middle = Data()->Split(t0, t1, ok, before != nullptr ? &head : nullptr,
                               after != nullptr ? &tail : nullptr);
    } else {
        // The element's piece before t0 is the data's piece after 1 - t0, and so on.
        std::unique_ptr<znCvData> dataBefore, dataAfter;
        middle = Data()->Split(1.0 - t1, 1.0 - t0, ok, after != nullptr ? &dataBefore : nullptr,
                               before != nullptr ? &dataAfter : nullptr);
        for (std::unique_ptr<znCvData>* d : {&middle, &dataBefore, &dataAfter}) {
            if (*d) (*d)->Reverse();
        }
        head = std::move(dataAfter);
        tail = std::move(dataBefore);
    }
    znSfData* base = BaseSurfaceData();
    const double tol = Tolerance();
    const znCurve result(middle.release(), base, tol);
    if (before != nullptr) *before = znCurve(head.release(), base, tol);
    if (after != nullptr) *after = znCurve(tail.release(), base, tol);
    return result;
}

znCurve znCurve::Join(const znCurve* a, const znCurve* b, int* ok, double* tA, double* tB) const {
    const Use use(*this);
    std::optional<Use> useA, useB;
    if (a != nullptr) useA.emplace(*a);
    if (b != nullptr) useB.emplace(*b);
    if (ok != nullptr) *ok = 0;
    if (tA != nullptr) *tA = 0.0;
    if (tB != nullptr) *tB = 0.0;
    if (Data() == nullptr) return znCurve();
    double tol = Tolerance();
    for (const znCurve* c : {a, b}) {
        if (c == nullptr) continue;
        tol = std::max(tol, c->Tolerance());
        if (c->Data() == nullptr) continue;
        if (c->SpaceType() != SpaceType() || c->DataClass() != DataClass() ||
            c->BaseSurfaceData() != BaseSurfaceData()) {
            return znCurve();
        }
    }
    const znCurve self = Oriented(*this);
    std::optional<znCurve> first, last;
    if (a != nullptr && a->Data() != nullptr) first.emplace(Oriented(*a));
    if (b != nullptr && b->Data() != nullptr) last.emplace(Oriented(*b));
    std::unique_ptr<znCvData> joined = self.Data()->Join(first ? first->Data() : nullptr,
                                                         last ? last->Data() : nullptr, ok, tA, tB);
    if (!joined) return znCurve();
    return znCurve(joined.release(), BaseSurfaceData(), tol);
}

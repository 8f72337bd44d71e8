// Cutting a cubic Bezier curve: taking out a parameter range, extending, and joining
// consecutive segments of one cubic back together.
#include <cmath>

#include "znCvBez3.h"
#include "znCvBez3Subdiv.h"
#include "znEps.h"

namespace {

template <class T>
void Put(T* out, const T& value) {
    if (out != nullptr) *out = value;
}

bool Finite(const znVector& v) {
    return std::isfinite(v.GetX()) && std::isfinite(v.GetY()) && std::isfinite(v.GetZ());
}

const znCvBez3Base* AsBezier(const znCvData* data) {
    if (data == nullptr || data->ClassCode() != znCvBez3::kClassCode) return nullptr;
    return dynamic_cast<const znCvBez3Base*>(data);
}

// Whether a (first) and b (second) are consecutive segments of one cubic. They must meet,
// leave the junction in one direction, and the cubic that the outer points and the ratio
// of the junction's handles define must subdivide into them. On success joined holds that
// cubic and s the junction's parameter on it.
bool JoinPair(double tol, const znVector* a, const znVector* b, znVector* joined, double& s) {
    if (!a[3].IsEqual(b[0], tol)) return false;
    const znVector da = a[3] - a[2];
    const znVector db = b[1] - b[0];
    const double l1 = da.Length();
    const double l2 = db.Length();
    if (!(l1 > tol && l2 > tol)) return false;
    if (!(da / l1).IsEqual(db / l2, znEps::Current().RelTol())) return false;
    const double ratio = l1 / (l1 + l2);
    znVector r[4];
    r[0] = a[0];
    r[1] = a[0] + (a[1] - a[0]) / ratio;
    r[2] = b[3] - (b[3] - b[2]) / (1.0 - ratio);
    r[3] = b[3];
    znVector left[4];
    znVector right[4];
    zn_bez3::Subdivide(r, ratio, left, right);
    for (int i = 0; i < 4; ++i) {
        if (!left[i].IsEqual(a[i], tol) || !right[i].IsEqual(b[i], tol)) return false;
    }
    for (int i = 0; i < 4; ++i)
        joined[i] = r[i];
    s = ratio;
    return true;
}

}  // namespace

std::unique_ptr<znCvData> znCvBez3::Split(double t0, double t1, int* ok,
                                          std::unique_ptr<znCvData>* before,
                                          std::unique_ptr<znCvData>* after) const {
    // A range without finite ends cuts nothing: refused before a curve of NaNs could be
    // reported as a segment.
    if (!std::isfinite(t0) || !std::isfinite(t1)) {
        Put(ok, 0);
        return nullptr;
    }
    znVector segment[4];
    znVector first[4];
    znVector last[4];
    zn_bez3::Piece(p_, t0, t1, segment, first, last);
    // Make every segment before handing any out, so that a failed allocation leaves the
    // caller's outputs as they were.
    auto result = std::make_unique<znCvBez3>(segment, SpaceType());
    std::unique_ptr<znCvData> head;
    std::unique_ptr<znCvData> tail;
    if (before != nullptr && t0 > 0.0) head = std::make_unique<znCvBez3>(first, SpaceType());
    if (after != nullptr && t1 < 1.0) tail = std::make_unique<znCvBez3>(last, SpaceType());
    if (before != nullptr) *before = std::move(head);
    if (after != nullptr) *after = std::move(tail);
    Put(ok, 1);
    return result;
}

std::unique_ptr<znCvData> znCvBez3::SubCurve(double t0, double t1, int* ok, double* start,
                                             double* end) const {
    Put(ok, 0);
    // An empty range has no parametrization to map onto [0, 1].
    if (!(t0 != t1)) return nullptr;
    znVector pa;
    znVector pb;
    znVector da;
    znVector db;
    Evaluate(t0, &pa, &da, nullptr);
    Evaluate(t1, &pb, &db, nullptr);
    const double w = t1 - t0;
    const znVector q[4] = {pa, pa + w * da / 3.0, pb - w * db / 3.0, pb};
    const double u0 = -t0 / w;
    const double u1 = (1.0 - t0) / w;
    for (const znVector& p : q) {
        if (!Finite(p)) return nullptr;
    }
    if (!std::isfinite(u0) || !std::isfinite(u1)) return nullptr;
    auto cut = std::make_unique<znCvBez3>(q, SpaceType());
    Put(start, u0);
    Put(end, u1);
    Put(ok, 1);
    return cut;
}

std::unique_ptr<znCvData> znCvBez3::Join(const znCvData* a, const znCvData* b, int* ok, double* tA,
                                         double* tB) const {
    Put(ok, 0);
    const znCvBez3Base* ba = AsBezier(a);
    const znCvBez3Base* bb = AsBezier(b);
    if ((a != nullptr && ba == nullptr) || (b != nullptr && bb == nullptr)) return nullptr;
    const double tol = DefaultTol();
    znVector work[4] = {p_[0], p_[1], p_[2], p_[3]};
    double ta = 0.0;
    double tb = 1.0;
    if (ba != nullptr) {
        znVector joined[4];
        double s = 0.0;
        if (!JoinPair(tol, ba->Points(), work, joined, s)) return nullptr;
        for (int i = 0; i < 4; ++i)
            work[i] = joined[i];
        ta = s;
    }
    if (bb != nullptr) {
        znVector joined[4];
        double s = 0.0;
        if (!JoinPair(tol, work, bb->Points(), joined, s)) return nullptr;
        for (int i = 0; i < 4; ++i)
            work[i] = joined[i];
        ta *= s;
        tb = s;
    }
    auto result = std::make_unique<znCvBez3>(work, SpaceType());
    Put(tA, ta);
    Put(tB, tb);
    Put(ok, 1);
    return result;
}

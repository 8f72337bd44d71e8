#include "znReach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "znAtData.h"
#include "znMatrix.h"
#include "znVector.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Attribute value types (znAtData::ValueType) that hold numbers.
constexpr int kReals = 2;
constexpr int kVectors = 3;
constexpr int kMatrix = 4;
constexpr int kPoints = 8;
constexpr int kNormals = 9;
constexpr int kMatrices = 10;

}  // namespace

double znMagnitude(double v) {
    return std::isnan(v) ? kInfinity : std::fabs(v);
}

bool znIsFinite(const znVector& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

bool znIsFinite(const znMatrix& m) {
    const double* e = m.Data();
    return std::all_of(e, e + 16, [](double x) { return std::isfinite(x); });
}

void znReach::Add(double x, double y, double z, double w) {
    coords_ = std::max({coords_, znMagnitude(x), znMagnitude(y), znMagnitude(z)});
    weight_ = std::max(weight_, znMagnitude(w));
}

void znReach::AddPoint(const znVector& p) {
    Add(p[0], p[1], p[2], 1.0);
}

void znReach::AddDirection(const znVector& d) {
    Add(d[0], d[1], d[2], 0.0);
}

void znReach::AddLength(double s) {
    Add(s, 0.0, 0.0, 0.0);
}

void znReach::AddMatrix(const znMatrix& m) {
    const double* e = m.Data();
    for (int i = 0; i < 4; ++i)
        Add(e[4 * i], e[4 * i + 1], e[4 * i + 2], e[4 * i + 3]);
}

void znReach::AddValue(const znAtData& value) {
    const int n = value.Count();
    const void* data = value.Data();
    if (n <= 0 || data == nullptr) return;
    switch (value.ValueType()) {
        case kReals:
            for (int i = 0; i < n; ++i)
                AddLength(static_cast<const double*>(data)[i]);
            break;
        case kVectors:
        case kNormals:
        case kPoints:
            for (int i = 0; i < n; ++i) {
                const znVector& v = static_cast<const znVector*>(data)[i];
                if (value.ValueType() == kPoints)
                    AddPoint(v);
                else
                    AddDirection(v);
            }
            break;
        case kMatrix:
        case kMatrices:
            for (int i = 0; i < n; ++i)
                AddMatrix(static_cast<const znMatrix*>(data)[i]);
            break;
        default:
            break;
    }
}

bool znReach::IsFinite() const {
    return coords_ < kInfinity && weight_ < kInfinity;
}

double znReach::Through(const znMatrix& m) const {
    // Numbers that are not finite stay so, whatever multiplies them.
    if (!IsFinite() || !znIsFinite(m)) return kInfinity;
    const double* e = m.Data();
    double bound = 0.0;
    for (int j = 0; j < 4; ++j) {
        const double turn = znMagnitude(e[j]) + znMagnitude(e[4 + j]) + znMagnitude(e[8 + j]);
        bound = std::max(bound, coords_ * turn + weight_ * znMagnitude(e[12 + j]));
    }
    return bound;
}

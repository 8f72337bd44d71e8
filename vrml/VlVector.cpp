#include "VlVector.h"

#include <cmath>

#include "VlTokenRead.h"

namespace {

// row-major 4x4 helpers
void SetIdentity(float m[16]) {
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

// p = a b, formed whole before it is stored, so p may be a or b.
void Multiply(const float a[16], const float b[16], float p[16]) {
    float product[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a[4 * i + k]) * static_cast<double>(b[4 * k + j]);
            product[4 * i + j] = static_cast<float>(sum);
        }
    }
    for (int i = 0; i < 16; ++i)
        p[i] = product[i];
}

VlVec3f Transform(const float m[16], const VlVec3f& v, float w) {
    const double in[4] = {v.x, v.y, v.z, w};
    double out[3];
    for (int i = 0; i < 3; ++i) {
        out[i] = 0.0;
        for (int j = 0; j < 4; ++j)
            out[i] += static_cast<double>(m[4 * i + j]) * in[j];
    }
    return VlVec3f(static_cast<float>(out[0]), static_cast<float>(out[1]),
                   static_cast<float>(out[2]));
}

// The rotation about one axis by angle: its matrix and its transpose. Rows and columns a
// and b are the plane turned; sign is +1 when the entry [a][b] holds the sine.
void PlaneRotation(int a, int b, float angle, float sign, float r[16], float rinv[16]) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    SetIdentity(r);
    SetIdentity(rinv);
    r[4 * a + a] = c;
    r[4 * b + b] = c;
    r[4 * a + b] = sign * s;
    r[4 * b + a] = -sign * s;
    rinv[4 * a + a] = c;
    rinv[4 * b + b] = c;
    rinv[4 * a + b] = -sign * s;
    rinv[4 * b + a] = sign * s;
}

}  // namespace

VlVec2f::VlVec2f(VlToken& cursor) {
    x = vl_read::Float(cursor);
    y = vl_read::Float(cursor);
}

VlVec3f::VlVec3f(VlToken& cursor) {
    x = vl_read::Float(cursor);
    y = vl_read::Float(cursor);
    z = vl_read::Float(cursor);
}

VlVec3f VlVec3f::Cross(const VlVec3f& a, const VlVec3f& b) {
    return VlVec3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double VlVec3f::Dot(const VlVec3f& a, const VlVec3f& b) {
    const long double sum = static_cast<long double>(a.x) * b.x +
                            static_cast<long double>(a.y) * b.y +
                            static_cast<long double>(a.z) * b.z;
    return static_cast<double>(sum);
}

int VlVec3f::IsUnit() const {
    const double square = Dot(*this, *this);
    return square >= 0.999 && square <= 1.001 ? 0 : 1;
}

int VlVec3f::Normalize() {
    if (!(x >= 1e-6f) && !(y >= 1e-6f) && !(z >= 1e-6f)) {
        x *= 1e6f;
        y *= 1e6f;
        z *= 1e6f;
    }
    const double length = std::sqrt(Dot(*this, *this));
    if (!(length > 1e-12)) return 1;
    x = static_cast<float>(x / length);
    y = static_cast<float>(y / length);
    z = static_cast<float>(z / length);
    return 0;
}

VlRotation::VlRotation(VlToken& cursor) {
    axis.x = vl_read::Float(cursor);
    axis.y = vl_read::Float(cursor);
    axis.z = vl_read::Float(cursor);
    angle = vl_read::Float(cursor);
}

VlVec3f VlRotation::Apply(const VlVec3f& direction) const {
    VlMatrix matrix;
    matrix.Rotate(*this);
    return matrix.InverseTransformPoint(direction, 0.0f);
}

VlMatrix::VlMatrix() {
    Identity();
}

void VlMatrix::Identity() {
    SetIdentity(m_);
    SetIdentity(minv_);
    flag_ = 0;
}

void VlMatrix::Apply(const float r[16], const float rinv[16]) {
    Multiply(m_, r, m_);
    Multiply(rinv, minv_, minv_);
}

void VlMatrix::RotateX(float angle) {
    float r[16], rinv[16];
    PlaneRotation(1, 2, angle, 1.0f, r, rinv);
    Apply(r, rinv);
}

void VlMatrix::RotateY(float angle) {
    float r[16], rinv[16];
    PlaneRotation(0, 2, angle, -1.0f, r, rinv);
    Apply(r, rinv);
}

void VlMatrix::RotateZ(float angle) {
    float r[16], rinv[16];
    PlaneRotation(0, 1, angle, -1.0f, r, rinv);
    Apply(r, rinv);
}

void VlMatrix::RotateAxis(float x, float y, float z, float angle) {
    const double square = static_cast<double>(x) * x + static_cast<double>(y) * y +
                          static_cast<double>(z) * z;
    if (!(square > 1e-12)) return;
    const double length = std::sqrt(square);
    const double nx = x / length, ny = y / length, nz = z / length;
    const double m = std::fabs(nx) > 1e-12 || std::fabs(nz) > 1e-12 ? std::atan2(-nx, nz) : 0.0;
    const double p = std::asin(ny > 1.0 ? 1.0 : (ny < -1.0 ? -1.0 : ny));
    // Turn the axis onto z, turn about z, and turn back.
    RotateY(static_cast<float>(m));
    RotateX(static_cast<float>(p));
    RotateZ(angle);
    RotateX(static_cast<float>(-p));
    RotateY(static_cast<float>(-m));
}

void VlMatrix::Rotate(const VlRotation& rotation) {
    RotateAxis(rotation.axis.x, rotation.axis.y, rotation.axis.z, rotation.angle);
}

void VlMatrix::Translate(float tx, float ty, float tz) {
    float t[16], tinv[16];
    SetIdentity(t);
    SetIdentity(tinv);
    t[3] = tx;
    t[7] = ty;
    t[11] = tz;
    tinv[3] = -tx;
    tinv[7] = -ty;
    tinv[11] = -tz;
    Apply(t, tinv);
}

void VlMatrix::Scale(float sx, float sy, float sz) {
    float s[16];
    SetIdentity(s);
    s[0] = sx;
    s[5] = sy;
    s[10] = sz;
    Multiply(m_, s, m_);
    const float tiny = 1e-20f;
    if (std::fabs(sx) >= tiny && std::fabs(sy) >= tiny && std::fabs(sz) >= tiny) {
        float sinv[16];
        SetIdentity(sinv);
        sinv[0] = 1.0f / sx;
        sinv[5] = 1.0f / sy;
        sinv[10] = 1.0f / sz;
        Multiply(sinv, minv_, minv_);
    } else {
        flag_ = 1;
    }
}

VlMatrix VlMatrix::Product(const VlMatrix& a, const VlMatrix& b) {
    VlMatrix product;
    Multiply(a.m_, b.m_, product.m_);
    Multiply(b.minv_, a.minv_, product.minv_);
    return product;
}

VlVec3f VlMatrix::TransformPoint(const VlVec3f& v, float w) const {
    return Transform(m_, v, w);
}

VlVec3f VlMatrix::InverseTransformPoint(const VlVec3f& v, float w) const {
    return Transform(minv_, v, w);
}

VlVec3f VlMatrix::Origin() const {
    return VlVec3f(m_[3], m_[7], m_[11]);
}

int VlPlane::Intersect(const VlVec3f& origin, const VlVec3f& direction, VlVec3f* result) const {
    const double g = VlVec3f::Dot(direction, normal);
    if (std::fabs(g) < 0.001) return 1;
    const double d = -VlVec3f::Dot(normal, origin - point);
    const double t = d / g;
    *result = VlVec3f(static_cast<float>(origin.x + direction.x * t),
                      static_cast<float>(origin.y + direction.y * t),
                      static_cast<float>(origin.z + direction.z * t));
    return 0;
}

VlVec3f* VlFaceNormal(VlVec3f* result, const VlVec3f& p, const VlVec3f& q, const VlVec3f& r) {
    const long double ax = static_cast<long double>(q.x) - p.x;
    const long double ay = static_cast<long double>(q.y) - p.y;
    const long double az = static_cast<long double>(q.z) - p.z;
    const long double bx = static_cast<long double>(r.x) - q.x;
    const long double by = static_cast<long double>(r.y) - q.y;
    const long double bz = static_cast<long double>(r.z) - q.z;
    result->x = static_cast<float>(ay * bz - az * by);
    result->y = static_cast<float>(az * bx - ax * bz);
    result->z = static_cast<float>(ax * by - ay * bx);
    return result;
}

// The plain values the library computes with: 2- and 3-vectors, rotations, the 4x4 matrix
// that keeps its inverse beside it, and planes.
//
// They own nothing and copy as values. Each names its class through GetClassName, but
// none has a virtual table: lists of a million points stay arrays of packed floats that
// callers can hand on as they are.
#pragma once

#include "VlToken.h"

struct VlVec2f {
    static constexpr char kClassName[] = "VlVec2f";

    float x = 0.0f;
    float y = 0.0f;

    VlVec2f() = default;
    VlVec2f(float x_, float y_) : x(x_), y(y_) {}
    // Up to two numbers from the cursor, which moves past them; the ones missing at the
    // end of the list are 0.
    explicit VlVec2f(VlToken& cursor);

    const char* GetClassName() const { return kClassName; }
    friend bool operator==(const VlVec2f&, const VlVec2f&) = default;
};

struct VlVec3f {
    static constexpr char kClassName[] = "VlVec3f";

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    VlVec3f() = default;
    VlVec3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Up to three numbers from the cursor, as VlVec2f's.
    explicit VlVec3f(VlToken& cursor);

    const char* GetClassName() const { return kClassName; }

    friend VlVec3f operator-(const VlVec3f& a, const VlVec3f& b) {
        return VlVec3f(a.x - b.x, a.y - b.y, a.z - b.z);
    }
    // a x b.
    static VlVec3f Cross(const VlVec3f& a, const VlVec3f& b);
    // Summed in extended precision.
    static double Dot(const VlVec3f& a, const VlVec3f& b);

    // 0 when the squared length lies within [0.999, 1.001], else 1.
    int IsUnit() const;
    // Scales to unit length and returns 0. A vector none of whose components reaches 1e-6
    // is first multiplied by 1e6, so that tiny vectors keep their direction; when the
    // length is then not above 1e-12 the result is 1 and that scaling stays applied.
    int Normalize();

    friend bool operator==(const VlVec3f&, const VlVec3f&) = default;
};

struct VlRotation {
    static constexpr char kClassName[] = "VlRotation";

    float angle = 0.0f;  // radians, right-handed about the axis
    VlVec3f axis{0.0f, 0.0f, 1.0f};

    VlRotation() = default;
    VlRotation(float x, float y, float z, float angle_) : angle(angle_), axis(x, y, z) {}
    // Up to four numbers from the cursor, read as x, y, z, angle; missing ones are 0.
    explicit VlRotation(VlToken& cursor);

    const char* GetClassName() const { return kClassName; }

    // The direction turned through a VlMatrix rotated by this rotation and transformed by
    // that matrix's inverse: by minus the angle about the axis.
    VlVec3f Apply(const VlVec3f& direction) const;

    friend bool operator==(const VlRotation&, const VlRotation&) = default;
};

// A transformation of column vectors (a point p maps to M p) with its inverse, both kept
// row-major. Every operation that changes M changes Minv to match, except a scale by a
// (near) zero factor, which leaves Minv alone and marks it as not maintained.
class VlMatrix {
  public:
    static constexpr char kClassName[] = "VlMatrix";

    // The identity, with a maintained inverse.
    VlMatrix();

    const char* GetClassName() const { return kClassName; }

    void Identity();
    // The entries of M and Minv, row i, column j.
    float At(int i, int j) const { return m_[4 * i + j]; }
    float InverseAt(int i, int j) const { return minv_[4 * i + j]; }
    // Non-zero once a scale left the inverse behind.
    int GetFlag() const { return flag_; }
    int GetWord() const { return word_; }
    void SetWord(int word) { word_ = word; }

    // M = M R with R the rotation by angle (radians) about the x, y or z axis, as built:
    // RotateX and RotateY turn points by minus the angle, RotateZ by plus it.
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);
    // Turns points by plus angle about the axis (right-handed); an axis of squared length
    // not above 1e-12 leaves the matrix unchanged.
    void RotateAxis(float x, float y, float z, float angle);
    void Rotate(const VlRotation& rotation);
    void Translate(float tx, float ty, float tz);
    void Translate(const VlVec3f& t) { Translate(t.x, t.y, t.z); }
    // A factor below 1e-20 in magnitude leaves Minv unchanged and sets the flag.
    void Scale(float sx, float sy, float sz);
    void Scale(const VlVec3f& s) { Scale(s.x, s.y, s.z); }

    // M = a.M b.M and Minv = b.Minv a.Minv; the flag is 0.
    static VlMatrix Product(const VlMatrix& a, const VlMatrix& b);

    // The first three rows of M (x, y, z, w): w = 1 for a point, 0 for a direction.
    VlVec3f TransformPoint(const VlVec3f& v, float w) const;
    // The same through Minv.
    VlVec3f InverseTransformPoint(const VlVec3f& v, float w) const;
    // M applied to the origin: the translation column.
    VlVec3f Origin() const;

  private:
    // M = M R and Minv = Rinv Minv.
    void Apply(const float r[16], const float rinv[16]);

    int word_ = 0;
    float m_[16];
    float minv_[16];
    int flag_ = 0;
};

struct VlPlane {
    static constexpr char kClassName[] = "VlPlane";

    VlVec3f point{0.0f, 0.0f, 0.0f};
    VlVec3f normal{0.0f, 0.0f, -1.0f};

    const char* GetClassName() const { return kClassName; }

    // Where the ray from origin along direction meets the plane, with 0; 1 when the
    // direction is parallel to it (|direction . normal| < 0.001), leaving result alone.
    int Intersect(const VlVec3f& origin, const VlVec3f& direction, VlVec3f* result) const;
};

// (q - p) x (r - q), not normalised, summed in extended precision; stored in result,
// which is returned.
VlVec3f* VlFaceNormal(VlVec3f* result, const VlVec3f& p, const VlVec3f& q, const VlVec3f& r);

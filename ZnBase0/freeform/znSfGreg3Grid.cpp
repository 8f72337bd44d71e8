// Uniform grids of the Gregory patch without a general evaluation per grid point: any
// step count by forward differences along rows and columns, the 5 x 5 grid of every
// display mesh and the two-line grids of extruded patches from constant weights.
//
// The twin term f W vanishes on the boundary (f = 0 there) and is 0/0 at the corners, so
// positions add it only at interior grid points and normals everywhere but the corners.
#include "znSfGreg3.h"

namespace {

// Forward differences of a cubic Bernstein polynomial sampled with step h: its value and
// its first three differences, each divided by the matching power of h, so that a step is
// three multiply-adds.
struct Cubic {
    znVector value, first, second, third;

    Cubic() = default;
    Cubic(const znVector& c0, const znVector& c1, const znVector& c2, const znVector& c3, double h)
        : value(c0),
          first((3.0 * h - h * h - 3.0) * c0 + 3.0 * (1.0 - h) * (1.0 - h) * c1 +
                3.0 * h * (1.0 - h) * c2 + h * h * c3),
          second(6.0 * (1.0 - h) * c0 + (18.0 * h - 12.0) * c1 + (6.0 - 18.0 * h) * c2 +
                 6.0 * h * c3),
          third(6.0 * (c3 - 3.0 * c2 + 3.0 * c1 - c0)) {}

    void Step(double h) {
        value += h * first;
        first += h * second;
        second += h * third;
    }
};

// The same for a quadratic Bernstein polynomial (the derivative of a cubic over 3).
struct Quadratic {
    znVector value, first, second;

    Quadratic() = default;
    Quadratic(const znVector& d0, const znVector& d1, const znVector& d2, double h)
        : value(d0),
          first((h - 2.0) * d0 + 2.0 * (1.0 - h) * d1 + h * d2),
          second(2.0 * (d0 - 2.0 * d1 + d2)) {}

    void Step(double h) {
        value += h * first;
        first += h * second;
    }
};

znVector UnitNormal(const znVector& su, const znVector& sv) {
    znVector n = znVector::Cross(su, sv);
    n.Normalize();
    return n;
}

// Twin differences D5, D6, D9, D10 (twin minus inner point).
struct Twins {
    znVector d5, d6, d9, d10;

    explicit Twins(const znVector* P)
        : d5(P[16] - P[5]), d6(P[17] - P[6]), d9(P[18] - P[9]), d10(P[19] - P[10]) {}

    znVector W(double u, double v) const {
        return (1.0 - u) * (1.0 - v) * d5 + u * (1.0 - v) * d6 + (1.0 - u) * v * d9 + u * v * d10;
    }
    znVector Wu(double v) const { return (1.0 - v) * (d6 - d5) + v * (d10 - d9); }
    znVector Wv(double u) const { return (1.0 - u) * (d9 - d5) + u * (d10 - d6); }
};

// The blend factor f = 9 A^2 B / (A + B) and its first derivatives; cu = 1 - 2u and
// cv = 1 - 2v. The caller keeps away from the corners, where A + B = 0.
struct Blend {
    double f, fu, fv;
};

constexpr Blend BlendAt(double A, double B, double cu, double cv) {
    const double s = A + B;
    return {9.0 * A * A * B / s, 9.0 * A * B * cu * (A + 2.0 * B) / (s * s),
            9.0 * A * A * A * cv / (s * s)};
}

// Constant weights of the 5 x 5 grid: the parameters, the cubic Bernstein values and
// derivatives there, and the blend factors at the grid points (zero at the corners, which
// never use them).
constexpr double kT4[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
constexpr double kB4[5][4] = {{1.0, 0.0, 0.0, 0.0},
                              {27.0 / 64.0, 27.0 / 64.0, 9.0 / 64.0, 1.0 / 64.0},
                              {1.0 / 8.0, 3.0 / 8.0, 3.0 / 8.0, 1.0 / 8.0},
                              {1.0 / 64.0, 9.0 / 64.0, 27.0 / 64.0, 27.0 / 64.0},
                              {0.0, 0.0, 0.0, 1.0}};
constexpr double kD4[5][4] = {{-3.0, 3.0, 0.0, 0.0},
                              {-27.0 / 16.0, 9.0 / 16.0, 15.0 / 16.0, 3.0 / 16.0},
                              {-0.75, -0.75, 0.75, 0.75},
                              {-3.0 / 16.0, -15.0 / 16.0, -9.0 / 16.0, 27.0 / 16.0},
                              {0.0, 0.0, -3.0, 3.0}};
constexpr double kA4[5] = {0.0, 3.0 / 16.0, 0.25, 3.0 / 16.0, 0.0};

struct BlendTable {
    Blend at[5][5];
};

constexpr BlendTable MakeBlendTable() {
    BlendTable t{};
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            const bool corner = (i == 0 || i == 4) && (j == 0 || j == 4);
            t.at[i][j] = corner ? Blend{0.0, 0.0, 0.0}
                                : BlendAt(kA4[j], kA4[i], 1.0 - 2.0 * kT4[j], 1.0 - 2.0 * kT4[i]);
        }
    }
    return t;
}

constexpr BlendTable kBlend4 = MakeBlendTable();

znVector Combine(const double (&w)[4], const znVector& a, const znVector& b, const znVector& c,
                 const znVector& d) {
    return w[0] * a + w[1] * b + w[2] * c + w[3] * d;
}

// The rows and the columns of the two-line grids: an edge curve, its curve of cross
// differences (the cross derivative over 3) and which way the edge runs.
struct EdgeLine {
    znVector ke[4];
    znVector kx[4];
    bool alongV;
};

EdgeLine LineOf(const znVector* P, bool twinsEqual, int edge) {
    const znVector& T5 = twinsEqual ? P[5] : P[16];
    const znVector& T6 = twinsEqual ? P[6] : P[17];
    const znVector& T9 = twinsEqual ? P[9] : P[18];
    const znVector& T10 = twinsEqual ? P[10] : P[19];
    switch (edge) {
        case 1:
            return {{P[0], P[4], P[8], P[12]},
                    {P[1] - P[0], P[5] - P[4], P[9] - P[8], P[13] - P[12]},
                    true};
        case 2:
            return {{P[3], P[7], P[11], P[15]},
                    {P[3] - P[2], P[7] - P[6], P[11] - P[10], P[15] - P[14]},
                    true};
        case 3:
            return {
                {P[0], P[1], P[2], P[3]}, {P[4] - P[0], T5 - P[1], T6 - P[2], P[7] - P[3]}, false};
        default:
            return {{P[12], P[13], P[14], P[15]},
                    {P[12] - P[8], P[13] - T9, P[14] - T10, P[15] - P[11]},
                    false};
    }
}

znVector LineNormal(const EdgeLine& line, int k) {
    const znVector along = Combine(kD4[k], line.ke[0], line.ke[1], line.ke[2], line.ke[3]);
    const znVector cross = 3.0 * Combine(kB4[k], line.kx[0], line.kx[1], line.kx[2], line.kx[3]);
    return line.alongV ? UnitNormal(cross, along) : UnitNormal(along, cross);
}

}  // namespace

void znSfGreg3::GridPoints(int m, znVector* buffer) const {
    ZN_ASSERT(m >= 1 && buffer != nullptr, "znSfGreg3", 2701);
    const znVector* P = Points();
    const bool twins = twinsEqual_ == 0;
    const double h = 1.0 / m;
    Cubic column[4];
    for (int a = 0; a < 4; ++a)
        column[a] = Cubic(P[a], P[a + 4], P[a + 8], P[a + 12], h);
    const Twins D(P);
    // W = (1 - u) left + u right, left and right being the twin blends along v.
    znVector left = D.d5;
    znVector right = D.d6;
    const znVector leftStep = D.d9 - D.d5;
    const znVector rightStep = D.d10 - D.d6;
    double B = 0.0;
    double dB = 1.0 - h;

    znVector* out = buffer;
    for (int i = 0; i <= m; ++i) {
        Cubic row(column[0].value, column[1].value, column[2].value, column[3].value, h);
        *out++ = row.value;
        double A = 0.0;
        double dA = 1.0 - h;
        znVector W = left;
        const znVector dW = h * (right - left);
        for (int j = 1; j <= m; ++j) {
            row.Step(h);
            A += h * dA;
            dA -= 2.0 * h;
            W += dW;
            znVector p = row.value;
            if (twins && 0 < i && i < m && j < m) p += (9.0 * A * A * B / (A + B)) * W;
            *out++ = p;
        }
        for (Cubic& c : column)
            c.Step(h);
        left += h * leftStep;
        right += h * rightStep;
        B += h * dB;
        dB -= 2.0 * h;
    }
    // The marching rounds; corners shared with neighbouring patches are put back exactly.
    buffer[0] = P[0];
    buffer[m] = P[3];
    buffer[m * (m + 1)] = P[12];
    buffer[(m + 1) * (m + 1) - 1] = P[15];
}

void znSfGreg3::GridNormals(int m, znVector* buffer) const {
    ZN_ASSERT(m >= 1 && buffer != nullptr, "znSfGreg3", 2702);
    const znVector* P = Points();
    const bool twins = twinsEqual_ == 0;
    const double h = 1.0 / m;
    // Each control column as a cubic in v (its value) and as the quadratic of its
    // differences (its v derivative over 3).
    Cubic column[4];
    Quadratic slope[4];
    for (int a = 0; a < 4; ++a) {
        column[a] = Cubic(P[a], P[a + 4], P[a + 8], P[a + 12], h);
        slope[a] = Quadratic(P[a + 4] - P[a], P[a + 8] - P[a + 4], P[a + 12] - P[a + 8], h);
    }
    const Twins D(P);
    znVector left = D.d5;
    znVector right = D.d6;
    const znVector leftStep = D.d9 - D.d5;
    const znVector rightStep = D.d10 - D.d6;
    // Wv = (1 - u)(D9 - D5) + u (D10 - D6) does not depend on v.
    const znVector dWv = h * ((D.d10 - D.d6) - (D.d9 - D.d5));
    double B = 0.0;
    double dB = 1.0 - h;
    double cv = 1.0;

    znVector* out = buffer;
    for (int i = 0; i <= m; ++i) {
        if (i == m) B = 0.0;
        Quadratic rowU(column[1].value - column[0].value, column[2].value - column[1].value,
                       column[3].value - column[2].value, h);
        Cubic rowV(slope[0].value, slope[1].value, slope[2].value, slope[3].value, h);
        double A = 0.0;
        double dA = 1.0 - h;
        double cu = 1.0;
        znVector W = left;
        const znVector dW = h * (right - left);
        const znVector Wu = right - left;
        znVector Wv = D.d9 - D.d5;
        for (int j = 0; j <= m; ++j) {
            if (j > 0) {
                rowU.Step(h);
                rowV.Step(h);
                A = j == m ? 0.0 : A + h * dA;
                dA -= 2.0 * h;
                cu -= 2.0 * h;
                W += dW;
                Wv += dWv;
            }
            znVector su = 3.0 * rowU.value;
            znVector sv = 3.0 * rowV.value;
            const bool corner = (i == 0 || i == m) && (j == 0 || j == m);
            if (twins && !corner) {
                const Blend f = BlendAt(A, B, cu, cv);
                su += f.fu * W + f.f * Wu;
                sv += f.fv * W + f.f * Wv;
            }
            *out++ = UnitNormal(su, sv);
        }
        for (int a = 0; a < 4; ++a) {
            column[a].Step(h);
            slope[a].Step(h);
        }
        left += h * leftStep;
        right += h * rightStep;
        B += h * dB;
        dB -= 2.0 * h;
        cv -= 2.0 * h;
    }
}

void znSfGreg3::GridPoints4(znVector* buffer) const {
    ZN_ASSERT(buffer != nullptr, "znSfGreg3", 2703);
    const znVector* P = Points();
    const bool twins = twinsEqual_ == 0;
    const Twins D(P);
    for (int i = 0; i < 5; ++i) {
        znVector row[4];
        for (int a = 0; a < 4; ++a)
            row[a] = Combine(kB4[i], P[a], P[a + 4], P[a + 8], P[a + 12]);
        for (int j = 0; j < 5; ++j) {
            znVector p = Combine(kB4[j], row[0], row[1], row[2], row[3]);
            if (twins && 0 < i && i < 4 && 0 < j && j < 4) {
                p += kBlend4.at[i][j].f * D.W(kT4[j], kT4[i]);
            }
            buffer[5 * i + j] = p;
        }
    }
}

void znSfGreg3::GridNormals4(znVector* buffer) const {
    ZN_ASSERT(buffer != nullptr, "znSfGreg3", 2704);
    const znVector* P = Points();
    const bool twins = twinsEqual_ == 0;
    const Twins D(P);
    for (int i = 0; i < 5; ++i) {
        znVector row[4];
        znVector rowSlope[4];
        for (int a = 0; a < 4; ++a) {
            row[a] = Combine(kB4[i], P[a], P[a + 4], P[a + 8], P[a + 12]);
            rowSlope[a] = Combine(kD4[i], P[a], P[a + 4], P[a + 8], P[a + 12]);
        }
        for (int j = 0; j < 5; ++j) {
            znVector su = Combine(kD4[j], row[0], row[1], row[2], row[3]);
            znVector sv = Combine(kB4[j], rowSlope[0], rowSlope[1], rowSlope[2], rowSlope[3]);
            const bool corner = (i == 0 || i == 4) && (j == 0 || j == 4);
            if (twins && !corner) {
                const Blend& f = kBlend4.at[i][j];
                const znVector W = D.W(kT4[j], kT4[i]);
                su += f.fu * W + f.f * D.Wu(kT4[i]);
                sv += f.fv * W + f.f * D.Wv(kT4[j]);
            }
            buffer[5 * i + j] = UnitNormal(su, sv);
        }
    }
}

void znSfGreg3::BoundaryRowPoints4(znVector* buffer) const {
    ZN_ASSERT(buffer != nullptr, "znSfGreg3", 2705);
    const znVector* P = Points();
    for (int i = 0; i < 2; ++i) {
        const znVector* r = P + 12 * i;
        for (int j = 0; j < 5; ++j)
            buffer[5 * i + j] = Combine(kB4[j], r[0], r[1], r[2], r[3]);
    }
}

void znSfGreg3::BoundaryRowNormals4(znVector* buffer) const {
    ZN_ASSERT(buffer != nullptr, "znSfGreg3", 2706);
    const bool twinsEqual = twinsEqual_ != 0;
    for (int i = 0; i < 2; ++i) {
        const EdgeLine line = LineOf(Points(), twinsEqual, i == 0 ? 3 : 4);
        for (int j = 0; j < 5; ++j)
            buffer[5 * i + j] = LineNormal(line, j);
    }
}

void znSfGreg3::BoundaryColumnPoints4(znVector* buffer) const {
    ZN_ASSERT(buffer != nullptr, "znSfGreg3", 2707);
    const znVector* P = Points();
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 2; ++j) {
            const znVector* c = P + 3 * j;
            buffer[2 * i + j] = Combine(kB4[i], c[0], c[4], c[8], c[12]);
        }
    }
}

void znSfGreg3::BoundaryColumnNormals4(znVector* buffer) const {
    ZN_ASSERT(buffer != nullptr, "znSfGreg3", 2708);
    const bool twinsEqual = twinsEqual_ != 0;
    const EdgeLine lines[2] = {LineOf(Points(), twinsEqual, 1), LineOf(Points(), twinsEqual, 2)};
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 2; ++j)
            buffer[2 * i + j] = LineNormal(lines[j], i);
    }
}

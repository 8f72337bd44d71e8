#include "znMatrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "znEps.h"
#include "znError.h"

namespace {

constexpr int kInvMatrixLine = 868;

const znVector kEx(1.0, 0.0, 0.0);
const znVector kEy(0.0, 1.0, 0.0);
const znVector kEz(0.0, 0.0, 1.0);

// Whether the matrix is an affine placement: its last column is (0, 0, 0, 1) exactly, as
// every product of moves, turns and scales leaves it.
bool IsAffine(const double a[4][4]) {
    return a[0][3] == 0.0 && a[1][3] == 0.0 && a[2][3] == 0.0 && a[3][3] == 1.0;
}

// What the pivot a row gives is measured against: the largest of the row's numbers, never
// less than 1. A row of a placement is the image of a unit axis, and its pivot the part of
// it the other axes do not reach: a singular frame leaves an axis no part of its own,
// whatever its length, and an axis longer than the others is no nearer singular for that.
// The 1 keeps an axis scaled far below its unit length refused as before. Not a number is
// passed over, for the elimination to carry into the inverse.
double RowSize(const double row[4]) {
    double size = 1.0;
    for (int j = 0; j < 4; ++j)
        size = std::max(size, std::fabs(row[j]));
    return size;
}

// Gauss-Jordan elimination with partial pivoting: a is consumed, inv receives the
// inverse. A later row takes the pivot only when strictly larger, so ties keep the
// earlier row. The translation row of an affine matrix is never a pivot row: the 3x3
// part inverts on its own and the translation comes out as -t times its inverse, where
// a pivot taken from a translation large beside the scale would leave a last pivot of
// scale over translation. Returns false when a pivot is within tol times the size of the
// row it came from.
bool GaussJordan(double a[4][4], double inv[4][4], double tol) {
    const bool affine = IsAffine(a);
    double size[4];
    for (int i = 0; i < 4; ++i)
        size[i] = RowSize(a[i]);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            inv[i][j] = i == j ? 1.0 : 0.0;
    }
    for (int j = 0; j < 4; ++j) {
        // The last pivot of an affine matrix is its 1, left as it was.
        const bool homogeneous = affine && j == 3;
        const int last = affine && j < 3 ? 2 : 3;
        int k = j;
        for (int r = j + 1; r <= last; ++r) {
            if (std::fabs(a[r][j]) > std::fabs(a[k][j])) k = r;
        }
        if (k != j) {
            for (int c = 0; c < 4; ++c) {
                std::swap(a[j][c], a[k][c]);
                std::swap(inv[j][c], inv[k][c]);
            }
            std::swap(size[j], size[k]);
        }
        const double p = a[j][j];
        if (!homogeneous && std::fabs(p) <= tol * size[j]) return false;
        for (int c = 0; c < 4; ++c) {
            a[j][c] /= p;
            inv[j][c] /= p;
        }
        for (int l = 0; l < 4; ++l) {
            if (l == j) continue;
            const double f = a[l][j];
            for (int c = 0; c < 4; ++c) {
                a[l][c] -= f * a[j][c];
                inv[l][c] -= f * inv[j][c];
            }
        }
    }
    return true;
}

double ResolveDist(double tol) {
    return tol < 0.0 ? znEps::Current().DistTol() : tol;
}

// Longitude of (x, y) as a fraction of a turn, starting at the negative x axis; the seam
// folds to 0 so that both sides of it give the same u.
double Longitude(double x, double y, double dist) {
    double u = (std::atan2(y, x) + std::numbers::pi) / (2.0 * std::numbers::pi);
    if (u < 0.0 || u >= 1.0 - dist) u = 0.0;
    return u;
}

}  // namespace

znMatrix::znMatrix() : rigid_(1), kind_(0) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            m_[i][j] = i == j ? 1.0 : 0.0;
    }
}

void znMatrix::SetIdentity() {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            m_[i][j] = i == j ? 1.0 : 0.0;
    }
    rigid_ = 1;
}

void znMatrix::SetFrame(const znVector& origin, const znVector& x0, const znVector& y0,
                        const znVector& z0, double tol, double atol, int kind) {
    const znEps& eps = znEps::Current();
    znVector x = x0, y = y0, z = z0;
    int rigid = 1;
    if (tol >= 0.0) {
        const double e0 = eps.e0;
        const bool unit = eps.IsSame21(x.Length2(), 1.0, e0) &&
                          eps.IsSame21(y.Length2(), 1.0, e0) && eps.IsSame21(z.Length2(), 1.0, e0);
        const bool exact = unit && std::fabs(x * y) <= e0 && std::fabs(y * z) <= e0 &&
                           std::fabs(z * x) <= e0 && znVector::Cross(x, y) * z > 0.0;
        if (!exact) {
            if (!eps.IsSame21(x.Length2(), 1.0, tol) || !eps.IsSame21(y.Length2(), 1.0, tol) ||
                !eps.IsSame21(z.Length2(), 1.0, tol)) {
                rigid = 0;
            } else {
                x.Normalize(-1.0);
                y.Normalize(-1.0);
                z.Normalize(-1.0);
                if (std::fabs(x * y) > atol || std::fabs(y * z) > atol || std::fabs(z * x) > atol ||
                    znVector::Cross(x, y) * z <= 0.0) {
                    // Normalizing was only the test: a frame that is no rotation keeps its
                    // axes as given, or a sheared frame of near-unit axes would lose its
                    // scale.
                    rigid = 0;
                    x = x0;
                    y = y0;
                    z = z0;
                } else {
                    // Nearly orthonormal: make it exactly so, keeping z and the xz plane.
                    x = x - (z * x) * z;
                    x.Normalize(-1.0);
                    y = znVector::Cross(z, x);
                    y.Normalize(-1.0);
                }
            }
        }
    }
    const znVector* rows[4] = {&x, &y, &z, &origin};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j)
            m_[i][j] = (*rows[i])[j];
        m_[i][3] = i == 3 ? 1.0 : 0.0;
    }
    rigid_ = rigid;
    kind_ = kind;
    if (!rigid_) {
        double a[4][4], inv[4][4];
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                a[i][j] = m_[i][j];
        }
        if (!GaussJordan(a, inv, eps.RelTol())) throw znErrInvMatrix("znMatrix", kInvMatrixLine);
    }
}

void znMatrix::GetFrame(znVector& x, znVector& y, znVector& z, znVector& origin) const {
    x.Set(m_[0][0], m_[0][1], m_[0][2]);
    y.Set(m_[1][0], m_[1][1], m_[1][2]);
    z.Set(m_[2][0], m_[2][1], m_[2][2]);
    origin.Set(m_[3][0], m_[3][1], m_[3][2]);
}

znMatrix znMatrix::operator*(const znMatrix& B) const {
    znMatrix R;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += m_[i][k] * B.m_[k][j];
            R.m_[i][j] = sum;
        }
    }
    R.rigid_ = (rigid_ && B.rigid_) ? 1 : 0;
    R.kind_ = kind_;
    return R;
}

znMatrix& znMatrix::operator*=(const znMatrix& B) {
    *this = *this * B;
    return *this;
}

int znMatrix::IsIdentity(double tol) const {
    const double t = ResolveDist(tol);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (!(std::fabs(m_[i][j] - (i == j ? 1.0 : 0.0)) <= t)) return 0;
        }
    }
    return 1;
}

int znMatrix::IsEqual(const znMatrix& B, double tol) const {
    if (this == &B) return 1;
    const double t = ResolveDist(tol);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (!(std::fabs(m_[i][j] - B.m_[i][j]) <= t)) return 0;
        }
    }
    return 1;
}

void znMatrix::Inverse(double tol) {
    if (rigid_) {
        znVector x, y, z, t;
        GetFrame(x, y, z, t);
        const znVector* rows[3] = {&x, &y, &z};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m_[j][i] = (*rows[i])[j];
            m_[i][3] = 0.0;
        }
        m_[3][0] = -(t * x);
        m_[3][1] = -(t * y);
        m_[3][2] = -(t * z);
        m_[3][3] = 1.0;
        return;
    }
    // Eliminate on a copy: a singular matrix is refused and the caller keeps its matrix.
    double a[4][4], inv[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            a[i][j] = m_[i][j];
    }
    if (!GaussJordan(a, inv, ResolveDist(tol))) throw znErrInvMatrix("znMatrix", kInvMatrixLine);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            m_[i][j] = inv[i][j];
    }
    rigid_ = 0;
}

void znMatrix::Translate(const znVector& v) {
    znMatrix T;
    T.SetFrame(v, kEx, kEy, kEz, -1.0, -1.0);
    *this *= T;
}

void znMatrix::Rotate(const znVector& n, double angle) {
    znVector x = kEx, y = kEy, z = kEz;
    x.Rotate(n, angle);
    y.Rotate(n, angle);
    z.Rotate(n, angle);
    znMatrix R;
    R.SetFrame(znVector(), x, y, z, -1.0, -1.0);
    *this *= R;
}

void znMatrix::Scale(double s) {
    Scale3(s, s, s);
}

void znMatrix::Scale3(double sx, double sy, double sz) {
    // Tested against the distance and relative tolerances: only a scale within rounding
    // of 1 stays rigid, and a singular scale is refused before this matrix changes.
    const znEps& eps = znEps::Current();
    znMatrix S;
    S.SetFrame(znVector(), kEx * sx, kEy * sy, kEz * sz, eps.DistTol(), eps.RelTol());
    *this *= S;
}

znVector znMatrix::MapPoint(const znVector& p, int flag) const {
    const znEps& eps = znEps::Current();
    znVector q;
    if (flag) {
        q = p * *this;
    } else {
        znMatrix inv = *this;
        inv.Inverse(eps.RelTol());
        q = p * inv;
    }
    const double qx = q.GetX(), qy = q.GetY(), qz = q.GetZ();
    const double r2 = qx * qx + qy * qy;
    const bool offAxis = r2 > eps.DistTol2();
    if (kind_ == kSpherical) {
        if (offAxis) {
            const double u = Longitude(qx, qy, eps.DistTol());
            const double v =
                (std::atan2(qz / std::sqrt(r2), 1.0) + std::numbers::pi / 2.0) / std::numbers::pi;
            return znVector(u, v, 0.0);
        }
        return znVector(0.0, qz >= 0.0 ? 1.0 : 0.0, 0.0);
    }
    if (kind_ == kCylindrical) {
        return znVector(offAxis ? Longitude(qx, qy, eps.DistTol()) : 0.0, qz, 0.0);
    }
    return znVector(qx, qy, 0.0);
}

int znMatrix::Decompose(znVector& scale, znVector& axis, double& angle, znVector& translation,
                        const znVector* centre, double tol, double atol) const {
    const znEps& eps = znEps::Current();
    scale.Set(1.0, 1.0, 1.0);
    axis = kEz;
    angle = 0.0;
    translation.Set(0.0, 0.0, 0.0);

    const double t = ResolveDist(tol);
    // A negative angular tolerance selects the distance tolerance throughout; taken
    // literally it would refuse every matrix at the orthogonality test.
    const double a = atol < 0.0 ? eps.DistTol() : atol;

    znVector x, y, z, origin;
    GetFrame(x, y, z, origin);
    double sx = x.Length(), sy = y.Length(), sz = z.Length();
    if (!(sx > t && sy > t && sz > t)) return 0;
    x /= sx;
    y /= sy;
    z /= sz;
    if (!(std::fabs(x * y) <= a && std::fabs(y * z) <= a && std::fabs(z * x) <= a)) return 0;

    if (znVector::Cross(x, y) * z <= 0.0) {
        // A mirroring: flip the axis whose flip brings the frame closest to the identity
        // (or all three), together with its scale.
        const double da = x.GetX(), db = y.GetY(), dc = z.GetZ();
        const double P = db + dc - da, Q = dc + da - db, R = da + db - dc, S = -(da + db + dc);
        if (P >= Q && P >= R && P >= S) {
            x = -x;
            sx = -sx;
        } else if (Q >= R && Q >= S) {
            y = -y;
            sy = -sy;
        } else if (R >= S) {
            z = -z;
            sz = -sz;
        } else {
            x = -x;
            y = -y;
            z = -z;
            sx = -sx;
            sy = -sy;
            sz = -sz;
        }
    }
    scale.Set(sx, sy, sz);
    translation = origin;

    x = x - (z * x) * z;
    x.Normalize(-1.0);
    y = znVector::Cross(z, x);
    y.Normalize(-1.0);

    // Each unit axis moves by d = e R - e, which is perpendicular to the rotation axis;
    // the two longest of these give the axis and the angle most accurately.
    const znVector d[3] = {x - kEx, y - kEy, z - kEz};
    const double l2[3] = {d[0].Length2(), d[1].Length2(), d[2].Length2()};
    int ir = 0;
    if (l2[1] > l2[ir]) ir = 1;
    if (l2[2] > l2[ir]) ir = 2;
    const int j = ir == 0 ? 1 : 0;
    const int k = ir == 2 ? 1 : 2;
    const int is = l2[k] > l2[j] ? k : j;
    znVector r = d[ir];
    znVector s = d[is];
    const double rlen = std::sqrt(l2[ir]);
    if (rlen > a) {
        znMatrix rot;
        rot.SetFrame(znVector(), x, y, z, eps.DistTol(), eps.RelTol());
        r /= rlen;
        const znVector q = r * rot;
        znVector ax = znVector::Cross(r, q);
        ax.Normalize(a);
        if (ax.IsZero(-1.0)) {
            // A half turn: r maps to -r, so take the axis from the second direction.
            const double slen = std::sqrt(l2[is]);
            if (slen <= a) return 0;
            s /= slen;
            const znVector s1 = s * rot;
            if (!s1.IsEqual(-s, a)) return 0;
            ax = znVector::Cross(r, s);
            ax.Normalize(a);
        }
        axis = ax;
        angle = r.Angle(q);
    }

    if (centre) {
        znMatrix M;
        M.Translate(-*centre);
        M.Scale3(scale.GetX(), scale.GetY(), scale.GetZ());
        M.Rotate(axis, angle);
        M.Translate(*centre);
        translation -= znVector(M.m_[3][0], M.m_[3][1], M.m_[3][2]);
    }
    return 1;
}

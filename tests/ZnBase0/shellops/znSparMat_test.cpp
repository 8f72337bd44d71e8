#include "znSparMat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeomTestWorld.h"
#include "znEps.h"
#include "znError.h"

namespace {

using Dense = std::vector<std::vector<double>>;

// Dense Gaussian elimination with partial pivoting: the reference solution.
std::vector<double> DenseSolve(Dense a, std::vector<double> b) {
    const std::size_t n = b.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t piv = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        std::swap(a[c], a[piv]);
        std::swap(b[c], b[piv]);
        for (std::size_t r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            for (std::size_t k = c; k < n; ++k)
                a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    std::vector<double> x(n);
    for (std::size_t i = n; i-- > 0;) {
        double s = b[i];
        for (std::size_t k = i + 1; k < n; ++k)
            s -= a[i][k] * x[k];
        x[i] = s / a[i][i];
    }
    return x;
}

void Fill(znSparMat& m, const Dense& a) {
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a.size(); ++j)
            if (a[i][j] != 0.0) m.Set(static_cast<int>(i), static_cast<int>(j), a[i][j]);
}

class SparMatTest : public GeomTest {};

TEST_F(SparMatTest, SetGetAndReplace) {
    znSparMat m(3);
    m.Set(0, 2, 5.0);
    m.Set(2, 0, -1.0);
    m.Set(1, 1, 2.0);
    m.Set(0, 2, 7.0);  // replaces, in the row list and the column list alike
    EXPECT_EQ(m.Get(0, 2), 7.0);
    EXPECT_EQ(m.Get(2, 0), -1.0);
    EXPECT_EQ(m.Get(0, 1), 0.0);
    // Both products see the replaced value once: y = A x reads rows, A^T x columns.
    const double x[3] = {1.0, 10.0, 100.0};
    double y[3];
    m.Multiply(x, y, 0);
    EXPECT_EQ(y[0], 700.0);
    EXPECT_EQ(y[1], 20.0);
    EXPECT_EQ(y[2], -1.0);
    m.Multiply(x, y, 1);
    EXPECT_EQ(y[0], -100.0);
    EXPECT_EQ(y[1], 20.0);
    EXPECT_EQ(y[2], 7.0);
    // Get searches the shorter list: fill column 2 so that the column is longer.
    m.Set(1, 2, 3.0);
    m.Set(2, 2, 4.0);
    EXPECT_EQ(m.Get(0, 2), 7.0);
    EXPECT_EQ(m.Get(2, 2), 4.0);
}

struct SolveCase {
    const char* name;
    Dense a;
    std::vector<double> b;
};

class SparMatSolve : public GeomTestP<SolveCase> {};

TEST_P(SparMatSolve, MatchesDenseReference) {
    const SolveCase& c = GetParam();
    znSparMat m(static_cast<int>(c.b.size()));
    Fill(m, c.a);
    std::vector<double> x(c.b.size(), 0.0);
    double res = -1.0;
    m.Solve(c.b.data(), x.data(), &res);
    const std::vector<double> ref = DenseSolve(c.a, c.b);
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(x[i], ref[i], 1e-6) << i;
    EXPECT_GE(res, 0.0);
    EXPECT_LT(res, 1e-10);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, SparMatSolve,
    ::testing::Values(SolveCase{"Diagonal", {{2, 0, 0}, {0, 4, 0}, {0, 0, 8}}, {1, 2, 3}},
                      SolveCase{"SymmetricTridiagonal",
                                {{4, -1, 0, 0}, {-1, 4, -1, 0}, {0, -1, 4, -1}, {0, 0, -1, 4}},
                                {1, 0, 2, -3}},
                      SolveCase{"NonSymmetric", {{1, 2, 0}, {0, 3, 1}, {5, 0, 1}}, {3, -1, 2}},
                      SolveCase{"Gaussian",
                                {{1, 0.3679, 0.0183}, {0.3679, 1, 0.3679}, {0.0183, 0.3679, 1}},
                                {0.5, -0.25, 1.0}}),
    [](const ::testing::TestParamInfo<SolveCase>& i) { return std::string(i.param.name); });

TEST_F(SparMatTest, StartAtSolutionReturnsAtOnce) {
    znSparMat m(2);
    m.Set(0, 0, 2.0);
    m.Set(1, 1, 3.0);
    const double b[2] = {2.0, 3.0};
    double x[2] = {1.0, 1.0};
    double res = -1.0;
    int steps = -1;
    m.Solve(b, x, &res, &steps);
    EXPECT_EQ(x[0], 1.0);
    EXPECT_EQ(x[1], 1.0);
    EXPECT_EQ(res, 0.0);
    EXPECT_EQ(steps, 0);
}

// A multiple of the identity has one eigenvalue: the first step along the gradient
// lands on the solution.
TEST_F(SparMatTest, ScaledIdentityTakesOneStep) {
    znSparMat m(3);
    for (int i = 0; i < 3; ++i)
        m.Set(i, i, 2.0);
    const double b[3] = {2.0, -4.0, 6.0};
    double x[3] = {0.0, 0.0, 0.0};
    int steps = -1;
    m.Solve(b, x, nullptr, &steps);
    EXPECT_EQ(steps, 1);
    EXPECT_DOUBLE_EQ(x[1], -2.0);
}

TEST_F(SparMatTest, EmptyOrderSolvesAtOnce) {
    znSparMat m(0);
    double res = -1.0;
    m.Solve(nullptr, nullptr, &res);
    EXPECT_EQ(res, 0.0);
}

TEST_F(SparMatTest, ZeroMatrixThrows) {
    znSparMat m(2);
    const double b[2] = {1.0, 1.0};
    double x[2] = {0.0, 0.0};
    EXPECT_THROW(m.Solve(b, x, nullptr), znErrInvMatrix);
}

TEST_F(SparMatTest, SingularSystemGivesLeastSquares) {
    // Rank 1: rows (1, 1) twice, b outside the range. Every least-squares solution has
    // x0 + x1 = mean of b, and the residual is the distance of b from the range.
    znSparMat m(2);
    m.Set(0, 0, 1.0);
    m.Set(0, 1, 1.0);
    m.Set(1, 0, 1.0);
    m.Set(1, 1, 1.0);
    const double b[2] = {1.0, 3.0};
    double x[2] = {0.0, 0.0};
    double res = -1.0;
    try {
        m.Solve(b, x, &res);
        EXPECT_NEAR(res, 2.0, 1e-9);
    } catch (const znErrInvMatrix&) {
        // Stopping when the search direction vanishes at the least-squares point is allowed.
    }
    EXPECT_NEAR(x[0] + x[1], 2.0, 1e-9);
}

#ifndef NDEBUG
using SparMatDeathTest = SparMatTest;

TEST_F(SparMatDeathTest, IndicesAreAsserted) {
    znSparMat m(2);
    EXPECT_DEATH(m.Set(2, 0, 1.0), "0 <= i && i < n_");
    EXPECT_DEATH(m.Set(0, -1, 1.0), "0 <= j && j < n_");
    EXPECT_DEATH((void)m.Get(-1, 0), "0 <= i && i < n_");
    EXPECT_DEATH((void)m.Get(0, 2), "0 <= j && j < n_");
}
#endif

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeomTestWorld.h"
#include "znError.h"
#include "znSfMesh.h"

namespace {

class WarpTest : public GeomTest {};

// Known entries (marker 1) at the given parameters with values f(u, v); interior entries
// (marker -1) on a 5 x 5 grid after them.
struct Field {
    std::vector<znVector> params;
    std::vector<znVector> values;
};

template <class F>
Field MakeField(const std::vector<std::pair<double, double>>& known, F f) {
    Field out;
    for (const auto& [u, v] : known) {
        out.params.emplace_back(u, v, 1.0);
        out.values.push_back(f(u, v));
    }
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 5; ++i) {
            out.params.emplace_back(0.1 + 0.2 * i, 0.1 + 0.2 * j, -1.0);
            out.values.emplace_back(0.0, 0.0, 1.0);
        }
    }
    return out;
}

const std::vector<std::pair<double, double>> kCornersAndJoints = {
    {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0}, {1, 0.3}, {0.2, 1}, {0, 0.7}};

TEST_F(WarpTest, LinearFieldIsReproducedEverywhere) {
    auto f = [](double u, double v) { return znVector(2 * u - v + 0.5, 0.25 * u + 3 * v, 0.0); };
    Field fd = MakeField(kCornersAndJoints, f);
    znSfMesh::WarpTexture(static_cast<std::int32_t>(fd.params.size()), fd.params.data(),
                          fd.values.data());
    for (std::size_t i = 0; i < fd.params.size(); ++i) {
        EXPECT_TRUE(Near(fd.values[i], f(fd.params[i].GetX(), fd.params[i].GetY()), 1e-7)) << i;
    }
    // Affine data leaves nothing for the radial part.
    double affine[9];
    znArray<double> weights;
    znArray<znVector> centres;
    znSfMesh::FitWarp(8, fd.params.data(), fd.values.data(), affine, weights, centres);
    ASSERT_EQ(weights.Size(), 16);
    for (std::int32_t k = 0; k < weights.Size(); ++k)
        EXPECT_NEAR(weights[k], 0.0, 1e-7);
}

TEST_F(WarpTest, CurvedFieldIsInterpolatedAtTheSitesAndSmoothBetween) {
    auto f = [](double u, double v) { return znVector(u * u + v, std::sin(3 * u) * v, 0.0); };
    Field fd = MakeField(kCornersAndJoints, f);
    const std::int32_t n = static_cast<std::int32_t>(fd.params.size());
    double affine[9];
    znArray<double> weights;
    znArray<znVector> centres;
    znSfMesh::FitWarp(n, fd.params.data(), fd.values.data(), affine, weights, centres);
    ASSERT_EQ(centres.Size(), 8);
    for (std::size_t k = 0; k < kCornersAndJoints.size(); ++k) {
        const auto [u, v] = kCornersAndJoints[k];
        EXPECT_TRUE(Near(znSfMesh::WarpPoint(u, v, affine, weights, centres), f(u, v), 1e-6)) << k;
    }
    znSfMesh::WarpTexture(n, fd.params.data(), fd.values.data());
    // Between the sites the warp stays within the range of the data and close to it.
    for (std::int32_t i = 8; i < n; ++i) {
        EXPECT_LT((fd.values[i] - f(fd.params[i].GetX(), fd.params[i].GetY())).Length(), 0.5);
        EXPECT_EQ(fd.values[i].GetZ(), 0.0);
    }
    // Far from every centre only the affine part is left.
    const znVector far = znSfMesh::WarpPoint(6.0, -5.0, affine, weights, centres);
    EXPECT_TRUE(Near(far, znSfMesh::AffinePart(6.0, -5.0, affine), 1e-12));
}

TEST_F(WarpTest, RepeatedSiteCountsOnceAndUnmarkedEntriesStay) {
    std::vector<znVector> params = {{0, 0, 1}, {1, 0, 1},     {0, 1, 1},
                                    {0, 0, 1}, {0.5, 0.5, 0}, {0.25, 0.25, -1}};
    std::vector<znVector> values = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                    {9, 9, 0}, {7, 7, 7}, {0, 0, 1}};
    double affine[9];
    znArray<double> weights;
    znArray<znVector> centres;
    znSfMesh::FitWarp(6, params.data(), values.data(), affine, weights, centres);
    EXPECT_EQ(centres.Size(), 3);
    // The first value given for a site wins.
    EXPECT_TRUE(Near(znSfMesh::WarpPoint(0, 0, affine, weights, centres), znVector(0, 0, 0), 1e-6));
    znSfMesh::WarpTexture(6, params.data(), values.data());
    EXPECT_TRUE(SameBits(values[4], znVector(7, 7, 7)));
    EXPECT_TRUE(Near(values[5], znVector(0.25, 0.25, 0), 1e-6));
}

TEST_F(WarpTest, FewerThanThreeKnownThrows) {
    std::vector<znVector> params = {{0, 0, 1}, {1, 0, 1}, {0, 0, 1}, {0.5, 0.5, -1}};
    std::vector<znVector> values(4);
    EXPECT_THROW(znSfMesh::WarpTexture(2, params.data(), values.data()), znErrInvMatrix);
}

TEST_F(WarpTest, CollinearSitesKeepTheIdentityAffinePart) {
    std::vector<znVector> params = {{0, 0, 1}, {0.5, 0, 1}, {1, 0, 1}};
    std::vector<znVector> values = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
    double affine[9];
    znSfMesh::FitAffine(params.data(), values.data(), 3, affine);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(affine[i], identity[i]) << i;
    // The radial part alone still reproduces the known values.
    znArray<double> weights;
    znArray<znVector> centres;
    znSfMesh::FitWarp(3, params.data(), values.data(), affine, weights, centres);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(
            Near(znSfMesh::WarpPoint(params[k].GetX(), params[k].GetY(), affine, weights, centres),
                 values[k], 1e-6))
            << k;
    }
}

}  // namespace

// A command-test world with an off-screen 200 x 200 surface and a scene looking down the
// z axis at the origin from distance 10.
#pragma once

#include <GL/gl.h>

#include <array>
#include <vector>

#include "CommandKit.h"
#include "OsMesaSurface.h"
#include "ktScene.h"

namespace scenekit {

using Rgb = std::array<int, 3>;

class SceneDrawTest : public cmdkit::CommandTest {
  public:
    static constexpr int kSize = 200;
    static constexpr int kAll = ktScene::kShade | ktScene::kWire | ktScene::kPoints;

    void SetUp() override;
    void TearDown() override;

    // One paint: the pending request turns into rebuilt lists, then the request is cleared.
    void Frame(int bits);
    // The colour under a window pixel (y downwards).
    Rgb Pixel(int x, int y) const;
    float Depth(int x, int y) const;
    // Pixels within the square of the given half-size around (x, y) that differ from colour.
    int CountNot(int x, int y, int half, const Rgb& colour) const;
    int CountNear(int x0, int y0, int x1, int y1, const Rgb& colour, int tol) const;
    // Window pixel of a model point.
    std::array<int, 2> At(const znVector& p) const;

    // A shell of one vertex, in a step of its own.
    static znShell* LoneVertex(const znVector& p);
    static void SetModelReals(const char* name, const std::vector<double>& values);
    static void SetShellReals(znShell* shell, const char* name, const std::vector<double>& values);

    OsMesaSurface surface_{kSize, kSize};
    ktScene scene_;
};

inline bool Close(const Rgb& a, const Rgb& b, int tol = 2) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tol) return false;
    return true;
}

constexpr Rgb kWhite = {255, 255, 255};

}  // namespace scenekit

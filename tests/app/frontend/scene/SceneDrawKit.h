// A command-test world with an off-screen 200 x 200 surface and a scene looking down the
// z axis at the origin from distance 10.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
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
    // Every pixel of the frame, bottom row first.
    static std::vector<Rgb> FramePixels();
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

// An uncompressed 24-bit BMP file's bytes, rows bottom-up or top-down; picture gives the
// RGB of column x, row y counted from the top.
using Picture = std::function<std::array<unsigned char, 3>(int x, int y)>;
std::vector<unsigned char> Bmp(int width, int height, bool topDown, const Picture& picture);
// Writes v little-endian over the four bytes at the offset.
void Put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t v);
void WriteFile(const std::string& file, const std::vector<unsigned char>& bytes);
// Saves the current GL frame as a PNG picture when QORTEX_GRAB_DIR names a folder, to
// look at.
void Keep(int width, int height, const char* name);

// The same on a black background, with one frame shown under a drawable.
class DarkSceneTest : public SceneDrawTest {
  public:
    void SetUp() override;
    // One frame of the background with the drawable over it; it must draw.
    void Show(ktSceneDrawable& drawable);
};

inline bool Close(const Rgb& a, const Rgb& b, int tol = 2) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tol) return false;
    return true;
}

constexpr Rgb kWhite = {255, 255, 255};

}  // namespace scenekit

// A drawing test's surroundings: an off-screen context of 800 x 600 made current, an
// orthographic view in which 50 pixels make one scene unit (x from -8 to 8, y from -6 to
// 6, z from -100 to 100), the library's drawing state reset before and after with the GL
// viewer current, and what a drawing gave in GL feedback and selection.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "OsMesaSurface.h"
#include "VlGlViewer.h"
#include "VlVector.h"

namespace vrmltest {

// A vertex of feedback, carried back into scene coordinates, with its colour and texture
// coordinate.
struct FeedbackVertex {
    VlVec3f point;
    float color[4] = {0, 0, 0, 0};
    float texture[4] = {0, 0, 0, 0};
};

enum class FeedbackKind { kPolygon, kLine, kPoint, kBitmap };

struct FeedbackPrimitive {
    FeedbackKind kind;
    std::vector<FeedbackVertex> vertices;
};

class DrawFixture : public ::testing::Test {
  public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

  protected:
    void SetUp() override;
    void TearDown() override;

    // The primitives draw gave in feedback, in order.
    static std::vector<FeedbackPrimitive> Feedback(const std::function<void()>& draw);
    static std::vector<FeedbackPrimitive> Polygons(const std::vector<FeedbackPrimitive>& all);
    // The name stacks of the hits draw gave in selection mode, in order.
    static std::vector<std::vector<unsigned>> Select(const std::function<void()>& draw);
    // The RGBA bytes of window pixel (x, y), y from the bottom.
    static std::vector<unsigned char> Pixel(int x, int y);

    OsMesaSurface surface{kWidth, kHeight};
};

// A 24-bit BMP of width x height with rows padded to four bytes, the header claiming
// claimedHeight rows; written under the test's temporary folder, its path returned.
std::string WriteBmp(const std::string& name, int width, int height, int claimedHeight);

// Whether two points agree within tolerance, component by component.
::testing::AssertionResult Near(const VlVec3f& a, const VlVec3f& b, float tolerance = 1e-3f);

}  // namespace vrmltest

// Flat sides under a crease angle, in the real main window: three equal boxes of twelve
// triangles, only the first with a crease angle, and an electronic part whose every face
// set carries one, as its maker's exports do. Each side a viewer sees must be one even
// shade, in flat and in smooth shading, and the box with the angle must look as the
// others do.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CubeWindow.h"
#include "FileBytes.h"
#include "ModelerSession.h"
#include "ktGlWidget.h"
#include "ktMenuTable.h"

namespace {

using cubewindow::Keep;
using session::ModelerSession;

// The corners of a box and its sides, each counter-clockwise seen from outside.
struct Box {
    znVector low, high;
    znVector Corner(int i) const {
        return znVector(i & 1 ? high[0] : low[0], i & 2 ? high[1] : low[1],
                        i & 4 ? high[2] : low[2]);
    }
};
constexpr int kSides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                              {3, 2, 6, 7}, {0, 4, 6, 2}, {1, 3, 7, 5}};
const char* const kSideNames[6] = {"bottom", "top", "front", "back", "left", "right"};

std::string Points(const Box& box) {
    std::string text;
    char line[96];
    for (int i = 0; i < 8; ++i) {
        const znVector p = box.Corner(i);
        std::snprintf(line, sizeof line, " %g %g %g,", p[0], p[1], p[2]);
        text += line;
    }
    return text;
}

// Each side of the box as two triangles cut along its diagonal from its first corner.
std::string TriangleIndices(const std::vector<int>& sides) {
    std::string text;
    char line[64];
    for (int s : sides) {
        const int* q = kSides[s];
        std::snprintf(line, sizeof line, " %d %d %d -1 %d %d %d -1", q[0], q[1], q[2], q[0],
                      q[2], q[3]);
        text += line;
    }
    return text;
}

const Box kBox{{0, 0, 0}, {8, 10, 2}};
constexpr double kBoxStep = 14.0;

// Three equal boxes, one Shape under its own Transform each; only the first has a crease
// angle.
std::string ThreeBoxes() {
    std::string text = "#VRML V2.0 utf8\n";
    for (int b = 0; b < 3; ++b) {
        char head[64];
        std::snprintf(head, sizeof head, "Transform { translation %g 0 0 children Shape {\n",
                      b * kBoxStep);
        text += head;
        text += " appearance Appearance { material Material { diffuseColor 0.7 0.7 0.7 } }\n";
        text += " geometry IndexedFaceSet {\n";
        if (b == 0) text += "  creaseAngle 0.5\n";
        text += "  coord Coordinate { point [" + Points(kBox) + " ] }\n";
        text += "  coordIndex [" + TriangleIndices({0, 1, 2, 3, 4, 5}) + " ]\n }\n} }\n";
    }
    return text;
}

// A power module as its maker exports it: every side of the body its own Shape, and the
// copper top one Shape of two coplanar triangles, all at one level and each with a crease
// angle.
const Box kPart{{0, 0, 0}, {20, 14, 4}};
std::string PowerModule() {
    std::string text = "#VRML V2.0 utf8\nGroup { children [\n";
    for (int s = 0; s < 6; ++s) {
        const bool copper = s == 1;
        text += copper ? " Shape { appearance Appearance { material Material { diffuseColor "
                         "0.9 0.45 0.1 } }\n"
                       : " Shape { appearance Appearance { material Material { diffuseColor "
                         "0.2 0.2 0.2 } }\n";
        text += "  geometry IndexedFaceSet { creaseAngle 0.5 coord Coordinate { point [" +
                Points(kPart) + " ] }\n";
        text += "   coordIndex [" + TriangleIndices({s}) + " ] } }\n";
    }
    return text + "] }\n";
}

class CreaseWindow : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(s_.Start(), 0); }
    CQortexFrm& Frame() { return s_.Frame(); }
    ktScene& Scene() { return Frame().View()->Scene(); }
    void Menu(int id) { cubewindow::ChooseMenu(Frame(), id); }

    void Open(const std::string& name, const std::string& text) {
        cubewindow::OpenText(s_, name, text);
        if (HasFatalFailure()) return;
        // Seen from above, in front and to the right, so that three sides of each box show.
        Scene().SetViewpoint(-55, 0, -30, 10);
        Menu(ktCmd::CameraFit);
    }

    // Whether the side of the box moved by the offset faces the eye.
    bool Facing(const Box& box, int side, const znVector& offset) {
        const int* q = kSides[side];
        const znVector a = box.Corner(q[0]), b = box.Corner(q[1]), c = box.Corner(q[2]);
        znVector eye;
        Scene().GetEyePoint(eye);
        return znVector::Cross(b - a, c - a) * (eye - (a + offset)) > 0.0;
    }

    // The colours inside both triangles of the side: each triangle's centre and three
    // points between it and its corners.
    std::vector<QColor> SideColours(const QImage& image, const Box& box, int side,
                                    const znVector& offset) {
        const int* q = kSides[side];
        const znVector c[4] = {box.Corner(q[0]) + offset, box.Corner(q[1]) + offset,
                               box.Corner(q[2]) + offset, box.Corner(q[3]) + offset};
        std::vector<QColor> out;
        for (const auto& tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
            const znVector middle = (c[tri[0]] + c[tri[1]] + c[tri[2]]) * (1.0 / 3.0);
            out.push_back(image.pixelColor(cubewindow::At(Scene(), middle)));
            for (int k : tri)
                out.push_back(image.pixelColor(cubewindow::At(Scene(), middle * 0.5 + c[k] * 0.5)));
        }
        return out;
    }

    QColor Back() { return cubewindow::Background(Scene()); }

    // In flat shading and then in smooth, the frame (kept under the prefix and the shading)
    // and each side of the box that faces the eye; three sides must.
    void EachVisibleSide(const std::string& prefix, const Box& box,
                         const std::function<void(const QImage&, int)>& look) {
        for (const char* shading : {"flat", "smooth"}) {
            SCOPED_TRACE(shading);
            if (std::string(shading) == "smooth") Menu(ktCmd::SmoothShading);
            const QImage image = s_.GrabFrame();
            Keep(image, (prefix + shading).c_str());
            int seen = 0;
            for (int side = 0; side < 6; ++side) {
                SCOPED_TRACE(kSideNames[side]);
                if (!Facing(box, side, znVector())) continue;
                ++seen;
                look(image, side);
            }
            EXPECT_EQ(seen, 3);
        }
    }

    ModelerSession s_;
};

int Difference(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// Every sample a model pixel, and all of them one shade.
::testing::AssertionResult OneShade(const std::vector<QColor>& colours, const QColor& back) {
    for (const QColor& c : colours) {
        if (Difference(c, back) == 0)
            return ::testing::AssertionFailure() << "background inside the side";
        if (Difference(c, colours[0]) > 3)
            return ::testing::AssertionFailure()
                   << c.name().toStdString() << " beside " << colours[0].name().toStdString();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(CreaseWindow, EveryFlatSideOfThreeEqualBoxesIsOneEvenShade) {
    Open("boxes.wrl", ThreeBoxes());
    EachVisibleSide("crease-boxes-", kBox, [&](const QImage& image, int side) {
        std::vector<QColor> shades[3];
        for (int b = 0; b < 3; ++b) {
            shades[b] = SideColours(image, kBox, side, znVector(b * kBoxStep, 0, 0));
            EXPECT_TRUE(OneShade(shades[b], Back())) << "box " << b;
        }
        // The box with the crease angle shades its side as the others do theirs.
        EXPECT_LE(Difference(shades[0][0], shades[1][0]), 3);
        EXPECT_LE(Difference(shades[2][0], shades[1][0]), 3);
    });
}

TEST_F(CreaseWindow, TheCopperTopOfAPartIsOneOrangeFace) {
    Open("module.wrl", PowerModule());
    EachVisibleSide("crease-module-", kPart, [&](const QImage& image, int side) {
        const std::vector<QColor> shades = SideColours(image, kPart, side, znVector());
        EXPECT_TRUE(OneShade(shades, Back()));
        if (side != 1) return;
        // Orange: red well above green, green well above blue.
        const QColor top = shades[0];
        EXPECT_GT(top.red(), 100) << top.name().toStdString();
        EXPECT_GT(top.red() - top.green(), 40) << top.name().toStdString();
        EXPECT_GT(top.green() - top.blue(), 20) << top.name().toStdString();
    });
}

}  // namespace

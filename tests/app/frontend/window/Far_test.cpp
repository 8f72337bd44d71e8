// A rounded unit cube a million units from the origin in the real main window: rounded
// from the menu, saved, opened again after New and fitted, it shows the same ball as the
// same cube at the origin does, as round on one side as on the other.
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>

#include "CubeModelFile.h"
#include "CubeWindow.h"
#include "ModelerSession.h"
#include "ktGlWidget.h"
#include "ktMenuTable.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using cubewindow::Keep;
using session::ModelerSession;

// The cube [-0.5, 0.5]^3 moved by the offset.
roundtest::Mesh UnitCube(const znVector& offset) {
    roundtest::Mesh m = roundtest::Cube();
    for (znVector& p : m.points) p = p * 0.5 + offset;
    return m;
}

class FarWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        {
            ModelerSession writer;
            ASSERT_EQ(writer.Start(), 0);
            cubefile::Write(s_.File("near.dmd"), UnitCube(znVector()));
            cubefile::Write(s_.File("far.dmd"), UnitCube(kFar));
        }
        ASSERT_EQ(s_.Start(), 0);
    }
    CQortexFrm& Frame() { return s_.Frame(); }
    ktScene& Scene() { return Frame().View()->Scene(); }
    void Menu(int id) { cubewindow::ChooseMenu(Frame(), id); }

    // Opens the cube file, rounds the cube from the menu, saves it under its own name,
    // opens that after New and fits the view; the frame then shown, without the ground
    // grid and axes, which stand at the origin whichever cube is shown.
    QImage RoundedAndOpenedAgain(const char* name) {
        s_.dialogs.openPath = s_.File(std::string(name) + ".dmd");
        Menu(ktCmd::FileOpen);
        EXPECT_TRUE(s_.messages.shown.empty());
        std::vector<znShell*> shells = cmdkit::Shells(zn_World->CurrentModel());
        EXPECT_EQ(shells.size(), 1u);
        if (shells.size() != 1) return QImage();
        cubewindow::SelectAs(Frame(), ktCmd::SelectShell, {shells[0]});
        Menu(ktCmd::RoundShell);
        EXPECT_EQ(cmdkit::Shells(zn_World->CurrentModel()).size(), 2u);
        cubewindow::SaveNewAndOpen(s_, std::string(name) + "-rounded.dmd");
        EXPECT_EQ(cmdkit::Shells(zn_World->CurrentModel()).size(), 2u);
        Menu(ktCmd::CameraFit);
        s_.GrabFrame();
        Scene().ClearDrawables();
        const QImage shown = s_.GrabFrame();
        Keep(shown, (std::string("far-window-") + name).c_str());
        return shown;
    }

    static constexpr znVector kFar{1e6, 0, 0};
    ModelerSession s_;
};

// Pixels that are not the background.
int Covered(const QImage& image, const QColor& back) {
    return session::Classify(image, back).model;
}

bool Close(QRgb p, QRgb q) {
    return std::abs(qRed(p) - qRed(q)) <= 6 && std::abs(qGreen(p) - qGreen(q)) <= 6 &&
           std::abs(qBlue(p) - qBlue(q)) <= 6;
}

// Pixels whose colour, within a few levels, is at no pixel next to them in the other
// picture either: a line or edge passing a pixel's centre within a rounding may fill the
// pixel or its neighbour.
int Differing(const QImage& a, const QImage& b) {
    const auto near = [](const QImage& image, int x, int y, QRgb c) {
        for (int j = std::max(0, y - 1); j <= std::min(image.height() - 1, y + 1); ++j)
            for (int i = std::max(0, x - 1); i <= std::min(image.width() - 1, x + 1); ++i)
                if (Close(image.pixel(i, j), c)) return true;
        return false;
    };
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += Close(p, q) || (near(b, x, y, p) && near(a, x, y, q)) ? 0 : 1;
        }
    return n;
}

// Pixels covered on one side of the vertical middle and not at their mirror image: the
// camera turns about x alone, so the ball is as wide on the left as on the right.
int Asymmetric(const QImage& image, const QColor& back) {
    int n = 0;
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < w / 2; ++x)
            n += session::IsBackground(image.pixel(x, y), back) !=
                         session::IsBackground(image.pixel(w - 1 - x, y), back)
                     ? 1
                     : 0;
    return n;
}

TEST_F(FarWindow, ARoundedCubeAMillionAwayShowsAsTheSameCubeAtTheOrigin) {
    const QImage near = RoundedAndOpenedAgain("near");
    const QImage far = RoundedAndOpenedAgain("far");
    ASSERT_FALSE(near.isNull());
    ASSERT_EQ(near.size(), far.size());
    // The far cube is where its file puts it, to the last bit.
    double x = 0.0;
    for (znShell* s : cmdkit::Shells(zn_World->CurrentModel()))
        for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next()) x = std::max(x, v->Position()[0]);
    EXPECT_GT(x, 1e6);
    EXPECT_LT(x, 1e6 + 0.6);

    const QColor back = cubewindow::Background(Scene());
    const int covered = Covered(near, back);
    ASSERT_GT(covered, 2000);
    EXPECT_NEAR(Covered(far, back), covered, covered / 200);
    // Where a square of the ball has diagonals equally long to the last bit, the kernel's
    // face mesh may cut it along either: allowed on a hundredth of the ball.
    EXPECT_LT(Differing(near, far), covered / 100);
    EXPECT_LT(Asymmetric(near, back), covered / 200);
    EXPECT_LT(Asymmetric(far, back), covered / 200);
}

}  // namespace

// A VRML97 scene of coloured cubes under nested, rotated and scaled Transforms in the real
// main window: each cube shows where the file places it, in its material's colour; Fit
// frames them all; a click selects the cube under the pointer; a vertex of the rotated cube
// dragged with the move tool stays under the pointer, and there after Save As and Open.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "CubeWindow.h"
#include "FileBytes.h"
#include "ModelerSession.h"
#include "ktGlWidget.h"
#include "ktMenuTable.h"
#include "znFace.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using cubewindow::Keep;
using session::ModelerSession;

// A unit cube's Shape in the material, inside the given Transform fields and children.
std::string CubeShape(const char* material, const char* colour) {
    return std::string("Shape {\n appearance Appearance { material DEF ") + material +
           " Material { diffuseColor " + colour +
           " } }\n geometry IndexedFaceSet {\n  coord Coordinate { point [ -0.5 -0.5 -0.5, 0.5 -0.5 -0.5, "
           "0.5 0.5 -0.5, -0.5 0.5 -0.5, -0.5 -0.5 0.5, 0.5 -0.5 0.5, 0.5 0.5 0.5, -0.5 0.5 0.5 ] }\n"
           "  coordIndex [ 0 3 2 1 -1 4 5 6 7 -1 0 1 5 4 -1 2 3 7 6 -1 1 2 6 5 -1 0 4 7 3 -1 ]\n }\n}\n";
}

// Red moved left, green moved right and turned 45 degrees about z, blue moved up and
// stretched along x, yellow moved down inside a Transform that turns it about y and
// enlarges it, all inside an outer Transform that moves everything by (10, 0, 0).
std::string CubesScene() {
    return "#VRML V2.0 utf8\n"
           "Transform { translation 10 0 0 children [\n"
           "Transform { translation -3 0 0 children [\n" + CubeShape("Red", "1 0 0") + "] }\n"
           "Transform { translation 3 0 0 rotation 0 0 1 0.785398163 children [\n" + CubeShape("Green", "0 1 0") + "] }\n"
           "Transform { translation 0 2.5 0 scale 2 0.5 1 children [\n" + CubeShape("Blue", "0 0 1") + "] }\n"
           "Transform { translation 0 -2.5 0 children [\n"
           "  Transform { rotation 0 1 0 0.5 scale 1.5 1.5 1.5 children [\n" + CubeShape("Yellow", "1 1 0") + "] }\n"
           "] }\n"
           "] }\n";
}

znSceneAttrModule& Tables() { return *dynamic_cast<znSceneAttrModule*>(zn_World->Module(0)); }

// The cubes of the current model by the name of their material.
std::map<std::string, znShell*> CubesByMaterial() {
    std::map<std::string, znShell*> cubes;
    for (znShell* shell : cmdkit::Shells(zn_World->CurrentModel())) {
        const int index = Tables().GetMaterialIndex(shell->FaceRing());
        const znMaterial entry = Tables().GetMaterial(zn_World->CurrentModel(), index);
        if (entry.Name() != nullptr) cubes[entry.Name()] = shell;
    }
    return cubes;
}

// Where the cube's centre is placed.
znVector Centre(znShell* cube) { return znVector(0, 0, 0) * ktPlacements(cube).front().matrix; }

// The channels of a pixel that stand out: red, green and blue each 1 when it beats every
// channel not standing out by a margin.
std::string Hue(QRgb p) {
    const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
    const int low = *std::min_element(c, c + 3);
    std::string out;
    for (int i = 0; i < 3; ++i) out += c[i] > low + 50 ? "1" : "0";
    return out;
}

class PlacedWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(s_.Start(), 0);
        path_ = s_.File("cubes.wrl");
        testfiles::Spit(path_, CubesScene());
        s_.dialogs.openPath = path_;
        Menu(ktCmd::FileOpen);
        ASSERT_TRUE(s_.messages.shown.empty());
        cubes_ = CubesByMaterial();
        ASSERT_EQ(cubes_.size(), 4u);
        Menu(ktCmd::CameraFit);
        // Shown once, as the user sees it before touching it.
        s_.GrabFrame();
    }
    CQortexFrm& Frame() { return s_.Frame(); }
    ktGlWidget* View() { return Frame().View(); }
    ktScene& Scene() { return View()->Scene(); }
    void Menu(int id) { cubewindow::ChooseMenu(Frame(), id); }
    QPoint At(const znVector& p) { return cubewindow::At(Scene(), p); }
    QPoint Logical(const QPoint& device) { return device / View()->devicePixelRatio(); }
    QColor Back() { return cubewindow::Background(Scene()); }

    ModelerSession s_;
    std::string path_;
    std::map<std::string, znShell*> cubes_;
};

TEST_F(PlacedWindow, EachCubeShowsWhereTheFilePlacesItInItsColourAndFitShowsThemAll) {
    const QImage shown = s_.GrabFrame();
    Keep(shown, "placed-cubes");
    const std::map<std::string, std::string> hues = {
        {"Red", "100"}, {"Green", "010"}, {"Blue", "001"}, {"Yellow", "110"}};
    const std::map<std::string, znVector> centres = {{"Red", znVector(7, 0, 0)},
                                                     {"Green", znVector(13, 0, 0)},
                                                     {"Blue", znVector(10, 2.5, 0)},
                                                     {"Yellow", znVector(10, -2.5, 0)}};
    for (const auto& [name, cube] : cubes_) {
        SCOPED_TRACE(name);
        EXPECT_LT((Centre(cube) - centres.at(name)).Length(), 1e-6);
        const QPoint at = At(Centre(cube));
        ASSERT_TRUE(shown.rect().contains(at));
        EXPECT_EQ(Hue(shown.pixel(at)), hues.at(name));
    }
    // No cube is left where the cubes' own points are, at the outer group's origin (the
    // ground grid may cross there).
    for (const znVector& p : {znVector(0, 0, 0), znVector(10, 0, 0)}) {
        const QRect area = cubewindow::Around(At(p), 2).intersected(shown.rect());
        int coloured = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) coloured += Hue(shown.pixel(x, y)) != "000" ? 1 : 0;
        EXPECT_EQ(coloured, 0) << p[0];
    }

    // Fit: every placed corner within the view, the farthest at nine tenths of its half.
    const QSize size = shown.size();
    double widest = 0.0;
    for (const auto& [name, cube] : cubes_)
        for (znVertex* v = cube->VertexRing(); v != nullptr; v = v->Next()) {
            const QPoint p = At(v->Position() * ktPlacements(cube).front().matrix);
            EXPECT_TRUE(shown.rect().contains(p)) << name;
            widest = std::max({widest, std::abs(p.x() - size.width() / 2) / (size.width() / 2.0),
                               std::abs(p.y() - size.height() / 2) / (size.height() / 2.0)});
        }
    EXPECT_NEAR(widest, 0.9, 0.02);
}

TEST_F(PlacedWindow, AClickSelectsTheCubeUnderThePointer) {
    ASSERT_TRUE(Frame().RunCommand(ktCmd::SelectShell));
    for (const char* name : {"Green", "Yellow"}) {
        SCOPED_TRACE(name);
        QTest::mouseClick(View(), Qt::LeftButton, {}, Logical(At(Centre(cubes_[name]))));
        const std::optional<ktElemList> selected = View()->View().SelectCommand()->GetSelection();
        ASSERT_TRUE(selected.has_value());
        ASSERT_EQ(selected->size(), 1u);
        EXPECT_EQ(selected->front(), cubes_[name]);
        // Its outline is drawn where it shows.
        const QImage frame = s_.GrabFrame();
        Keep(frame, "placed-selected");
        const QRect around = cubewindow::Around(At(Centre(cubes_[name])), 60);
        EXPECT_GT(cubewindow::CountRed(frame, around), 50);
        QTest::mouseClick(View(), Qt::LeftButton, {}, Logical(At(Centre(cubes_[name]))));
    }
}

TEST_F(PlacedWindow, AVertexOfTheTurnedCubeDraggedStaysUnderThePointerAndIsSavedThere) {
    znShell* green = cubes_["Green"];
    const ktPlacement placed = ktPlacements(green).front();
    // The top corner farthest to the right, as the user sees it.
    znVertex* corner = nullptr;
    double best = -1e300;
    for (znVertex* v = green->VertexRing(); v != nullptr; v = v->Next()) {
        const znVector p = v->Position() * placed.matrix;
        if (p[0] + p[2] > best) {
            best = p[0] + p[2];
            corner = v;
        }
    }
    const znVector before = corner->Position() * placed.matrix;
    const QPoint from = At(before);
    ASSERT_TRUE(Frame().RunCommand(ktCmd::SelectVertex));
    QTest::mouseClick(View(), Qt::LeftButton, {}, Logical(from));
    const std::optional<ktElemList> selected = View()->View().SelectCommand()->GetSelection();
    ASSERT_TRUE(selected.has_value());
    ASSERT_EQ(selected->size(), 1u);
    ASSERT_EQ(selected->front(), corner);

    Menu(ktCmd::ToolMove);
    const QPoint offset(36, 24);
    QTest::mousePress(View(), Qt::LeftButton, {}, Logical(from));
    for (int step = 1; step <= 6; ++step) QTest::mouseMove(View(), Logical(from + offset * step / 6));
    QTest::mouseRelease(View(), Qt::LeftButton, {}, Logical(from + offset));
    QApplication::processEvents();
    const znVector after = corner->Position() * ktPlacements(green).front().matrix;
    const QPoint to = At(after);
    // The move runs on the ground plane through the frame's origin, the corner half a unit
    // above it: the perspective allows a pixel or two.
    EXPECT_LE((to - (from + offset)).manhattanLength(), 4) << to.x() << "," << to.y();
    // It moved in the ground plane.
    EXPECT_NEAR(after[2], before[2], 1e-9);
    Keep(s_.GrabFrame(), "placed-dragged");

    const std::string saved = s_.File("saved.wrl");
    s_.dialogs.savePath = saved;
    Menu(ktCmd::FileSaveAs);
    ASSERT_TRUE(s_.messages.shown.empty());
    Menu(ktCmd::FileNew);
    s_.dialogs.openPath = saved;
    Menu(ktCmd::FileOpen);
    ASSERT_TRUE(s_.messages.shown.empty());
    // The corner is where it was dragged, wherever the written file keeps its placement.
    double nearest = 1e300;
    for (znShell* shell : cmdkit::Shells(zn_World->CurrentModel()))
        for (const ktPlacement& p : ktPlacements(shell))
            for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
                nearest = std::min(nearest, (v->Position() * p.matrix - after).Length());
    EXPECT_LT(nearest, 1e-4);
    const QImage reopened = s_.GrabFrame();
    Keep(reopened, "placed-reopened");
    // The cube reaches out green to where the pointer left its corner.
    const znVector centre(13, 0, 0);
    const QRect near = cubewindow::Around(At(centre + (after - centre) * 0.75), 2);
    int greenPixels = 0;
    for (int y = near.top(); y <= near.bottom(); ++y)
        for (int x = near.left(); x <= near.right(); ++x) greenPixels += Hue(reopened.pixel(x, y)) == "010" ? 1 : 0;
    EXPECT_GT(greenPixels, 0);
}

}  // namespace

// The picture the view shows is the one its camera describes, on the frame grabbed from
// the real main window: a distance beyond the dialog's fixed range shows the model without
// a fit first, Return in a field of the viewpoint dialog gives the picture 設定 gives, faces
// with a side of no length are lit as their neighbours, Fit pressed again on an unchanged
// model changes nothing, and a model reopened from its own save is drawn where it was,
// whatever note its first read left.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CubeWindow.h"
#include "DialogKit.h"
#include "ModelerSession.h"
#include "SlabScene.h"
#include "ktGlWidget.h"
#include "ktMenuTable.h"

namespace {

using cubewindow::At;
using cubewindow::Around;
using cubewindow::Keep;
using session::ModelerSession;

class ViewPicture : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(s_.Start(), 0); }
    ktScene& Scene() { return s_.Frame().View()->Scene(); }
    void Menu(int id) { cubewindow::ChooseMenu(s_.Frame(), id); }
    void OpenText(const std::string& name, const std::string& text) { cubewindow::OpenText(s_, name, text); }
    // Pixels of the square around the model point that are not the background.
    int Covered(const QImage& frame, const znVector& p, int half) {
        return session::Classify(frame, cubewindow::Background(Scene()), Around(At(Scene(), p), half)).model;
    }

    ModelerSession s_;
};

// A slab 50 units across, its corner at the gaze: the dialog's distance reaches eight
// times half its diagonal, far beyond the fixed range of 1 to 100, and the picture at
// any distance it takes shows the slab and the ground grid beside it, without a fit first.
TEST_F(ViewPicture, ADistanceTheDialogTakesShowsTheModelAndTheGrid) {
    OpenText("slab.wrl", slabscene::Slab(50));
    const struct {
        const char* what;
        std::function<void(CViewpointDlg&)> set;
    } cases[] = {
        {"150 typed",
         [](CViewpointDlg& d) { dialogkit::TypeAndLeave(&d, d.Edit(CViewpointDlg::kDistance), "150"); }},
        {"the slider at its end",
         [](CViewpointDlg& d) {
             QSlider* slider = d.Slider(CViewpointDlg::kDistance);
             slider->setValue(slider->maximum());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogkit::WithViewpointDialog(s_, [&](CViewpointDlg& d) {
            c.set(d);
            QTest::mouseClick(d.SetButton(), Qt::LeftButton);
            EXPECT_EQ(d.result(), QDialog::Accepted);
        });
        EXPECT_TRUE(s_.messages.shown.empty());
        double ax = 0, ay = 0, az = 0, distance = 0;
        Scene().GetViewpoint(ax, ay, az, distance);
        ASSERT_GT(distance, 100);
        const QImage frame = s_.GrabFrame();
        Keep(frame, "distance-beyond-range");
        // The slab's top face covers the square around a point of it; the grid's lines,
        // a unit apart, cross the square beside the slab.
        EXPECT_EQ(Covered(frame, znVector(10, 10, 5), 3), 49);
        EXPECT_GT(Covered(frame, znVector(-10, -10, 0), 15), 20);
    }
}

// Each field of the viewpoint dialog set to one value with 設定, then reopened, a second
// value typed and Return pressed with the focus still in the field: the dialog closes, and
// the camera, the picture and the dialog opened again hold the second value, as a click on
// 設定 leaves them.
TEST_F(ViewPicture, ReturnInAFieldOfTheViewpointDialogSetsItAsTheButtonDoes) {
    OpenText("slab.wrl", slabscene::Slab(50));
    using Field = QLineEdit* (*)(CViewpointDlg&);
    const struct {
        const char* what;
        Field field;
        const char* first;
        const char* second;
    } cases[] = {
        {"distance", [](CViewpointDlg& d) { return d.Edit(CViewpointDlg::kDistance); }, "99", "150"},
        {"X angle", [](CViewpointDlg& d) { return d.Edit(CViewpointDlg::kAngleX); }, "20", "60"},
        {"Y angle", [](CViewpointDlg& d) { return d.Edit(CViewpointDlg::kAngleY); }, "-10", "35"},
        {"Z angle", [](CViewpointDlg& d) { return d.Edit(CViewpointDlg::kAngleZ); }, "0", "-40"},
        {"zoom", [](CViewpointDlg& d) { return d.Edit(CViewpointDlg::kZoom); }, "1", "1.75"},
        {"gaze x", [](CViewpointDlg& d) { return d.GazeEdit(0); }, "25", "5"},
        {"gaze y", [](CViewpointDlg& d) { return d.GazeEdit(1); }, "25", "40"},
        {"gaze z", [](CViewpointDlg& d) { return d.GazeEdit(2); }, "0", "20"},
    };
    const auto setByButton = [&](Field field, const char* text) {
        dialogkit::WithViewpointDialog(s_, [&](CViewpointDlg& d) {
            dialogkit::TypeAndLeave(&d, field(d), text);
            QTest::mouseClick(d.SetButton(), Qt::LeftButton);
            EXPECT_EQ(d.result(), QDialog::Accepted);
        });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setByButton(c.field, c.first);
        const QImage first = s_.GrabFrame();
        setByButton(c.field, c.second);
        const dialogkit::CameraState byButton = dialogkit::CameraState::Of(Scene());
        const QImage second = s_.GrabFrame();
        Keep(second, (std::string("return-by-button-") + c.what).c_str());
        ASSERT_NE(second, first);

        setByButton(c.field, c.first);
        ASSERT_EQ(s_.GrabFrame(), first);
        dialogkit::WithViewpointDialog(s_, [&](CViewpointDlg& d) {
            dialogkit::TypeAndReturn(&d, c.field(d), c.second);
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.result(), QDialog::Accepted);
        });
        const QImage returned = s_.GrabFrame();
        Keep(returned, (std::string("return-by-key-") + c.what).c_str());
        EXPECT_TRUE(dialogkit::CameraState::Of(Scene()) == byButton);
        EXPECT_TRUE(returned == second);
        dialogkit::WithViewpointDialog(
            s_, [&](CViewpointDlg& d) { EXPECT_EQ(c.field(d)->text(), QString::fromUtf8(c.second)); });
        EXPECT_TRUE(s_.messages.shown.empty());
    }
}

// A model whose last face division left two top faces with a side of no length (two
// vertices 7e-18 apart) and corners in line, seen from above: those faces are lit as their
// flat neighbours are, with no hole through which the inside of the box shows.
TEST_F(ViewPicture, FacesWithASideOfNoLengthAreLitAsTheirNeighbours) {
    ASSERT_TRUE(s_.Open(QORTEX_SCENE_FILES_DIR "/side-of-no-length.dmd"));
    Scene().SetGazePoint(znVector(-0.03, -0.43, 1));
    Scene().SetViewpoint(0, 0, 0, 0.5);
    const QImage frame = s_.GrabFrame();
    Keep(frame, "side-of-no-length");
    // Inside a sound face beside them.
    const QColor lit = frame.pixelColor(At(Scene(), znVector(0.006, -0.469, 1)));
    ASSERT_NE(lit, cubewindow::Background(Scene()));
    const struct {
        const char* what;
        znVector at;
    } cases[] = {
        {"the face above the side", znVector(0.006, -0.406, 1)},
        {"the face beside it", znVector(-0.056, -0.469, 1)},
        {"the same face near the box's edge", znVector(-0.056, -0.49, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(session::Classify(frame, lit, Around(At(Scene(), c.at), 3)).model, 0);
    }
}

// Fit on a model it has fitted gives the same picture, pressed five times: on a slab the
// default distance frames, and on one so large that the eye moves back to frame it.
TEST_F(ViewPicture, FitPressedAgainGivesTheSamePicture) {
    for (const double size : {3.0, 50.0}) {
        SCOPED_TRACE(size);
        OpenText("slab.wrl", slabscene::Slab(size));
        Menu(ktCmd::CameraFit);
        const QImage first = s_.GrabFrame();
        Keep(first, "fitted-once");
        EXPECT_EQ(Covered(first, znVector(size / 2, size / 2, size / 10), 3), 49);
        for (int again = 1; again < 5; ++again) {
            Menu(ktCmd::CameraFit);
            EXPECT_TRUE(s_.GrabFrame() == first) << again;
        }
    }
}

// A scene whose read leaves a node out, with a note in the status bar, saved as KWF3 and
// opened again after New, which has no note: the same model, drawn to the same pixels.
TEST_F(ViewPicture, AModelReopenedFromItsSaveIsDrawnWhereItWas) {
    OpenText("noted.wrl", slabscene::Slab(1) + "Shape { geometry Box { } }\n");
    ASSERT_TRUE(s_.Frame().NotePane()->isVisibleTo(&s_.Frame()));
    const QImage source = s_.GrabFrame();
    Keep(source, "noted-source");
    EXPECT_EQ(Covered(source, znVector(0.5, 0.5, 0.1), 3), 49);

    cubewindow::SaveNewAndOpen(s_, "noted.kw3");
    EXPECT_FALSE(s_.Frame().NotePane()->isVisibleTo(&s_.Frame()));
    const QImage reopened = s_.GrabFrame();
    Keep(reopened, "noted-reopened");
    EXPECT_EQ(reopened.size(), source.size());
    EXPECT_TRUE(reopened == source);
}

}  // namespace

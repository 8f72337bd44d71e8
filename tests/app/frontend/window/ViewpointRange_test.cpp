// The viewpoint dialog on models far larger and far smaller than the fixed range of its
// distance (1 to 100): after Fit, the distance it shows is the model's own, and 設定 takes
// it back unchanged and closes, the camera as it was; the slider reaches that distance;
// a value typed outside the widened range is still refused, with the range it has.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DialogKit.h"
#include "FileBytes.h"
#include "ModelerSession.h"
#include "SlabScene.h"
#include "ktGlWidget.h"
#include "ktMenuTable.h"

namespace {

using dialogkit::CameraState;
using dialogkit::TypeAndLeave;
using slabscene::Slab;

TEST(ViewpointRange, AfterFitTheDistanceShownIsTakenBackAndTheSliderReachesIt) {
    const struct {
        const char* what;
        double size;
        const char* range;     // the range message
        const char* outside;   // a distance typed outside it
        const char* inside;    // and one inside, beyond the fixed range
        double kept;
    } cases[] = {
        {"1,000 units across", 1000, "1 から 5671 までの数値を入力してください。", "6000", "3000",
         3000},
        {"a hundredth of a unit across", 0.01, "0.056 から 100 までの数値を入力してください。",
         "0.05", "0.5", 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        session::ModelerSession s;
        ASSERT_EQ(s.Start(), 0);
        const std::string path = s.File("slab.wrl");
        testfiles::Spit(path, Slab(c.size));
        ASSERT_TRUE(s.Open(path));
        ASSERT_TRUE(s.Frame().RunCommand(ktCmd::CameraFit));
        ktScene& scene = s.Frame().View()->Scene();
        const CameraState fitted = CameraState::Of(scene);
        // Fit moved the eye to the model's own distance: half the slab's diagonal, eight
        // times, the file's single-precision points taken as they were read.
        const double own = 4 * c.size * std::sqrt(2.01);
        EXPECT_NEAR(fitted.distance, own, 1e-6 * own);

        // 設定 on what the dialog shows: closed, and the camera as it was.
        dialogkit::WithViewpointDialog(s, [&](CViewpointDlg& d) {
            QSlider* slider = d.Slider(CViewpointDlg::kDistance);
            EXPECT_GE(slider->maximum(), fitted.distance);
            EXPECT_EQ(slider->value(), std::clamp<int>(static_cast<int>(std::lround(fitted.distance)),
                                                       slider->minimum(), slider->maximum()));
            QTest::mouseClick(d.SetButton(), Qt::LeftButton);
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.result(), QDialog::Accepted);
        });
        EXPECT_TRUE(s.messages.shown.empty());
        EXPECT_TRUE(CameraState::Of(scene) == fitted);

        // Outside the range: refused, and the distance goes back to what it was; inside it,
        // beyond 1 to 100, taken.
        dialogkit::WithViewpointDialog(s, [&](CViewpointDlg& d) {
            QLineEdit* distance = d.Edit(CViewpointDlg::kDistance);
            const QString shown = distance->text();
            TypeAndLeave(&d, distance, c.outside);
            ASSERT_EQ(s.messages.shown.size(), 1u);
            EXPECT_EQ(s.messages.shown[0].text, c.range);
            EXPECT_EQ(distance->text(), shown);
            s.messages.shown.clear();
            TypeAndLeave(&d, distance, c.inside);
            EXPECT_TRUE(s.messages.shown.empty());
            QTest::mouseClick(d.SetButton(), Qt::LeftButton);
            EXPECT_EQ(d.result(), QDialog::Accepted);
        });
        EXPECT_TRUE(s.messages.shown.empty());
        EXPECT_EQ(CameraState::Of(scene).distance, c.kept);
    }
}

}  // namespace

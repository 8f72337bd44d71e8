// What the window tests of the tool dialogs do as the user does: type into a field and
// leave it or press Return in it, open the modal viewpoint dialog from its menu row and
// work inside it, and read the camera it changes.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "CToolDlgs.h"
#include "ModelerSession.h"
#include "ktGlWidget.h"
#include "ktMenuTable.h"
#include "ktScene.h"
#include "znVector.h"

namespace dialogkit {

// Gives a field of its active dialog the focus and types the text over what it holds.
inline void TypeInto(QDialog* dialog, QLineEdit* edit, const char* text) {
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }));
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

// Types the text into the field and leaves it with Tab.
inline void TypeAndLeave(QDialog* dialog, QLineEdit* edit, const char* text) {
    TypeInto(dialog, edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_FALSE(edit->hasFocus());
}

// Types the text into the field and presses Return with the focus still in it.
inline void TypeAndReturn(QDialog* dialog, QLineEdit* edit, const char* text) {
    TypeInto(dialog, edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Every value of the camera the viewpoint dialog reads and sets.
struct CameraState {
    double ax = 0, ay = 0, az = 0, distance = 0, zoom = 0;
    znVector gaze;
    static CameraState Of(ktScene& scene) {
        CameraState c;
        scene.GetViewpoint(c.ax, c.ay, c.az, c.distance);
        scene.GetZoom(c.zoom);
        scene.GetGazePoint(c.gaze);
        return c;
    }
    bool operator==(const CameraState& o) const {
        return ax == o.ax && ay == o.ay && az == o.az && distance == o.distance && zoom == o.zoom &&
               gaze.GetX() == o.gaze.GetX() && gaze.GetY() == o.gaze.GetY() && gaze.GetZ() == o.gaze.GetZ();
    }
};

// Opens the modal viewpoint dialog from its menu row and does the work inside it; the
// dialog is cancelled afterwards when the work left it open.
inline void WithViewpointDialog(session::ModelerSession& session,
                                const std::function<void(CViewpointDlg&)>& work) {
    ktGlWidget* view = session.Frame().View();
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = dynamic_cast<CViewpointDlg*>(modal);
        if (dialog != nullptr) {
            ran = true;
            EXPECT_TRUE(dialog->isModal());
            EXPECT_EQ(dialog->parentWidget(), view);
            work(*dialog);
        }
        if (modal != nullptr && modal->isVisible()) modal->close();
    });
    ASSERT_TRUE(session.Frame().RunCommand(ktCmd::ViewpointSettings));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(view->findChildren<CViewpointDlg*>().isEmpty());
}

}  // namespace dialogkit

// The real main window with the program's own message boxes, for the saves that ask first:
// Open, Ctrl+S and Save As as the user gives them, and the box that comes up answered by
// keys or buttons, with what it showed.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CubeWindow.h"
#include "ModelerSession.h"
#include "ktMenuTable.h"

namespace saveprompts {

// What the box showed.
struct Box {
    bool shown = false;
    QString text;
    QString informative;
    QString defaultButton;
    QStringList buttons;
};

class PromptWindow : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(s_.Start(), 0); }
    CQortexFrm& Frame() { return s_.Frame(); }

    // Opens the file as the user does, from the menu through the open dialog.
    void OpenByMenu(const std::string& path) {
        s_.dialogs.openPath = path;
        cubewindow::ChooseMenu(Frame(), ktCmd::FileOpen);
        QApplication::processEvents();
    }
    // Ctrl+S typed over the view; answer, given the box when one comes up, answers it.
    Box SaveByKey(const std::function<void(QMessageBox&)>& answer, const char* picture = nullptr) {
        return Answered(answer, picture, [&] {
            cubewindow::TypeKey(Frame().View(), Qt::Key_S, Qt::ControlModifier);
        });
    }
    // Save As chosen from the menu, its dialog answered with path.
    Box SaveAsByMenu(const std::string& path, const std::function<void(QMessageBox&)>& answer,
                     const char* picture = nullptr) {
        s_.dialogs.savePath = path;
        return Answered(answer, picture,
                        [&] { cubewindow::ChooseMenu(Frame(), ktCmd::FileSaveAs); });
    }
    // What act brings up, the box answered as answer says.
    Box Answered(const std::function<void(QMessageBox&)>& answer, const char* picture,
                 const std::function<void()>& act) {
        // A shortcut reaches the active window only, and a closed box leaves none active;
        // the wait runs the event loop, so it comes before the answer is set up.
        Frame().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        Box box;
        // Looked for until one comes up: a file command runs the event loop for its wait
        // cursor before the box of its failure is there.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            watch.stop();
            if (auto* prompt = qobject_cast<QMessageBox*>(modal)) {
                box.shown = true;
                box.text = prompt->text();
                box.informative = prompt->informativeText();
                if (QPushButton* button = prompt->defaultButton()) box.defaultButton = button->text();
                for (QAbstractButton* button : prompt->buttons()) box.buttons << button->text();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(prompt));
                if (picture != nullptr) cubewindow::Keep(prompt->grab().toImage(), picture);
                answer(*prompt);
            }
            // Never leave a modal box waiting for a user.
            if (modal->isVisible()) modal->close();
        });
        watch.start();
        act();
        watch.stop();
        return box;
    }
    static void Press(QMessageBox& box, int key) { QTest::keyClick(&box, static_cast<Qt::Key>(key)); }
    static void Click(QMessageBox& box, const char* label) {
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == QString::fromUtf8(label)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << label;
    }

    session::ModelerSession s_{true};
};

}  // namespace saveprompts

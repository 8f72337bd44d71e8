// The real main window on a cube: a session started as `qortex cube.dmd`, and what the
// window tests of the view read from its frame.
#pragma once

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "CubeModelFile.h"
#include "FileBytes.h"
#include "ModelerSession.h"
#include "ktGlWidget.h"
#include "ktMenuTable.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace cubewindow {

using session::ModelerSession;

// Saves the image when QORTEX_GRAB_DIR names a folder, to look at.
inline void Keep(const QImage& image, const char* name) {
    if (const char* dir = std::getenv("QORTEX_GRAB_DIR"))
        image.save(QString::fromUtf8(dir) + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
}

inline bool IsRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }

inline int CountRed(const QImage& image, const QRect& area) {
    int n = 0;
    const QRect rect = area.intersected(image.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) n += IsRed(image.pixel(x, y)) ? 1 : 0;
    return n;
}

inline QColor Background(ktScene& scene) {
    double r = 0, g = 0, b = 0, a = 0;
    scene.GetBackColor(r, g, b, a);
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
}

// The window pixel of a model point, device pixels, y downwards.
inline QPoint At(ktScene& scene, const znVector& p) {
    int x = 0, y = 0;
    scene.Project(p, x, y);
    return QPoint(x, y);
}

// The positions of a face's outer corners, in loop order.
inline std::vector<znVector> Corners(const znFace* face) {
    std::vector<znVector> out;
    const znHalfEdge* first = face->OuterLoop()->FirstHalfEdge();
    const znHalfEdge* h = first;
    do {
        out.push_back(h->Vertex()->Position());
        h = h->Next();
    } while (h != first);
    return out;
}

// The vertex positions of every shell of the current model, sorted, and the face count:
// equal for a model and the same model read back from its file.
inline std::string Shape() {
    std::vector<std::string> rows;
    int faces = 0;
    for (znShell* shell : cmdkit::Shells(zn_World->CurrentModel())) {
        for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
            char row[96];
            const znVector& p = v->Position();
            std::snprintf(row, sizeof row, "%.9f %.9f %.9f\n", p[0], p[1], p[2]);
            rows.emplace_back(row);
        }
        for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) ++faces;
    }
    std::sort(rows.begin(), rows.end());
    std::string text = "faces " + std::to_string(faces) + "\n";
    for (const std::string& row : rows) text += row;
    return text;
}

// Keys go where the user types: over the model.
inline void TypeKey(ktGlWidget* view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    view->setFocus();
    QTest::keyClick(view, static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
}

// The menu item of the id, as the opened menu shows it, chosen; it must be enabled.
inline void ChooseMenu(CQortexFrm& frame, int id) {
    frame.UpdateCommandUi();
    QAction* item = frame.MenuAction(id);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
}

// Writes the text into the session's folder under the name and opens that file from the
// File menu; no message may come.
inline void OpenText(ModelerSession& session, const std::string& name, const std::string& text) {
    const std::string path = session.File(name);
    testfiles::Spit(path, text);
    session.dialogs.openPath = path;
    ChooseMenu(session.Frame(), ktCmd::FileOpen);
    ASSERT_TRUE(session.messages.shown.empty());
}

// Save As under the name in the session's folder, New, and Open of the file saved, from the
// File menu as the user does; no message may come.
inline void SaveNewAndOpen(ModelerSession& session, const std::string& name) {
    session.dialogs.savePath = session.File(name);
    ChooseMenu(session.Frame(), ktCmd::FileSaveAs);
    EXPECT_TRUE(session.messages.shown.empty());
    ChooseMenu(session.Frame(), ktCmd::FileNew);
    session.dialogs.openPath = session.dialogs.savePath;
    ChooseMenu(session.Frame(), ktCmd::FileOpen);
    EXPECT_TRUE(session.messages.shown.empty());
}

// Selects the elements in the selection mode (a mode command) as clicks would.
inline void SelectAs(CQortexFrm& frame, int mode, ktElemList elements) {
    ASSERT_TRUE(frame.RunCommand(mode));
    frame.View()->View().SelectCommand()->Set(&elements);
    frame.View()->View().UpdateCommandStates();
}

// Runs kernel work in a recorded step of the current model, as a command would, and
// marks the document changed.
inline void InRecordedStep(ModelerSession& session, const std::function<void()>& work) {
    znModel* model = zn_World->CurrentModel();
    zn_World->HistoryOps()->Open(model, 0);
    work();
    zn_World->HistoryOps()->Close(model);
    session.Doc().SetModifiedFlag(true);
}

// The square of the given half-size around a point.
inline QRect Around(const QPoint& p, int half) { return QRect(p.x() - half, p.y() - half, 2 * half + 1, 2 * half + 1); }

// A session started as `qortex cube.dmd` on a cube written by an earlier one.
class CubeWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("cube.dmd")).toStdString();
        {
            ModelerSession writer;
            ASSERT_EQ(writer.Start(), 0);
            cubefile::Write(path_, mesh_);
        }
        s_ = std::make_unique<ModelerSession>();
        ASSERT_EQ(s_->Start({path_}), 0);
        ASSERT_TRUE(s_->messages.shown.empty());
    }
    ktGlWidget* View() { return s_->Frame().View(); }
    ktScene& Scene() { return View()->Scene(); }
    // The widget point (logical pixels) of a device pixel.
    QPoint Logical(const QPoint& device) { return device / View()->devicePixelRatio(); }
    void ClickButton(int id) {
        QToolBar* bar = s_->Frame().OperationBar();
        QWidget* button = bar->widgetForAction(s_->Frame().ToolAction(id));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void Click(const QPoint& device) { QTest::mouseClick(View(), Qt::LeftButton, {}, Logical(device)); }
    // A copy of the cube file of its own, opened as the user opens it; shell selection,
    // nothing selected.
    std::string OpenCopy(const std::string& name) {
        const std::string copy = dir_.filePath(QString::fromStdString(name)).toStdString();
        QFile::remove(QString::fromStdString(copy));
        EXPECT_TRUE(QFile::copy(QString::fromStdString(path_), QString::fromStdString(copy)));
        s_->messages.answer = platform::SaveChoice::Discard;
        EXPECT_TRUE(s_->Open(copy));
        s_->messages.asked.clear();
        TypeKey(View(), Qt::Key_1);
        return copy;
    }

    // The model of the file the session starts on; a fixture may set another.
    roundtest::Mesh mesh_ = roundtest::Cube();
    QTemporaryDir dir_;
    std::string path_;
    std::unique_ptr<ModelerSession> s_;
};

}  // namespace cubewindow

// The view in the real main window: a cube opened from the command line, clicks in face
// mode from the operation bar, camera drags with the right button, fit and resizing,
// checked on the pixels of the GL view's frame.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QTabletEvent>
#include <QScreen>

#include <cmath>

#include "CubeWindow.h"
#include "HoledFrame.h"
#include "ktFileCommands.h"
#include "znHstOp.h"

namespace {

using namespace cubewindow;

TEST_F(CubeWindow, TheCubeShowsAtItsProjectedCentreOverTheBackground) {
    const QImage frame = s_->GrabFrame();
    Keep(frame, "cube");
    ASSERT_FALSE(frame.isNull());
    const QColor back = Background(Scene());
    const QPoint centre = At(Scene(), znVector(0, 0, 0));
    ASSERT_TRUE(frame.rect().contains(centre));
    const session::PixelCensus middle = session::Classify(frame, back, Around(centre, 5));
    EXPECT_EQ(middle.background, 0) << "the cube's faces cover its centre";
    for (const QPoint corner : {QPoint(2, 2), QPoint(frame.width() - 3, 2), QPoint(2, frame.height() - 3),
                                QPoint(frame.width() - 3, frame.height() - 3)}) {
        SCOPED_TRACE(corner.x() * 10000 + corner.y());
        EXPECT_TRUE(session::IsBackground(frame.pixel(corner), back));
    }
}

TEST_F(CubeWindow, FaceClicksOutlineTheFaceInRedAndAClickBesideClears) {
    ClickButton(ktCmd::SelectFace);
    EXPECT_EQ(View()->View().Mode(), CQortexView::kFace);
    EXPECT_TRUE(s_->Frame().ToolAction(ktCmd::SelectFace)->isChecked());
    EXPECT_FALSE(s_->Frame().ToolAction(ktCmd::SelectShell)->isChecked());

    // The face towards the viewer: the camera looks down from above the front.
    const QPoint front = At(Scene(), znVector(0, -1, 0));
    const QRect face = QRect(At(Scene(), znVector(-1, -1, -1)), At(Scene(), znVector(1, -1, 1))).normalized().adjusted(-3, -3, 3, 3);
    const QImage before = s_->GrabFrame();
    const int redBefore = CountRed(before, face);

    Click(front);
    const QImage selected = s_->GrabFrame();
    Keep(selected, "face-selected");
    EXPECT_EQ(View()->View().SelectCommand()->Count(), 1);
    EXPECT_GT(CountRed(selected, face), redBefore + 50);
    EXPECT_TRUE(s_->Frame().MessagePane()->text().size() > 0);

    Click(front);
    EXPECT_EQ(View()->View().SelectCommand()->Count(), 0);
    EXPECT_EQ(CountRed(s_->GrabFrame(), face), redBefore);

    Click(front);
    EXPECT_EQ(View()->View().SelectCommand()->Count(), 1);
    Click(QPoint(5, View()->height() * View()->devicePixelRatio() - 5));
    EXPECT_EQ(View()->View().SelectCommand()->Count(), 0);
    EXPECT_EQ(CountRed(s_->GrabFrame(), face), redBefore);
}

// Open and New replace the model at once: no selection may name its elements until the
// next paint.
TEST_F(CubeWindow, OpenAndNewEmptyEverySelectionBeforeTheNextEvent) {
    CQortexView& view = View()->View();
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "new");
        for (int mode = CQortexView::kShell; mode <= CQortexView::kVertex; ++mode) {
            ClickButton(ktCmd::SelectShell + mode);
            view.SelectCommand()->SelectAll();
            ASSERT_GT(view.SelectCommand()->Count(), 0);
        }
        if (open)
            ASSERT_TRUE(s_->Open(path_));
        else
            s_->Frame().ToolAction(ktCmd::FileNew)->trigger();
        for (int mode = CQortexView::kShell; mode <= CQortexView::kVertex; ++mode)
            EXPECT_EQ(view.SelectCommandOf(mode)->Count(), 0) << mode;
    }
}

TEST_F(CubeWindow, ARightDragDownTurnsAboutX) {
    double ax = 0, ay = 0, az = 0, d = 0;
    Scene().GetViewpoint(ax, ay, az, d);
    const QImage before = s_->GrabFrame();
    const QPoint from(View()->width() / 2, View()->height() / 2);
    QTest::mousePress(View(), Qt::RightButton, {}, from);
    for (int step = 1; step <= 3; ++step) QTest::mouseMove(View(), from + QPoint(0, 10 * step));
    QTest::mouseRelease(View(), Qt::RightButton, {}, from + QPoint(0, 30));
    double bx = 0, by = 0, bz = 0, e = 0;
    Scene().GetViewpoint(bx, by, bz, e);
    EXPECT_DOUBLE_EQ(bx - ax, 30.0 / View()->devicePixelRatio());
    EXPECT_DOUBLE_EQ(by, ay);
    EXPECT_DOUBLE_EQ(bz, az);
    const QImage after = s_->GrabFrame();
    Keep(after, "turned");
    EXPECT_NE(before, after);
    // A move after the release ends the camera's drag. With no button held QTest moves
    // the pointer itself, and the move comes back from the X server when it comes: a
    // place the pointer is not at yet, and a wait for it.
    QPoint to = from;
    if (View()->mapToGlobal(to) == QCursor::pos()) to += QPoint(1, 0);
    QTest::mouseMove(View(), to);
    EXPECT_TRUE(QTest::qWaitFor([&] { return View()->View().ViewCommand()->IsDragging() == 0; }));
}

TEST_F(CubeWindow, FitFramesTheModelAndAResizeKeepsItCentred) {
    Scene().SetGazePoint(znVector(3, 0, 0));
    Scene().SetZoom(0.2);
    ClickButton(ktCmd::CameraFit);
    const QImage fitted = s_->GrabFrame();
    Keep(fitted, "fitted");
    const QColor back = Background(Scene());
    const QPoint centre = At(Scene(), znVector(0, 0, 0));
    EXPECT_LE(std::abs(centre.x() - fitted.width() / 2), 2);
    EXPECT_LE(std::abs(centre.y() - fitted.height() / 2), 2);
    EXPECT_EQ(session::Classify(fitted, back, Around(centre, 5)).background, 0);

    s_->Frame().resize(s_->Frame().width() + 160, s_->Frame().height() - 120);
    QApplication::processEvents();
    const QImage resized = s_->GrabFrame();
    Keep(resized, "resized");
    int x = 0, y = 0, w = 0, h = 0;
    Scene().GetViewport(x, y, w, h);
    EXPECT_EQ(QSize(w, h), resized.size());
    const QPoint moved = At(Scene(), znVector(0, 0, 0));
    EXPECT_LE(std::abs(moved.x() - resized.width() / 2), 2);
    EXPECT_LE(std::abs(moved.y() - resized.height() / 2), 2);
    EXPECT_EQ(session::Classify(resized, back, Around(moved, 5)).background, 0);
    // The mouse lands where the picture is: a click on the centre picks the cube.
    Click(moved);
    EXPECT_EQ(View()->View().SelectCommand()->Count(), 1);
}

// The operation bar's move tool drags the selected face: the face's corners follow the
// pointer to the right and the picture changes; the document is modified.
TEST_F(CubeWindow, TheMoveToolDragsTheSelectedFace) {
    ClickButton(ktCmd::SelectFace);
    const QPoint front = At(Scene(), znVector(0, -1, 0));
    Click(front);
    ASSERT_EQ(View()->View().SelectCommand()->Count(), 1);
    const znElem* face = View()->View().SelectCommand()->GetSelection()->front();
    ASSERT_EQ(face->Type(), ZN_KIND_FACE);
    const std::vector<znVector> corners = Corners(static_cast<const znFace*>(face));
    ClickButton(ktCmd::ToolMove);
    ASSERT_EQ(View()->View().Mode(), CQortexView::kMove);
    const QImage before = s_->GrabFrame();

    const QPoint from = Logical(front);
    QTest::mousePress(View(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(View(), from + QPoint(10 * step, 0));
    QTest::mouseRelease(View(), Qt::LeftButton, {}, from + QPoint(40, 0));
    const QImage after = s_->GrabFrame();
    Keep(after, "face-moved");

    EXPECT_TRUE(s_->Doc().IsModified());
    EXPECT_NE(before, after);
    // A move changes positions only: the face is the one selected before the drag. Every
    // corner went the same way to the right and stayed in its height and depth.
    std::vector<znVector> now = Corners(static_cast<const znFace*>(face));
    ASSERT_EQ(now.size(), corners.size());
    const double dx = now[0][0] - corners[0][0];
    EXPECT_GT(dx, 0.05);
    for (std::size_t i = 0; i < now.size(); ++i) {
        EXPECT_NEAR(now[i][0] - corners[i][0], dx, 1e-9) << i;
        EXPECT_NEAR(now[i][1], corners[i][1], 1e-9) << i;
        EXPECT_NEAR(now[i][2], corners[i][2], 1e-9) << i;
    }
}

}  // namespace

namespace {

// A pen report at a device pixel of the view. The packet covers the whole desktop and
// display-tablet mode 0 stretches it over the window, so the global position is the
// pixel's share of the window taken as a share of the desktop.
bool SendPen(QWidget* view, const QPointingDevice& pen, QEvent::Type type, const QPoint& device, qreal pressure) {
    const QRect desktop = view->screen()->virtualGeometry();
    const qreal ratio = view->devicePixelRatio();
    const QPointF global(desktop.left() + device.x() * desktop.width() / (view->width() * ratio),
                         desktop.top() + device.y() * desktop.height() / (view->height() * ratio));
    const QPointF local = view->mapFromGlobal(global);
    QTabletEvent event(type, &pen, local, global, pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                       type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                       type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
    QApplication::sendEvent(view, &event);
    return event.isAccepted();
}

// A session started on a frame file written by an earlier one: the frame's top and bottom
// are faces with a hole each.
class FrameWindow : public CubeWindow {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("frame.dmd")).toStdString();
        {
            ModelerSession writer;
            ASSERT_EQ(writer.Start(), 0);
            cubefile::Write(path_, holedframe::Quads());
            znModel* model = zn_World->CurrentModel();
            zn_World->HistoryOps()->Open(model, 0);
            holedframe::OpenHoles(cmdkit::Shells(model).front());
            zn_World->HistoryOps()->Close(model);
            hmMCmdWriteModel write;
            write.Init();
            write.SetFileName(path_.c_str());
            ASSERT_EQ(write.Execute(), 0);
        }
        s_ = std::make_unique<ModelerSession>();
        ASSERT_EQ(s_->Start({path_}), 0);
        ASSERT_TRUE(s_->messages.shown.empty());
    }
};

TEST_F(FrameWindow, TheFramesTopShowsAroundItsOpenHole) {
    // Straight down on the frame.
    Scene().SetGazePoint(znVector(1.5, 1.5, 0.5));
    Scene().SetViewpoint(0, 0, 0, 10);
    const QImage frame = s_->GrabFrame();
    Keep(frame, "holed-frame");
    const QColor back = Background(Scene());
    for (const znVector& p : {znVector(0.5, 1.5, 1), znVector(1.5, 0.5, 1), znVector(2.5, 2.5, 1)}) {
        const QPoint at = At(Scene(), p);
        ASSERT_TRUE(frame.rect().contains(at));
        EXPECT_EQ(session::Classify(frame, back, Around(at, 2)).background, 0) << p[0] << " " << p[1];
    }
    EXPECT_EQ(session::Classify(frame, back, Around(At(Scene(), znVector(1.5, 1.5, 1)), 2)).model, 0);
}

}  // namespace

TEST_F(CubeWindow, APenStrokeShowsInTheFrameAndClicksNothing) {
    const QPointingDevice pen(QStringLiteral("test pen"), 4711, QInputDevice::DeviceType::Stylus,
                              QPointingDevice::PointerType::Pen,
                              QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    CQortexView& view = View()->View();
    ASSERT_EQ(view.SelectCommand()->Count(), 0);
    const QImage before = s_->GrabFrame();
    const QPoint from = At(Scene(), znVector(-0.8, -1, 0.2));
    const QPoint to = At(Scene(), znVector(0.8, -1, 0.2));
    const QRect band = QRect(from, to).normalized().adjusted(-4, -4, 4, 4);

    EXPECT_TRUE(SendPen(View(), pen, QEvent::TabletPress, from, 1.0));
    for (int step = 1; step <= 20; ++step)
        EXPECT_TRUE(SendPen(View(), pen, QEvent::TabletMove, from + (to - from) * step / 20, 1.0));
    EXPECT_TRUE(SendPen(View(), pen, QEvent::TabletRelease, to, 0.0));
    QApplication::processEvents();

    const ktTabletState& tablet = view.Tablet();
    ASSERT_GE(tablet.samples.size(), 15u);
    EXPECT_LE(std::abs(tablet.samples.front().x - from.x()), 1);
    EXPECT_LE(std::abs(tablet.samples.front().y - from.y()), 1);
    EXPECT_EQ(tablet.samples.front().pressure, 1023);
    const QImage after = s_->GrabFrame();
    Keep(after, "pen-stroke");
    EXPECT_GT(CountRed(after, band), CountRed(before, band) + 30);
    // Accepted, the pen's events made no click: the cube under the stroke is not selected.
    EXPECT_EQ(view.SelectCommand()->Count(), 0);

    // The strokes on the model go with it when New replaces it.
    view.OnSelectMode(CQortexView::kEdge);
    view.OnTabletPoints();
    ASSERT_EQ(view.Tablet().lengths.size(), 1u);
    EXPECT_GE(view.Tablet().strokes.size(), 15u);
    EXPECT_TRUE(view.Tablet().samples.empty());
    s_->Frame().ToolAction(ktCmd::FileNew)->trigger();
    EXPECT_TRUE(view.Tablet().strokes.empty());
    EXPECT_TRUE(view.Tablet().lengths.empty());
}

TEST_F(CubeWindow, APenRectangleTogglesTheFacesUnderIt) {
    const QPointingDevice pen(QStringLiteral("test pen"), 4712, QInputDevice::DeviceType::Stylus,
                              QPointingDevice::PointerType::Pen,
                              QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    CQortexView& view = View()->View();
    ClickButton(ktCmd::SelectFace);
    view.OnTabletSelectRect();
    // Round the middle of the front face only.
    const QPoint a = At(Scene(), znVector(-0.3, -1, -0.3));
    const QPoint b = At(Scene(), znVector(0.3, -1, 0.3));
    SendPen(View(), pen, QEvent::TabletPress, a, 0.5);
    SendPen(View(), pen, QEvent::TabletMove, b, 0.5);
    SendPen(View(), pen, QEvent::TabletRelease, b, 0.0);
    const int* c = view.Tablet().corners;
    EXPECT_LE(std::abs(c[0] - a.x()) + std::abs(c[1] - a.y()) + std::abs(c[2] - b.x()) + std::abs(c[3] - b.y()), 4);
    EXPECT_TRUE(view.Tablet().samples.empty());
    Keep(s_->GrabFrame(), "pen-rectangle");
    // The pick takes every face drawn there, the back one behind included.
    view.OnTabletRectArea();
    EXPECT_EQ(view.SelectCommand()->Count(), 2);
    view.OnTabletRectArea();
    EXPECT_EQ(view.SelectCommand()->Count(), 0);
}

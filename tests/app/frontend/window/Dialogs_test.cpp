// The view's tool dialogs in the real main window, opened from their menu rows: fields
// edited, left and pressed as the user does, the model, the selection and the camera
// checked afterwards, the background on the GL view's frame.
#include <QApplication>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "CAboutDlg.h"
#include "CQortexDoc.h"
#include "CToolDlgs.h"
#include "CubeModelFile.h"
#include "DialogKit.h"
#include "MeshProbe.h"
#include "ModelerSession.h"
#include "ktGlWidget.h"
#include "ktStatus.h"
#include "ktToolImages.h"
#include "ktVersion.h"
#include "znAtData.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using dialogkit::CameraState;
using dialogkit::TypeAndLeave;
using session::ModelerSession;

// Saves a picture of the widget when QORTEX_GRAB_DIR names a folder, to look at.
void KeepPicture(QWidget* widget, const char* name) {
    if (const char* dir = std::getenv("QORTEX_GRAB_DIR"))
        widget->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
}

// The reals the current model keeps under the name; empty when it has none.
std::vector<double> ModelReals(const char* name) {
    const znAtDataPtr value = zn_World->CurrentModel()->GetAttr(name);
    if (!value || value->ValueType() != 2) return {};
    const auto* first = static_cast<const double*>(value->Data());
    return {first, first + value->Count()};
}

// A window with the cube opened from a file, as the user would have it.
class DialogWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(s_.Start(), 0);
        const std::string path = cubefile::Write(s_.File("cube.dmd"));
        ASSERT_TRUE(s_.Open(path));
        // The first paint after opening resets the selection: let it happen now.
        s_.GrabFrame();
        s_.messages.shown.clear();
    }
    ktGlWidget* View() { return s_.Frame().View(); }
    CQortexView& ViewLogic() { return View()->View(); }
    bool Run(int id) { return s_.Frame().RunCommand(id); }
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& m : s_.messages.shown) texts.push_back(m.text);
        return texts;
    }
    // The elements of the mode's select command after selecting all of them.
    ktElemList All(int mode) {
        ktSelectCommand* select = ViewLogic().SelectCommandOf(mode);
        select->SelectAll();
        ktElemList all = select->GetSelection().value_or(ktElemList{});
        select->Clear();
        return all;
    }

    // Edge selection mode with two of the cube's edges selected, as a click would leave it.
    ktElemList SelectTwoEdges() {
        EXPECT_TRUE(Run(ktCmd::SelectEdge));
        ktElemList edges = All(CQortexView::kEdge);
        EXPECT_EQ(edges.size(), 12u);
        edges.resize(2);
        ViewLogic().SelectCommand()->Set(&edges);
        ViewLogic().UpdateCommandStates();
        return edges;
    }

    ModelerSession s_;
};

TEST_F(DialogWindow, ModelessDialogsAreMadeOnceAndHideWhenClosed) {
    const struct {
        int id;
        std::function<QDialog*()> dialog;
        const char* caption;
    } cases[] = {
        {ktCmd::OperationHelp, [this] { return View()->HelpDlg(); }, "操作説明"},
        {ktCmd::Primitive, [this] { return View()->PrimitiveDlg(); }, "基本形状生成"},
        {ktCmd::DisplaySettings, [this] { return View()->DisplayDlg(); }, "表示設定"},
        {ktCmd::DivideEdge, [this] { return View()->DivideEdgeDlg(); }, "稜線分割"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.dialog(), nullptr);
        ASSERT_TRUE(Run(c.id));
        QDialog* first = c.dialog();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->parentWidget(), View());
        EXPECT_FALSE(first->isModal());
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->windowTitle(), QString::fromUtf8(c.caption));
        ASSERT_TRUE(QTest::qWaitForWindowActive(first));
        KeepPicture(first, c.caption);
        first->close();
        EXPECT_FALSE(first->isVisible());
        ASSERT_TRUE(Run(c.id));
        EXPECT_EQ(c.dialog(), first);
        EXPECT_TRUE(first->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(first));
        first->hide();
    }
}

TEST_F(DialogWindow, PrimitiveFieldsClampOnLeavingAndKeepTheirValuesWhenHidden) {
    ASSERT_TRUE(Run(ktCmd::Primitive));
    CPrimitiveDlg* dialog = View()->PrimitiveDlg();
    EXPECT_EQ(dialog->SizeEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog->SidesEdit()->text(), QStringLiteral("4"));
    const char* sizeMessage = "1 から 10 までの数値を入力してください。";
    const char* sidesMessage = "3 から 12 までの整数を入力してください。";
    const struct {
        bool size;
        const char* typed;
        const char* shown;
        const char* message;
    } cases[] = {
        {true, "0.5", "1", sizeMessage},  {true, "15", "10", sizeMessage},   {true, "2.5", "2.5", nullptr},
        {true, "abc", "1", sizeMessage},  {false, "2", "3", sidesMessage},   {false, "13", "12", sidesMessage},
        {false, "7", "7", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        s_.messages.shown.clear();
        QLineEdit* edit = c.size ? dialog->SizeEdit() : dialog->SidesEdit();
        TypeAndLeave(dialog, edit, c.typed);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(Shown(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    TypeAndLeave(dialog, dialog->SizeEdit(), "2.5");
    dialog->close();
    ASSERT_TRUE(Run(ktCmd::Primitive));
    EXPECT_EQ(dialog->SizeEdit()->text(), QStringLiteral("2.5"));
    EXPECT_EQ(dialog->SidesEdit()->text(), QStringLiteral("7"));
}

TEST_F(DialogWindow, SpinArrowsStepTheFieldWithinItsRange) {
    ASSERT_TRUE(Run(ktCmd::DivideEdge));
    CDivideEdgeDlg* dialog = View()->DivideEdgeDlg();
    const QList<QToolButton*> arrows = dialog->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    QToolButton* down = arrows[0]->arrowType() == Qt::LeftArrow ? arrows[0] : arrows[1];
    QToolButton* up = down == arrows[0] ? arrows[1] : arrows[0];
    const struct {
        const char* start;
        QToolButton* arrow;
        const char* shown;
    } cases[] = {{"2", up, "3"}, {"10", up, "10"}, {"3", down, "2"}, {"2", down, "2"}, {"x", up, "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        dialog->PartsEdit()->setText(QString::fromUtf8(c.start));
        QTest::mouseClick(c.arrow, Qt::LeftButton);
        EXPECT_EQ(dialog->PartsEdit()->text(), QString::fromUtf8(c.shown));
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(DialogWindow, CreateMakesAPrismInTheFrameAndKeepsTheSelection) {
    ktElemList cube = All(CQortexView::kShell);
    ASSERT_EQ(cube.size(), 1u);
    ViewLogic().SelectCommand()->Set(&cube);
    ASSERT_TRUE(Run(ktCmd::Primitive));
    CPrimitiveDlg* dialog = View()->PrimitiveDlg();

    // An invalid field stops the button.
    dialog->SizeEdit()->setText(QStringLiteral("0"));
    dialog->CreateButton()->click();
    EXPECT_EQ(Shown(), std::vector<std::string>{"1 から 10 までの数値を入力してください。"});
    EXPECT_EQ(All(CQortexView::kShell).size(), 1u);
    EXPECT_FALSE(s_.Doc().IsModified());

    ViewLogic().SelectCommand()->Set(&cube);
    dialog->SizeEdit()->setText(QStringLiteral("1"));
    QTest::mouseClick(dialog->CreateButton(), Qt::LeftButton);
    EXPECT_TRUE(s_.Doc().IsModified());
    EXPECT_EQ(ViewLogic().SelectCommand()->GetSelection(), std::optional<ktElemList>(cube));
    const ktElemList shells = All(CQortexView::kShell);
    ASSERT_EQ(shells.size(), 2u);
    const auto* prism = static_cast<const znShell*>(shells[0] == cube[0] ? shells[1] : shells[0]);
    EXPECT_EQ(probe::LoopSizes(prism), (std::vector<int>{4, 4, 4, 4, 4, 4}));
    ASSERT_EQ(probe::VertexCount(prism), 8);
    // A square of side 1 standing on z = 0, height 1.
    for (const znElem* elem : All(CQortexView::kVertex)) {
        const auto* vertex = static_cast<const znVertex*>(elem);
        if (vertex->Shell() != prism) continue;
        const znVector& p = vertex->Position();
        EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), std::sqrt(0.5), 1e-12);
        EXPECT_TRUE(p.GetZ() == 0.0 || std::abs(p.GetZ() - 1.0) < 1e-12) << p.GetZ();
    }
}

TEST_F(DialogWindow, ColourListsSetTheModelAndResetGoesBackToTheDefaults) {
    ASSERT_TRUE(Run(ktCmd::DisplaySettings));
    CDisplayDlg* dialog = View()->DisplayDlg();
    for (auto list : {CDisplayDlg::kLine, CDisplayDlg::kShading, CDisplayDlg::kBackground}) {
        EXPECT_EQ(dialog->Combo(list)->count(), 9);
        EXPECT_EQ(dialog->Combo(list)->currentText(), QString::fromUtf8("初期値"));
    }
    dialog->Combo(CDisplayDlg::kBackground)->setCurrentIndex(dialog->Combo(CDisplayDlg::kBackground)->findText(QString::fromUtf8("青色")));
    const QImage blue = s_.GrabFrame();
    EXPECT_TRUE(session::IsBackground(blue.pixel(2, 2), QColor::fromRgbF(0, 0, 0.8f)));
    EXPECT_EQ(ModelReals("M#BackColor"), (std::vector<double>{0, 0, 0.8}));

    dialog->Combo(CDisplayDlg::kShading)->setCurrentIndex(8);
    std::vector<double> white(18, 0.0);
    std::fill(white.begin(), white.begin() + 3, 0.2);
    std::fill(white.begin() + 3, white.begin() + 6, 1.0);
    white[16] = white[17] = 1.0;
    EXPECT_EQ(ModelReals("M#DefMaterial"), white);
    dialog->Combo(CDisplayDlg::kLine)->setCurrentIndex(3);
    EXPECT_EQ(ModelReals("M#LineColor"), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(dialog->Index(CDisplayDlg::kLine), 3);
    KeepPicture(dialog, "display-chosen");

    QTest::mouseClick(dialog->ResetButton(), Qt::LeftButton);
    const auto defaults = ktMaterialRecord().Values();
    EXPECT_EQ(ModelReals("M#DefMaterial"), std::vector<double>(defaults.begin(), defaults.end()));
    EXPECT_EQ(ModelReals("M#BackColor"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(ModelReals("M#LineColor"), (std::vector<double>{1, 1, 0}));
    EXPECT_TRUE(session::IsBackground(s_.GrabFrame().pixel(2, 2), QColor(0, 0, 0)));
    dialog->close();
    ASSERT_TRUE(Run(ktCmd::DisplaySettings));
    for (auto list : {CDisplayDlg::kLine, CDisplayDlg::kShading, CDisplayDlg::kBackground})
        EXPECT_EQ(dialog->Combo(list)->currentText(), QString::fromUtf8("初期値"));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(DialogWindow, DivideFollowsTheEdgeSelectionWhileTheDialogStaysOpen) {
    ASSERT_TRUE(Run(ktCmd::DivideEdge));
    CDivideEdgeDlg* dialog = View()->DivideEdgeDlg();
    EXPECT_EQ(dialog->PartsEdit()->text(), QStringLiteral("2"));
    EXPECT_FALSE(dialog->DivideButton()->isEnabled());
    ASSERT_TRUE(Run(ktCmd::SelectEdge));
    EXPECT_FALSE(dialog->DivideButton()->isEnabled());
    SelectTwoEdges();
    EXPECT_TRUE(dialog->DivideButton()->isEnabled());
    ASSERT_TRUE(Run(ktCmd::SelectFace));
    EXPECT_FALSE(dialog->DivideButton()->isEnabled());
}

TEST_F(DialogWindow, DivideSplitsTheSelectedEdgesAndSelectsThePieces) {
    const ktElemList edges = SelectTwoEdges();
    ASSERT_TRUE(Run(ktCmd::DivideEdge));
    CDivideEdgeDlg* dialog = View()->DivideEdgeDlg();
    TypeAndLeave(dialog, dialog->PartsEdit(), "3");
    QTest::mouseClick(dialog->DivideButton(), Qt::LeftButton);
    EXPECT_TRUE(Shown().empty());
    const ktElemList selected = ViewLogic().SelectCommand()->GetSelection().value_or(ktElemList{});
    EXPECT_EQ(selected.size(), 6u);
    for (znElem* edge : edges) EXPECT_NE(std::find(selected.begin(), selected.end(), edge), selected.end());
    EXPECT_EQ(All(CQortexView::kEdge).size(), 16u);
    EXPECT_TRUE(s_.Doc().IsModified());
    KeepPicture(dialog, "divide-edge");
}

TEST_F(DialogWindow, DivideFailureShowsTheStatusAndChangesNothing) {
    const ktElemList edges = SelectTwoEdges();
    ASSERT_TRUE(Run(ktCmd::DivideEdge));
    CDivideEdgeDlg* dialog = View()->DivideEdgeDlg();

    // An invalid count stops before anything runs.
    dialog->PartsEdit()->setText(QStringLiteral("11"));
    dialog->DivideButton()->click();
    EXPECT_EQ(Shown(), std::vector<std::string>{"2 から 10 までの整数を入力してください。"});
    s_.messages.shown.clear();
    dialog->PartsEdit()->setText(QStringLiteral("3"));

    znModel* model = zn_World->CurrentModel();
    zn_World->SetCurrentModel(nullptr);
    dialog->DivideButton()->click();
    zn_World->SetCurrentModel(model);
    ASSERT_EQ(s_.messages.shown.size(), 1u);
    EXPECT_EQ(s_.messages.shown[0].text, ktStatusMessage(11));
    EXPECT_EQ(s_.messages.shown[0].icon, platform::MessageIcon::Stop);
    EXPECT_EQ(ViewLogic().SelectCommand()->GetSelection(), std::optional<ktElemList>(edges));
    EXPECT_EQ(All(CQortexView::kEdge).size(), 12u);
    EXPECT_FALSE(s_.Doc().IsModified());
}

TEST_F(DialogWindow, TypingADigitIntoADialogKeepsTheSelectionMode) {
    ASSERT_TRUE(Run(ktCmd::Primitive));
    CPrimitiveDlg* dialog = View()->PrimitiveDlg();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->SidesEdit()->setFocus();
    dialog->SidesEdit()->selectAll();
    QTest::keyClicks(dialog->SidesEdit(), QStringLiteral("2"));
    EXPECT_EQ(dialog->SidesEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(ViewLogic().Mode(), CQortexView::kShell);
}

// ---- viewpoint ----

class ViewpointWindow : public DialogWindow {
  protected:
    ktScene& Scene() { return View()->Scene(); }
    void WithDialog(const std::function<void(CViewpointDlg&)>& work) {
        dialogkit::WithViewpointDialog(s_, work);
    }
};

TEST_F(ViewpointWindow, OpensWithTheFoldedCameraAndTheZoomSliderZooms) {
    Scene().SetViewpoint(200, 30, -370, 12);
    Scene().SetZoom(1.5);
    WithDialog([&](CViewpointDlg& d) {
        KeepPicture(&d, "viewpoint");
        const struct {
            CViewpointDlg::Value value;
            const char* text;
            int slider;
        } cases[] = {{CViewpointDlg::kAngleX, "-160", -160},
                     {CViewpointDlg::kAngleY, "30", 30},
                     {CViewpointDlg::kAngleZ, "-10", -10},
                     {CViewpointDlg::kZoom, "1.5", 1500},
                     {CViewpointDlg::kDistance, "12", 12}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(d.Edit(c.value)->text(), QString::fromUtf8(c.text));
            EXPECT_EQ(d.Slider(c.value)->value(), c.slider);
        }
        const QImage before = s_.GrabFrame();
        d.Slider(CViewpointDlg::kZoom)->setValue(2500);
        double zoom = 0;
        Scene().GetZoom(zoom);
        EXPECT_DOUBLE_EQ(zoom, 2.5);
        EXPECT_EQ(d.Edit(CViewpointDlg::kZoom)->text(), QStringLiteral("2.5"));
        EXPECT_NE(s_.GrabFrame(), before);
        QTest::mouseClick(d.SetButton(), Qt::LeftButton);
    });
    double zoom = 0;
    Scene().GetZoom(zoom);
    EXPECT_DOUBLE_EQ(zoom, 2.5);
    // Made anew: the next opening reads the camera as it is now.
    WithDialog([](CViewpointDlg& d) { EXPECT_EQ(d.Edit(CViewpointDlg::kZoom)->text(), QStringLiteral("2.5")); });
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ViewpointWindow, AnOutOfRangeEditGoesBackToItsOpeningValue) {
    Scene().SetViewpoint(10, 20, 30, 8);
    WithDialog([&](CViewpointDlg& d) {
        d.Slider(CViewpointDlg::kAngleX)->setValue(45);
        TypeAndLeave(&d, d.Edit(CViewpointDlg::kAngleX), "200");
        EXPECT_EQ(Shown(), std::vector<std::string>{"-180 から 180 までの数値を入力してください。"});
        EXPECT_EQ(d.Edit(CViewpointDlg::kAngleX)->text(), QStringLiteral("10"));
        EXPECT_EQ(d.Slider(CViewpointDlg::kAngleX)->value(), 10);
        TypeAndLeave(&d, d.Edit(CViewpointDlg::kDistance), "25");
        TypeAndLeave(&d, d.GazeEdit(1), "0.5");
        QTest::mouseClick(d.SetButton(), Qt::LeftButton);
    });
    const CameraState after = CameraState::Of(Scene());
    EXPECT_EQ(after.ax, 10);
    EXPECT_EQ(after.distance, 25);
    EXPECT_EQ(after.gaze.GetY(), 0.5);
}

TEST_F(ViewpointWindow, CancelRestoresTheCameraExactlyAndSetKeepsTheLastState) {
    Scene().SetViewpoint(12.25, -33.5, 170.75, 9.5);
    Scene().SetGazePoint(znVector(0.125, -0.25, 0.5));
    Scene().SetZoom(1.25);
    const CameraState opening = CameraState::Of(Scene());
    const auto moveAround = [&](CViewpointDlg& d) {
        d.Slider(CViewpointDlg::kAngleX)->setValue(90);
        d.Slider(CViewpointDlg::kAngleZ)->setValue(-45);
        d.Slider(CViewpointDlg::kDistance)->setValue(40);
        d.Slider(CViewpointDlg::kZoom)->setValue(500);
        TypeAndLeave(&d, d.GazeEdit(0), "3");
    };
    WithDialog([&](CViewpointDlg& d) {
        moveAround(d);
        EXPECT_FALSE(CameraState::Of(Scene()) == opening);
        d.reject();
    });
    EXPECT_TRUE(CameraState::Of(Scene()) == opening);

    WithDialog([&](CViewpointDlg& d) {
        moveAround(d);
        QTest::mouseClick(d.SetButton(), Qt::LeftButton);
    });
    const CameraState kept = CameraState::Of(Scene());
    // The sliders hold whole degrees: the untouched Y angle is rounded too.
    EXPECT_EQ(kept.ax, 90);
    EXPECT_EQ(kept.ay, -34);
    EXPECT_EQ(kept.az, -45);
    EXPECT_EQ(kept.distance, 40);
    EXPECT_DOUBLE_EQ(kept.zoom, 0.5);
    EXPECT_EQ(kept.gaze.GetX(), 3);
}

// ---- help ----

TEST(HelpDialog, ShowsThePageBesideTheProgram) {
    ModelerSession s;
    ASSERT_EQ(s.Start(), 0);
    const std::string dir = s.File("Help/HelpM");
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/index.html") << "<html><body><h1>Qortex help page</h1></body></html>";
    ASSERT_TRUE(s.Frame().RunCommand(ktCmd::OperationHelp));
    CHelpDlg* dialog = s.Frame().View()->HelpDlg();
    EXPECT_EQ(dialog->Ready(), 1);
    EXPECT_EQ(dialog->Browser()->source(), QUrl::fromLocalFile(QString::fromStdString(s.File("Help/HelpM/index.html"))));
    EXPECT_TRUE(dialog->Browser()->toPlainText().contains(QStringLiteral("Qortex help page")));
    EXPECT_EQ(dialog->Browser()->geometry(), dialog->rect());
    KeepPicture(dialog, "help");
}

TEST(HelpDialog, AMissingPageIsNamedNotLeftBlank) {
    ModelerSession s;
    ASSERT_EQ(s.Start(), 0);
    ASSERT_TRUE(s.Frame().RunCommand(ktCmd::OperationHelp));
    CHelpDlg* dialog = s.Frame().View()->HelpDlg();
    const QString text = dialog->Browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("not found")));
    EXPECT_TRUE(text.contains(QString::fromStdString(s.File("Help/HelpM/index.html")))) << text.toStdString();
    KeepPicture(dialog, "help-missing");
}

// ---- about ----

TEST_F(DialogWindow, TheAboutRowOpensAModalBoxThatItsButtonCloses) {
    QAction* row = s_.Frame().MenuAction(ktCmd::AppAbout);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報(&A)..."));
    // Enabled whatever the view is doing.
    for (int mode : {ktCmd::SelectShell, ktCmd::SelectEdge, ktCmd::CameraZoom}) {
        ASSERT_TRUE(Run(mode));
        s_.Frame().UpdateCommandUi();
        ASSERT_TRUE(row->isEnabled()) << mode;
    }
    ASSERT_TRUE(Run(ktCmd::SelectShell));

    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* about = dynamic_cast<CAboutDlg*>(modal)) {
            shown = true;
            EXPECT_TRUE(about->isModal());
            EXPECT_EQ(about->parentWidget(), &s_.Frame());
            EXPECT_TRUE(QTest::qWaitForWindowActive(about));
            KeepPicture(about, "about");
            EXPECT_EQ(about->Icon()->pixmap().toImage(), ktProgramIcon().toImage());
            const QString product = about->Product()->text();
            EXPECT_TRUE(product.contains(QString::fromUtf8(kAppTitle))) << product.toStdString();
            EXPECT_TRUE(product.endsWith(QLatin1Char(' ') + QString::fromUtf8(kProductVersion)))
                << product.toStdString();
            EXPECT_EQ(about->CloseButton()->text(), QString::fromUtf8("閉じる"));
            EXPECT_TRUE(about->CloseButton()->isDefault());
            QTest::mouseClick(about->CloseButton(), Qt::LeftButton);
            EXPECT_FALSE(about->isVisible());
        }
        // Never leave a modal box waiting for a user.
        if (modal != nullptr && modal->isVisible()) modal->close();
    });
    row->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(s_.Frame().findChildren<CAboutDlg*>().isEmpty());
    EXPECT_FALSE(std::string(kProductVersion).empty());

    // The window goes on working: keys reach the view and a menu row redraws it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s_.Frame()));
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_2);
    EXPECT_EQ(ViewLogic().Mode(), CQortexView::kFace);
    const QImage before = s_.GrabFrame();
    s_.Frame().MenuAction(ktCmd::Wireframe)->trigger();
    EXPECT_NE(s_.GrabFrame(), before);
    EXPECT_TRUE(Shown().empty());
}

}  // namespace

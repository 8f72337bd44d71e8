// The remeshing dialogs in the real main window, on an icosphere opened from the command
// line: each menu row opens its dialog with its controls, labels and defaults; three of
// them hold the main window until they close and Remodeling leaves it free; and the
// sphere reduced from the Reduction dialog is drawn anew.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolBar>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "CRemeshDlgs.h"
#include "CubeWindow.h"
#include "RemeshMeshes.h"
#include "ktMenuTable.h"
#include "znEdge.h"

namespace {

using namespace cubewindow;

// The texts of the dialog's labels, group boxes, radio buttons and push buttons, in the
// order they were made.
std::vector<std::string> Texts(const QDialog* dialog) {
    std::vector<std::string> texts;
    for (const QObject* child : dialog->findChildren<QObject*>()) {
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(child)) text = label->text();
        if (const auto* group = qobject_cast<const QGroupBox*>(child)) text = group->title();
        if (const auto* button = qobject_cast<const QAbstractButton*>(child)) text = button->text();
        if (!text.isEmpty()) texts.push_back(text.toStdString());
    }
    return texts;
}

bool Has(const std::vector<std::string>& texts, const char* text) {
    return std::find(texts.begin(), texts.end(), std::string(text)) != texts.end();
}

QString EditText(const QDialog* dialog, int id) {
    const auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id));
    EXPECT_NE(edit, nullptr) << id;
    return edit != nullptr ? edit->text() : QString();
}

class RemeshDialogWindow : public CubeWindow {
  protected:
    RemeshDialogWindow() { mesh_ = remeshkit::Icosphere(3); }
    CQortexView& TheView() { return View()->View(); }
    znShell* Shell() { return cmdkit::Shells(zn_World->CurrentModel()).front(); }
    // The main window active again, as the user leaves a dialog for it: the keys of the
    // menus serve only there.
    void BackToMainWindow() {
        s_->Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&s_->Frame()));
    }
    // The shell picked by a click at its middle, in shell mode.
    void PickShell() {
        BackToMainWindow();
        TypeKey(View(), Qt::Key_1);
        ASSERT_EQ(TheView().Mode(), CQortexView::kShell);
        Click(At(Scene(), znVector(0, 0, 0)));
        ASSERT_EQ(TheView().SelectCommand()->Count(), 1);
    }
    // Some edges of the shell selected, in edge mode.
    void PickEdges() {
        BackToMainWindow();
        TypeKey(View(), Qt::Key_3);
        ASSERT_EQ(TheView().Mode(), CQortexView::kEdge);
        ktElemList edges{Shell()->EdgeRing(), Shell()->EdgeRing()->Next()};
        TheView().SelectCommand()->Set(&edges);
        TheView().UpdateCommandStates();
    }
    void Press(QPushButton* button) {
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Clicks a mode button of the bar as the window system delivers a click, so that a
    // window held by a dialog does not get it; whether the mode changed.
    bool BarClickReachesTheWindow() {
        const int before = TheView().Mode();
        const int id = before == CQortexView::kEdge ? ktCmd::SelectShell : ktCmd::SelectEdge;
        CQortexFrm& frame = s_->Frame();
        QWidget* button = frame.OperationBar()->widgetForAction(frame.ToolAction(id));
        EXPECT_NE(button, nullptr);
        if (button == nullptr) return false;
        const QPoint at = button->mapTo(&frame, button->rect().center());
        QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        return TheView().Mode() != before;
    }
};

TEST_F(RemeshDialogWindow, EachRowOpensItsDialogWithItsControlsAndDefaults) {
    const struct {
        int id;
        bool edges;
        std::function<QDialog*()> dialog;
        const char* caption;
        bool modal;
        std::vector<const char*> texts;
        std::vector<std::pair<int, const char*>> fields;
    } cases[] = {
        {ktCmd::Reduction, false, [this] { return static_cast<QDialog*>(View()->ReductionDlg()); }, "リダクションの設定", true,
         {"現在の頂点数", "削減後の頂点数", "現在のポリゴン数", "Initialize", "Start", "Close"},
         // The picked sphere's counts.
         {{1036, "642"}, {1016, "642"}, {1017, "1280"}}},
        {ktCmd::Remodel, false, [this] { return static_cast<QDialog*>(View()->RemodelingDlg()); }, "Remodeling", false,
         {"Vertex Num. Prev.", "Vertex Num. After", "Face Num. After", "残存三角形数", "debug info.", "カレント最小QEM",
          "最小QEMの閾値", "直角近似の閾値", "鋭角回避の閾値", "Surface Fitting", "Initialize", "Fitting", "Quadrilateral",
          "四角形化", "閾値", "maxTNum", "0", "ｷｬﾝｾﾙ"},
         {{1016, "642"}, {1017, "642"}, {1018, "1280"}, {1021, "0"}, {1015, "0"}, {1019, "0"}, {1020, "0"}, {1049, "1"}, {1051, "1"}}},
        {ktCmd::SetPrecision, false, [this] { return static_cast<QDialog*>(View()->PrecisionDlg()); }, "領域内の精度設定", true,
         {"設定", "ｷｬﾝｾﾙ"},
         {{1015, "0"}}},
        {ktCmd::CharacterInput, true, [this] { return static_cast<QDialog*>(View()->CharInputDlg()); }, "Character Input", true,
         {"Constraint Elements", "Polyline", "Region Shell", "QEM Value", "Set", "ｷｬﾝｾﾙ"},
         {{1015, "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        if (c.edges)
            PickEdges();
        else
            PickShell();
        EXPECT_EQ(c.dialog(), nullptr);
        ChooseMenu(s_->Frame(), c.id);
        QDialog* dialog = c.dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->parentWidget(), View());
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(dialog->windowModality(), c.modal ? Qt::WindowModal : Qt::NonModal);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        const std::vector<std::string> texts = Texts(dialog);
        for (const char* text : c.texts) EXPECT_TRUE(Has(texts, text)) << text;
        for (const auto& [id, value] : c.fields) EXPECT_EQ(EditText(dialog, id), QString::fromUtf8(value)) << id;
        Keep(dialog->grab().toImage(), c.caption);
        dialog->hide();
        // Made once: the row shows the same dialog again.
        ChooseMenu(s_->Frame(), c.id);
        EXPECT_EQ(c.dialog(), dialog);
        dialog->hide();
    }
    // What the first opening leaves enabled.
    CReductionDlg* reduction = View()->ReductionDlg();
    EXPECT_TRUE(reduction->InitializeButton()->isEnabled());
    EXPECT_FALSE(reduction->StartButton()->isEnabled());
    EXPECT_FALSE(reduction->TargetEdit()->isEnabled());
    // Only the target is an input, and only once Initialize has built the queue.
    EXPECT_TRUE(reduction->TargetEdit()->isReadOnly());
    EXPECT_TRUE(reduction->CurrentEdit()->isReadOnly());
    EXPECT_TRUE(reduction->PolygonsEdit()->isReadOnly());
    CRemodelingDlg* remodeling = View()->RemodelingDlg();
    EXPECT_TRUE(remodeling->QemRadio()->isChecked());
    EXPECT_FALSE(remodeling->TrianglesRadio()->isChecked());
    EXPECT_FALSE(remodeling->FittingButton()->isEnabled());
    EXPECT_TRUE(remodeling->Slider()->isVisibleTo(remodeling));
    CCharInputDlg* input = View()->CharInputDlg();
    EXPECT_FALSE(input->PolylineRadio()->isChecked());
    EXPECT_FALSE(input->RegionRadio()->isChecked());
    EXPECT_TRUE(s_->messages.shown.empty());
}

TEST_F(RemeshDialogWindow, ThreeDialogsHoldTheMainWindowUntilTheyCloseAndRemodelingDoesNot) {
    const struct {
        int id;
        bool edges;
        std::function<QDialog*()> dialog;
        std::function<QPushButton*()> close;
        bool holds;
    } cases[] = {
        {ktCmd::Reduction, false, [this] { return View()->ReductionDlg(); }, [this] { return View()->ReductionDlg()->CloseButton(); },
         true},
        {ktCmd::SetPrecision, false, [this] { return View()->PrecisionDlg(); },
         [this] { return View()->PrecisionDlg()->CancelButton(); }, true},
        {ktCmd::CharacterInput, true, [this] { return View()->CharInputDlg(); },
         [this] { return View()->CharInputDlg()->CancelButton(); }, true},
        {ktCmd::Remodel, false, [this] { return View()->RemodelingDlg(); },
         [this] { return View()->RemodelingDlg()->CancelButton(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        if (c.edges)
            PickEdges();
        else
            PickShell();
        ChooseMenu(s_->Frame(), c.id);
        QDialog* dialog = c.dialog();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        EXPECT_EQ(QApplication::activeModalWidget(), c.holds ? dialog : nullptr);
        EXPECT_EQ(BarClickReachesTheWindow(), !c.holds);
        Press(c.close());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(BarClickReachesTheWindow());
    }
    EXPECT_TRUE(s_->messages.shown.empty());
}

TEST_F(RemeshDialogWindow, ReducingTheSphereFromTheDialogRedrawsIt) {
    PickShell();
    const QImage before = s_->GrabFrame();
    Keep(before, "reduction-before");
    TypeKey(View(), Qt::Key_R, Qt::ControlModifier);
    CReductionDlg* dialog = View()->ReductionDlg();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    Press(dialog->InitializeButton());
    EXPECT_EQ(dialog->CurrentEdit()->text(), QStringLiteral("642"));
    EXPECT_EQ(dialog->PolygonsEdit()->text(), QStringLiteral("1280"));
    EXPECT_FALSE(dialog->InitializeButton()->isEnabled());
    EXPECT_FALSE(dialog->TargetEdit()->isReadOnly());
    dialog->TargetEdit()->selectAll();
    QTest::keyClicks(dialog->TargetEdit(), QStringLiteral("60"));
    Press(dialog->StartButton());
    EXPECT_TRUE(s_->messages.shown.empty());
    EXPECT_EQ(dialog->CurrentEdit()->text(), QStringLiteral("60"));
    EXPECT_EQ(dialog->PolygonsEdit()->text(), QStringLiteral("116"));
    EXPECT_EQ(remeshkit::CountsOf(Shell()).vertices, 60);
    Keep(dialog->grab().toImage(), "reduction-done");
    Press(dialog->CloseButton());
    const QImage after = s_->GrabFrame();
    Keep(after, "reduction-after");
    EXPECT_NE(before, after);
    EXPECT_TRUE(s_->Doc().IsModified());

    // The undo of the main window takes the pass back, and the reopened dialog starts
    // over.
    BackToMainWindow();
    TypeKey(View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(remeshkit::CountsOf(Shell()).vertices, 642);
    Keep(s_->GrabFrame(), "reduction-undone");
    PickShell();
    TypeKey(View(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    EXPECT_TRUE(dialog->InitializeButton()->isEnabled());
    EXPECT_FALSE(dialog->StartButton()->isEnabled());
    EXPECT_EQ(dialog->CurrentEdit()->text(), QStringLiteral("642"));
    EXPECT_EQ(dialog->PolygonsEdit()->text(), QStringLiteral("1280"));
    Press(dialog->CloseButton());
}

}  // namespace

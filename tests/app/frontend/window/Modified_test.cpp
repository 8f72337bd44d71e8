// What the document knows it changed, in the real main window: each way of changing the
// model that does not go through a command object (the hidden shape keys, cutting a shell
// apart, the display colours) leaves the document modified, so that Exit asks before the
// change is lost and the saved file holds it; a stroke that only selects leaves the
// document as it was.
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "CToolDlgs.h"
#include "CommandKit.h"
#include "CubeWindow.h"
#include "ModelDump.h"
#include "ktMenuTable.h"
#include "ktTablet.h"
#include "znEdge.h"
#include "znModel.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

using namespace cubewindow;

znModel* Model() { return zn_World->CurrentModel(); }

// The shape and the background colour: equal for a model and the same model read back
// from its file.
std::string Content() {
    std::string text = "background";
    if (const znAtDataPtr colour = Model()->GetAttr("M#BackColor"); colour && colour->ValueType() == 2) {
        const auto* c = static_cast<const double*>(colour->Data());
        for (int i = 0; i < colour->Count(); ++i) text += " " + std::to_string(c[i]);
    }
    return text + "\n" + Shape();
}

class ModifiedWindow : public CubeWindow {
  protected:
    CQortexView& TheView() { return View()->View(); }
    CQortexFrm& Frame() { return s_->Frame(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { TypeKey(View(), key, modifiers); }
    void Menu(int id) { ChooseMenu(Frame(), id); }
    // The key typed with SPACE held, as the hidden functions take it.
    void WithSpace(int key) {
        View()->setFocus();
        QTest::keyPress(View(), Qt::Key_Space);
        QTest::keyClick(View(), static_cast<Qt::Key>(key));
        QTest::keyRelease(View(), Qt::Key_Space);
        QApplication::processEvents();
    }
    znFace* Top() { return cmdkit::TopFace(cmdkit::Shells(Model()).front()); }
};

TEST_F(ModifiedWindow, ExitAsksAfterEveryChangeOfTheModelAndTheSaveKeepsIt) {
    const struct {
        const char* label;
        std::function<void()> act;
        bool modified;
    } cases[] = {
        {"SPACE with X mirrors the selected cube",
         [&] {
             Click(At(Scene(), znVector(0, 0, 0)));
             ASSERT_EQ(TheView().SelectCommand()->Count(), 1);
             WithSpace(Qt::Key_X);
             EXPECT_EQ(cmdkit::Shells(Model()).size(), 2u);
         },
         true},
        {"SPACE with a digit fits the cube", [&] { WithSpace(Qt::Key_3); }, true},
        {"Separate Shell along the top face's edges",
         [&] {
             Key(Qt::Key_3);
             ktElemList edges;
             znHalfEdge* first = Top()->OuterLoop()->FirstHalfEdge();
             znHalfEdge* h = first;
             do {
                 edges.push_back(h->Edge());
                 h = h->Next();
             } while (h != first);
             TheView().SelectCommand()->Set(&edges);
             TheView().UpdateCommandStates();
             Menu(ktCmd::SeparateShell);
             EXPECT_EQ(cmdkit::Shells(Model()).size(), 2u);
         },
         true},
        {"a background colour from the display dialog",
         [&] {
             Menu(ktCmd::DisplaySettings);
             QComboBox* list = View()->DisplayDlg()->Combo(CDisplayDlg::kBackground);
             list->setCurrentIndex(list->findText(QString::fromUtf8("青色")));
             View()->DisplayDlg()->hide();
         },
         true},
        {"GetPolyLine, a stroke that only selects the path",
         [&] {
             Key(Qt::Key_3);
             const znFace* top = Top();
             const std::vector<znVector> corners = Corners(top);
             std::vector<TabletPoint> stroke;
             for (const znVector& c : {corners[0], corners[1]}) {
                 const znVector p = c * 0.8;
                 stroke.push_back({p.GetX(), p.GetY(), c.GetZ(), 512, top->Id()});
             }
             TheView().Tablet().AddStroke(stroke);
             Menu(ktCmd::TabletPolyLine);
             EXPECT_EQ(TheView().SelectCommand()->Count(), 1);
         },
         false},
    };
    // The hidden functions unlock for the whole session.
    for (int key : {Qt::Key_M, Qt::Key_I, Qt::Key_B, Qt::Key_E, Qt::Key_L, Qt::Key_O}) Key(key);
    ASSERT_EQ(TheView().UnlockProgress(), CQortexView::kUnlocked);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = OpenCopy("changed-" + std::to_string(++n) + ".dmd");
        // The first paint after the opening resets the selection: let it happen now.
        s_->GrabFrame();
        s_->messages.shown.clear();
        const std::string opened = Content();
        c.act();
        EXPECT_EQ(s_->messages.shown.size(), 0u);
        const std::string changed = Content();
        EXPECT_EQ(changed != opened, c.modified);
        EXPECT_EQ(s_->Doc().IsModified(), c.modified);
        if (!c.modified) {
            // New drops nothing: it asks nothing.
            Key(Qt::Key_N, Qt::ControlModifier);
            EXPECT_TRUE(s_->messages.asked.empty());
            continue;
        }

        // Exit asks; the user thinks better of it.
        s_->messages.answer = platform::SaveChoice::Cancel;
        EXPECT_FALSE(Frame().close());
        EXPECT_TRUE(Frame().isVisible());
        EXPECT_EQ(s_->messages.asked.size(), 1u);

        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(s_->Doc().IsModified());
        EXPECT_TRUE(s_->messages.shown.empty());
        ASSERT_TRUE(s_->Open(file));
        EXPECT_EQ(Content(), changed);
        EXPECT_EQ(topo::CheckStructure(*Model()), "");
    }
}

}  // namespace

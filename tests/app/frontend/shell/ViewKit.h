// The real view without a window for the tests of its menu rows and dialogs: fake roles,
// a window that counts its repaints, the document, and the registry of the view's rows,
// over the command fixture's world.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CQortexDoc.h"
#include "CQortexView.h"
#include "CommandKit.h"
#include "CommandRegistry.h"
#include "FakeRoles.h"
#include "ktMenuTable.h"

namespace viewkit {

class CountingWindow : public ktViewWindow {
  public:
    void SetStatusText(const char* text) override { status = text != nullptr ? text : ""; }
    void Invalidate() override { ++invalidated; }
    int invalidated = 0;
    // The last status text set.
    std::string status;
};

class ViewTest : public cmdkit::CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        view_ = std::make_unique<CQortexView>(doc_, ktViewRoles{messages_, fakes_.wait, keys_, window_});
        ktRegisterViewCommands(registry_, *view_);
    }
    void TearDown() override {
        view_.reset();
        CommandTest::TearDown();
    }
    // Selects the elements in the mode, as clicks would.
    void Select(int mode, const ktElemList& elems) {
        view_->OnSelectMode(mode);
        view_->SelectCommand()->Set(&elems);
        view_->UpdateCommandStates();
    }

    fakeroles::ViewRoles fakes_;
    fakeroles::Messages& messages_ = fakes_.messages;
    platform::KeyState& keys_ = fakes_.keys;
    CountingWindow window_;
    CQortexDoc doc_{ktDocumentRoles{messages_, fakes_.wait, fakes_.dialogs, fakes_.recent}};
    std::unique_ptr<CQortexView> view_;
    platform::CommandRegistry registry_;
};

}  // namespace viewkit

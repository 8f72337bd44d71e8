// What the tests of the quadric reduction share: a command fixture whose message boxes
// are kept, the initialisation and the reduction run as the dialogs run them, and the
// texts shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandKit.h"
#include "FakeRoles.h"
#include "RemeshMeshes.h"
#include "hlMCmdInitQEM.h"
#include "hlMCmdReduction.h"
#include "hlQemParams.h"

namespace qemkit {

class QemTest : public cmdkit::CommandTest {
  protected:
    // Runs an initialisation on the selection; its status.
    int Initialise(const ktElemList& selection, bool precision = false) {
        int status = 0;
        if (precision) {
            awMCmdInitQEM init(messages_);
            status = Run(init, selection);
        } else {
            hlMCmdInitQEM init(messages_);
            status = Run(init, selection);
        }
        return status;
    }
    // Init, SetSelection and Execute on the command; its status, checked against the one
    // it keeps.
    static int Run(ktModelingCommand& command, const ktElemList& selection) {
        command.Init();
        command.SetSelection(&selection);
        const int status = command.Execute();
        EXPECT_EQ(command.GetStatus(), status);
        return status;
    }
    // The texts of the message boxes shown so far, which are then forgotten.
    std::vector<std::string> TakeShown() {
        std::vector<std::string> texts;
        for (const auto& m : messages_.shown) texts.push_back(m.text);
        messages_.shown.clear();
        return texts;
    }

    fakeroles::Messages messages_;
    hlAttrAccessor at_;
};

}  // namespace qemkit

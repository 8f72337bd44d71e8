// The application and its document over fake platform roles and a real kernel world,
// with scratch files in a folder of their own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CQortexApp.h"
#include "CQortexDoc.h"
#include "FakeRoles.h"
#include "RecentFiles.h"
#include "ScratchHome.h"
#include "ktScene.h"

namespace shelltest {

// An application that counts its system command runs and can be told to fail start-up.
class CountingApp : public CQortexApp {
  public:
    using CQortexApp::CQortexApp;
    int initStatus = 0;
    int inits = 0;
    int terms = 0;

  protected:
    int RunInitSystem(const std::string& directory) override {
        ++inits;
        return initStatus != 0 ? initStatus : CQortexApp::RunInitSystem(directory);
    }
    int RunTermSystem() override {
        ++terms;
        return CQortexApp::RunTermSystem();
    }
};

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::string File(const std::string& name) const { return home_.File(name); }
    // Starts the system and a new document, as the program does with no file named.
    void StartWithNewDocument();
    // Writes a model of one cube to "cube.dmd" in the folder and returns its path; the
    // system must be up. The current model is the cube's afterwards.
    std::string WriteCube();

    scratchhome::ScratchHome home_;
    fakeroles::Messages messages_;
    fakeroles::Wait wait_;
    fakeroles::Dialogs dialogs_;
    fakeroles::RecentStore store_;
    platform::RecentFiles recent_{store_, kRecentFileCount};
    CountingApp app_{messages_};
    CQortexDoc doc_{ktDocumentRoles{messages_, wait_, dialogs_, recent_}};
    ktScene scene_;
    int replaced_ = 0;
};

}  // namespace shelltest

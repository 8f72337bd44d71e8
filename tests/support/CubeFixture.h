// A cube built by raw primitives: 8 vertices, 12 edges, 6 faces, each face a loop of four.
// The script is a lamina of four vertices whose made face is extruded; with a history the
// whole script is one step.
#pragma once

#include <array>

#include "EulerSteps.h"
#include "TopologyFixture.h"
#include "znHistory.h"

class znModel;

namespace topo {

struct CubeParts {
    znShell* shell = nullptr;
    znFace* bottom = nullptr;
    znFace* top = nullptr;
    // The rings of the shell from their heads.
    std::array<znFace*, 6> faces = {};
    std::array<znEdge*, 12> edges = {};
    std::array<znVertex*, 8> vertices = {};
};

// Builds the cube in the model (inside the open step when the model has a history).
CubeParts BuildCube(znModel* model);

}  // namespace topo

// A world with the raw topology module and a current model holding one cube; the model
// gets a history when the fixture is told so, and the cube is built in one closed step.
class CubeFixture : public TopologyTest {
  protected:
    void SetUp() override {
        TopologyTest::SetUp();
        if (withHistory_) {
            znHistory::Create(model_);
            topo::OpenStep(model_);
        }
        cube_ = topo::BuildCube(model_);
        if (withHistory_) topo::CloseStep(model_);
    }

    bool withHistory_ = false;
    topo::CubeParts cube_;
};

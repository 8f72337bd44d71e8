#include "CubeModelFile.h"

#include <gtest/gtest.h>

#include "RoundFixture.h"
#include "ktFileCommands.h"
#include "znHistory.h"
#include "znWorld.h"

namespace cubefile {

std::string Write(const std::string& path, const roundtest::Mesh& mesh) {
    hcMCmdInitModel fresh;
    fresh.Init();
    EXPECT_EQ(fresh.Execute(), 0);
    znModel* model = zn_World->CurrentModel();
    znArray<znPoint*> points;
    const znArray<znSs*> shells = zn_World->Basic()->BuildFromPolygonSet(
        roundtest::PolygonSet(mesh), 0, &points, model);
    EXPECT_EQ(shells.Size(), 1);
    // Built outside any step: the history's current node learns the ids handed out.
    znHistory::CountersToTable(*model, model->History()->Current()->IdTable());
    hmMCmdWriteModel write;
    write.Init();
    write.SetFileName(path.c_str());
    EXPECT_EQ(write.Execute(), 0);
    return path;
}

}  // namespace cubefile

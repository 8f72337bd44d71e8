// Scenes for the drawing tests: a text read into a partition, drawn with the identity
// matrix, and a probe node that counts its drawings and fails when told to.
#pragma once

#include <string>
#include <string_view>

#include "PartitionTestSupport.h"
#include "VlPartition.h"

namespace vrmltest {

struct DrawScene {
    explicit DrawScene(std::string_view text) { read = ReadScene(partition, text); }
    int Draw() { return partition.Traverse(VlMatrix()); }
    VlNode* Root(int index) const { return partition.GetNode(index); }

    VlPartition partition;
    int read = -1;
};

// Draws nothing; counts its drawings, keeps the last matrix, and returns result. With
// pointing set it stands for a pointing-device sensor.
class ProbeNode : public VlNode {
    VL_NODE_CLASS(ProbeNode)

    explicit ProbeNode(int result_ = 0, bool pointing_ = false) : result(result_), pointing(pointing_) {
        VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
        RegisterDone();
    }
    int ExecTraverse(const VlMatrix& matrix) override {
        ++draws;
        last = matrix;
        return result;
    }
    int IsNotPointingSensor() const override { return pointing ? 0 : 1; }

    int result;
    bool pointing;
    int draws = 0;
    VlMatrix last;
};

}  // namespace vrmltest

#include "VlTraversal.h"

#include <array>

namespace {

struct TraversalState {
    int sensorCount = 0;
    int currentSensor = -1;
    std::array<int, VlTraversal::kMaxPath> path{};
    int pathDepth = -1;
    int pickMode = 0;
};

TraversalState& State() {
    static TraversalState state;
    return state;
}

// The table is made when the first sensor is registered: most scenes have none.
std::array<VlSensorDescriptor, VlTraversal::kMaxSensors>& Sensors() {
    static std::array<VlSensorDescriptor, VlTraversal::kMaxSensors> table;
    return table;
}

}  // namespace

VlSensorDescriptor::VlSensorDescriptor() {
    VlClassManager::RegisterRoot(classInfo_, kClassName);
}

VlSensorDescriptor::VlSensorDescriptor(VlNode* sensor_, VlNode* group_, const VlMatrix& matrix_)
    : VlSensorDescriptor() {
    sensor = sensor_;
    group = group_;
    matrix = matrix_;
}

void VlTraversal::Reset() {
    TraversalState& state = State();
    state.sensorCount = 0;
    state.currentSensor = -1;
    state.pathDepth = -1;
    state.pickMode = 0;
}

int VlTraversal::RegisterSensor(const VlSensorDescriptor& descriptor) {
    TraversalState& state = State();
    if (state.sensorCount >= kMaxSensors) return -1;
    VlSensorDescriptor& entry = Sensors()[static_cast<std::size_t>(state.sensorCount)];
    entry.sensor = descriptor.sensor;
    entry.group = descriptor.group;
    entry.matrix = descriptor.matrix;
    return state.sensorCount++;
}

int VlTraversal::GetSensorCount() {
    return State().sensorCount;
}

const VlSensorDescriptor* VlTraversal::GetSensor(int index) {
    if (index < 0 || index >= State().sensorCount) return nullptr;
    return &Sensors()[static_cast<std::size_t>(index)];
}

int VlTraversal::SwapCurrentSensor(int index) {
    const int previous = State().currentSensor;
    State().currentSensor = index;
    return previous;
}

void VlTraversal::SetCurrentSensor(int index) {
    State().currentSensor = index;
}

int VlTraversal::GetCurrentSensor() {
    return State().currentSensor;
}

void VlTraversal::PushPath(int index) {
    TraversalState& state = State();
    // Counted beyond the stack, so that every Pop finds its level; the depth cannot pass
    // the int range, since the graph walks that push are capped far below it.
    ++state.pathDepth;
    if (state.pathDepth >= 0 && state.pathDepth < kMaxPath)
        state.path[static_cast<std::size_t>(state.pathDepth)] = index;
}

void VlTraversal::PopPath() {
    TraversalState& state = State();
    if (state.pathDepth >= 0) --state.pathDepth;
}

int VlTraversal::TopPath() {
    const TraversalState& state = State();
    if (state.pathDepth < 0 || state.pathDepth >= kMaxPath) return -1;
    return state.path[static_cast<std::size_t>(state.pathDepth)];
}

int VlTraversal::GetPickMode() {
    return State().pickMode;
}

void VlTraversal::SetPickMode(int mode) {
    State().pickMode = mode;
}

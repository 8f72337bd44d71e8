// What the drawing of a scene keeps while it walks the graph, process-wide: the table of
// pointing-device sensors met, the current sensor, the path of child indices leading to
// the node being drawn, and the pick mode. Every partition resets it when it is made.
#pragma once

#include "VlClassInfo.h"
#include "VlVector.h"

class VlNode;

// A pointing-device sensor met while drawing: the sensor, the grouping node holding it and
// the transformation in force there.
class VlSensorDescriptor {
  public:
    static constexpr char kClassName[] = "VlSensorDescriptor";

    VlSensorDescriptor();
    VlSensorDescriptor(VlNode* sensor_, VlNode* group_, const VlMatrix& matrix_);

    const char* GetClassName() const { return kClassName; }
    VlClassInfo* GetClassInfo() const { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    VlNode* sensor = nullptr;  // not counted
    VlNode* group = nullptr;   // not counted
    VlMatrix matrix;

  private:
    static inline VlClassInfo* classInfo_ = nullptr;
};

class VlTraversal {
  public:
    static constexpr int kMaxSensors = 256;
    static constexpr int kMaxPath = 256;

    // No sensors, current sensor -1, empty path, pick mode 0.
    static void Reset();

    // Copies the descriptor into the next entry of the sensor table: its index, or -1
    // when kMaxSensors are registered.
    static int RegisterSensor(const VlSensorDescriptor& descriptor);
    static int GetSensorCount();
    // Entry index, or null outside the table.
    static const VlSensorDescriptor* GetSensor(int index);

    // Stores the current sensor index and returns the one it replaces.
    static int SwapCurrentSensor(int index);
    static void SetCurrentSensor(int index);
    static int GetCurrentSensor();

    // Enters a child index one level deeper; the level is counted always and stored while
    // it is below kMaxPath.
    static void PushPath(int index);
    // Leaves a level, never above the empty path.
    static void PopPath();
    // The index of the deepest level, or -1 when the path is empty or that level was not
    // stored.
    static int TopPath();

    // 0 draws without names; 1 names the output by the current sensor, 2 by the child
    // index on top of the path (VlPushPickName).
    static int GetPickMode();
    static void SetPickMode(int mode);
};

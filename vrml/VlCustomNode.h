// An instance of a PROTO: a node whose members are the PROTO's interface and whose body
// is its own deep copy of the definition's (VlPartition::DuplicateFrom).
//
// The members are made from the interface's declarations (fields and exposed fields with
// their defaults, event-ins by name). A member's change is copied into every body member
// bound to it by IS; an event at an interface event-in is sent on, with no source node,
// along the body's routes that the IS bindings of event-ins made. Drawing, boxes and
// scans (unless they skip PROTO bodies) go into the body.
//
// A body may hold instances of PROTOs, its own among them when a program put one there.
// Instances are built nested at most kMaxNesting deep, and at most kMaxMadeInside of them
// inside one outermost instance: an instance past either is reported and gets an empty
// body (with the interface still), so that the building ends.
//
// The definition must outlive its instances.
#pragma once

#include <memory>
#include <vector>

#include "VlField.h"
#include "VlNode.h"
#include "VlPartition.h"

class VlCustomNode : public VlNode {
    VL_NODE_CLASS(VlCustomNode)

    static constexpr int kMaxNesting = 64;
    static constexpr int kMaxMadeInside = 1024;

    explicit VlCustomNode(VlPartition* definition);
    ~VlCustomNode() override;

    // A new instance of the same definition.
    VlNode* NewInstance() const override { return new VlCustomNode(definition_); }
    // The body goes with the node.
    void OnRelease() override { instance_.reset(); }
    int ScanMembers(VlNodeScanner& scanner) override;
    int ExecTraverse(const VlMatrix& matrix) override;
    int ExecSpecialEvent(const char* eventName, VlField& field, VlRouter* router) override;
    int OwnerMemberChanged(const char* memberName, VlField& field) override;
    int GetBoundingBox(VlVec3f* min, VlVec3f* max) override;
    // The PROTO's name.
    int WriteClassName(VlOutStream& stream) const override;

    VlPartition* GetDefinition() const { return definition_; }
    // The body, null once the node was released.
    VlPartition* GetInstance() const { return instance_.get(); }

  private:
    VlPartition* definition_;
    std::unique_ptr<VlPartition> instance_;
    std::vector<std::unique_ptr<VlField>> fields_;
};

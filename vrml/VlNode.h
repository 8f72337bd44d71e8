// The base of every VRML97 node: its reference count and the slots its fields call when
// their values change.
//
// Nodes are shared: node-valued fields and a scene's root list hold counted references,
// DEF labels hold none. A node starts with the count 0; whoever keeps it calls AddRef,
// and the Release that brings the count back to 0 runs OnRelease and destroys the node.
// While a PROTO instance is built by duplication the counting step is 0: references are
// then not counted, nothing is destroyed, and the builder sets the counts itself.
#pragma once

#include "VlObject.h"

class VlField;

class VlNode : public VlObject {
  public:
    static constexpr char kClassName[] = "VlNode";

    VlNode();
    VlNode(const VlNode&) = delete;
    VlNode& operator=(const VlNode&) = delete;
    ~VlNode() override = default;

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    // Writes the node as VRML97 text; printing a node is writing it.
    int Print(VlOutStream& stream, VlIsTableSet* context) const final {
        return Write(stream, context);
    }
    // The base writes nothing and returns 0.
    virtual int Write(VlOutStream& stream, VlIsTableSet* context) const;

    // Runs just before Release destroys the node; the base does nothing.
    virtual void OnRelease() {}
    // Called by a member field after its value changed, Invalidate first so that the node
    // can drop what it derived from its members. Both return 0 in the base.
    virtual int Invalidate() { return 0; }
    virtual int OwnerMemberChanged(const char* memberName, VlField& field);
    // Hands a changed member that is not a plain field on to the routes that leave this
    // node, with their result; the base has none and sends nothing (0).
    virtual int SendEvent(const char* memberName, VlField& field);

    // Counting: AddRef adds the counting step, Release subtracts it and destroys the node
    // when the count reaches 0 (never while the step is 0). The static forms do nothing
    // for a null node.
    void AddRef() { refCount_ += countingStep_; }
    void Release();
    static void AddRef(VlNode* node) {
        if (node != nullptr) node->AddRef();
    }
    static void Release(VlNode* node) {
        if (node != nullptr) node->Release();
    }
    void SetRefCount(int count) { refCount_ = count; }
    int GetRefCount() const { return refCount_; }

    // The process-wide counting step, 1 unless a duplication suspends counting; the
    // setter returns the step it replaces.
    static int GetCountingStep() { return countingStep_; }
    static int SetCountingStep(int step);

    // Sets the counting step for a scope and puts the previous one back.
    class CountingStepScope {
      public:
        explicit CountingStepScope(int step) : previous_(SetCountingStep(step)) {}
        ~CountingStepScope() { SetCountingStep(previous_); }
        CountingStepScope(const CountingStepScope&) = delete;
        CountingStepScope& operator=(const CountingStepScope&) = delete;

      private:
        int previous_;
    };

  private:
    int refCount_ = 0;

    static inline int countingStep_ = 1;
    static inline VlClassInfo* classInfo_ = nullptr;
};

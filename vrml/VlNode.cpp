#include "VlNode.h"

#include <utility>

VlNode::VlNode() {
    VlClassManager::Register(classInfo_, kClassName, VlObject::ClassInfo());
}

int VlNode::Write(VlOutStream&, VlIsTableSet*) const {
    return 0;
}

int VlNode::OwnerMemberChanged(const char*, VlField&) {
    return 0;
}

int VlNode::SendEvent(const char*, VlField&) {
    return 0;
}

void VlNode::Release() {
    if (countingStep_ == 0) return;
    refCount_ -= countingStep_;
    if (refCount_ != 0) return;
    OnRelease();
    delete this;
}

int VlNode::SetCountingStep(int step) {
    return std::exchange(countingStep_, step);
}

#include "VlCustomNode.h"

#include <string>

#include "VlDiagnostics.h"
#include "VlFieldFactory.h"
#include "VlStream.h"

namespace {

// Instances under construction, each inside the one before, and the instances made since
// the outermost began, which a body holding several instances of its own PROTO would
// multiply at every level.
int nesting = 0;
int madeInside = 0;
bool reportedMany = false;

class NestingScope {
  public:
    NestingScope() { ++nesting; }
    ~NestingScope() { --nesting; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
};

}  // namespace

VlCustomNode::VlCustomNode(VlPartition* definition) : definition_(definition) {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    {
        const NestingScope scope;
        if (nesting == 1) {
            madeInside = 0;
            reportedMany = false;
        }
        ++madeInside;
        if (nesting <= kMaxNesting && madeInside <= kMaxMadeInside) {
            instance_ = definition_->DuplicateFrom();
        } else {
            if (nesting > kMaxNesting || !reportedMany) {
                VlReport(VlChannel::kError, "VlCustomNode::VlCustomNode()\n");
                if (nesting > kMaxNesting) {
                    VlReportf(VlChannel::kError, "  PROTO instances nested deeper than %d.\n",
                              kMaxNesting);
                } else {
                    VlReportf(VlChannel::kError, "  More than %d PROTO instances inside one.\n",
                              kMaxMadeInside);
                    reportedMany = true;
                }
                VlReportf(VlChannel::kError, "  PROTO = %s\n", definition_->GetName().c_str());
            }
            instance_ = std::make_unique<VlPartition>();
            instance_->SetName(definition_->GetName().c_str());
        }
    }
    instance_->SetOwnerNode(this);
    const auto& declarations = definition_->GetFieldDeclarations();
    for (const auto& declaration : declarations) {
        std::unique_ptr<VlField> field = VlCreateField(declaration->typeName.c_str());
        if (field == nullptr) continue;
        // The names live as long as the definition.
        RegisterMember(declaration->name.c_str(), field.get(), declaration->isField);
        fields_.push_back(std::move(field));
    }
    for (const auto& declaration : definition_->GetEventInDeclarations())
        RegisterEventIn(declaration->name.c_str());
    RegisterDone();
    for (const auto& declaration : declarations) {
        if (declaration->defaultValue == nullptr) continue;
        VlField* member = LookUpMember(declaration->name.c_str());
        if (member != nullptr) declaration->defaultValue->CopyTo(*member);
    }
}

VlCustomNode::~VlCustomNode() = default;

int VlCustomNode::ScanMembers(VlNodeScanner& scanner) {
    if (VlNode::ScanMembers(scanner) != 0) return 1;
    if (scanner.skipProtoBodies != 0 || instance_ == nullptr) return 0;
    scanner.Push(this);
    int result = 0;
    for (int i = 0; i < instance_->GetNodeCount() && result == 0; ++i) {
        VlNode* node = instance_->GetNode(i);
        if (node != nullptr) result = node->ScanMembers(scanner) != 0 ? 1 : 0;
    }
    scanner.Pop();
    return result;
}

int VlCustomNode::ExecTraverse(const VlMatrix& matrix) {
    return instance_ != nullptr ? instance_->Traverse(matrix) : 0;
}

int VlCustomNode::ExecSpecialEvent(const char* eventName, VlField& field, VlRouter*) {
    if (instance_ == nullptr) return 0;
    return instance_->GetRouter().SendEvent(nullptr, eventName, field);
}

int VlCustomNode::OwnerMemberChanged(const char* memberName, VlField& field) {
    return instance_ != nullptr ? instance_->OwnerMemberChanged(memberName, field) : 0;
}

int VlCustomNode::GetBoundingBox(VlVec3f* min, VlVec3f* max) {
    if (instance_ == nullptr) return 1;
    return GuardedBoundingBox(min, max, [&] { return instance_->GetBoundingBox(min, max); });
}

int VlCustomNode::WriteClassName(VlOutStream& stream) const {
    stream.Write(definition_->GetName() + "\n");
    return 0;
}

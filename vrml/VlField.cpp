#include "VlField.h"

#include <cstring>

#include "VlDiagnostics.h"
#include "VlNode.h"

int VlRealizeContext::RealizeRoute(VlToken& cursor) {
    if (cursor && std::strcmp(cursor.Text(), "ROUTE") == 0) cursor = cursor.Next();
    VlReport(VlChannel::kError, "VlRouter::Realize()\n");
    VlReport(VlChannel::kError, "  ROUTE is ignored,\n");
    VlReport(VlChannel::kError, "  because current Router is not set up.\n");
    for (int i = 0; i < 3 && cursor; ++i)
        cursor = cursor.Next();
    return 0;
}

int VlRealizeContext::IsLookUp(VlNode* node, const char* memberName, const char* interfaceName) {
    VlReport(VlChannel::kError, "VlPartition::IsLookUp()\n");
    VlReport(VlChannel::kError, "  'IS' target not found.\n");
    VlReportf(VlChannel::kError, "  Target Name  = %s\n", memberName != nullptr ? memberName : "");
    VlReportf(VlChannel::kError, "  Export Name  = %s\n",
              interfaceName != nullptr ? interfaceName : "");
    VlReportf(VlChannel::kError, "  Owner Type   = %s\n",
              node != nullptr ? node->GetClassName() : "(null)");
    return 1;
}

void VlRealizeContext::NoteProblem(std::string_view) {}

int VlField::Realize(VlRealizeContext&, VlToken& cursor) {
    VlReport(VlChannel::kError, "VlField::Realize is called.\n");
    VlReport(VlChannel::kError, "This function must not called.\n");
    VlReportf(VlChannel::kError, "Owner class = %s\n",
              owner_ != nullptr ? owner_->GetClassName() : "(null)");
    VlReportf(VlChannel::kError, "String = %s\n", cursor ? cursor.Text() : "(null)");
    return 1;
}

int VlField::ExecCopyTo(VlField&) const {
    VlReport(VlChannel::kError, "VlField::ExecCopyTo() is called.\n");
    VlReport(VlChannel::kError, "  This must not be called.\n");
    return 1;
}

void VlField::Bind(VlNode* owner, int isField, const char* name) {
    owner_ = owner;
    isField_ = isField != 0 ? 1 : 0;
    name_ = name;
}

int VlField::ValueChanged() {
    if (owner_ == nullptr) return 0;
    owner_->Invalidate();
    if (owner_->OwnerMemberChanged(name_, *this) != 0) {
        VlReport(VlChannel::kError, "Warning   VlField::ValueChanged()\n");
        VlReport(VlChannel::kError, "  OwnerMemberChanged returned VL_ERR.\n");
    }
    if (isField_ == 0) return owner_->SendEvent(name_, *this);
    return 0;
}

bool VlField::SameClass(const VlField& a, const VlField& b) {
    const char* name = a.GetClassName();
    const char* other = b.GetClassName();
    return name == other || std::strcmp(name, other) == 0;
}

int VlField::CopyTo(VlField& target) const {
    if (SameClass(*this, target)) return ExecCopyTo(target);
    VlReport(VlChannel::kError, "VlField::CopyTo()\n");
    VlReport(VlChannel::kError, "  Attempted to copy between different types.\n");
    VlReportf(VlChannel::kError, "  Original : %s\n", GetClassName());
    VlReportf(VlChannel::kError, "  Target   : %s\n", target.GetClassName());
    return 1;
}

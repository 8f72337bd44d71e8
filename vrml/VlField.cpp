#include "VlField.h"

#include <cstring>

#include "VlDiagnostics.h"
#include "VlNode.h"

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

int VlField::CopyTo(VlField& target) const {
    if (std::strcmp(GetClassName(), target.GetClassName()) == 0) return ExecCopyTo(target);
    VlReport(VlChannel::kError, "VlField::CopyTo()\n");
    VlReport(VlChannel::kError, "  Attempted to copy between different types.\n");
    VlReportf(VlChannel::kError, "  Original : %s\n", GetClassName());
    VlReportf(VlChannel::kError, "  Target   : %s\n", target.GetClassName());
    return 1;
}

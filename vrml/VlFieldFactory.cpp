#include "VlFieldFactory.h"

#include "VlDiagnostics.h"
#include "VlMFields.h"
#include "VlSFields.h"
#include "VlText.h"

const char* const VlFieldTypeNames[] = {
    "SFInt",    "SFFloat",  "SFVec2f",    "SFVec3f",  "SFRotation", "SFString",
    "SFTime",   "SFColor",  "SFBool",     "SFImage",  "SFNode",     "MFInt",
    "MFFloat",  "MFVec2f",  "MFVec3f",    "MFRotation", "MFString", "MFTime",
    "MFColor",  "MFBool",   "MFImage",    "MFNode",   "SFInt32",    "MFInt32",
    nullptr,
};

std::unique_ptr<VlField> VlCreateField(const char* typeName) {
    switch (VlFindString(typeName, VlFieldTypeNames)) {
        case 0:
        case 22:
            return std::make_unique<VlSFInt>();
        case 1:
            return std::make_unique<VlSFFloat>();
        case 2:
            return std::make_unique<VlSFVec2f>();
        case 3:
            return std::make_unique<VlSFVec3f>();
        case 4:
            return std::make_unique<VlSFRotation>();
        case 5:
            return std::make_unique<VlSFString>();
        case 6:
            return std::make_unique<VlSFTime>();
        case 7:
            return std::make_unique<VlSFColor>();
        case 8:
            return std::make_unique<VlSFBool>();
        case 9:
            return std::make_unique<VlSFImage>();
        case 10:
            return std::make_unique<VlSFNode>();
        case 11:
        case 23:
            return std::make_unique<VlMFInt>();
        case 12:
            return std::make_unique<VlMFFloat>();
        case 13:
            return std::make_unique<VlMFVec2f>();
        case 14:
            return std::make_unique<VlMFVec3f>();
        case 15:
            return std::make_unique<VlMFRotation>();
        case 16:
            return std::make_unique<VlMFString>();
        case 17:
            return std::make_unique<VlMFTime>();
        case 18:
            return std::make_unique<VlMFColor>();
        case 19:
            return std::make_unique<VlMFBool>();
        case 20:
            return std::make_unique<VlMFImage>();
        case 21:
            return std::make_unique<VlMFNode>();
        default:
            break;
    }
    VlReport(VlChannel::kError, "VlCreateField()\n");
    VlReportf(VlChannel::kError, "  Unknown Field Type %s\n", typeName != nullptr ? typeName : "(null)");
    return nullptr;
}

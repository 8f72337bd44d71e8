#include "VlToken.h"

namespace {

// One text for every group of a kind.
constexpr char kListText[] = "[]";
constexpr char kBlockText[] = "{}";
constexpr char kStringText[] = "\"\"";

}  // namespace

const char* VlTokenTree::Text(std::uint32_t index) const {
    const Record& record = At(index);
    switch (static_cast<VlTokenKind>(record.bits >> kKindShift)) {
        case VlTokenKind::kList:
            return kListText;
        case VlTokenKind::kBlock:
            return kBlockText;
        case VlTokenKind::kString:
            return kStringText;
        case VlTokenKind::kWord:
            break;
    }
    if ((record.word & kSideText) != 0) return side_[record.word & ~kSideText];
    return input_.Data() + record.word;
}

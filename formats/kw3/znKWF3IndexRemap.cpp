#include "znKWF3IndexRemap.h"

#include "znFileKWF3Write.h"
#include "znKWF3Printer.h"
#include "znKWF3Numbers.h"

namespace znKWF3 {

std::string RemapIndexText(std::string_view text, int first, std::span<const int> moved) {
    znArray<int> values;
    ReadIntList(text, &values, nullptr, 0);
    for (int i = 0; i < values.Size(); ++i) {
        const int v = values[i];
        if (v == -1 || v < first || v - first >= static_cast<int>(moved.size())) continue;
        values[i] = first + moved[static_cast<std::size_t>(v - first)];
    }
    return IntListText(
        std::span<const int>(values.Data(), static_cast<std::size_t>(values.Size())));
}

void RemapIndexAttributes(const std::vector<IndexAttributeText>& attributes, int first,
                          std::span<const int> moved) {
    for (const IndexAttributeText& attribute : attributes)
        attribute.element->Set(attribute.name, RemapIndexText(attribute.text, first, moved));
}

}  // namespace znKWF3

// Looking into the tree the KWF3 writer builds before it prints it.
#pragma once

#include <string>
#include <vector>

#include "znKWF3Printer.h"
#include "znTextCodec.h"

namespace kw3kit {

// The elements below node (none for null) with that name, in document order.
inline std::vector<znKWF3::OutElement*> Named(const znKWF3::OutElement* node,
                                              const char16_t* name) {
    std::vector<znKWF3::OutElement*> out;
    if (node == nullptr) return out;
    for (znKWF3::OutElement* child : node->Children()) {
        if (child->IsText()) continue;
        if (std::u16string_view(child->Name()) == name) out.push_back(child);
        for (znKWF3::OutElement* inner : Named(child, name))
            out.push_back(inner);
    }
    return out;
}

// The attributes of an element as the printer puts them out: name="value", in order.
inline std::string PrintedAttributesOf(const znKWF3::OutElement* element) {
    std::string out;
    element->ForEachAttribute([&](const char16_t* name, std::string_view value) {
        out += (out.empty() ? "" : " ") + znUtf16ToUtf8(name) + "=\"" + std::string(value) + "\"";
    });
    return out;
}

// The text of the element's first child when that is a text, else empty.
inline std::string FirstText(const znKWF3::OutElement* element) {
    const auto& children = element->Children();
    return !children.empty() && children.front()->IsText() ? std::string(children.front()->Text())
                                                           : std::string();
}

// The names of the element's child elements, in order.
inline std::vector<std::string> ChildNames(const znKWF3::OutElement* element) {
    std::vector<std::string> out;
    for (const znKWF3::OutElement* child : element->Children()) {
        if (!child->IsText()) out.push_back(znUtf16ToUtf8(child->Name()));
    }
    return out;
}

}  // namespace kw3kit

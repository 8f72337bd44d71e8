// Scene tables for the KWF3 tests: tables filled through the scene-attribute module, their
// entries and removed-entry chains as text, a base location put into the texture table
// as no operation of the program does, and documents taken apart by a test attribute.
// Header only.
#pragma once

#include <gtest/gtest.h>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "znAtScene.h"
#include "znFileKWF3Read.h"
#include "znKWF3Document.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znTextCodec.h"
#include "znWorld.h"

namespace kw3kit {

// The entries of one table as "1 steel, 2 -, 3 3": index and name, "(none)" for an entry
// without a name, "-" for a removed one.
template <class Value>
std::string EntriesOf(const znModel& model, const char* table) {
    const znAtDataPtr held = model.GetAttr(table);
    const auto* value = dynamic_cast<const Value*>(held.Get());
    std::string out;
    for (int i = 1; value != nullptr && i < value->Count(); ++i) {
        const auto& record = value->At(i);
        out += (out.empty() ? "" : ", ") + std::to_string(i) + " ";
        if (record.FreeNext() != 0) {
            out += "-";
        } else {
            out += record.Name() != nullptr ? record.Name() : "(none)";
        }
    }
    return out;
}

inline std::string Materials(const znModel& model) {
    return EntriesOf<znAtMaterial>(model, znSceneAttrModule::kMaterialTable);
}
inline std::string Textures(const znModel& model) {
    return EntriesOf<znAtTexture>(model, znSceneAttrModule::kTextureTable);
}
inline std::string Links(const znModel& model) {
    return EntriesOf<znAtXmlLink>(model, znSceneAttrModule::kLinkTable);
}
inline std::string Cameras(const znModel& model) {
    return EntriesOf<znAtCamera>(model, znSceneAttrModule::kCameraTable);
}
inline std::string Lights(const znModel& model) {
    return EntriesOf<znAtLight>(model, znSceneAttrModule::kLightTable);
}

// Every record of a table with its chain word, the header first: "h-1 0:steel 3:- 0:3".
template <class Value>
std::string ChainOf(const znModel& model, const char* table) {
    const znAtDataPtr held = model.GetAttr(table);
    const auto* value = dynamic_cast<const Value*>(held.Get());
    if (value == nullptr) return "none";
    std::string out;
    for (int i = 0; i < value->Count(); ++i) {
        const auto& record = value->At(i);
        out += (i ? " " : "h") + std::to_string(record.FreeNext()) + ":" +
               (record.Name() != nullptr ? record.Name() : "-");
    }
    return out;
}

// The five tables with their chains, and the current camera.
inline std::string TableChains(const znModel& model) {
    return ChainOf<znAtMaterial>(model, znSceneAttrModule::kMaterialTable) + "\n" +
           ChainOf<znAtTexture>(model, znSceneAttrModule::kTextureTable) + "\n" +
           ChainOf<znAtXmlLink>(model, znSceneAttrModule::kLinkTable) + "\n" +
           ChainOf<znAtCamera>(model, znSceneAttrModule::kCameraTable) + "\n" +
           ChainOf<znAtLight>(model, znSceneAttrModule::kLightTable) + "\ncurrent " +
           std::to_string(
               dynamic_cast<znSceneAttrModule*>(zn_World->Module(0))->GetCurrentCamera(&model));
}

inline znMaterial NamedMaterial(const char* name, const znVector& diffuse = {0.8, 0.8, 0.8}) {
    const znVector black(0.0, 0.0, 0.0);
    return znMaterial(name, 0.2, &diffuse, &black, 0.2, &black, 0.0);
}

// Gives the model a texture table holding only a header named base: the base location
// against which relative urls resolve, which nothing in the program sets.
inline void SetTextureBase(znModel* model, const char* base) {
    znTexture header;
    header.SetFreeNext(-1);
    header.SetName(base);
    const znAtDataPtr value(new znAtTexture(znSceneAttrModule::kTextureTable));
    value->SetValues(&header, 1);
    if (model->GetAttr(znSceneAttrModule::kTextureTable))
        model->RemoveAttr(znSceneAttrModule::kTextureTable);
    model->SetAttr(value.Get());
}

// The elements below node that carry the attribute t, by its value.
inline std::map<std::string, xercesc::DOMElement*> Tagged(xercesc::DOMNode* node) {
    std::map<std::string, xercesc::DOMElement*> out;
    for (xercesc::DOMElement* e = znKWF3::FirstChildElement(node); e != nullptr;
         e = znKWF3::NextSiblingElement(e)) {
        if (const char16_t* tag = znKWF3::FindAttribute(e, u"t")) out[znUtf16ToUtf8(tag)] = e;
        out.merge(Tagged(e));
    }
    return out;
}

// The elements below node with that name, in document order.
inline std::vector<xercesc::DOMElement*> Named(const xercesc::DOMNode* node,
                                               const char16_t* name) {
    std::vector<xercesc::DOMElement*> out;
    for (xercesc::DOMElement* e = znKWF3::FirstChildElement(node); e != nullptr;
         e = znKWF3::NextSiblingElement(e)) {
        if (znKWF3::IsElement(e, name)) out.push_back(e);
        for (xercesc::DOMElement* inner : Named(e, name))
            out.push_back(inner);
    }
    return out;
}

// The attributes of an element as the printer puts them out: name="value", sorted,
// without the bookkeeping ZnIX.
inline std::string PrintedAttributesOf(const xercesc::DOMElement* element) {
    std::vector<std::string> parts;
    const xercesc::DOMNamedNodeMap* map = element->getAttributes();
    for (XMLSize_t i = 0; i < map->getLength(); ++i) {
        const xercesc::DOMNode* attribute = map->item(i);
        const std::string name = znUtf16ToUtf8(attribute->getNodeName());
        if (name == "ZnIX") continue;
        parts.push_back(name + "=\"" + znUtf16ToUtf8(attribute->getNodeValue()) + "\"");
    }
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const std::string& part : parts)
        out += (out.empty() ? "" : " ") + part;
    return out;
}

// The references GetSceneRefs finds on an element of the kind: "material texture link".
inline std::string SceneRefs(znFileKWF3Read& reader, const xercesc::DOMElement* element,
                             int kind) {
    int material = -9;
    int texture = -9;
    int link = -9;
    reader.GetSceneRefs(element, kind, &material, &texture, &link);
    return std::to_string(material) + " " + std::to_string(texture) + " " + std::to_string(link);
}

}  // namespace kw3kit

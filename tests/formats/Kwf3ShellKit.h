// Shell documents for the KWF3 tests: KWF3 text written by hand from point lists and
// faces, and the written text taken apart again.
// Header only.
#pragma once

#include <gtest/gtest.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "XmlPlatform.h"
#include "znVector.h"
#include "znTextCodec.h"

namespace kw3kit {

// A face as the file gives it: its loops, the outer one first.
using Loops = std::vector<std::vector<int>>;

struct ShellText {
    std::vector<znVector> points;
    std::vector<Loops> faces;
};

// The cube [0, 1]^3 written as a file would: corner i at (x, y, z) with i = 4x + 2y + z,
// which is also the order a writer numbers them in, each loop counter-clockwise seen from
// outside.
inline ShellText HandCube() {
    ShellText cube;
    for (int i = 0; i < 8; ++i)
        cube.points.emplace_back((i >> 2) & 1, (i >> 1) & 1, i & 1);
    cube.faces = {{{0, 1, 3, 2}}, {{4, 6, 7, 5}}, {{0, 4, 5, 1}},
                  {{2, 3, 7, 6}}, {{0, 2, 6, 4}}, {{1, 5, 7, 3}}};
    return cube;
}

// A square frame of height 1: [0, 3]^2 with the hole [1, 2]^2. Outer corners 0 to 3 and
// inner corners 4 to 7 at z = 0, the same plus 8 at z = 1; the top and the bottom are
// faces with a hole.
inline ShellText HandFrame() {
    const double xy[8][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 1}, {2, 1}, {2, 2}, {1, 2}};
    ShellText frame;
    for (int z = 0; z < 2; ++z)
        for (const auto& p : xy)
            frame.points.emplace_back(p[0], p[1], z);
    frame.faces = {{{8, 9, 10, 11}, {12, 15, 14, 13}}, {{0, 3, 2, 1}, {4, 5, 6, 7}}};
    for (int k = 0; k < 4; ++k) {
        const int a = k;
        const int b = (k + 1) % 4;
        frame.faces.push_back({{a, b, b + 8, a + 8}});
        frame.faces.push_back({{b + 4, a + 4, a + 12, b + 12}});
    }
    return frame;
}

inline std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The XYZ element of the points.
inline std::string XyzText(const std::vector<znVector>& points) {
    std::string out = "<XYZ>";
    for (std::size_t i = 0; i < points.size(); ++i) {
        out += (i ? ",\n" : "\n") + Number(points[i][0]) + " " + Number(points[i][1]) + " " +
               Number(points[i][2]);
    }
    return out + "\n</XYZ>";
}

// The ix of a face: its loops with -1 between them.
inline std::string IxText(const Loops& loops) {
    std::string out;
    for (std::size_t l = 0; l < loops.size(); ++l) {
        if (l > 0) out += " -1";
        for (const int i : loops[l])
            out += (out.empty() ? "" : " ") + std::to_string(i);
    }
    return out;
}

// A Shell element with the attributes, the shell's points and faces, and any further
// children.
inline std::string ShellElement(const ShellText& shell, const std::string& attributes,
                                const std::string& faceAttributes = "",
                                const std::string& more = "") {
    std::string out = "<Shell " + attributes + ">" + XyzText(shell.points) + "<Faces>";
    for (const Loops& face : shell.faces) {
        out += "<Face ix=\"" + IxText(face) + "\"";
        if (!faceAttributes.empty()) out += " " + faceAttributes;
        out += "/>";
    }
    return out + "</Faces>" + more + "</Shell>";
}

inline std::string DocumentText(const std::string& body, const std::string& rootAttributes = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KWF3" +
           (rootAttributes.empty() ? "" : " " + rootAttributes) + ">" + body + "</KWF3>\n";
}

// ---- the written text taken apart -------------------------------------------------------

// The Shell elements of a parsed document, in document order at any depth.
inline std::vector<xercesc::DOMElement*> ShellElements(const znKWF3::Document& document) {
    std::vector<xercesc::DOMElement*> out;
    std::vector<xercesc::DOMElement*> open{document.Root()};
    while (!open.empty()) {
        xercesc::DOMElement* e = open.back();
        open.pop_back();
        std::vector<xercesc::DOMElement*> children;
        for (xercesc::DOMElement* c = znKWF3::FirstChildElement(e); c != nullptr;
             c = znKWF3::NextSiblingElement(c))
            children.push_back(c);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (znKWF3::IsElement(*it, u"Shell")) out.push_back(*it);
            open.push_back(*it);
        }
    }
    return out;
}

// The Face elements of a Shell, in document order.
inline std::vector<xercesc::DOMElement*> FaceElements(const xercesc::DOMElement* shell) {
    std::vector<xercesc::DOMElement*> out;
    for (xercesc::DOMElement* faces = znKWF3::FirstChildElement(shell, u"Faces"); faces != nullptr;
         faces = znKWF3::NextSiblingElement(faces, u"Faces")) {
        for (xercesc::DOMElement* f = znKWF3::FirstChildElement(faces, u"Face"); f != nullptr;
             f = znKWF3::NextSiblingElement(f, u"Face"))
            out.push_back(f);
    }
    return out;
}

inline std::string Utf8(const xercesc::DOMElement* element, const char16_t* name) {
    return znKWF3::AttributeUtf8(element, name);
}

// The element's attributes as name="value", sorted by name, separated by blanks.
inline std::string AttributesOf(const xercesc::DOMElement* element) {
    std::vector<std::string> parts;
    const xercesc::DOMNamedNodeMap* map = element->getAttributes();
    for (XMLSize_t i = 0; i < map->getLength(); ++i) {
        const xercesc::DOMNode* attribute = map->item(i);
        parts.push_back(znUtf16ToUtf8(attribute->getNodeName()) + "=\"" +
                        znUtf16ToUtf8(attribute->getNodeValue()) + "\"");
    }
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const std::string& part : parts)
        out += (out.empty() ? "" : " ") + part;
    return out;
}

// The attributes of every element of that name in a text, in document order.
inline std::vector<std::string> ElementAttributes(const std::string& text, const char16_t* name) {
    const auto document = znKWF3::Document::Parse(text);
    const xercesc::DOMNodeList* list = document->Dom()->getElementsByTagName(name);
    std::vector<std::string> out;
    for (XMLSize_t i = 0; i < list->getLength(); ++i)
        out.push_back(AttributesOf(static_cast<const xercesc::DOMElement*>(list->item(i))));
    return out;
}

// The number of points in the XYZ of a text's first Shell.
inline int XyzCount(const std::string& text) {
    const auto document = znKWF3::Document::Parse(text);
    znArray<znVector> points;
    znKWF3::ParseVectorList(
        znKWF3::FirstChildText(znKWF3::FirstChildElement(ShellElements(*document)[0], u"XYZ")),
        points, 3);
    return points.Size();
}

// A face's ix with each loop started at its smallest index: equal for the same loops
// whatever corner a writer starts them at.
inline std::string LoopsFromSmallest(const std::string& ix) {
    std::vector<std::vector<int>> loops(1);
    std::size_t at = 0;
    while (at < ix.size()) {
        const std::size_t end = std::min(ix.find(' ', at), ix.size());
        const int v = std::stoi(ix.substr(at, end - at));
        if (v < 0)
            loops.emplace_back();
        else
            loops.back().push_back(v);
        at = end + 1;
    }
    std::string out;
    for (auto& loop : loops) {
        std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()), loop.end());
        out += out.empty() ? "" : " |";
        for (const int v : loop)
            out += " " + std::to_string(v);
    }
    return out;
}

// ---- the written text read by a parser with no settings of ours -------------------------

// Counts the errors a parser reports.
class CountingErrors : public xercesc::ErrorHandler {
  public:
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException&) override { ++count; }
    void fatalError(const xercesc::SAXParseException&) override { ++count; }
    void resetErrors() override { count = 0; }
    int count = 0;
};

// The Ids of the Shell elements of an XML text as a parser with its own defaults reads
// them, in document order; nothing when it reports an error.
inline std::optional<std::vector<std::string>> ShellIdsOf(const std::string& bytes) {
    const XmlPlatformUse use;
    xercesc::XercesDOMParser parser;
    CountingErrors errors;
    parser.setErrorHandler(&errors);
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()),
                                            bytes.size(), "written");
    parser.parse(source);
    if (errors.count != 0 || parser.getErrorCount() != 0 || parser.getDocument() == nullptr)
        return std::nullopt;
    std::vector<std::string> ids;
    const xercesc::DOMNodeList* shells = parser.getDocument()->getElementsByTagName(u"Shell");
    for (XMLSize_t i = 0; i < shells->getLength(); ++i) {
        const auto* shell = static_cast<const xercesc::DOMElement*>(shells->item(i));
        ids.push_back(znUtf16ToUtf8(shell->getAttribute(u"Id")));
    }
    return ids;
}

}  // namespace kw3kit

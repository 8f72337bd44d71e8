// KWF3 edges, vertices, rounding data and link positions of surface shells: what the
// writer leaves out and what it writes, how a read puts each factor back on the element
// it belongs to (also on an edge that reads back running the other way), the vertices
// the writer inserted taken out again, and the input a reader must refuse.
#include <gtest/gtest.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <string>
#include <vector>

#include "ExchangeDump.h"
#include "Kwf3Kit.h"
#include "Kwf3ShellKit.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znGroup.h"
#include "znGrpOp.h"
#include "znKWF3Document.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znXmlText.h"

namespace {

using kw3kit::AttributesOf;
using kw3kit::Scene;

class KWF3EdgesTest : public kw3kit::Kwf3FileTest {};

// The elements of that name in a text, in document order.
std::vector<std::string> AttributesOfAll(const std::string& text, const char16_t* name) {
    const auto document = znKWF3::Document::Parse(text);
    const xercesc::DOMNodeList* list = document->Dom()->getElementsByTagName(name);
    std::vector<std::string> out;
    for (XMLSize_t i = 0; i < list->getLength(); ++i)
        out.push_back(AttributesOf(static_cast<const xercesc::DOMElement*>(list->item(i))));
    return out;
}

bool Contains(const std::vector<std::string>& all, const std::string& part) {
    for (const std::string& s : all) {
        if (s.find(part) != std::string::npos) return true;
    }
    return false;
}

// A link position goes out on every element that has one, link or no link, and is read
// only where the element's references give it a link: a document without links brings
// none back. What it holds is three numbers; the ones missing read 0.
TEST_F(KWF3EdgesTest, LinkPositionsAreWrittenButReadOnlyForALinkedElement) {
    znShell* cube = Build(roundtest::Cube());
    InStep([&] {
        znGroup* group = zn_World->GroupOps()->CreateGroup();
        zn_World->GroupOps()->AddShell(group, cube);
        Scene().SetLinkPos(group, znVector(1, 2, 3));
        Scene().SetLinkPos(cube, znVector(4, 5, 6));
        Scene().SetLinkPos(cube->FaceRing(), znVector(7, 8, 0.1234567));
    });
    const std::string text = WriteText(Model());
    EXPECT_TRUE(Contains(AttributesOfAll(text, u"Group"), "linkPos=\"1 2 3\""));
    EXPECT_TRUE(Contains(AttributesOfAll(text, u"Shell"), "linkPos=\"4 5 6\""));
    EXPECT_TRUE(Contains(AttributesOfAll(text, u"Face"), "linkPos=\"7 8 0.123457\""));
    EXPECT_TRUE(Contains(AttributesOfAll(WriteText(Model(), 1), u"Face"),
                         "linkPos=\"7 8 0.1234567\""));

    const std::string read = exchange::Dump(*ReadText(text));
    EXPECT_EQ(read.find("LnkPos"), std::string::npos) << read;

    const auto document = znKWF3::Document::Parse("<E linkPos=\"0.5 2\"/>");
    znFileKWF3Read reader;
    InStep([&] { reader.ReadLinkPos(document->Dom()->getDocumentElement(), cube); });
    znVector position;
    ASSERT_EQ(Scene().GetLinkPos(cube, &position), 1);
    EXPECT_EQ(kw3kit::Number(position[0]) + " " + kw3kit::Number(position[1]) + " " +
                  kw3kit::Number(position[2]),
              "0.5 2 0");
}

}  // namespace

// KWF3 documents in memory: the root, the bookkeeping a read removes first, the lookup of
// a Group by its Id (the first in document order, found through one index), the cap on
// Group nesting, and the parser's memory limit.
#include "znKWF3Document.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOMElement.hpp>

#include <memory>
#include <string>

#include "znError.h"
#include "znFileKWF3Read.h"

namespace {

using znKWF3::Document;

std::unique_ptr<Document> Parse(const std::string& text) {
    return Document::Parse(text);
}

TEST(KWF3DocumentTest, TheRootIsTheTopElementNamedKWF3) {
    EXPECT_NE(Parse("<KWF3/>")->Root(), nullptr);
    EXPECT_NE(Parse("<?xml version=\"1.0\"?><?pi x?>\n<KWF3 a=\"1\"></KWF3>\n")->Root(), nullptr);
    EXPECT_EQ(Parse("<kwf3/>")->Root(), nullptr);
    EXPECT_EQ(Parse("<Other><KWF3/></Other>")->Root(), nullptr);
}

TEST(KWF3DocumentTest, BookkeepingIsRemovedAtEveryDepth) {
    const std::unique_ptr<Document> document =
        Parse("<KWF3 ZnID=\"1\"><Group ZnID=\"2\" Id=\"g\"><Shell ZnIX=\"3\" ZnID=\"4\" "
              "Type=\"SS_POLYGON\"/></Group><Materials><Material ZnIX=\"5\"/></Materials></KWF3>");
    document->RemoveBookkeeping();
    xercesc::DOMElement* root = document->Root();
    xercesc::DOMElement* group = znKWF3::FirstChildElement(root, u"Group");
    xercesc::DOMElement* shell = znKWF3::FirstChildElement(group, u"Shell");
    xercesc::DOMElement* material =
        znKWF3::FirstChildElement(znKWF3::FirstChildElement(root, u"Materials"));
    for (xercesc::DOMElement* e : {root, group, shell, material}) {
        EXPECT_EQ(znKWF3::FindAttribute(e, u"ZnID"), nullptr);
        EXPECT_EQ(znKWF3::FindAttribute(e, u"ZnIX"), nullptr);
    }
    EXPECT_EQ(znKWF3::Attribute(group, u"Id"), u"g");
    EXPECT_EQ(znKWF3::Attribute(shell, u"Type"), u"SS_POLYGON");
}

TEST(KWF3DocumentTest, AGroupIdNamesTheFirstGroupInDocumentOrder) {
    const std::unique_ptr<Document> document = Parse(
        "<KWF3><Group Id=\"a\" n=\"1\"><Group Id=\"b\" n=\"2\"/><Group Id=\"a\" n=\"3\"/></Group>"
        "<Group Ref=\"b\" Id=\"c\" n=\"4\"/><Group Id=\"b\" n=\"5\"/><Shell Id=\"d\"/></KWF3>");
    struct Case {
        std::u16string id;
        std::u16string n;  // empty: none
    };
    const Case cases[] = {{u"a", u"1"}, {u"b", u"2"}, {u"c", u"4"}, {u"d", u""}, {u"A", u""},
                          {u"", u""}};
    for (const Case& c : cases) {
        const xercesc::DOMElement* found = document->GroupById(c.id);
        if (c.n.empty()) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(znKWF3::Attribute(found, u"n"), c.n);
        }
    }
}

TEST(KWF3DocumentTest, GroupsNestNoDeeperThanTheCap) {
    znFileKWF3Read reader;
    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<znFileKWF3Read::GroupLevel>> levels;
        for (int i = 0; i < znFileKWF3Read::kMaxGroupDepth; ++i)
            levels.push_back(std::make_unique<znFileKWF3Read::GroupLevel>(reader));
        EXPECT_THROW(znFileKWF3Read::GroupLevel{reader}, znErrInvFormat);
        // Leaving a level makes room for one again.
        levels.pop_back();
        EXPECT_NO_THROW(znFileKWF3Read::GroupLevel{reader});
    }
}

TEST(KWF3DocumentTest, AParseOverTheMemoryLimitRunsOutOfMemory) {
    std::string text = "<KWF3>";
    for (int i = 0; i < 2000; ++i)
        text += "<Shell Type=\"SS_POLYGON\" Id=\"s" + std::to_string(i) + "\"/>";
    text += "</KWF3>";
    const std::size_t saved = znKWF3::XmlMemoryLimit();
    znKWF3::SetXmlMemoryLimit(64 * 1024);
    EXPECT_THROW(Parse(text), znErrNoMemory);
    znKWF3::SetXmlMemoryLimit(saved);
    EXPECT_NE(Parse(text)->Root(), nullptr);
}

}  // namespace

// KWF3 documents in memory: the root, the bookkeeping a read removes first, the lookup of
// a Group by its Id (the first in document order, found through one index), the cap on
// Group nesting, the parser's memory limit, and the table elements a reader's parse keeps
// out of the tree, with the layout white space it drops.
#include "znKWF3Document.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <memory>
#include <string>

#include "znError.h"
#include "znFileKWF3Read.h"
#include "znTextCodec.h"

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

std::unique_ptr<Document> ParseAside(const std::string& text) {
    return Document::Parse(text, Document::TableMode::kAside);
}

// Each table element as name, Id, where it is kept and its index.
std::string TableListing(const Document& document) {
    std::string out;
    for (std::size_t i = 0; i < document.TableElementCount(); ++i) {
        const znKWF3::TableElement e = document.TableElementAt(i);
        out += (out.empty() ? "" : ", ") + znUtf16ToUtf8(e.Name()) + " " +
               znKWF3::AttributeUtf8(e, znKWF3::kIdAttr) + (e.InTree() ? " tree" : " aside") +
               " #" + std::to_string(e.Index());
    }
    return out;
}

TEST(KWF3DocumentTest, OnlyEmptyDefinitionsOfATableSectionGoAside) {
    const std::string text =
        "<KWF3><Materials>\n"
        "  <Material Id=\"a\" diffuseColor=\"1 0 0\" ZnIX=\"7\" ZnID=\"3\"/>\n"
        "  <Material Id=\"b\" Ref=\"a\"/>\n"
        "  <Material Id=\"c\"></Material>\n"
        "</Materials>"
        "<Faces><Material Id=\"d\"/></Faces>"
        "<Textures><Texture Id=\"t\" url=\"u.png\"/><Link Id=\"l\"/></Textures>"
        "<Links><Material Id=\"e\"><Material Id=\"f\"/></Material></Links></KWF3>";
    const std::unique_ptr<Document> document = ParseAside(text);
    // In document order, whichever way each is kept; a file's stamps are not kept.
    EXPECT_EQ(TableListing(*document),
              "Material a aside #0, Material b tree #0, Material c tree #0, Material d tree #0, "
              "Texture t aside #0, Link l aside #0, Material e tree #0, Material f tree #0");
    const znKWF3::TableElement a = document->TableElementAt(0);
    EXPECT_EQ(znKWF3::Attribute(a, u"diffuseColor"), u"1 0 0");
    EXPECT_EQ(a.Find(znKWF3::kZnIXAttr), nullptr);
    EXPECT_EQ(a.Find(znKWF3::kZnIDAttr), nullptr);
    EXPECT_EQ(a.Find(u"missing"), nullptr);
    // Stamps, aside and on the tree's elements alike.
    for (std::size_t i = 0; i < document->TableElementCount(); ++i)
        document->TableElementAt(i).SetIndex(static_cast<int>(i) + 1);
    EXPECT_EQ(TableListing(*document),
              "Material a aside #1, Material b tree #2, Material c tree #3, Material d tree #4, "
              "Texture t aside #5, Link l aside #6, Material e tree #7, Material f tree #8");
    EXPECT_EQ(znFileKWF3Read::GetZnIX(document->TableElementAt(1).InTree()), 2);
    // The tree holds what did not go aside, and nothing is listed without the mode.
    const xercesc::DOMElement* materials =
        znKWF3::FirstChildElement(document->Root(), znKWF3::kMaterialsElement);
    EXPECT_EQ(znKWF3::Attribute(znKWF3::FirstChildElement(materials), znKWF3::kIdAttr), u"b");
    const std::unique_ptr<Document> whole = Parse(text);
    EXPECT_EQ(whole->TableElementCount(), 0u);
    EXPECT_EQ(znKWF3::Attribute(znKWF3::FirstChildElement(znKWF3::FirstChildElement(
                                    whole->Root(), znKWF3::kMaterialsElement)),
                                znKWF3::kIdAttr),
              u"a");
}

// The children of the top element below the root: texts quoted, CDATA bracketed,
// elements by name.
std::string Children(const Document& document) {
    std::string out;
    const xercesc::DOMNode* top = znKWF3::FirstChildElement(document.Root());
    for (const xercesc::DOMNode* n = top->getFirstChild(); n != nullptr; n = n->getNextSibling()) {
        const std::string value = n->getNodeValue() != nullptr ? znUtf16ToUtf8(n->getNodeValue()) : "";
        if (!out.empty()) out += " ";
        switch (n->getNodeType()) {
            case xercesc::DOMNode::TEXT_NODE: out += "'" + value + "'"; break;
            case xercesc::DOMNode::CDATA_SECTION_NODE: out += "[" + value + "]"; break;
            default: out += znUtf16ToUtf8(n->getNodeName());
        }
    }
    return out;
}

TEST(KWF3DocumentTest, WhiteSpaceIsDroppedOnlyWhereItWouldBeginAText) {
    struct Case {
        const char* name;
        const char* body;
        const char* aside;
        const char* inTree;
    };
    const Case cases[] = {
        {"white space alone", "<XYZ> \t\r\n </XYZ>", "", "' \t\n '"},
        {"numbers with white space round them", "<XYZ> 1 2 \n</XYZ>", "' 1 2 \n'", "' 1 2 \n'"},
        {"a reference to a space inside a text", "<XYZ>1&#32;&#32;2</XYZ>", "'1  2'", "'1  2'"},
        {"layout between elements", "<Faces>\n  <Face/>\n  <Face/>\n</Faces>", "Face Face",
         "'\n  ' Face '\n  ' Face '\n'"},
        {"entries aside between texts", "<Materials>1<Material Id=\"a\"/>2</Materials>",
         "'1' '2'", "'1' Material '2'"},
        {"white space in CDATA", "<XYZ> <![CDATA[ ]]></XYZ>", "[ ]", "' ' [ ]"},
        // Whatever ends a text ends it in its place.
        {"an instruction inside a text", "<XYZ>1 <?p d?> 2</XYZ>", "'1 ' p ' 2'", "'1 ' p ' 2'"},
        {"a comment inside a text", "<XYZ>1 <!--c--> 2</XYZ>", "'1  2'", "'1  2'"},
        {"CDATA inside a text", "<XYZ>1 <![CDATA[x]]> 2</XYZ>", "'1 ' [x] ' 2'",
         "'1 ' [x] ' 2'"},
        {"an element inside a text", "<XYZ>1 <Y/> 2<Z>3</Z></XYZ>", "'1 ' Y ' 2' Z",
         "'1 ' Y ' 2' Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string("<KWF3>") + c.body + "</KWF3>";
        EXPECT_EQ(Children(*ParseAside(text)), c.aside);
        EXPECT_EQ(Children(*Parse(text)), c.inTree);
    }
}

// The scanner hands a long text over in pieces of about a million characters.
TEST(KWF3DocumentTest, ALongTextIsKeptWhole) {
    std::string numbers;
    for (int i = 0; numbers.size() < 2500000; ++i)
        numbers += std::to_string(i) + (i % 3 == 2 ? "\n" : " ");
    const std::string text = "<KWF3><XYZ>" + numbers + "</XYZ><XYZ>1</XYZ></KWF3>";
    for (const auto mode : {Document::TableMode::kInTree, Document::TableMode::kAside}) {
        const std::unique_ptr<Document> document = Document::Parse(text, mode);
        const xercesc::DOMElement* xyz = znKWF3::FirstChildElement(document->Root());
        EXPECT_EQ(znUtf16ToUtf8(znKWF3::FirstChildText(xyz)), numbers);
        EXPECT_EQ(xyz->getFirstChild()->getNextSibling(), nullptr);
        EXPECT_EQ(znKWF3::FirstChildText(znKWF3::NextSiblingElement(xyz)), u"1");
    }
}

TEST(KWF3DocumentTest, WhatGoesAsideCountsAgainstTheMemoryLimit) {
    std::string text = "<KWF3><Materials>";
    for (int i = 0; i < 20000; ++i)
        text += "<Material Id=\"m" + std::to_string(i) + "\" diffuseColor=\"0.5 0.5 0.5\"/>\n";
    text += "</Materials></KWF3>";
    const std::size_t saved = znKWF3::XmlMemoryLimit();
    znKWF3::SetXmlMemoryLimit(512 * 1024);
    EXPECT_THROW(ParseAside(text), znErrNoMemory);
    znKWF3::SetXmlMemoryLimit(saved);
    const std::unique_ptr<Document> document = ParseAside(text);
    ASSERT_EQ(document->TableElementCount(), 20000u);
    EXPECT_EQ(znKWF3::Attribute(document->TableElementAt(19999), znKWF3::kIdAttr), u"m19999");
}

}  // namespace

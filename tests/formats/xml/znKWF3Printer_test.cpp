// The printer of KWF3 documents: the exact bytes of a file (declaration, CR LF, one TAB a
// level, "/>" for childless elements, texts one level deeper and indented again after
// their line feeds), the escapes that keep every value intact through a reader, and the
// encodings: UTF-8, or the environment's code page with character references for what it
// lacks. Every printed file is read back by the document parser.
#include "znKWF3Printer.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <functional>
#include <memory>
#include <string>

#include "znKWF3Document.h"
#include "znTextCodec.h"

namespace {

using znKWF3::AppendElement;
using znKWF3::AppendText;
using znKWF3::Document;
using znKWF3::SetAttribute;

const std::string kUtf8Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";

std::string Print(const std::function<void(xercesc::DOMDocument*)>& build,
                  const char* encoding = "UTF-8") {
    const std::unique_ptr<Document> document = Document::Create();
    build(document->Dom());
    return znKWF3::PrintDocument(document->Dom(), encoding);
}

TEST(KWF3PrinterTest, ExactBytes) {
    struct Case {
        const char* name;
        std::function<void(xercesc::DOMDocument*)> build;
        std::string body;  // after the declaration
    };
    const Case cases[] = {
        {"no element", [](xercesc::DOMDocument*) {}, ""},
        {"childless root", [](xercesc::DOMDocument* d) { AppendElement(d, u"KWF3"); },
         "<KWF3/>\r\n"},
        {"attributes in name order",
         [](xercesc::DOMDocument* d) {
             xercesc::DOMElement* root = AppendElement(d, u"KWF3");
             SetAttribute(root, u"scale", u"2");
             SetAttribute(root, u"precision", u"double");
         },
         "<KWF3 precision=\"double\" scale=\"2\"/>\r\n"},
        {"a TAB per level, texts one deeper",
         [](xercesc::DOMDocument* d) {
             xercesc::DOMElement* root = AppendElement(d, u"KWF3");
             xercesc::DOMElement* shell = AppendElement(root, u"Shell");
             SetAttribute(shell, u"Type", u"SS_POLYGON");
             AppendText(AppendElement(shell, u"XYZ"), u"0 0 0,\n1 0 0,\n1 1 0\n");
             AppendElement(AppendElement(shell, u"Faces"), u"Face");
         },
         "<KWF3>\r\n"
         "\t<Shell Type=\"SS_POLYGON\">\r\n"
         "\t\t<XYZ>\r\n"
         "\t\t\t0 0 0,\r\n"
         "\t\t\t1 0 0,\r\n"
         "\t\t\t1 1 0\r\n"
         "\t\t</XYZ>\r\n"
         "\t\t<Faces>\r\n"
         "\t\t\t<Face/>\r\n"
         "\t\t</Faces>\r\n"
         "\t</Shell>\r\n"
         "</KWF3>\r\n"},
        {"a text without a last line feed",
         [](xercesc::DOMDocument* d) { AppendText(AppendElement(d, u"A"), u"abc"); },
         "<A>\r\n\tabc</A>\r\n"},
        {"bookkeeping left out",
         [](xercesc::DOMDocument* d) {
             xercesc::DOMElement* group = AppendElement(d, u"Group");
             SetAttribute(group, u"ZnID", u"4");
             SetAttribute(group, u"Id", u"a");
             SetAttribute(group, u"ZnIX", u"2");
         },
         "<Group Id=\"a\"/>\r\n"},
        {"attribute escapes",
         [](xercesc::DOMDocument* d) {
             SetAttribute(AppendElement(d, u"A"), u"v", u"a&b<c>\"d\te\nf\rg'h");
         },
         "<A v=\"a&amp;b&lt;c&gt;&quot;d&#9;e&#10;f&#13;g'h\"/>\r\n"},
        {"text escapes",
         [](xercesc::DOMDocument* d) { AppendText(AppendElement(d, u"A"), u"a&b<c>\"d\re\n"); },
         "<A>\r\n\ta&amp;b&lt;c&gt;\"d&#13;e\r\n</A>\r\n"},
        {"characters XML has no place for",
         [](xercesc::DOMDocument* d) {
             SetAttribute(AppendElement(d, u"A"), u"v", std::u16string(u"a\x01z\xD800q\xFFFF"));
         },
         "<A v=\"a\xEF\xBF\xBDz\xEF\xBF\xBDq\xEF\xBF\xBD\"/>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Print(c.build), kUtf8Declaration + c.body);
    }
}

// What a value holds comes back from the printed file as it was.
TEST(KWF3PrinterTest, EscapedValuesReadBack) {
    const std::u16string values[] = {
        u"a&b<c>d",         u"\"quoted\" and 'single'", u"tab\tline\nreturn\rend",
        u"  two  blanks  ", u"&amp; stays text",          u"\x7AcB\x65B9\x4F53 \xE9 \x20AC \xD7",
    };
    for (const char* encoding : {"UTF-8", "Shift_JIS"}) {
        for (const std::u16string& value : values) {
            SCOPED_TRACE(encoding + (" " + znUtf16ToUtf8(value)));
            const std::string bytes = Print(
                [&](xercesc::DOMDocument* d) {
                    xercesc::DOMElement* root = AppendElement(d, u"KWF3");
                    SetAttribute(root, u"v", value);
                    AppendText(AppendElement(root, u"T"), value + u"\n");
                },
                encoding);
            const std::unique_ptr<Document> read = Document::Parse(bytes);
            xercesc::DOMElement* root = read->Root();
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(znKWF3::Attribute(root, u"v"), value);
            // A text comes back with the indentation the printer gave its lines.
            std::u16string indented = u"\n\t\t";
            for (const char16_t c : value)
                indented += c == u'\n' ? std::u16string(u"\n\t\t") : std::u16string(1, c);
            EXPECT_EQ(znKWF3::FirstChildText(znKWF3::FirstChildElement(root, u"T")),
                      indented + u"\n\t");
        }
    }
}

TEST(KWF3PrinterTest, EncodingsAndTheirBytes) {
    struct Case {
        const char* encoding;
        std::u16string value;
        std::string declared;
        std::string bytes;  // of the value in the file
    };
    const Case cases[] = {
        {"UTF-8", u"\x7ACB\x65B9\x4F53", "UTF-8", "\xE7\xAB\x8B\xE6\x96\xB9\xE4\xBD\x93"},
        {"UTF-8", u"\xE9", "UTF-8", "\xC3\xA9"},
        {"Shift_JIS", u"\x7ACB\x65B9\x4F53", "Shift_JIS", "\x97\xA7\x95\xFB\x91\xCC"},
        {"Shift_JIS", u"\\~", "Shift_JIS", "\\~"},
        {"Shift_JIS", u"\xD7", "Shift_JIS", "\x81\x7E"},
        {"Shift_JIS", u"\xE9", "Shift_JIS", "&#xE9;"},
        {"Shift_JIS", u"\x20AC", "Shift_JIS", "&#x20AC;"},
        {"EUC-JP", u"\x7ACB\x65B9\x4F53", "EUC-JP", "\xCE\xA9\xCA\xFD\xC2\xCE"},
        // No converter, or one that does not write markup as ASCII: UTF-8 instead.
        {"x-no-such-encoding", u"\xE9", "UTF-8", "\xC3\xA9"},
        {"UTF-16", u"\xE9", "UTF-8", "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + znUtf16ToUtf8(c.value));
        const std::string bytes = Print(
            [&](xercesc::DOMDocument* d) { SetAttribute(AppendElement(d, u"KWF3"), u"v", c.value); },
            c.encoding);
        EXPECT_EQ(bytes, "<?xml version=\"1.0\" encoding=\"" + c.declared + "\" ?>\r\n<KWF3 v=\"" +
                             c.bytes + "\"/>\r\n");
        const std::unique_ptr<Document> read = Document::Parse(bytes);
        EXPECT_EQ(znKWF3::Attribute(read->Root(), u"v"), c.value);
    }
}

}  // namespace

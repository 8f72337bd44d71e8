// The printer of KWF3 documents: the exact bytes of a file (declaration, CR LF, one TAB a
// level, "/>" for childless elements, texts one level deeper and indented again after
// their line feeds), the escapes that keep every value intact through a reader, and the
// encodings: UTF-8, or the environment's code page with character references for what it
// lacks. Every printed file is read back by the document parser.
#include "znKWF3Printer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "znKWF3Document.h"
#include "znTextCodec.h"

namespace {

using znKWF3::Document;
using znKWF3::OutDocument;
using znKWF3::OutElement;

const std::string kUtf8Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";

std::string Print(const std::function<void(OutDocument&)>& build,
                  const char* encoding = "UTF-8") {
    OutDocument document;
    build(document);
    return znKWF3::PrintDocument(document, encoding);
}

TEST(KWF3PrinterTest, ExactBytes) {
    struct Case {
        const char* name;
        std::function<void(OutDocument&)> build;
        std::string body;  // after the declaration
    };
    const Case cases[] = {
        {"no element", [](OutDocument&) {}, ""},
        {"childless root", [](OutDocument& d) { d.Root(u"KWF3"); }, "<KWF3/>\r\n"},
        {"attributes in name order, a later value replacing an earlier",
         [](OutDocument& d) {
             OutElement* root = d.Root(u"KWF3");
             root->Set(u"scale", "3");
             root->Set(u"precision", "double");
             root->Set(u"Id", "a");
             root->Set(u"scale", "2");
         },
         "<KWF3 Id=\"a\" precision=\"double\" scale=\"2\"/>\r\n"},
        {"a TAB per level, texts one deeper",
         [](OutDocument& d) {
             OutElement* shell = d.Root(u"KWF3")->Append(u"Shell");
             shell->Set(u"Type", "SS_POLYGON");
             shell->Append(u"XYZ")->AppendText("0 0 0,\n1 0 0,\n1 1 0\n");
             shell->Append(u"Faces")->Append(u"Face");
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
         [](OutDocument& d) { d.Root(u"A")->AppendText("abc"); }, "<A>\r\n\tabc</A>\r\n"},
        {"an empty text",
         [](OutDocument& d) { d.Root(u"A")->AppendText(""); }, "<A>\r\n\t</A>\r\n"},
        {"a child moved last and one taken out",
         [](OutDocument& d) {
             OutElement* root = d.Root(u"R");
             OutElement* a = root->Append(u"A");
             OutElement* b = root->Append(u"B");
             OutElement* c = d.NewElement(u"C");
             root->AppendChild(c);
             root->AppendChild(a);
             root->Remove(b);
             c->Append(u"D");
         },
         "<R>\r\n\t<C>\r\n\t\t<D/>\r\n\t</C>\r\n\t<A/>\r\n</R>\r\n"},
        {"attribute escapes",
         [](OutDocument& d) { d.Root(u"A")->Set(u"v", "a&b<c>\"d\te\nf\rg'h"); },
         "<A v=\"a&amp;b&lt;c&gt;&quot;d&#9;e&#10;f&#13;g'h\"/>\r\n"},
        {"text escapes",
         [](OutDocument& d) { d.Root(u"A")->AppendText("a&b<c>\"d\re\n"); },
         "<A>\r\n\ta&amp;b&lt;c&gt;\"d&#13;e\r\n</A>\r\n"},
        {"characters XML has no place for",
         [](OutDocument& d) {
             d.Root(u"A")->Set(u"v", std::u16string(u"a\x01z\xD800q\xFFFF"));
         },
         "<A v=\"a\xEF\xBF\xBDz\xEF\xBF\xBDq\xEF\xBF\xBD\"/>\r\n"},
        {"bytes that are not UTF-8, and a character beyond 16 bits",
         [](OutDocument& d) {
             d.Root(u"A")->Set(u"v", std::string("\xC3(\xED\xA0\x80\xF0\x9F\x98\x80\xE9"));
         },
         "<A v=\"\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xF0\x9F\x98\x80\xEF\xBF\xBD\"/>\r\n"},
        {"a name of the program, as UTF-8 or as an older writer's Shift_JIS",
         [](OutDocument& d) {
             OutElement* root = d.Root(u"A");
             root->SetText(u"u", "\xC3\xA9");
             root->SetText(u"v", "\x97\xA7\x95\xFB");
         },
         "<A u=\"\xC3\xA9\" v=\"\xE7\xAB\x8B\xE6\x96\xB9\"/>\r\n"},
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
                [&](OutDocument& d) {
                    OutElement* root = d.Root(u"KWF3");
                    root->Set(u"v", value);
                    root->Append(u"T")->AppendText(znUtf16ToUtf8(value + u"\n"));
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
        const std::string bytes =
            Print([&](OutDocument& d) { d.Root(u"KWF3")->Set(u"v", c.value); }, c.encoding);
        EXPECT_EQ(bytes, "<?xml version=\"1.0\" encoding=\"" + c.declared + "\" ?>\r\n<KWF3 v=\"" +
                             c.bytes + "\"/>\r\n");
        const std::unique_ptr<Document> read = Document::Parse(bytes);
        EXPECT_EQ(znKWF3::Attribute(read->Root(), u"v"), c.value);
    }
}

// A large document reaches the sink in several pieces that join into the whole file, in
// every encoding; a sink that refuses a piece ends the printing, reported as a failure.
TEST(KWF3PrinterTest, PiecesMakeTheWholeAndARefusalStops) {
    OutDocument document;
    OutElement* faces = document.Root(u"KWF3")->Append(u"Faces");
    for (int i = 0; i < 20000; ++i) {
        OutElement* face = faces->Append(u"Face");
        face->SetInt(u"ix", i);
        face->SetText(u"Id", "\xE7\xAB\x8B");
    }
    for (const char* encoding : {"UTF-8", "Shift_JIS"}) {
        SCOPED_TRACE(encoding);
        const std::string whole = znKWF3::PrintDocument(document, encoding);
        std::string joined;
        int pieces = 0;
        EXPECT_TRUE(znKWF3::PrintDocument(document, encoding, [&](std::string_view piece) {
            joined += piece;
            ++pieces;
            return true;
        }));
        EXPECT_EQ(joined, whole);
        EXPECT_GT(pieces, 2);

        int calls = 0;
        EXPECT_FALSE(znKWF3::PrintDocument(document, encoding, [&](std::string_view) {
            return ++calls < 2;
        }));
        EXPECT_EQ(calls, 2);
    }
}

}  // namespace

#include "znKWF3Printer.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>

#include <string_view>

#include "znKWF3Document.h"
#include "znTextCodec.h"

namespace znKWF3 {

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";
constexpr char16_t kReplacement = u'\xFFFD';

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

std::u16string_view Value(const XMLCh* text) {
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

// The document as UTF-16 text after its declaration; converted to the encoding at the end.
class Printer {
  public:
    // The children of top (a document or an element), at depth.
    void Children(const xercesc::DOMNode* top, int depth) {
        const xercesc::DOMNode* node = top->getFirstChild();
        // Without recursion: a tree may be deeper than the stack.
        while (node != nullptr) {
            if (Open(node, depth)) {
                node = node->getFirstChild();
                ++depth;
                continue;
            }
            while (node->getNextSibling() == nullptr) {
                node = node->getParentNode();
                --depth;
                if (node == top) return;
                Close(node, depth);
            }
            node = node->getNextSibling();
        }
    }

    const std::u16string& Text() const { return out_; }

  private:
    // Prints a node, or the start of one whose children come next (then true).
    bool Open(const xercesc::DOMNode* node, int depth) {
        switch (node->getNodeType()) {
            case xercesc::DOMNode::ELEMENT_NODE: {
                Tabs(depth);
                out_ += u'<';
                out_ += Value(node->getNodeName());
                Attributes(static_cast<const xercesc::DOMElement*>(node));
                if (node->hasChildNodes()) {
                    out_ += u'>';
                    out_ += kLineEnd;
                    return true;
                }
                out_ += u"/>";
                out_ += kLineEnd;
                return false;
            }
            case xercesc::DOMNode::TEXT_NODE:
                PrintText(Value(node->getNodeValue()), depth, false);
                return false;
            case xercesc::DOMNode::CDATA_SECTION_NODE:
                out_ += u"<![CDATA[";
                Sanitized(Value(node->getNodeValue()));
                out_ += u"]]>";
                out_ += kLineEnd;
                return false;
            case xercesc::DOMNode::ENTITY_REFERENCE_NODE:
                return node->hasChildNodes();
            case xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE: {
                const auto* pi = static_cast<const xercesc::DOMProcessingInstruction*>(node);
                out_ += u"<?";
                out_ += Value(pi->getTarget());
                out_ += u' ';
                PrintText(Value(pi->getData()), 0, false);
                out_ += u"?>";
                out_ += kLineEnd;
                return false;
            }
            case xercesc::DOMNode::COMMENT_NODE:
                out_ += u"<!--";
                Sanitized(Value(node->getNodeValue()));
                out_ += u"-->";
                out_ += kLineEnd;
                return false;
            default:
                return false;
        }
    }

    // Ends a node whose children have been printed.
    void Close(const xercesc::DOMNode* node, int depth) {
        if (node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) return;
        Tabs(depth);
        out_ += u"</";
        out_ += Value(node->getNodeName());
        out_ += u'>';
        out_ += kLineEnd;
    }

    void Attributes(const xercesc::DOMElement* element) {
        const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
        if (attributes == nullptr) return;
        const XMLSize_t n = attributes->getLength();
        for (XMLSize_t i = 0; i < n; ++i) {
            const xercesc::DOMNode* attribute = attributes->item(i);
            const std::u16string_view name = Value(attribute->getNodeName());
            if (name == kZnIDAttr || name == kZnIXAttr) continue;
            out_ += u' ';
            out_ += name;
            out_ += u"=\"";
            PrintText(Value(attribute->getNodeValue()), 0, true);
            out_ += u'"';
        }
    }

    void Tabs(int depth) { out_.append(static_cast<std::size_t>(depth), u'\t'); }

    // A text at depth, or an attribute value.
    void PrintText(std::u16string_view text, int depth, bool attribute) {
        Tabs(depth);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            switch (c) {
                case u'&': out_ += u"&amp;"; continue;
                case u'<': out_ += u"&lt;"; continue;
                case u'>': out_ += u"&gt;"; continue;
                case u'\r': out_ += u"&#13;"; continue;
                case u'"':
                    if (attribute) {
                        out_ += u"&quot;";
                        continue;
                    }
                    break;
                case u'\t':
                    if (attribute) {
                        out_ += u"&#9;";
                        continue;
                    }
                    break;
                case u'\n':
                    if (attribute) {
                        out_ += u"&#10;";
                        continue;
                    }
                    out_ += kLineEnd;
                    if (i + 1 < text.size()) Tabs(depth);
                    continue;
                default: break;
            }
            i = Character(text, i);
        }
    }

    // Text that is printed as it is, but for characters XML does not allow.
    void Sanitized(std::u16string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            i = Character(text, i);
    }

    // Appends the character at i (a surrogate pair whole) and returns the index of its
    // last unit.
    std::size_t Character(std::u16string_view text, std::size_t i) {
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            out_ += c;
            out_ += text[i + 1];
            return i + 1;
        }
        const bool allowed = c == u'\t' || c == u'\n' || c == u'\r' ||
                             (c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c <= 0xFFFD);
        out_ += allowed ? c : kReplacement;
        return i;
    }

    std::u16string out_;
};

bool IsUtf8Name(std::string_view name) {
    if (name.size() != 5) return false;
    const std::string_view lower = "utf-8";
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a')
                                                        : name[i];
        if (c != lower[i]) return false;
    }
    return true;
}

// Whether the converter writes the characters of markup as their ASCII bytes, so that
// the declaration and the converted text make one file.
bool WritesAsciiAsItself(znTextCodec& codec) {
    std::u16string ascii;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        ascii += c;
    ascii += u"\t\r\n";
    std::string bytes;
    if (!codec.EncodeExact(ascii, bytes) || bytes.size() != ascii.size()) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) != ascii[i]) return false;
    }
    return true;
}

std::string Declaration(std::string_view encoding) {
    std::string line = "<?xml version=\"1.0\" encoding=\"";
    line += encoding;
    line += "\" ?>\r\n";
    return line;
}

}  // namespace

std::string PrintDocument(const xercesc::DOMNode* document, const char* encoding) {
    Printer printer;
    printer.Children(document, 0);
    const std::string_view name = encoding != nullptr ? encoding : "";
    if (!IsUtf8Name(name)) {
        znTextCodec codec(encoding);
        if (codec.IsOpen() && WritesAsciiAsItself(codec)) {
            std::string bytes = Declaration(name);
            codec.Encode(printer.Text(), bytes);
            return bytes;
        }
    }
    const char* const utf8 = IsUtf8Name(name) ? encoding : "UTF-8";
    return Declaration(utf8) + znUtf16ToUtf8(printer.Text());
}

}  // namespace znKWF3

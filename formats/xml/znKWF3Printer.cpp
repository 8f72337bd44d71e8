#include "znKWF3Printer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "znKWF3Numbers.h"
#include "znTextCodec.h"

namespace znKWF3 {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// How much text the printer gathers before it hands a piece to the sink: large enough
// that a piece costs the sink little, small enough to stay in the cache.
constexpr std::size_t kPieceBytes = std::size_t{64} << 10;
// Values are taken from blocks of this size; one larger than a quarter of a block has
// one of its own.
constexpr std::size_t kByteBlock = std::size_t{1} << 20;

}  // namespace

// ---- the tree ---------------------------------------------------------------------------

std::optional<std::string_view> OutElement::Find(const char16_t* name) const {
    const std::u16string_view key(name);
    for (const OutAttribute* at = attributes_; at != nullptr; at = at->next) {
        if (at->name == name || key == at->name) return at->value;
    }
    return std::nullopt;
}

void OutElement::Set(const char16_t* name, std::string_view value) {
    const std::u16string_view key(name);
    // The list stays in name order: the new one goes where link points.
    OutAttribute** link = &attributes_;
    // Names are the format's constants: the same name is usually the same pointer.
    while (*link != nullptr && (*link)->name != name && std::u16string_view((*link)->name) < key)
        link = &(*link)->next;
    const std::string_view kept = document_->Keep(value);
    if (*link != nullptr && ((*link)->name == name || key == (*link)->name)) {
        (*link)->value = kept;
        return;
    }
    *link = document_->attributes_.Make(OutAttribute{name, kept, *link});
}

void OutElement::Set(const char16_t* name, std::u16string_view value) {
    Set(name, std::string_view(znUtf16ToUtf8(value.substr(0, value.find(u'\0')))));
}

void OutElement::SetText(const char16_t* name, std::string_view text) {
    // Valid UTF-8 comes through as it is; anything else as the codec reads it.
    Set(name, std::u16string_view(znTextToUtf16(text)));
}

void OutElement::SetInt(const char16_t* name, int value) {
    char text[kNumberChars];
    Set(name, std::string_view(text, static_cast<std::size_t>(FormatInt(text, value))));
}

void OutElement::SetDouble(const char16_t* name, double value, bool doublePrecision) {
    char text[kNumberChars];
    Set(name, std::string_view(text, static_cast<std::size_t>(
                                         FormatDouble(text, value, doublePrecision))));
}

OutElement* OutElement::Append(const char16_t* name) {
    OutElement* element = document_->NewElement(name);
    element->parent_ = this;
    children_.push_back(element);
    return element;
}

void OutElement::AppendText(std::string text) {
    document_->texts_.push_back(std::move(text));
    Append(nullptr)->text_ = document_->texts_.back();
}

void OutElement::AppendChild(OutElement* child) {
    if (child->parent_ == this && !children_.empty() && children_.back() == child) return;
    child->Detach();
    child->parent_ = this;
    children_.push_back(child);
}

void OutElement::Remove(OutElement* child) {
    if (child->parent_ == this) child->Detach();
}

void OutElement::Detach() {
    if (parent_ == nullptr) return;
    std::vector<OutElement*>& siblings = parent_->children_;
    // A moved element is usually one of the last.
    const auto at = std::find(siblings.rbegin(), siblings.rend(), this);
    if (at != siblings.rend()) siblings.erase(std::next(at).base());
    parent_ = nullptr;
}

OutElement* OutElement::FirstChild(const char16_t* name) const {
    for (OutElement* child : children_) {
        if (!child->IsText() && (name == nullptr || std::u16string_view(child->Name()) == name))
            return child;
    }
    return nullptr;
}

OutDocument::OutDocument() = default;
OutDocument::~OutDocument() = default;

OutElement* OutDocument::NewElement(const char16_t* name) {
    return elements_.Make(this, name);
}

OutElement* OutDocument::Root(const char16_t* name) {
    if (root_ == nullptr) root_ = NewElement(name);
    return root_;
}

std::string_view OutDocument::Keep(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (bytes.size() > left_) {
        if (bytes.size() > kByteBlock / 4) {
            bytes_.push_back(std::unique_ptr<char[]>(new char[bytes.size()]));
            std::memcpy(bytes_.back().get(), bytes.data(), bytes.size());
            return std::string_view(bytes_.back().get(), bytes.size());
        }
        bytes_.push_back(std::unique_ptr<char[]>(new char[kByteBlock]));
        free_ = bytes_.back().get();
        left_ = kByteBlock;
    }
    std::memcpy(free_, bytes.data(), bytes.size());
    const std::string_view kept(free_, bytes.size());
    free_ += bytes.size();
    left_ -= bytes.size();
    return kept;
}

// ---- printing -----------------------------------------------------------------------------

namespace {

// The document as UTF-8 after its declaration, handed on in pieces.
class Printer {
  public:
    explicit Printer(const PrintSink& sink) : sink_(sink) { out_.reserve(kPieceBytes + 4096); }

    // The element, at the top, and everything below it.
    void Tree(const OutElement* top) {
        // Without recursion: a tree may be deeper than the stack.
        struct Open {
            const OutElement* element;
            std::size_t next;
        };
        std::vector<Open> path;
        if (!Start(top, 0)) return;
        path.push_back({top, 0});
        while (!path.empty() && !stopped_) {
            Open& open = path.back();
            const int depth = static_cast<int>(path.size());
            if (open.next == open.element->Children().size()) {
                End(open.element, depth - 1);
                path.pop_back();
                continue;
            }
            const OutElement* child = open.element->Children()[open.next++];
            if (child->IsText()) {
                PrintText(child->Text(), depth, false);
            } else if (Start(child, depth)) {
                path.push_back({child, 0});
            }
            if (out_.size() >= kPieceBytes) Flush();
        }
    }

    // Hands what is gathered to the sink; false once the sink has stopped the printing.
    bool Flush() {
        if (!stopped_ && !out_.empty()) stopped_ = !sink_(out_);
        out_.clear();
        return !stopped_;
    }

  private:
    // The start of an element: true when its children come next.
    bool Start(const OutElement* element, int depth) {
        Tabs(depth);
        out_ += '<';
        Name(element->Name());
        element->ForEachAttribute([this](const char16_t* name, std::string_view value) {
            out_ += ' ';
            Name(name);
            out_ += "=\"";
            PrintText(value, 0, true);
            out_ += '"';
        });
        if (element->Children().empty()) {
            out_ += "/>";
            out_ += kLineEnd;
            return false;
        }
        out_ += '>';
        out_ += kLineEnd;
        return true;
    }

    void End(const OutElement* element, int depth) {
        Tabs(depth);
        out_ += "</";
        Name(element->Name());
        out_ += '>';
        out_ += kLineEnd;
    }

    // The format's names are ASCII.
    void Name(const char16_t* name) {
        for (; *name != u'\0'; ++name)
            out_ += static_cast<char>(*name);
    }

    void Tabs(int depth) { out_.append(static_cast<std::size_t>(depth), '\t'); }

    // A text at depth, or an attribute value.
    void PrintText(std::string_view text, int depth, bool attribute) {
        Tabs(depth);
        std::size_t i = 0;
        while (i < text.size()) {
            // The run of bytes printed as they are.
            std::size_t plain = i;
            while (plain < text.size() && IsPlain(static_cast<unsigned char>(text[plain])))
                ++plain;
            out_.append(text.data() + i, plain - i);
            i = plain;
            if (i == text.size()) break;
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= 0x80) {
                i = Character(text, i);
                continue;
            }
            switch (c) {
                case '&': out_ += "&amp;"; break;
                case '<': out_ += "&lt;"; break;
                case '>': out_ += "&gt;"; break;
                case '\r': out_ += "&#13;"; break;
                case '"': out_ += attribute ? "&quot;" : "\""; break;
                case '\t': out_ += attribute ? "&#9;" : "\t"; break;
                case '\n':
                    if (attribute) {
                        out_ += "&#10;";
                        break;
                    }
                    out_ += kLineEnd;
                    if (i + 1 < text.size()) Tabs(depth);
                    break;
                default: out_ += kReplacement; break;
            }
            ++i;
        }
    }

    // The bytes printed as they are wherever they stand: ASCII but for control characters
    // and what markup escapes. Asked for every byte of the file, so a table answers.
    static bool IsPlain(unsigned char c) {
        static constexpr auto kPlain = [] {
            std::array<bool, 256> plain{};
            for (int b = 0x20; b < 0x80; ++b)
                plain[static_cast<std::size_t>(b)] = b != '&' && b != '<' && b != '>' && b != '"';
            return plain;
        }();
        return kPlain[c];
    }

    // Appends the UTF-8 character at i, or U+FFFD for one XML does not allow and for
    // bytes that are not UTF-8; returns the index after it.
    std::size_t Character(std::string_view text, std::size_t i) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        char32_t code = lead & (0x7F >> length);
        bool valid = length > 1 && lead < 0xF5 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (byte(i + k) & 0xC0) == 0x80;
            code = (code << 6) | (byte(i + k) & 0x3F);
        }
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= kLeast[length] && code <= 0x10FFFF &&
                !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            out_ += kReplacement;
            return i + 1;
        }
        if (code == 0xFFFE || code == 0xFFFF)
            out_ += kReplacement;
        else
            out_.append(text.data() + i, length);
        return i + length;
    }

    const PrintSink& sink_;
    std::string out_;
    bool stopped_ = false;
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

// The whole UTF-8 text of the tree.
std::string Utf8Text(const OutDocument& document) {
    std::string text;
    const PrintSink gather = [&](std::string_view piece) {
        text += piece;
        return true;
    };
    Printer printer(gather);
    if (document.Root() != nullptr) printer.Tree(document.Root());
    printer.Flush();
    return text;
}

}  // namespace

bool PrintDocument(const OutDocument& document, const char* encoding, const PrintSink& sink) {
    const std::string_view name = encoding != nullptr ? encoding : "";
    if (!IsUtf8Name(name)) {
        znTextCodec codec(encoding);
        if (codec.IsOpen() && WritesAsciiAsItself(codec)) {
            // Converted whole: a converter with shift states would write other bytes for
            // the text in pieces. Only names outside ASCII bring a file here.
            std::string bytes = Declaration(name);
            codec.Encode(znTextToUtf16(Utf8Text(document)), bytes);
            for (std::size_t at = 0; at < bytes.size(); at += kPieceBytes) {
                if (!sink(std::string_view(bytes).substr(at, kPieceBytes))) return false;
            }
            return true;
        }
    }
    if (!sink(Declaration(IsUtf8Name(name) ? name : "UTF-8"))) return false;
    Printer printer(sink);
    if (document.Root() != nullptr) printer.Tree(document.Root());
    return printer.Flush();
}

std::string PrintDocument(const OutDocument& document, const char* encoding) {
    std::string bytes;
    PrintDocument(document, encoding, [&](std::string_view piece) {
        bytes += piece;
        return true;
    });
    return bytes;
}

}  // namespace znKWF3

// The KWF3 writer's document and its printer: the exact bytes of a file.
//
// The writer builds its document once, top down, and prints it; nothing reads it back,
// so the tree is a small one of its own rather than the XML library's: names are the
// format's constants, values and texts are UTF-8 and printed straight to a sink in
// pieces, so that compression can run while the rest is printed.
//
// The declaration "<?xml version="1.0" encoding="<name>" ?>" comes first. Every line ends
// with CR LF. An element stands on a line of its own, indented by one TAB per level (the
// root at level 0), its attributes in the order of their names (as UTF-16 code units, as
// XML libraries keep them), closed by "/>" when it has no children; otherwise its
// children follow one level deeper and its end tag closes at its own indentation. A text
// is indented like its element's children and, after every line feed inside it but a
// last one, indented again.
//
// Escapes: "&", "<" and ">" everywhere; in attribute values also '"', TAB, LF and CR, which
// a reader would otherwise end or fold the value at; a CR in a text, which a reader would
// fold into the line feed. A character the encoding has no bytes for is written as a
// character reference. A character XML does not allow at all (a control character,
// U+FFFE, U+FFFF, or bytes that are not UTF-8) becomes U+FFFD, so that the file always
// reads back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace znKWF3 {

class OutDocument;

// An attribute of an element, one of a list in the order of their names.
struct OutAttribute {
    const char16_t* name;
    std::string_view value;
    OutAttribute* next;
};

// Things made one by one and dropped together, taken from blocks that never move.
template <class T>
class OutBlocks {
  public:
    template <class... Args>
    T* Make(Args&&... args) {
        if (blocks_.empty() || blocks_.back().size() == kBlock) {
            blocks_.emplace_back();
            blocks_.back().reserve(kBlock);
        }
        return &blocks_.back().emplace_back(std::forward<Args>(args)...);
    }

  private:
    static constexpr std::size_t kBlock = 4096;
    std::vector<std::vector<T>> blocks_;
};

// An element, or a text (no name) among an element's children. Made by its document,
// which owns it and the bytes of its values; names must outlive the document (the
// format's constants do).
class OutElement {
  public:
    const char16_t* Name() const { return name_; }
    bool IsText() const { return name_ == nullptr; }
    // The element holding this one; null at the top and once removed.
    OutElement* Parent() const { return parent_; }
    const std::vector<OutElement*>& Children() const { return children_; }
    // A text's UTF-8 content.
    std::string_view Text() const { return text_; }

    // The value of the attribute, or nothing when the element does not have it.
    std::optional<std::string_view> Find(const char16_t* name) const;
    // Sets the attribute (valid UTF-8), replacing an earlier value.
    void Set(const char16_t* name, std::string_view value);
    void Set(const char16_t* name, std::u16string_view value);
    // A text of the program: valid UTF-8 as it is, anything else decoded as Shift_JIS (a
    // name from an older writer), up to a first NUL.
    void SetText(const char16_t* name, std::string_view text);
    // The decimal text of value.
    void SetInt(const char16_t* name, int value);
    // A number in the document's precision.
    void SetDouble(const char16_t* name, double value, bool doublePrecision);
    // Calls fn(name, value) for each attribute, in the order of their names.
    template <class Fn>
    void ForEachAttribute(Fn&& fn) const;

    // A new element appended to this one.
    OutElement* Append(const char16_t* name);
    // A text (UTF-8) appended to this element.
    void AppendText(std::string text);
    // Makes child the last child of this element, taking it from where it was.
    void AppendChild(OutElement* child);
    // Takes child out; it is kept by the document, without a parent.
    void Remove(OutElement* child);

    // The first child element with that name (any name for null); null when there is
    // none.
    OutElement* FirstChild(const char16_t* name = nullptr) const;

    // For the document's blocks; elements are made through their document.
    OutElement(OutDocument* document, const char16_t* name) : document_(document), name_(name) {}

  private:
    void Detach();

    OutDocument* document_;
    const char16_t* name_;
    OutElement* parent_ = nullptr;
    std::vector<OutElement*> children_;
    // The first of the element's attributes, which are in the order of their names.
    OutAttribute* attributes_ = nullptr;
    std::string_view text_;
};

class OutDocument {
  public:
    OutDocument();
    ~OutDocument();
    OutDocument(const OutDocument&) = delete;
    OutDocument& operator=(const OutDocument&) = delete;

    // An element of the document that is not in the tree yet.
    OutElement* NewElement(const char16_t* name);
    // The element at the top, made the first time it is asked for.
    OutElement* Root(const char16_t* name);
    // The element at the top, or null.
    OutElement* Root() const { return root_; }

  private:
    friend class OutElement;

    // A copy of bytes that lives as long as the document.
    std::string_view Keep(std::string_view bytes);

    // Every element, attribute and value is one of many small ones made together and
    // dropped together: they are taken from blocks rather than one by one.
    OutBlocks<OutElement> elements_;
    OutBlocks<OutAttribute> attributes_;
    std::vector<std::unique_ptr<char[]>> bytes_;
    // Texts are few and long: each is kept as it was made.
    std::deque<std::string> texts_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
    OutElement* root_ = nullptr;
};

template <class Fn>
void OutElement::ForEachAttribute(Fn&& fn) const {
    for (const OutAttribute* at = attributes_; at != nullptr; at = at->next)
        fn(at->name, at->value);
}

// Receives the file piece by piece; false stops the printing.
using PrintSink = std::function<bool(std::string_view bytes)>;

// Prints the document declared in encoding to sink; false when the sink stopped it. An
// encoding no converter knows, or one that does not write plain ASCII as itself, gives
// a file declared "UTF-8".
bool PrintDocument(const OutDocument& document, const char* encoding, const PrintSink& sink);
// The same into one string.
std::string PrintDocument(const OutDocument& document, const char* encoding);

}  // namespace znKWF3

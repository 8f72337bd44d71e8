// KWF3 documents in memory: the XML tree that the reader takes apart, with the names of
// the format's elements and attributes (the writer's tree, znKWF3Printer.h, uses them too)
// and the small helpers every element reader uses on it.
//
// A document is read from bytes in memory, never from a name: the parser loads no
// external DTD, resolves no entity and refuses any document type declaration where it
// is declared (the format has none; a declaration is how entity bombs and external
// entities get in). Every parse error, an encoding the document's bytes do not follow
// and an encoding no converter knows make the document unreadable. The parser's memory
// is counted, and a parse that would take more than the limit fails as out of memory.
//
// Texts are UTF-16 here (the parser's XMLCh is char16_t); names inside the program are
// UTF-8 and cross with znTextToUtf16 and znUtf16ToUtf8.
#pragma once

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "XmlPlatform.h"
#include "znError.h"

struct znPlace;

namespace znKWF3 {

// ---- names of the format --------------------------------------------------------------

// Elements.
inline constexpr char16_t kRootElement[] = u"KWF3";
inline constexpr char16_t kGroupElement[] = u"Group";
inline constexpr char16_t kShellElement[] = u"Shell";
inline constexpr char16_t kCrdSysElement[] = u"CrdSys";
inline constexpr char16_t kMaterialsElement[] = u"Materials";
inline constexpr char16_t kTexturesElement[] = u"Textures";
inline constexpr char16_t kLinksElement[] = u"Links";
inline constexpr char16_t kEnvironmentElement[] = u"Environment";
inline constexpr char16_t kBinariesElement[] = u"Binaries";

// Attributes.
inline constexpr char16_t kPrecisionAttr[] = u"precision";
inline constexpr char16_t kDoubleValue[] = u"double";
inline constexpr char16_t kScaleAttr[] = u"scale";
inline constexpr char16_t kIdAttr[] = u"Id";
inline constexpr char16_t kRefAttr[] = u"Ref";
// Bookkeeping of one read: never written, and removed from a document read before the
// reader stamps its own.
inline constexpr char16_t kZnIDAttr[] = u"ZnID";
inline constexpr char16_t kZnIXAttr[] = u"ZnIX";
// Transform attributes, of groups, the coordinate system and texture projections; a
// scale is kScaleAttr.
inline constexpr char16_t kMatrixAttr[] = u"matrix";
inline constexpr char16_t kTranslationAttr[] = u"translation";
inline constexpr char16_t kRotationAttr[] = u"rotation";
inline constexpr char16_t kOriginAttr[] = u"origin";
inline constexpr char16_t kXAxisAttr[] = u"x-axis";
inline constexpr char16_t kYAxisAttr[] = u"y-axis";
inline constexpr char16_t kZAxisAttr[] = u"z-axis";
inline constexpr char16_t kProjectionAttr[] = u"prjType";

// The most attributes one element of a document may carry. No element of the format has
// more than about twenty (the whole format names fewer than eighty); a document with a
// wider element is refused while it is parsed.
inline constexpr std::size_t kMostAttributes = 64;

// ---- the library's exceptions -----------------------------------------------------------

// Runs work and turns what the XML library throws into znErrors: running out of memory
// into znErrNoMemory (unit, noMemoryLine), anything else into Failure (unit, line). Only
// while the library is up (a Document or an XmlPlatformUse lives): its exceptions hold
// memory of the library's.
template <class Failure, class Work>
auto CatchXmlErrors(const char* unit, int line, int noMemoryLine, Work&& work)
    -> decltype(work()) {
    try {
        return work();
    } catch (const xercesc::OutOfMemoryException&) {
        throw znErrNoMemory(unit, noMemoryLine);
    } catch (const xercesc::XMLException&) {
        throw Failure(unit, line);
    } catch (const xercesc::DOMException&) {
        throw Failure(unit, line);
    } catch (const xercesc::SAXException&) {
        throw Failure(unit, line);
    }
}

// ---- the parser's memory ----------------------------------------------------------------

// The most memory, in bytes, that one document (with its parser while it parses) takes:
// unlimited unless changed. Tests lower it to reach the parser's running out of memory.
std::size_t XmlMemoryLimit();
void SetXmlMemoryLimit(std::size_t bytes);

// ---- table elements ---------------------------------------------------------------------

// A Material, Texture or Link element of a document, as the scene-table passes read it:
// an element of the tree, or one the parse set aside (an empty definition, which the
// tree would hold at several times its size; see Document::TableMode). Its index is
// the reader's ZnIX stamp: an attribute on an element of the tree, a number beside the
// attributes of one set aside. A handle, copied freely while its document lives.
class TableElement {
  public:
    struct Aside;

    explicit TableElement(xercesc::DOMElement* element) : element_(element) {}
    explicit TableElement(Aside* aside) : aside_(aside) {}

    // The element's name (Material, Texture or Link for one set aside).
    const char16_t* Name() const;
    // The value of the attribute, or null when the element does not have it.
    const char16_t* Find(const char16_t* name) const;
    // The index stamped on the element, 0 when none; the stamp.
    int Index() const;
    void SetIndex(int index);
    // The line of the document where the element stands.
    int Line() const;
    // The element in the tree; null for one set aside.
    xercesc::DOMElement* InTree() const { return element_; }

  private:
    xercesc::DOMElement* element_ = nullptr;
    Aside* aside_ = nullptr;
};

// ---- documents --------------------------------------------------------------------------

class Document {
  public:
    // What a parse does with the table elements. kInTree: every element is in the tree.
    // kAside: a Material, Texture or Link element that is empty, has no Ref and is a child
    // of a Materials, Textures or Links element is kept aside (with its attributes, less
    // ZnID and ZnIX) instead of in the tree, every table element is listed (see
    // TableElementAt), and a text of nothing but white space that would begin a text node
    // is not kept: between elements it is layout, and no reader of a text tells a text of
    // white space from none.
    enum class TableMode { kInTree, kAside };

    // The document in bytes, in the encoding it declares (UTF-8 without a declaration,
    // UTF-16 after its byte-order mark). znErrFileNoRead when the bytes are not one
    // well-formed document, hold a document type declaration or an element of more than
    // kMostAttributes attributes, or do not follow their encoding; znErrNoMemory when the
    // parse runs out of memory (what is kept aside counts against the limit too). Each
    // refusal notes its words for the read's refusal (znReadRefusal.h), with the line
    // where the parser stopped and the parser's own message.
    static std::unique_ptr<Document> Parse(std::string_view bytes,
                                           TableMode tables = TableMode::kInTree);

    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    xercesc::DOMDocument* Dom() const { return dom_; }

    // The first node at the top level that is an element named KWF3, or null.
    xercesc::DOMElement* Root() const;
    // The first element at the top level, whatever its name, or null.
    xercesc::DOMElement* TopElement() const;

    // The line of the document where an element of its tree stands (where its start tag
    // ends); 0 for a node that is no element of this document's tree. Meant for refusals:
    // it walks the tree up to the element.
    int LineOf(const xercesc::DOMNode* element) const;
    // The document of an element of a parsed document's tree, or null.
    static const Document* Of(const xercesc::DOMNode* node);

    // Takes ZnID and ZnIX off every element: the stamps of a read are the reader's own.
    void RemoveBookkeeping();

    // Parsed with TableMode::kAside: the Material, Texture and Link elements below the
    // document's element, in document order, in the tree or aside. None otherwise.
    std::size_t TableElementCount() const;
    TableElement TableElementAt(std::size_t i) const;

    // The first Group element in document order whose Id is exactly id, or null. The
    // Group elements are listed once, when this is first asked; later changes to the
    // document are not seen.
    xercesc::DOMElement* GroupById(std::u16string_view id);

  private:
    class Memory;
    class TablesAside;
    class Lines;

    Document();

    // The library outlives everything below, and the memory what is kept in it.
    XmlPlatformUse use_;
    std::unique_ptr<Memory> memory_;
    std::unique_ptr<TablesAside> aside_;
    std::unique_ptr<Lines> lines_;
    xercesc::DOMDocument* dom_ = nullptr;
    std::unordered_map<std::u16string, xercesc::DOMElement*> groupsById_;
    bool groupsListed_ = false;
};

// ---- helpers on elements ----------------------------------------------------------------

// Whether node is an element with exactly that name.
bool IsElement(const xercesc::DOMNode* node, const char16_t* name);

// The first child element of node, and the next element after one, with that name (any
// name for null); null when there is none.
xercesc::DOMElement* FirstChildElement(const xercesc::DOMNode* node,
                                       const char16_t* name = nullptr);
xercesc::DOMElement* NextSiblingElement(const xercesc::DOMNode* node,
                                        const char16_t* name = nullptr);

// The value of the attribute, or null when the element does not have it.
const char16_t* FindAttribute(const xercesc::DOMElement* element, const char16_t* name);
inline const char16_t* FindAttribute(const TableElement& element, const char16_t* name) {
    return element.Find(name);
}
// The value of the attribute; empty when the element does not have it.
std::u16string_view Attribute(const xercesc::DOMElement* element, const char16_t* name);
std::u16string_view Attribute(const TableElement& element, const char16_t* name);
// The same as UTF-8 text.
std::string AttributeUtf8(const xercesc::DOMElement* element, const char16_t* name);
std::string AttributeUtf8(const TableElement& element, const char16_t* name);

// The text of the element's first child when that is a text, else empty.
std::u16string_view FirstChildText(const xercesc::DOMElement* element);

// Sets the attribute to the decimal text of value, replacing an earlier value: the
// reader's stamps.
void SetIntAttribute(xercesc::DOMElement* element, const char16_t* name, int value);

// ---- places of a document in a refusal (znReadPlace) -------------------------------------

// An element of a parsed document's tree (a DOMElement), "Face element" at its line; no
// place for null.
znPlace ElementPlace(const void* element);
// A table element (a TableElement), in the tree or set aside, the same way.
znPlace TableElementPlace(const void* element);

}  // namespace znKWF3

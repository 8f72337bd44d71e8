#include "znKWF3Document.h"

#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <atomic>
#include <limits>
#include <new>

#include "znError.h"
#include "znKWF3Numbers.h"
#include "znXmlText.h"

namespace znKWF3 {

namespace {

constexpr const char* kReadUnit = "znFileKWF3Read";
constexpr const char* kWriteUnit = "znFileKWF3Write";
constexpr int kLineParseError = 1210;
constexpr int kLineDoctype = 1212;
constexpr int kLineParseException = 1214;
constexpr int kLineParseNoMemory = 1216;
constexpr int kLineWideElement = 1218;
constexpr int kLineCreateNoMemory = 1220;

std::atomic<std::size_t> g_memoryLimit{std::numeric_limits<std::size_t>::max()};

// Thrown out of the parser where a document type declaration begins.
struct DoctypeRefused {};
// Thrown out of the parser at an element with more than kMostAttributes attributes.
struct WideElementRefused {};

// The parser for KWF3 documents: no validation, no namespaces or schemas, no external
// DTD, no entity resolution, and no document type declaration at all. Refusing the
// declaration where it starts stops every entity expansion attack before any entity
// exists; the other switches keep the parser from reaching outside the bytes it is given
// whatever a later version defaults to.
class SafeParser : public xercesc::XercesDOMParser {
  public:
    explicit SafeParser(xercesc::MemoryManager* memory)
        : xercesc::XercesDOMParser(nullptr, memory) {
        setValidationScheme(Val_Never);
        setDoNamespaces(false);
        setDoSchema(false);
        setLoadSchema(false);
        setLoadExternalDTD(false);
        setSkipDTDValidation(true);
        setDisableDefaultEntityResolution(true);
        setCreateEntityReferenceNodes(false);
        setCreateCommentNodes(false);
        setExitOnFirstFatalError(true);
    }

    void doctypeDecl(const xercesc::DTDElementDecl&, const XMLCh* const, const XMLCh* const,
                     const bool, const bool) override {
        throw DoctypeRefused();
    }

    // The tree keeps an element's attributes in a list it searches at every insert: an
    // element of hundreds of thousands would take the parse quadratic time, so it is
    // refused before any of them enters the tree.
    void startElement(const xercesc::XMLElementDecl& decl, const unsigned int urlId,
                      const XMLCh* const prefix,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes,
                      const XMLSize_t count, const bool isEmpty, const bool isRoot) override {
        if (count > kMostAttributes) throw WideElementRefused();
        xercesc::XercesDOMParser::startElement(decl, urlId, prefix, attributes, count, isEmpty,
                                               isRoot);
    }
};

// Counts the errors of a parse; the first fatal one also ends it.
class CountingErrors : public xercesc::ErrorHandler {
  public:
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException&) override { ++count_; }
    void fatalError(const xercesc::SAXParseException&) override { ++count_; }
    void resetErrors() override { count_ = 0; }
    int Count() const { return count_; }

  private:
    int count_ = 0;
};

}  // namespace

// Memory for one document and its parser, counted against the limit. Each block carries
// its size in front of it, so that freeing gives back exactly what was counted.
class Document::Memory : public xercesc::MemoryManager {
  public:
    explicit Memory(std::size_t limit) : limit_(limit) {}

    xercesc::MemoryManager* getExceptionMemoryManager() override {
        return xercesc::XMLPlatformUtils::fgMemoryManager;
    }

    void* allocate(XMLSize_t size) override {
        if (size > limit_ - used_ || size > std::numeric_limits<std::size_t>::max() - kHeader)
            throw xercesc::OutOfMemoryException();
        void* block = ::operator new(size + kHeader, std::nothrow);
        if (block == nullptr) throw xercesc::OutOfMemoryException();
        *static_cast<std::size_t*>(block) = size;
        used_ += size;
        return static_cast<char*>(block) + kHeader;
    }

    void deallocate(void* p) override {
        if (p == nullptr) return;
        void* block = static_cast<char*>(p) - kHeader;
        used_ -= *static_cast<std::size_t*>(block);
        ::operator delete(block);
    }

  private:
    // Keeps the blocks aligned as operator new aligns them.
    static constexpr std::size_t kHeader = alignof(std::max_align_t);

    std::size_t limit_;
    std::size_t used_ = 0;
};

std::size_t XmlMemoryLimit() {
    return g_memoryLimit.load();
}

void SetXmlMemoryLimit(std::size_t bytes) {
    g_memoryLimit.store(bytes);
}

Document::Document() : memory_(std::make_unique<Memory>(g_memoryLimit.load())) {}

Document::~Document() {
    if (dom_ != nullptr) dom_->release();
}

std::unique_ptr<Document> Document::Parse(std::string_view bytes) {
    std::unique_ptr<Document> document(new Document());
    try {
        CatchXmlErrors<znErrFileNoRead>(kReadUnit, kLineParseException, kLineParseNoMemory, [&] {
            SafeParser parser(document->memory_.get());
            CountingErrors errors;
            parser.setErrorHandler(&errors);
            const xercesc::MemBufInputSource source(
                reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), "kw3", false,
                document->memory_.get());
            parser.parse(source);
            if (errors.Count() > 0 || parser.getErrorCount() > 0)
                throw znErrFileNoRead(kReadUnit, kLineParseError);
            document->dom_ = parser.adoptDocument();
        });
    } catch (const DoctypeRefused&) {
        throw znErrFileNoRead(kReadUnit, kLineDoctype);
    } catch (const WideElementRefused&) {
        throw znErrFileNoRead(kReadUnit, kLineWideElement);
    }
    if (document->dom_ == nullptr) throw znErrFileNoRead(kReadUnit, kLineParseError);
    return document;
}

std::unique_ptr<Document> Document::Create() {
    std::unique_ptr<Document> document(new Document());
    static constexpr char16_t kCore[] = u"Core";
    CatchXmlErrors<znErrNoMemory>(kWriteUnit, kLineCreateNoMemory, kLineCreateNoMemory, [&] {
        xercesc::DOMImplementation* implementation =
            xercesc::DOMImplementationRegistry::getDOMImplementation(kCore);
        if (implementation != nullptr)
            document->dom_ = implementation->createDocument(document->memory_.get());
    });
    if (document->dom_ == nullptr) throw znErrNoMemory(kWriteUnit, kLineCreateNoMemory);
    return document;
}

xercesc::DOMElement* Document::Root() const {
    for (xercesc::DOMNode* node = dom_->getFirstChild(); node != nullptr;
         node = node->getNextSibling()) {
        if (IsElement(node, kRootElement)) return static_cast<xercesc::DOMElement*>(node);
    }
    return nullptr;
}

void Document::RemoveBookkeeping() {
    // Preorder without recursion: a document may nest its elements deeper than a stack.
    xercesc::DOMNode* node = dom_->getFirstChild();
    while (node != nullptr) {
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE && node->hasAttributes()) {
            auto* element = static_cast<xercesc::DOMElement*>(node);
            element->removeAttribute(kZnIDAttr);
            element->removeAttribute(kZnIXAttr);
        }
        if (xercesc::DOMNode* child = node->getFirstChild()) {
            node = child;
            continue;
        }
        while (node != nullptr && node->getNextSibling() == nullptr)
            node = node->getParentNode();
        if (node != nullptr) node = node->getNextSibling();
    }
}

xercesc::DOMElement* Document::GroupById(std::u16string_view id) {
    if (!groupsListed_) {
        groupsListed_ = true;
        const xercesc::DOMNodeList* groups = dom_->getElementsByTagName(kGroupElement);
        const XMLSize_t n = groups->getLength();
        for (XMLSize_t i = 0; i < n; ++i) {
            auto* group = static_cast<xercesc::DOMElement*>(groups->item(i));
            // The first element of an Id keeps it.
            if (const char16_t* value = FindAttribute(group, kIdAttr))
                groupsById_.emplace(value, group);
        }
    }
    const auto found = groupsById_.find(std::u16string(id));
    return found != groupsById_.end() ? found->second : nullptr;
}

// ---- helpers on elements ----------------------------------------------------------------

bool IsElement(const xercesc::DOMNode* node, const char16_t* name) {
    if (node == nullptr || node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) return false;
    return std::u16string_view(node->getNodeName()) == name;
}

xercesc::DOMElement* FirstChildElement(const xercesc::DOMNode* node, const char16_t* name) {
    if (node == nullptr) return nullptr;
    xercesc::DOMNode* child = node->getFirstChild();
    if (child == nullptr) return nullptr;
    if (child->getNodeType() == xercesc::DOMNode::ELEMENT_NODE &&
        (name == nullptr || IsElement(child, name)))
        return static_cast<xercesc::DOMElement*>(child);
    return NextSiblingElement(child, name);
}

xercesc::DOMElement* NextSiblingElement(const xercesc::DOMNode* node, const char16_t* name) {
    for (xercesc::DOMNode* next = node != nullptr ? node->getNextSibling() : nullptr;
         next != nullptr; next = next->getNextSibling()) {
        if (next->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) continue;
        if (name == nullptr || IsElement(next, name))
            return static_cast<xercesc::DOMElement*>(next);
    }
    return nullptr;
}

const char16_t* FindAttribute(const xercesc::DOMElement* element, const char16_t* name) {
    if (element == nullptr) return nullptr;
    const xercesc::DOMAttr* attribute = element->getAttributeNode(name);
    return attribute != nullptr ? attribute->getValue() : nullptr;
}

std::u16string_view Attribute(const xercesc::DOMElement* element, const char16_t* name) {
    const char16_t* value = FindAttribute(element, name);
    return value != nullptr ? std::u16string_view(value) : std::u16string_view();
}

std::string AttributeUtf8(const xercesc::DOMElement* element, const char16_t* name) {
    return znUtf16ToUtf8(Attribute(element, name));
}

std::u16string_view FirstChildText(const xercesc::DOMElement* element) {
    const xercesc::DOMNode* child = element != nullptr ? element->getFirstChild() : nullptr;
    if (child == nullptr || child->getNodeType() != xercesc::DOMNode::TEXT_NODE) return {};
    const char16_t* text = child->getNodeValue();
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

xercesc::DOMElement* AppendElement(xercesc::DOMNode* parent, const char16_t* name) {
    xercesc::DOMDocument* document = parent->getNodeType() == xercesc::DOMNode::DOCUMENT_NODE
                                         ? static_cast<xercesc::DOMDocument*>(parent)
                                         : parent->getOwnerDocument();
    xercesc::DOMElement* element = document->createElement(name);
    parent->appendChild(element);
    return element;
}

void AppendText(xercesc::DOMElement* element, std::u16string_view text) {
    const std::u16string terminated(text);
    element->appendChild(element->getOwnerDocument()->createTextNode(terminated.c_str()));
}

void SetAttribute(xercesc::DOMElement* element, const char16_t* name,
                  std::u16string_view value) {
    const std::u16string terminated(value);
    element->setAttribute(name, terminated.c_str());
}

void SetAttributeUtf8(xercesc::DOMElement* element, const char16_t* name,
                      std::string_view text) {
    element->setAttribute(name, znTextToUtf16(text).c_str());
}

namespace {

void SetAsciiAttribute(xercesc::DOMElement* element, const char16_t* name, const char* text,
                       int length) {
    char16_t value[kNumberChars];
    for (int i = 0; i < length; ++i)
        value[i] = static_cast<unsigned char>(text[i]);
    value[length] = u'\0';
    element->setAttribute(name, value);
}

}  // namespace

void SetIntAttribute(xercesc::DOMElement* element, const char16_t* name, int value) {
    char text[kNumberChars];
    SetAsciiAttribute(element, name, text, FormatInt(text, value));
}

void SetDoubleAttribute(xercesc::DOMElement* element, const char16_t* name, double value,
                        bool doublePrecision) {
    char text[kNumberChars];
    SetAsciiAttribute(element, name, text, FormatDouble(text, value, doublePrecision));
}

}  // namespace znKWF3

#include "znKWF3Document.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/framework/XMLEntityDecl.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "VlText.h"
#include "znError.h"
#include "znKWF3Numbers.h"
#include "znKWF3SceneNames.h"
#include "znReadRefusal.h"
#include "znTextCodec.h"

namespace znKWF3 {

namespace {

constexpr const char* kReadUnit = "znFileKWF3Read";
constexpr int kLineParseError = 1210;
constexpr int kLineDoctype = 1212;
constexpr int kLineParseException = 1214;
constexpr int kLineParseNoMemory = 1216;
constexpr int kLineWideElement = 1218;

std::atomic<std::size_t> g_memoryLimit{std::numeric_limits<std::size_t>::max()};

// Thrown out of the parser where a document type declaration begins, with its line.
struct DoctypeRefused {
    XMLFileLoc line;
};
// Thrown out of the parser at an element with more than kMostAttributes attributes, with
// its name and line.
struct WideElementRefused {
    std::string name;
    XMLFileLoc line;
};

// The documents alive, by their trees, for a refusal to find the lines of an element.
// Not the tree's own user data: a tree that has any calls its handlers on every change.
std::mutex g_documentsLock;
std::unordered_map<const xercesc::DOMDocument*, const Document*>& Documents() {
    static std::unordered_map<const xercesc::DOMDocument*, const Document*> documents;
    return documents;
}

int LineNumber(XMLFileLoc line) {
    return line > static_cast<XMLFileLoc>(INT_MAX) ? INT_MAX : static_cast<int>(line);
}

// Whether an apostrophe at text[i] opens or closes a quote of the parser's message ("tag
// 'X'"), rather than being one inside a word ("document's").
bool QuoteMark(const std::string& text, std::size_t i, bool opens) {
    if (opens ? i == 0 : i + 1 == text.size()) return true;
    const auto c = static_cast<unsigned char>(text[opens ? i - 1 : i + 1]);
    const bool wordChar = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                          (c >= 'a' && c <= 'z') || c >= 0x80;
    return !wordChar;
}

// A message of the parser as a refusal quotes it. A character it quotes from a broken text
// may be a control character, or half of a pair, that no line should show; and the text it
// quotes between apostrophes (a name, a run of the document) is cut as every quote of a
// file is (VlQuoteText), so that the message stays short and says where its quote ends.
std::string MessageText(const XMLCh* message) {
    std::u16string wide(message != nullptr ? message : u"");
    for (char16_t& c : wide) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c < 0xE000) || c == 0xFFFD)
            c = u'?';
    }
    const std::string text = znUtf16ToUtf8(wide);
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t open = text.find('\'', at);
        while (open != std::string::npos && !QuoteMark(text, open, true))
            open = text.find('\'', open + 1);
        if (open == std::string::npos) break;
        std::size_t close = text.find('\'', open + 1);
        while (close != std::string::npos && !QuoteMark(text, close, false))
            close = text.find('\'', close + 1);
        // An unclosed quote runs to the end of the message.
        const std::size_t end = close == std::string::npos ? text.size() : close;
        out.append(text, at, open + 1 - at);
        out += VlQuoteText(std::string_view(text).substr(open + 1, end - open - 1));
        out += '\'';
        at = end + 1;
    }
    if (at < text.size()) out.append(text, at);
    return out;
}

// The names of the elements that may be set aside, as the names they are kept under.
const char16_t* TableName(const XMLCh* name) {
    for (const char16_t* table : {kMaterialElement, kTextureElement, kLinkElement}) {
        if (std::u16string_view(name) == table) return table;
    }
    return nullptr;
}

// Whether node is a Materials, Textures or Links element: the children of those are read
// for their attributes alone. A definition elsewhere is also the reference of the element
// it is in, which looks for it among its children.
bool IsTableSection(const xercesc::DOMNode* node) {
    if (node == nullptr || node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) return false;
    const std::u16string_view name(node->getNodeName());
    return name == kMaterialsElement || name == kTexturesElement || name == kLinksElement;
}

bool HasAttribute(const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes, XMLSize_t count,
                  const char16_t* name) {
    for (XMLSize_t i = 0; i < count; ++i) {
        if (std::u16string_view(attributes.elementAt(i)->getQName()) == name) return true;
    }
    return false;
}

bool IsWhiteSpace(const XMLCh* chars, XMLSize_t length) {
    for (XMLSize_t i = 0; i < length; ++i) {
        const XMLCh c = chars[i];
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
    }
    return true;
}

// An attribute of an element set aside.
struct AsideAttribute {
    const char16_t* name;
    const char16_t* value;
};

// Containers of a document's bookkeeping, in the document's counted memory.
template <class T>
class CountedAllocator {
  public:
    using value_type = T;

    explicit CountedAllocator(xercesc::MemoryManager* memory) : memory_(memory) {}
    template <class U>
    CountedAllocator(const CountedAllocator<U>& other) : memory_(other.Memory()) {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw xercesc::OutOfMemoryException();
        return static_cast<T*>(memory_->allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) { memory_->deallocate(p); }

    xercesc::MemoryManager* Memory() const { return memory_; }
    template <class U>
    bool operator==(const CountedAllocator<U>& other) const {
        return memory_ == other.Memory();
    }

  private:
    xercesc::MemoryManager* memory_;
};

}  // namespace

// An element set aside: its name, its stamp, its line and its attributes, which follow it.
struct TableElement::Aside {
    const char16_t* name;
    int index;
    std::uint32_t count;
    int line;

    const AsideAttribute* Attributes() const {
        return reinterpret_cast<const AsideAttribute*>(this + 1);
    }
};

namespace {

// The table elements of one parse: the list in document order and the elements set aside,
// packed into large blocks of the document's counted memory. A tree element with two
// attributes costs several hundred bytes; one set aside costs its text and a few words.
class TableStore {
  public:
    explicit TableStore(xercesc::MemoryManager* memory)
        : memory_(memory), elements_(CountedAllocator<TableElement>(memory)) {}
    ~TableStore() {
        while (blocks_ != nullptr) {
            void* next = *static_cast<void**>(blocks_);
            memory_->deallocate(blocks_);
            blocks_ = next;
        }
    }
    TableStore(const TableStore&) = delete;
    TableStore& operator=(const TableStore&) = delete;

    void AddInTree(xercesc::DOMElement* element) { elements_.emplace_back(element); }

    void AddAside(const char16_t* name, const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes,
                  XMLSize_t count, int line) {
        // The stamps a file carries would pass for the reader's own.
        XMLSize_t kept = 0;
        for (XMLSize_t i = 0; i < count; ++i)
            kept += IsBookkeeping(attributes.elementAt(i)->getQName()) ? 0 : 1;
        void* room = Take(sizeof(TableElement::Aside) + kept * sizeof(AsideAttribute));
        auto* aside =
            new (room) TableElement::Aside{name, 0, static_cast<std::uint32_t>(kept), line};
        auto* out = reinterpret_cast<AsideAttribute*>(aside + 1);
        for (XMLSize_t i = 0; i < count; ++i) {
            const xercesc::XMLAttr* attribute = attributes.elementAt(i);
            if (IsBookkeeping(attribute->getQName())) continue;
            const char16_t* attributeName = Interned(attribute->getQName());
            new (out++) AsideAttribute{attributeName, Copy(attribute->getValue())};
        }
        elements_.emplace_back(aside);
    }

    std::size_t Count() const { return elements_.size(); }
    TableElement At(std::size_t i) const { return elements_[i]; }

  private:
    // Blocks hold the link to the next one in front of what they keep.
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 16;
    static constexpr std::size_t kAlign = alignof(void*);

    static bool IsBookkeeping(const XMLCh* name) {
        const std::u16string_view view(name);
        return view == kZnIDAttr || view == kZnIXAttr;
    }

    void* Take(std::size_t bytes) {
        bytes = (bytes + kAlign - 1) / kAlign * kAlign;
        if (bytes > left_) {
            const std::size_t size = std::max(kBlockBytes, bytes + kAlign);
            void* block = memory_->allocate(size);
            *static_cast<void**>(block) = blocks_;
            blocks_ = block;
            at_ = static_cast<char*>(block) + kAlign;
            left_ = size - kAlign;
        }
        void* taken = at_;
        at_ += bytes;
        left_ -= bytes;
        return taken;
    }

    const char16_t* Copy(const XMLCh* text) {
        const std::size_t length = std::char_traits<char16_t>::length(text);
        if (length >= std::numeric_limits<std::size_t>::max() / sizeof(char16_t) - kBlockBytes)
            throw xercesc::OutOfMemoryException();
        auto* copy = static_cast<char16_t*>(Take((length + 1) * sizeof(char16_t)));
        std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
        return copy;
    }

    // Attribute names recur on nearly every element: the recent ones are kept once.
    const char16_t* Interned(const XMLCh* name) {
        const std::u16string_view view(name);
        for (const char16_t* known : names_) {
            if (known != nullptr && view == known) return known;
        }
        const char16_t* copy = Copy(name);
        names_[nextName_] = copy;
        nextName_ = (nextName_ + 1) % names_.size();
        return copy;
    }

    xercesc::MemoryManager* memory_;
    void* blocks_ = nullptr;
    char* at_ = nullptr;
    std::size_t left_ = 0;
    std::array<const char16_t*, 32> names_{};
    std::size_t nextName_ = 0;
    std::deque<TableElement, CountedAllocator<TableElement>> elements_;
};

// One text as the scanner hands it over in pieces, kept in blocks of the document's
// counted memory that double in size, and given to the tree when the text ends. The tree
// grows a text by a quarter whenever a piece does not fit, copying it whole: fed the
// scanner's pieces of a million characters, a text of many megabytes took seconds; fed
// the blocks, it grows a few times only.
class PendingText {
  public:
    explicit PendingText(xercesc::MemoryManager* memory)
        : memory_(memory), pieces_(CountedAllocator<Piece>(memory)) {}
    ~PendingText() { Clear(); }
    PendingText(const PendingText&) = delete;
    PendingText& operator=(const PendingText&) = delete;

    bool Empty() const { return pieces_.empty(); }

    void Add(const XMLCh* chars, XMLSize_t length) {
        if (length > std::numeric_limits<std::size_t>::max() / sizeof(XMLCh) / 2 - length_ - 1)
            throw xercesc::OutOfMemoryException();
        while (length > 0) {
            if (pieces_.empty() || pieces_.back().length == pieces_.back().capacity) {
                const XMLSize_t capacity = std::max({kFirstBlock, length_, length});
                pieces_.push_back(Piece{nullptr, 0, capacity});
                pieces_.back().chars =
                    static_cast<XMLCh*>(memory_->allocate(capacity * sizeof(XMLCh)));
            }
            Piece& last = pieces_.back();
            const XMLSize_t n = std::min(length, last.capacity - last.length);
            std::memcpy(last.chars + last.length, chars, n * sizeof(XMLCh));
            last.length += n;
            length_ += n;
            chars += n;
            length -= n;
        }
    }

    // Hands the text to take(chars, length) block by block, each block freed once taken,
    // and forgets it.
    template <class Take>
    void Flush(Take&& take) {
        for (Piece& piece : pieces_) {
            take(piece.chars, piece.length);
            memory_->deallocate(piece.chars);
            piece.chars = nullptr;
        }
        Clear();
    }

  private:
    static constexpr XMLSize_t kFirstBlock = 4096;

    struct Piece {
        XMLCh* chars;
        XMLSize_t length;
        XMLSize_t capacity;
    };

    void Clear() {
        for (const Piece& piece : pieces_) {
            if (piece.chars != nullptr) memory_->deallocate(piece.chars);
        }
        pieces_.clear();
        length_ = 0;
    }

    xercesc::MemoryManager* memory_;
    std::vector<Piece, CountedAllocator<Piece>> pieces_;
    XMLSize_t length_ = 0;
};

// The lines of the elements of a tree in document order, in the document's counted memory.
class LineList {
  public:
    explicit LineList(xercesc::MemoryManager* memory)
        : lines_(CountedAllocator<int>(memory)) {}

    void Add(int line) { lines_.push_back(line); }
    // The line of the element at that place in document order; 0 past the list.
    int At(std::size_t index) const { return index < lines_.size() ? lines_[index] : 0; }

  private:
    std::vector<int, CountedAllocator<int>> lines_;
};

// The parser for KWF3 documents: no validation, no namespaces or schemas, no external
// DTD, no entity resolution, and no document type declaration at all. Refusing the
// declaration where it starts stops every entity expansion attack before any entity
// exists; the other switches keep the parser from reaching outside the bytes it is given
// whatever a later version defaults to. With a table store, table elements go to it as
// Document::TableMode::kAside says, and each text goes to the tree in one piece. Every
// element's line is kept, those of the tree in lines, those set aside beside them.
class SafeParser : public xercesc::XercesDOMParser {
  public:
    SafeParser(xercesc::MemoryManager* memory, TableStore* tables, LineList* lines)
        : xercesc::XercesDOMParser(nullptr, memory), tables_(tables), lines_(lines),
          text_(memory) {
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
        throw DoctypeRefused{Line()};
    }

    // The line the parser has reached.
    XMLFileLoc Line() const {
        const xercesc::Locator* at = getScanner()->getLocator();
        return at != nullptr ? at->getLineNumber() : 0;
    }

    // The tree keeps an element's attributes in a list it searches at every insert: an
    // element of hundreds of thousands would take the parse quadratic time, so it is
    // refused before any of them enters the tree.
    void startElement(const xercesc::XMLElementDecl& decl, const unsigned int urlId,
                      const XMLCh* const prefix,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes,
                      const XMLSize_t count, const bool isEmpty, const bool isRoot) override {
        if (count > kMostAttributes)
            throw WideElementRefused{znUtf16ToUtf8(decl.getFullName()), Line()};
        FlushText();
        const char16_t* table =
            tables_ != nullptr && !isRoot ? TableName(decl.getFullName()) : nullptr;
        if (table != nullptr && isEmpty && IsTableSection(fCurrentParent) &&
            !HasAttribute(attributes, count, kRefAttr)) {
            tables_->AddAside(table, attributes, count, LineNumber(Line()));
            // Text after it begins a node of its own, as after an element of the tree.
            setCurrentNode(fCurrentParent);
            return;
        }
        xercesc::XercesDOMParser::startElement(decl, urlId, prefix, attributes, count, isEmpty,
                                               isRoot);
        lines_->Add(LineNumber(Line()));
        if (table != nullptr)
            tables_->AddInTree(static_cast<xercesc::DOMElement*>(getCurrentNode()));
    }

    // Each text node costs a few hundred bytes; a file of one table entry a line would
    // hold more of them in its line ends than in its entries.
    void docCharacters(const XMLCh* const chars, const XMLSize_t length,
                       const bool cdataSection) override {
        if (tables_ == nullptr) {
            xercesc::XercesDOMParser::docCharacters(chars, length, cdataSection);
            return;
        }
        if (cdataSection) {
            FlushText();
            xercesc::XercesDOMParser::docCharacters(chars, length, true);
            return;
        }
        const xercesc::DOMNode* current = getCurrentNode();
        if (text_.Empty() && current != nullptr &&
            current->getNodeType() != xercesc::DOMNode::TEXT_NODE && IsWhiteSpace(chars, length))
            return;
        text_.Add(chars, length);
    }

    // Every other event of the content ends the text before it.
    void endElement(const xercesc::XMLElementDecl& decl, const unsigned int urlId,
                    const bool isRoot, const XMLCh* const prefix) override {
        FlushText();
        xercesc::XercesDOMParser::endElement(decl, urlId, isRoot, prefix);
    }
    void docComment(const XMLCh* const comment) override {
        FlushText();
        xercesc::XercesDOMParser::docComment(comment);
    }
    void docPI(const XMLCh* const target, const XMLCh* const data) override {
        FlushText();
        xercesc::XercesDOMParser::docPI(target, data);
    }
    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length,
                             const bool cdataSection) override {
        FlushText();
        xercesc::XercesDOMParser::ignorableWhitespace(chars, length, cdataSection);
    }
    void startEntityReference(const xercesc::XMLEntityDecl& decl) override {
        FlushText();
        xercesc::XercesDOMParser::startEntityReference(decl);
    }
    void endEntityReference(const xercesc::XMLEntityDecl& decl) override {
        FlushText();
        xercesc::XercesDOMParser::endEntityReference(decl);
    }
    void endDocument() override {
        FlushText();
        xercesc::XercesDOMParser::endDocument();
    }

  private:
    void FlushText() {
        text_.Flush([this](const XMLCh* chars, XMLSize_t length) {
            xercesc::XercesDOMParser::docCharacters(chars, length, false);
        });
    }

    TableStore* tables_;
    LineList* lines_;
    PendingText text_;
};

// Counts the errors of a parse, and keeps the first one's line and the parser's message
// for it; the first fatal one also ends the parse.
class CountingErrors : public xercesc::ErrorHandler {
  public:
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException& e) override { Keep(e); }
    void fatalError(const xercesc::SAXParseException& e) override { Keep(e); }
    void resetErrors() override { count_ = 0; }
    int Count() const { return count_; }

    // The first error in words: where it is and what the parser says of it.
    std::string First() const {
        std::string words = "the XML cannot be read at line " + std::to_string(line_);
        if (!message_.empty()) words += ": " + message_;
        return words;
    }

  private:
    void Keep(const xercesc::SAXParseException& e) {
        if (count_++ > 0) return;
        line_ = LineNumber(e.getLineNumber());
        message_ = MessageText(e.getMessage());
    }

    int count_ = 0;
    int line_ = 0;
    std::string message_;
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

class Document::TablesAside : public TableStore {
  public:
    using TableStore::TableStore;
};

class Document::Lines : public LineList {
  public:
    using LineList::LineList;
};

std::size_t XmlMemoryLimit() {
    return g_memoryLimit.load();
}

void SetXmlMemoryLimit(std::size_t bytes) {
    g_memoryLimit.store(bytes);
}

Document::Document() : memory_(std::make_unique<Memory>(g_memoryLimit.load())) {}

Document::~Document() {
    if (dom_ != nullptr) {
        {
            const std::lock_guard<std::mutex> hold(g_documentsLock);
            Documents().erase(dom_);
        }
        dom_->release();
    }
}

std::unique_ptr<Document> Document::Parse(std::string_view bytes, TableMode tables) {
    std::unique_ptr<Document> document(new Document());
    const auto refuse = [](std::string_view words, int line) {
        znRefuse<znErrFileNoRead>(kReadUnit, line, words);
    };
    try {
        CatchXmlErrors<znErrFileNoRead>(kReadUnit, kLineParseException, kLineParseNoMemory, [&] {
            if (tables == TableMode::kAside)
                document->aside_ = std::make_unique<TablesAside>(document->memory_.get());
            document->lines_ = std::make_unique<Lines>(document->memory_.get());
            SafeParser parser(document->memory_.get(), document->aside_.get(),
                              document->lines_.get());
            CountingErrors errors;
            parser.setErrorHandler(&errors);
            const xercesc::MemBufInputSource source(
                reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), "kw3", false,
                document->memory_.get());
            try {
                parser.parse(source);
            } catch (const xercesc::XMLException& e) {
                // An encoding no converter knows, and the like: the parser's words.
                std::string words = "the XML cannot be read at line " +
                                    std::to_string(LineNumber(parser.Line()));
                if (e.getMessage() != nullptr) words += ": " + MessageText(e.getMessage());
                znNoteRefusal(words);
                throw;
            }
            if (errors.Count() > 0 || parser.getErrorCount() > 0)
                refuse(errors.First(), kLineParseError);
            document->dom_ = parser.adoptDocument();
        });
    } catch (const DoctypeRefused& refused) {
        refuse("the document declares a document type at line " +
                   std::to_string(LineNumber(refused.line)) + ", which no KWF3 document has",
               kLineDoctype);
    } catch (const WideElementRefused& refused) {
        refuse("element \"" + VlQuoteText(refused.name) + "\" at line " +
                   std::to_string(LineNumber(refused.line)) + ": it carries more than " +
                   std::to_string(kMostAttributes) + " attributes",
               kLineWideElement);
    } catch (const znErrNoMemory&) {
        znNoteRefusal("the document needs more memory than a read may take");
        throw;
    }
    if (document->dom_ == nullptr) refuse("the file holds no XML document", kLineParseError);
    const std::lock_guard<std::mutex> hold(g_documentsLock);
    Documents().emplace(document->dom_, document.get());
    return document;
}

xercesc::DOMElement* Document::Root() const {
    for (xercesc::DOMNode* node = dom_->getFirstChild(); node != nullptr;
         node = node->getNextSibling()) {
        if (IsElement(node, kRootElement)) return static_cast<xercesc::DOMElement*>(node);
    }
    return nullptr;
}

xercesc::DOMElement* Document::TopElement() const {
    return FirstChildElement(dom_);
}

int Document::LineOf(const xercesc::DOMNode* element) const {
    if (element == nullptr || lines_ == nullptr) return 0;
    // Preorder without recursion, as the parse met the elements.
    std::size_t index = 0;
    const xercesc::DOMNode* node = dom_->getFirstChild();
    while (node != nullptr) {
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) {
            if (node == element) return lines_->At(index);
            ++index;
        }
        if (const xercesc::DOMNode* child = node->getFirstChild()) {
            node = child;
            continue;
        }
        while (node != nullptr && node->getNextSibling() == nullptr)
            node = node->getParentNode();
        if (node != nullptr) node = node->getNextSibling();
    }
    return 0;
}

const Document* Document::Of(const xercesc::DOMNode* node) {
    const xercesc::DOMDocument* dom = node != nullptr ? node->getOwnerDocument() : nullptr;
    const std::lock_guard<std::mutex> hold(g_documentsLock);
    const auto found = Documents().find(dom);
    return found != Documents().end() ? found->second : nullptr;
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

std::size_t Document::TableElementCount() const {
    return aside_ != nullptr ? aside_->Count() : 0;
}

TableElement Document::TableElementAt(std::size_t i) const {
    return aside_->At(i);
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

// ---- table elements -----------------------------------------------------------------------

const char16_t* TableElement::Name() const {
    return element_ != nullptr ? element_->getTagName() : aside_->name;
}

const char16_t* TableElement::Find(const char16_t* name) const {
    if (element_ != nullptr) return FindAttribute(element_, name);
    const AsideAttribute* attributes = aside_->Attributes();
    for (std::uint32_t i = 0; i < aside_->count; ++i) {
        if (std::u16string_view(attributes[i].name) == name) return attributes[i].value;
    }
    return nullptr;
}

int TableElement::Index() const {
    if (element_ == nullptr) return aside_->index;
    int value = 0;
    ReadIntList(Attribute(element_, kZnIXAttr), nullptr, &value, 1);
    return value;
}

int TableElement::Line() const {
    if (element_ == nullptr) return aside_->line;
    const Document* document = Document::Of(element_);
    return document != nullptr ? document->LineOf(element_) : 0;
}

void TableElement::SetIndex(int index) {
    if (element_ != nullptr) {
        SetIntAttribute(element_, kZnIXAttr, index);
    } else {
        aside_->index = index;
    }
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

std::u16string_view Attribute(const TableElement& element, const char16_t* name) {
    const char16_t* value = element.Find(name);
    return value != nullptr ? std::u16string_view(value) : std::u16string_view();
}

std::string AttributeUtf8(const xercesc::DOMElement* element, const char16_t* name) {
    return znUtf16ToUtf8(Attribute(element, name));
}

std::string AttributeUtf8(const TableElement& element, const char16_t* name) {
    return znUtf16ToUtf8(Attribute(element, name));
}

std::u16string_view FirstChildText(const xercesc::DOMElement* element) {
    const xercesc::DOMNode* child = element != nullptr ? element->getFirstChild() : nullptr;
    if (child == nullptr || child->getNodeType() != xercesc::DOMNode::TEXT_NODE) return {};
    const char16_t* text = child->getNodeValue();
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

void SetIntAttribute(xercesc::DOMElement* element, const char16_t* name, int value) {
    char text[kNumberChars];
    const int length = FormatInt(text, value);
    char16_t wide[kNumberChars];
    for (int i = 0; i < length; ++i)
        wide[i] = static_cast<unsigned char>(text[i]);
    wide[length] = u'\0';
    element->setAttribute(name, wide);
}

// ---- places ---------------------------------------------------------------------------------

namespace {

znPlace NamedPlace(const char16_t* name, int line) {
    return {znUtf16ToUtf8(name != nullptr ? name : u"") + " element", line, false};
}

}  // namespace

znPlace ElementPlace(const void* element) {
    const auto* e = static_cast<const xercesc::DOMElement*>(element);
    if (e == nullptr) return {};
    const Document* document = Document::Of(e);
    return NamedPlace(e->getTagName(), document != nullptr ? document->LineOf(e) : 0);
}

znPlace TableElementPlace(const void* element) {
    const auto& e = *static_cast<const TableElement*>(element);
    return NamedPlace(e.Name(), e.Line());
}

}  // namespace znKWF3

#include "VlVrmlPass1.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "VlLimits.h"

namespace {

using Record = VlTokenTree::Record;

constexpr std::uint32_t kNone = ~std::uint32_t{0};

// The texts of leaves that have no bytes of their own in the input.
constexpr char kComma[] = ",";
constexpr char kApostrophe[] = "'";
constexpr char kEmpty[] = "";
enum SideConstant : std::uint32_t { kCommaText, kApostropheText, kEmptyText, kSideConstants };

constexpr std::uint32_t KindBits(VlTokenKind kind) {
    return static_cast<std::uint32_t>(kind) << VlTokenTree::kKindShift;
}

constexpr char kOutOfMemoryText[] = "Out Of Memory.";

}  // namespace

// Builds the tree word by word. The groups still open are kept on a stack of their own,
// so that no nesting in a file can overflow the program's stack.
class VlVrmlPass1::Builder {
  public:
    Builder(VlVrmlPass1& pass, YsReadWordFile& reader, char* input)
        : pass_(pass), tree_(pass.tree_), reader_(reader), input_(input) {}

    void Build();
    // Ends the reading for good: groups still open are dropped, the message stays.
    void Stop(int status, const std::string& message);
    // Marks the last token of the top level.
    void Finish();

  private:
    struct OpenGroup {
        std::uint32_t index;
        std::uint32_t lastChild;
        VlTokenKind kind;
    };

    // Room for one more token; false when the heap has none.
    bool Reserve();
    std::uint32_t Append(std::uint32_t word, std::uint32_t bits);
    // Drops the tokens from index on.
    void Truncate(std::uint32_t index);
    std::uint32_t& LastOfList() { return open_.empty() ? topLast_ : open_.back().lastChild; }
    // The current list ended on closer ('\0' at the end of the input); false when the
    // reading ends with it.
    bool EndList(char closer);
    void SetMessage(const char* format, int line);

    VlVrmlPass1& pass_;
    VlTokenTree& tree_;
    YsReadWordFile& reader_;
    char* input_;
    std::vector<OpenGroup> open_;
    std::uint32_t topLast_ = kNone;
    Record* page_ = nullptr;  // the page that holds the next token
};

void VlVrmlPass1::Builder::SetMessage(const char* format, int line) {
    char text[256];
    std::snprintf(text, sizeof text, format, line);
    pass_.message_ = text;
}

bool VlVrmlPass1::Builder::Reserve() {
    const std::uint32_t count = tree_.count_;
    if (count % vl_limits::kTokensPerPage != 0) return true;
    const std::size_t page = count / vl_limits::kTokensPerPage;
    if (page == tree_.pages_.size()) {
        void* memory = pass_.heap_.Alloc(sizeof(Record) * vl_limits::kTokensPerPage);
        if (memory == nullptr) return false;
        tree_.pages_.push_back(static_cast<Record*>(memory));
    }
    page_ = tree_.pages_[page];
    return true;
}

std::uint32_t VlVrmlPass1::Builder::Append(std::uint32_t word, std::uint32_t bits) {
    const std::uint32_t index = tree_.count_++;
    page_[index % vl_limits::kTokensPerPage] = Record{word, bits};
    return index;
}

void VlVrmlPass1::Builder::Truncate(std::uint32_t index) {
    tree_.count_ = index;
    if (index % vl_limits::kTokensPerPage != 0)
        page_ = tree_.pages_[index / vl_limits::kTokensPerPage];
}

bool VlVrmlPass1::Builder::EndList(char closer) {
    while (!open_.empty()) {
        const OpenGroup group = open_.back();
        open_.pop_back();
        const bool closed = (group.kind == VlTokenKind::kList && closer == ']') ||
                            (group.kind == VlTokenKind::kBlock && closer == '}') ||
                            (group.kind == VlTokenKind::kString && closer == '"');
        if (closed) {
            if (group.lastChild != kNone) tree_.Mutable(group.lastChild).bits |= VlTokenTree::kLast;
            tree_.Mutable(group.index).word = tree_.count_ - group.index - 1;
            LastOfList() = group.index;
            return true;
        }
        const int line = static_cast<int>(tree_.At(group.index).bits & VlTokenTree::kLineMask);
        pass_.status_ = kSyntaxError;
        switch (group.kind) {
            case VlTokenKind::kList:
                SetMessage("']' is missing for '[' at %d", line);
                break;
            case VlTokenKind::kBlock:
                SetMessage("'}' is missing for '{' at %d", line);
                break;
            default:
                SetMessage("Open String at %d", line);
                break;
        }
        Truncate(group.index);
    }
    if (closer != '\0') SetMessage("Parentheses No Match at %d", reader_.GetLineNumber());
    return false;
}

void VlVrmlPass1::Builder::Stop(int status, const std::string& message) {
    if (!open_.empty()) Truncate(open_.front().index);
    open_.clear();
    pass_.status_ = status;
    pass_.message_ = message;
}

void VlVrmlPass1::Builder::Finish() {
    if (topLast_ != kNone && topLast_ < tree_.count_)
        tree_.Mutable(topLast_).bits |= VlTokenTree::kLast;
}

void VlVrmlPass1::Builder::Build() {
    VlLocalHeap& heap = pass_.heap_;
    for (;;) {
        const YsWord word = reader_.NextWord(vl_limits::kWordSize - 1);
        if (word.kind == YsWord::kEnd) {
            EndList('\0');
            return;
        }
        // Only delimiters open and close groups: a string whose content is "]" is text.
        const char single = word.kind == YsWord::kDelimiter ? word.delimiter : '\0';
        const bool inString = !open_.empty() && open_.back().kind == VlTokenKind::kString;
        if (single == ']' || single == '}' || (single == '"' && inString)) {
            if (!EndList(single)) return;
            continue;
        }
        if (!Reserve()) {
            Stop(kOutOfMemory, kOutOfMemoryText);
            return;
        }
        const std::uint32_t line = static_cast<std::uint32_t>(reader_.GetLineNumber());
        VlTokenKind group = VlTokenKind::kWord;
        if (single == '[') group = VlTokenKind::kList;
        if (single == '{') group = VlTokenKind::kBlock;
        if (single == '"') group = VlTokenKind::kString;
        if (group != VlTokenKind::kWord) {
            if (open_.size() >= static_cast<std::size_t>(vl_limits::kMaxNesting)) {
                char text[64];
                std::snprintf(text, sizeof text, "Nesting too deep at %u", line);
                Stop(kSyntaxError, text);
                return;
            }
            // Pushed first: a push that throws leaves no token behind.
            open_.push_back(OpenGroup{tree_.count_, kNone, group});
            Append(0, line | KindBits(group));
            continue;
        }
        std::uint32_t text;
        if (word.kind == YsWord::kDelimiter) {
            text = VlTokenTree::kSideText | (single == ',' ? kCommaText : kApostropheText);
        } else if (word.kind == YsWord::kEmptyString) {
            text = VlTokenTree::kSideText | kEmptyText;
        } else if (!word.cut) {
            // The byte after the word belongs to no later word: the text stays in place.
            input_[word.offset + word.length] = '\0';
            text = static_cast<std::uint32_t>(word.offset);
        } else {
            char* copy = static_cast<char*>(heap.Alloc(word.length + 1));
            if (copy == nullptr) {
                Stop(kOutOfMemory, kOutOfMemoryText);
                return;
            }
            std::memcpy(copy, input_ + word.offset, word.length);
            copy[word.length] = '\0';
            text = VlTokenTree::kSideText | static_cast<std::uint32_t>(tree_.side_.size());
            tree_.side_.push_back(copy);
        }
        LastOfList() = Append(text, line);
    }
}

VlVrmlPass1::VlVrmlPass1() {
    VlClassManager::RegisterRoot(classInfo_, kClassName);
}

int VlVrmlPass1::Run(YsReadWordFile& reader) {
    reader.EnableComments();
    reader_ = &reader;
    status_ = kOk;
    message_.clear();
    tree_.pages_.clear();
    tree_.count_ = 0;
    tree_.side_.clear();
    tree_.input_ = YsBuffer();

    YsReadChar& source = *reader.Source();
    if (!source.Load() || source.Size() > vl_limits::kMaxInputBytes) {
        status_ = kOutOfMemory;
        message_ = kOutOfMemoryText;
        source.TakeBuffer();
        return 1;
    }
    encoding_ = source.Encoding();
    Builder builder(*this, reader, source.Data());
    try {
        tree_.side_ = {kComma, kApostrophe, kEmpty};
        static_assert(kSideConstants == 3);
        builder.Build();
    } catch (const std::bad_alloc&) {
        builder.Stop(kOutOfMemory, kOutOfMemoryText);
    }
    builder.Finish();
    tree_.input_ = source.TakeBuffer();
    return tree_.count_ == 0 || status_ != kOk ? 1 : 0;
}

int VlIsNotCloseToken(const char* word) {
    if (word == nullptr) return 1;
    return std::strcmp(word, "]") == 0 || std::strcmp(word, "}") == 0 ? 0 : 1;
}

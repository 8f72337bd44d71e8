// The token tree of the first pass (VlVrmlPass1.h), as the second pass reads it.
//
// Every word of the text is a token with its text and line: a plain word is a leaf, and a
// bracketed list, a braced block and a quoted string are each one group token whose
// children are its contents (a string's children are the pieces of its content, whose
// texts joined give the content). Commas are leaves of their own with the text ",".
//
// VlToken is a small handle, passed by value: it names one token of a tree, or no token
// (the end of a list). Parsers keep one as their cursor and move it on with Next. Handles
// stay valid for as long as the first pass that made the tree.
#pragma once

#include <cstdint>
#include <vector>

#include "VlLimits.h"
#include "YsReadChar.h"

enum class VlTokenKind : std::uint8_t {
    kWord,    // a leaf
    kList,    // [ ... ], text "[]"
    kBlock,   // { ... }, text "{}"
    kString,  // " ... ", text of two double quotes
};

class VlTokenTree;

class VlToken {
  public:
    VlToken() = default;

    // False for no token.
    explicit operator bool() const { return tree_ != nullptr; }

    VlTokenKind Kind() const;
    bool IsGroup() const { return Kind() != VlTokenKind::kWord; }
    // The word, NUL-terminated; for a group its kind's text ("[]", "{}" or two double
    // quotes), the same text for every group of a kind.
    const char* Text() const;
    // The line on which the reader stood once it had read the word: a group's is the line
    // of its opening character, a word ended by a line end has the following line's.
    int Line() const;
    // The first token inside a group; no token for a leaf and an empty group.
    VlToken Child() const;
    // The next token of the same list; no token after the last.
    VlToken Next() const;
    // The number of tokens inside a group, at all depths; 0 for a leaf. Readers size their
    // lists by it before they walk a group.
    std::uint32_t Size() const;

    friend bool operator==(const VlToken&, const VlToken&) = default;

  private:
    friend class VlTokenTree;
    VlToken(const VlTokenTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}

    const VlTokenTree* tree_ = nullptr;
    std::uint32_t index_ = 0;
};

// Tokens are stored in the order in which they appear, each in two 32-bit words:
//   word: a leaf's text (an offset into the input buffer, where the text stays with a NUL
//         written after it, or with the top bit set an index into a table of texts that
//         could not stay there); a group's number of tokens inside it, at all depths;
//   bits: the line (bits 0 to 28), "last of its list" (bit 29) and the kind (30 and 31).
// So a group's first child is the token after it and the token after a group's contents
// is its next; the tree holds no links. Every word of a file is held at once, and a file of
// tens of megabytes makes millions of tokens: eight bytes each keeps the tree near the
// size of the file.
class VlTokenTree {
  public:
    struct Record {
        std::uint32_t word;
        std::uint32_t bits;
    };
    static constexpr std::uint32_t kLineMask = (1u << 29) - 1;
    static constexpr std::uint32_t kLast = 1u << 29;
    static constexpr int kKindShift = 30;
    static constexpr std::uint32_t kSideText = 1u << 31;

    VlTokenTree() = default;
    VlTokenTree(const VlTokenTree&) = delete;
    VlTokenTree& operator=(const VlTokenTree&) = delete;

    // The first token of the top level; no token when the tree is empty.
    VlToken Root() const { return count_ > 0 ? VlToken(this, 0) : VlToken(); }
    std::uint32_t Count() const { return count_; }

    const Record& At(std::uint32_t index) const {
        return pages_[index / vl_limits::kTokensPerPage][index % vl_limits::kTokensPerPage];
    }
    const char* Text(std::uint32_t index) const;
    VlToken Token(std::uint32_t index) const { return VlToken(this, index); }

  private:
    friend class VlVrmlPass1;

    Record& Mutable(std::uint32_t index) {
        return pages_[index / vl_limits::kTokensPerPage][index % vl_limits::kTokensPerPage];
    }

    std::vector<Record*> pages_;  // in the first pass's local heap
    std::uint32_t count_ = 0;
    YsBuffer input_;                 // the texts that stayed where they were read
    std::vector<const char*> side_;  // the others: constants and copies in the local heap
};

inline VlTokenKind VlToken::Kind() const {
    return static_cast<VlTokenKind>(tree_->At(index_).bits >> VlTokenTree::kKindShift);
}

inline const char* VlToken::Text() const {
    return tree_->Text(index_);
}

inline int VlToken::Line() const {
    return static_cast<int>(tree_->At(index_).bits & VlTokenTree::kLineMask);
}

inline VlToken VlToken::Child() const {
    const VlTokenTree::Record& record = tree_->At(index_);
    const bool group = (record.bits >> VlTokenTree::kKindShift) != 0;
    return group && record.word > 0 ? VlToken(tree_, index_ + 1) : VlToken();
}

inline VlToken VlToken::Next() const {
    const VlTokenTree::Record& record = tree_->At(index_);
    if ((record.bits & VlTokenTree::kLast) != 0) return VlToken();
    const bool group = (record.bits >> VlTokenTree::kKindShift) != 0;
    return VlToken(tree_, index_ + 1 + (group ? record.word : 0));
}

inline std::uint32_t VlToken::Size() const {
    const VlTokenTree::Record& record = tree_->At(index_);
    return (record.bits >> VlTokenTree::kKindShift) != 0 ? record.word : 0;
}

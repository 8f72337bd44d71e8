// The multi-value fields: ordered lists of ints, floats, vectors, rotations, texts, times,
// colours, Bools, images or nodes (VlField.h).
//
// A list is set whole (SetValues) or built in an edit (BeginEdit, AddValue, EndEdit); each
// of these announces one change. Realize reads a bracketed list or a single value (which
// replaces the whole list); commas are white space. Print writes "[\n", the values
// separated by commas (no blank) and broken into lines, and "]\n".
#pragma once

#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VlDiagnostics.h"
#include "VlField.h"
#include "VlStream.h"
#include "VlTokenRead.h"
#include "VlValue.h"
#include "VlVector.h"

// The list of values of type T that every multi-value class holds.
template <typename T>
class VlMFieldOf : public VlField {
  public:
    using Element = T;

    int GetCount() const { return static_cast<int>(values_.size()); }
    std::span<const T> Values() const { return values_; }
    // The value at index; an index outside the list is reported and gives null.
    const T* Get(int index) const;

    // Replaces the list by copies of count values (none for a count not above 0 or no
    // values): BeforeSet, store, AfterSet, ValueChanged. 0.
    int SetValues(int count, const T* values);
    // The same, taking the list over instead of copying it. 0.
    int SetValues(std::vector<T>&& values) {
        Replace(std::move(values));
        return 0;
    }
    // Starts an edit list holding copies of the present values.
    void BeginEdit() { edit_ = std::make_unique<std::vector<T>>(values_); }
    // Appends a copy to the edit list (a new empty one when no edit was begun). 0.
    int AddValue(const T& value);
    // The edit list becomes the list (none leaves it empty), announced as one change. 0.
    int EndEdit();
    bool IsEditing() const { return edit_ != nullptr; }

    int ExecCopyTo(VlField& target) const override;

  protected:
    VlMFieldOf() = default;

    // BeforeSet, the list becomes values, AfterSet, ValueChanged.
    void Replace(std::vector<T>&& values);

    // Realize for every class. read(context, cursor, inList, &element) reads one element
    // at the cursor, moves the cursor past it and says whether to keep it. A bracketed
    // list empties the field (announced), then its elements are read in one edit; any
    // other token is one value that replaces the list. tokensPerElement, when not 0,
    // sizes the list from the group's tokens before it is read.
    template <typename Read>
    int RealizeWith(VlRealizeContext& context, VlToken& cursor, std::uint32_t tokensPerElement,
                    Read read);

    // Print for every class: format(stream, &text, index) appends the element's text (or
    // writes it to the stream itself); a line feed follows every element when lineEach,
    // else every eighth and the last. Where no element's text holds a line feed, bracket
    // or brace (numbers and Bool words) and format only appends, the lines go to the
    // stream together (asLines), in pieces of about kLinesBytes.
    template <typename Format>
    static void PrintWith(VlOutStream& stream, std::size_t count, bool lineEach, Format format,
                          bool asLines = false);
    static constexpr std::size_t kLinesBytes = 16384;

    std::vector<T> values_;

  private:
    // The comma and line feed after element index of count.
    static void AppendSeparator(std::string* text, std::size_t index, std::size_t count,
                                bool lineEach) {
        const bool last = index + 1 == count;
        if (!last) text->push_back(',');
        if (lineEach || index % 8 == 7 || last) text->push_back('\n');
    }

  protected:
    std::unique_ptr<std::vector<T>> edit_;
};

class VlMFInt : public VlMFieldOf<int> {
  public:
    static constexpr char kClassName[] = "VlMFInt";
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

class VlMFFloat : public VlMFieldOf<float> {
  public:
    static constexpr char kClassName[] = "VlMFFloat";
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

class VlMFVec2f : public VlMFieldOf<VlVec2f> {
  public:
    static constexpr char kClassName[] = "VlMFVec2f";
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

class VlMFVec3f : public VlMFieldOf<VlVec3f> {
  public:
    static constexpr char kClassName[] = "VlMFVec3f";
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

class VlMFRotation : public VlMFieldOf<VlRotation> {
  public:
    static constexpr char kClassName[] = "VlMFRotation";
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    // Each as x, y, z, angle.
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

// Texts; a field named "url" also carries the path of the file it was read from.
class VlMFString : public VlMFieldOf<VlString> {
  public:
    static constexpr char kClassName[] = "VlMFString";
    const char* GetClassName() const override { return kClassName; }
    // A "url" field read from a file gets the context's base path appended as one more,
    // last value, against which its urls resolve; an empty list stays empty.
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    // Every text quoted (escaped as VlAppendQuoted does). A "url" field of at least two
    // values prints only its urls, each resolved against the last value and written
    // relative to the stream's file; a url that cannot be resolved is written as held.
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;

    // The urls of a "url" field: all values but the last (the base path).
    int GetUrlCount() const { return GetCount() > 1 ? GetCount() - 1 : 0; }
    // Url index as the stream writes it; nothing for an index outside the urls.
    std::optional<std::string> GetUrl(int index, const VlOutStream& stream) const;
    // Url index as a full file name (or URL) resolved against the base path; nothing for
    // an index outside the urls or a url that cannot be resolved.
    std::optional<std::string> ResolveUrl(int index) const;

  private:
    bool IsUrlList() const;
};

// Seconds, as 32-bit floats.
class VlMFTime : public VlMFieldOf<float> {
  public:
    static constexpr char kClassName[] = "VlMFTime";
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

class VlMFColor : public VlMFieldOf<VlCol> {
  public:
    static constexpr char kClassName[] = "VlMFColor";
    using VlMFieldOf::AddValue;
    int AddValue(float r, float g, float b) { return AddValue(VlCol(r, g, b)); }
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    // Three numbers each, without VlSFColor's trailing blank.
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

// kVlTrue (0) or FALSE (any other value) each, as VlSFBool.
class VlMFBool : public VlMFieldOf<int> {
  public:
    static constexpr char kClassName[] = "VlMFBool";
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

class VlMFImage : public VlMFieldOf<VlImage> {
  public:
    static constexpr char kClassName[] = "VlMFImage";
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

// Counted references to nodes; null elements are allowed.
class VlMFNode : public VlMFieldOf<VlNode*> {
  public:
    static constexpr char kClassName[] = "VlMFNode";

    VlMFNode() = default;
    // Gives its nodes back.
    ~VlMFNode() override;

    // The node at index, or null (reported when the index is outside the list).
    VlNode* GetNode(int index) const {
        VlNode* const* node = Get(index);
        return node != nullptr ? *node : nullptr;
    }

    const char* GetClassName() const override { return kClassName; }
    // Nodes through the context's RealizeNode: inside brackets a null result is left
    // out, a single one is kept as the list's only element.
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    // Each node's Write, or "NULL ".
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
    // Print's text for a list of nodes that no field holds, which the caller may make in
    // parts: the brackets around write(), which writes each node followed by its
    // ElementEnd.
    template <typename Write>
    static void PrintEach(VlOutStream& stream, Write write) {
        stream.Write("[\n");
        write();
        stream.Write("]\n");
    }
    // What Print writes after node index of count: a comma but after the last, and a line
    // feed.
    static std::string_view ElementEnd(std::size_t index, std::size_t count) {
        return index + 1 == count ? "\n" : ",\n";
    }

    // Deep duplication as VlSFNode's, element by element; an element without a duplicate
    // becomes null.
    VlDuplicateMap* BuildDuplicateMap(VlDuplicateMap* map) override;
    int ApplyDuplicate(VlDuplicateMap* map) override;
    // Releases every node and holds none.
    void ReleaseNodes() override;
    // As VlSFNode's: the new nodes gain their references before the old ones lose
    // theirs, so a node held before and after a change keeps its count.
    void BeforeSet() override { remembered_ = values_; }
    void AfterSet() override;

  private:
    std::vector<VlNode*> remembered_;
};

template <typename T>
const T* VlMFieldOf<T>::Get(int index) const {
    if (index >= 0 && index < GetCount()) return &values_[static_cast<std::size_t>(index)];
    VlReportf(VlChannel::kError, "%s::Get()\n", GetClassName());
    VlReport(VlChannel::kError, "  Index Out Of Range.\n");
    VlReportf(VlChannel::kError, "  Requested %d\n", index);
    VlReportf(VlChannel::kError, "  Maximum   %d\n", GetCount());
    return nullptr;
}

template <typename T>
int VlMFieldOf<T>::SetValues(int count, const T* values) {
    // Copied before the list changes: values may lie in it.
    std::vector<T> copy;
    if (count > 0 && values != nullptr) copy.assign(values, values + count);
    Replace(std::move(copy));
    return 0;
}

template <typename T>
int VlMFieldOf<T>::AddValue(const T& value) {
    if (edit_ == nullptr) edit_ = std::make_unique<std::vector<T>>();
    edit_->push_back(value);
    return 0;
}

template <typename T>
int VlMFieldOf<T>::EndEdit() {
    std::vector<T> list;
    if (edit_ != nullptr) list = std::move(*edit_);
    edit_.reset();
    Replace(std::move(list));
    return 0;
}

template <typename T>
int VlMFieldOf<T>::ExecCopyTo(VlField& target) const {
    if (!SameClass(*this, target)) return VlField::ExecCopyTo(target);
    return static_cast<VlMFieldOf&>(target).SetValues(GetCount(), values_.data());
}

template <typename T>
void VlMFieldOf<T>::Replace(std::vector<T>&& values) {
    BeforeSet();
    values_.swap(values);
    std::vector<T>().swap(values);
    AfterSet();
    ValueChanged();
}

template <typename T>
template <typename Read>
int VlMFieldOf<T>::RealizeWith(VlRealizeContext& context, VlToken& cursor,
                               std::uint32_t tokensPerElement, Read read) {
    VlToken at = vl_read::SkipCommas(cursor);
    if (!at) return 1;
    std::vector<T> list;
    T element{};
    if (at.Kind() == VlTokenKind::kList) {
        cursor = at.Next();
        edit_.reset();
        Replace({});
        if (tokensPerElement > 0) list.reserve(at.Size() / tokensPerElement);
        for (VlToken child = at.Child(); child;) {
            if (vl_read::IsComma(child)) {
                child = child.Next();
                continue;
            }
            const VlToken start = child;
            if (read(context, child, true, &element)) list.push_back(std::move(element));
            // Every element uses at least its first token.
            if (child == start) child = child.Next();
        }
    } else {
        const VlToken start = at;
        if (read(context, at, false, &element)) list.push_back(std::move(element));
        cursor = at == start ? at.Next() : at;
    }
    edit_.reset();
    list.shrink_to_fit();
    Replace(std::move(list));
    return 0;
}

template <typename T>
template <typename Format>
void VlMFieldOf<T>::PrintWith(VlOutStream& stream, std::size_t count, bool lineEach,
                              Format format, bool asLines) {
    stream.Write("[\n");
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (!asLines) text.clear();
        format(stream, &text, i);
        AppendSeparator(&text, i, count, lineEach);
        if (!asLines) {
            stream.Write(text);
        } else if (text.size() >= kLinesBytes && text.back() == '\n') {
            stream.WriteLines(text);
            text.clear();
        }
    }
    if (asLines && !text.empty()) stream.WriteLines(text);
    stream.Write("]\n");
}

// Output streams: everything the library writes (nodes, field values, PROTOs, ROUTEs)
// goes through one of them, in pieces of finished text.
//
// VlOutStream formats, remembers the nodes already written (for DEF and USE) and knows
// how urls are converted for the file it writes; on its own it discards the text, which
// makes it the stream to derive from for other destinations. VlFileOutStream writes a
// file and indents nested brackets and braces by itself, so that callers write their
// lines without leading blanks.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "VlClassInfo.h"
#include "VlLocation.h"

class VlNode;

class VlStream {
  public:
    static constexpr char kClassName[] = "VlStream";

    VlStream();
    VlStream(const VlStream&) = delete;
    VlStream& operator=(const VlStream&) = delete;
    virtual ~VlStream() = default;

    virtual const char* GetClassName() const { return kClassName; }
    virtual VlClassInfo* GetClassInfo() const { return classInfo_; }
    // A new stream of the same class, in its state after construction.
    virtual std::unique_ptr<VlStream> NewInstance() const;

    static VlClassInfo* ClassInfo() { return classInfo_; }

  private:
    static inline VlClassInfo* classInfo_ = nullptr;
};

class VlOutStream : public VlStream {
  public:
    static constexpr char kClassName[] = "VlOutStream";

    VlOutStream();

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    std::unique_ptr<VlStream> NewInstance() const override;
    static VlClassInfo* ClassInfo() { return classInfo_; }

    // Takes one piece of finished text; this stream discards it. 0.
    virtual int Write(std::string_view text);
    // Takes whole lines of finished text, each ending in a line feed and none in a bracket
    // or brace, as if each line were written on its own; 1 as soon as a Write fails.
    virtual int WriteLines(std::string_view lines);

    // Formats as printf does, at any length, and hands the text to Write; its result.
    // Numbers follow the process's locale here: field values format theirs themselves.
    int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The nodes written so far, in order; no duplicate check.
    void AddWrittenNode(const VlNode* node);
    // The node when it was written, else null. A stream that writes a part of another's
    // text answers for the nodes the other wrote before the part too.
    virtual const VlNode* FindWrittenNode(const VlNode* node) const;
    const std::vector<const VlNode*>& WrittenNodes() const { return writtenNodes_; }

    // The output file's path; empty until a file is opened.
    const std::string& GetPath() const { return path_; }
    // The path as a location (no base), for converting urls. 0, or 1 when it cannot be
    // parsed.
    int ParsePath(VlLocation* location) const;
    // A url written to this stream: made absolute against the file it was read from
    // (this mode), then converted against the output file (the next one).
    int GetSourceUrlMode() const { return sourceUrlMode_; }
    int GetTargetUrlMode() const { return targetUrlMode_; }
    // text converted against location with the target mode; nothing when it cannot be.
    std::optional<std::string> ConvertUrl(const VlLocation& location, const char* text) const;

    // Whether the text written will be read back as Shift_JIS (it holds bytes that are not
    // UTF-8): quoted texts and names are then written character by character, a byte of
    // 128 or more taking the next along. Off after construction.
    bool IsShiftJis() const { return shiftJis_; }
    void SetShiftJis(bool on) { shiftJis_ = on; }

  protected:
    std::string path_;

  private:
    int sourceUrlMode_ = kPathAbsolute;
    int targetUrlMode_ = kPathRelative;
    bool shiftJis_ = false;
    std::vector<const VlNode*> writtenNodes_;
    std::unordered_set<const VlNode*> written_;

    static inline VlClassInfo* classInfo_ = nullptr;
};

class VlFileOutStream : public VlOutStream {
  public:
    static constexpr char kClassName[] = "VlFileOutStream";

    VlFileOutStream();
    // Closes a file still open.
    ~VlFileOutStream() override;

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    std::unique_ptr<VlStream> NewInstance() const override;
    static VlClassInfo* ClassInfo() { return classInfo_; }

    // Opens path for writing (a file open before is closed first). 0; 1 when it cannot be
    // opened, reported on the standard output stream.
    int Open(const char* path);
    // Opens a file in memory that stands for path: urls are written relative to path,
    // which is not opened. Text() holds what was written once Close has succeeded. 0.
    int OpenMemory(const char* path);
    // Opens a file in memory as OpenMemory does, whose text is handed to sink in pieces of
    // about kPieceBytes while it is written and the rest at Close, so that a large scene
    // is never held whole; Text() stays short. A sink answering false fails the stream:
    // Close then answers 1. 0.
    using Sink = std::function<bool(std::string_view)>;
    static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
    int OpenSink(const char* path, Sink sink);
    // Opens a file in memory for a part of whole's text that another thread makes: it
    // goes on from where whole stands (its path, Shift_JIS reading, indentation and line
    // start), and whole takes it back with WritePart. Room for about bytes is made at
    // once. 0; 1 when whole is not open.
    int OpenPart(const VlFileOutStream& whole, std::size_t bytes);
    // Writes the text of a part opened over this stream (OpenPart) as it is, indented
    // already, and goes on from where the part ended. 1 when no file is open, else 0.
    int WritePart(const VlFileOutStream& part);
    // A write came short, or a sink refused a piece: Close will answer 1.
    bool Failed() const { return failed_; }
    // What a file in memory received up to its Close.
    const std::string& Text() const { return text_; }
    // 0 when the file was written and closed without an error; 1 when a write or the
    // close failed (a full disk) and when no file is open. The stream holds no file after.
    int Close();

    // Writes the text as it is (a '%' stays a '%'). A text ending in an opening bracket or
    // brace (a line feed may follow it) raises the nesting level after it is written; one
    // ending in a closing bracket or brace lowers it before, never below 0. A text written
    // at the start of a line, unless it starts with a line feed, is indented first by the
    // level: a tab for every four levels and two blanks for each level left. 1 when no
    // file is open, else 0.
    int Write(std::string_view text) override;
    int WriteLines(std::string_view lines) override;

    // A file, or a file in memory, is open.
    bool IsOpen() const { return file_ != nullptr || inMemory_; }

  private:
    void Put(const char* data, std::size_t size);
    // The blanks that start a line at the present level.
    void Indent();
    // Hands the text held to the sink and empties it.
    void Drain();

    std::FILE* file_ = nullptr;
    bool inMemory_ = false;  // a file in memory, open: the text is text_
    int indent_ = 0;
    bool atLineStart_ = false;
    bool failed_ = false;  // a write came short
    std::string text_;
    Sink sink_;  // where a file in memory hands its text, if anywhere

    static inline VlClassInfo* classInfo_ = nullptr;
};

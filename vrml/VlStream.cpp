#include "VlStream.h"

#include <cstdarg>
#include <cstdlib>

#include "VlDiagnostics.h"

namespace {

// The last character of text, or of text without its final line feed, is c1 or c2.
bool EndsWithEither(std::string_view text, char c1, char c2) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return !text.empty() && (text.back() == c1 || text.back() == c2);
}

}  // namespace

VlStream::VlStream() {
    VlClassManager::RegisterRoot(classInfo_, kClassName);
}

std::unique_ptr<VlStream> VlStream::NewInstance() const {
    return std::make_unique<VlStream>();
}

VlOutStream::VlOutStream() {
    VlClassManager::Register(classInfo_, kClassName, VlStream::ClassInfo());
}

std::unique_ptr<VlStream> VlOutStream::NewInstance() const {
    return std::make_unique<VlOutStream>();
}

int VlOutStream::Write(std::string_view) {
    return 0;
}

int VlOutStream::WriteLines(std::string_view lines) {
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::size_t length = end == std::string_view::npos ? lines.size() : end + 1;
        if (Write(lines.substr(0, length)) != 0) return 1;
        lines.remove_prefix(length);
    }
    return 0;
}

int VlOutStream::Printf(const char* format, ...) {
    char small[8192];
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return 1;
    }
    if (static_cast<std::size_t>(length) < sizeof small) {
        va_end(again);
        return Write(std::string_view(small, static_cast<std::size_t>(length)));
    }
    std::string large(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(large.data(), large.size() + 1, format, again);
    va_end(again);
    return Write(large);
}

void VlOutStream::AddWrittenNode(const VlNode* node) {
    writtenNodes_.push_back(node);
    written_.insert(node);
}

const VlNode* VlOutStream::FindWrittenNode(const VlNode* node) const {
    return written_.count(node) != 0 ? node : nullptr;
}

int VlOutStream::ParsePath(VlLocation* location) const {
    return ParseLocation(path_.c_str(), nullptr, location);
}

std::optional<std::string> VlOutStream::ConvertUrl(const VlLocation& location,
                                                   const char* text) const {
    return ConvertPath(&location, text, targetUrlMode_);
}

VlFileOutStream::VlFileOutStream() {
    VlClassManager::Register(classInfo_, kClassName, VlOutStream::ClassInfo());
}

VlFileOutStream::~VlFileOutStream() {
    if (file_ != nullptr) std::fclose(file_);
}

std::unique_ptr<VlStream> VlFileOutStream::NewInstance() const {
    return std::make_unique<VlFileOutStream>();
}

int VlFileOutStream::Open(const char* path) {
    if (IsOpen()) Close();
    file_ = path != nullptr ? std::fopen(path, "w") : nullptr;
    if (file_ == nullptr) {
        VlReport(VlChannel::kOutput, "VlFileOutStream::Open()\n");
        VlReportf(VlChannel::kOutput, "Cannot Open Output File : %s\n",
                  path != nullptr ? path : "(null)");
        return 1;
    }
    path_ = path;
    indent_ = 0;
    atLineStart_ = false;
    failed_ = false;
    return 0;
}

int VlFileOutStream::OpenMemory(const char* path) {
    if (IsOpen()) Close();
    // The text grows in place: a stream in memory would copy all of it at every doubling
    // and once more at the close, which cost a large scene more than its printing.
    text_.clear();
    sink_ = nullptr;
    inMemory_ = true;
    path_ = path != nullptr ? path : "";
    indent_ = 0;
    atLineStart_ = false;
    failed_ = false;
    return 0;
}

int VlFileOutStream::OpenSink(const char* path, Sink sink) {
    OpenMemory(path);
    sink_ = std::move(sink);
    text_.reserve(kPieceBytes + kPieceBytes / 4);
    return 0;
}

int VlFileOutStream::OpenPart(const VlFileOutStream& whole, std::size_t bytes) {
    if (!whole.IsOpen()) return 1;
    OpenMemory(whole.path_.c_str());
    SetShiftJis(whole.IsShiftJis());
    indent_ = whole.indent_;
    atLineStart_ = whole.atLineStart_;
    text_.reserve(bytes);
    return 0;
}

int VlFileOutStream::WritePart(const VlFileOutStream& part) {
    if (!IsOpen()) return 1;
    Put(part.text_.data(), part.text_.size());
    indent_ = part.indent_;
    atLineStart_ = part.atLineStart_;
    return 0;
}

void VlFileOutStream::Drain() {
    if (!failed_ && !sink_(text_)) failed_ = true;
    text_.clear();
}

int VlFileOutStream::Close() {
    if (inMemory_) {
        inMemory_ = false;
        if (!sink_) return 0;
        Drain();
        sink_ = nullptr;
        return failed_ ? 1 : 0;
    }
    if (file_ == nullptr) return 1;
    int result = failed_ || std::ferror(file_) != 0 ? 1 : 0;
    if (std::fclose(file_) != 0) result = 1;
    file_ = nullptr;
    return result;
}

void VlFileOutStream::Put(const char* data, std::size_t size) {
    if (inMemory_) {
        text_.append(data, size);
        if (sink_ && text_.size() >= kPieceBytes) Drain();
    } else if (std::fwrite(data, 1, size, file_) != size) {
        failed_ = true;
    }
}

void VlFileOutStream::Indent() {
    // A tab for every four levels, then two blanks for each level left: the tail of one
    // constant.
    static constexpr char kTabsThenBlanks[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t      ";
    constexpr std::size_t kTabs = 16;
    auto tabs = static_cast<std::size_t>(indent_ / 4);
    for (; tabs > kTabs; tabs -= kTabs)
        Put(kTabsThenBlanks, kTabs);
    Put(kTabsThenBlanks + kTabs - tabs, tabs + 2 * static_cast<std::size_t>(indent_ % 4));
}

int VlFileOutStream::Write(std::string_view text) {
    if (!IsOpen()) return 1;
    if (text.empty()) return 0;
    if (EndsWithEither(text, ']', '}') && indent_ > 0) --indent_;
    if (atLineStart_ && text.front() != '\n') Indent();
    Put(text.data(), text.size());
    atLineStart_ = text.back() == '\n';
    if (EndsWithEither(text, '[', '{')) ++indent_;
    return 0;
}

int VlFileOutStream::WriteLines(std::string_view lines) {
    if (!IsOpen()) return 1;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::size_t length = end == std::string_view::npos ? lines.size() : end + 1;
        if (atLineStart_ && lines.front() != '\n') Indent();
        Put(lines.data(), length);
        atLineStart_ = lines[length - 1] == '\n';
        lines.remove_prefix(length);
    }
    return 0;
}

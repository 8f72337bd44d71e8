#include "znReadRefusal.h"

#include <exception>
#include <string_view>
#include <utility>

#include "znError.h"

namespace {

thread_local znRefusalWatch* t_watch = nullptr;

// Words for the classes a read can end with, by the class's name. The kernel says nothing
// of what a failed check meant; these say what such a failure means for a file.
struct ClassWords {
    std::string_view name;
    const char* words;
};
constexpr const char* kNoMemory = "there is not enough memory to read the file";
constexpr ClassWords kClassWords[] = {
    {"znErrNoMemory", kNoMemory},
    {"znErrOverflow", "the file holds more than the program can count"},
    {"znErrNoModule", "the file holds geometry of a kind this program cannot make"},
    {"znErrNoSupport", "the file asks for something this program cannot do"},
    {"znErrFileNoOpen", "the file cannot be opened"},
    {"znErrFileNoRead", "the file cannot be read"},
    {"znErrInvFormat", "the file is not written as its format requires"},
    {"znErrInvNumber", "a number is out of range"},
    {"znErrInvAngle", "an angle is out of range"},
    {"znErrInvEps", "a tolerance is out of range"},
    {"znErrInvVector", "a direction has no length"},
    {"znErrInvMatrix", "the transform cannot be inverted (a scale of 0 flattens everything)"},
    {"znErrInvPolygon", "the polygons do not make faces"},
    {"znErrInvPoint", "a point cannot be placed"},
    {"znErrInvCvData", "a curve cannot be made"},
    {"znErrInvCurve", "a curve cannot be made"},
    {"znErrInvCvType", "a curve cannot be made"},
    {"znErrInvCvSeq", "the curves do not join"},
    {"znErrInvSfData", "a surface cannot be made"},
    {"znErrInvSurface", "a surface cannot be made"},
    {"znErrInvSfType", "a surface cannot be made"},
    {"znErrInvSfSet", "the surfaces do not join"},
    {"znErrInvShell", "the faces cannot be joined into a shell"},
    {"znErrInvFace", "the faces cannot be joined into a shell"},
    {"znErrInvLoop", "the faces cannot be joined into a shell"},
    {"znErrInvEdge", "the faces cannot be joined into a shell"},
    {"znErrInvFcSet", "the faces cannot be joined into a shell"},
    {"znErrInvEdSeq", "the edges cannot be joined into a shell"},
    {"znErrInvBound", "the faces cannot be joined into a shell"},
    {"znErrInvEuler", "the faces cannot be joined into a shell"},
    {"znErrInvSsType", "the shell is of a kind that cannot be made"},
    {"znErrInvCsType", "the shell is of a kind that cannot be made"},
    {"znErrInvSpType", "the shell is of a kind that cannot be made"},
    {"znErrInvAttr", "an attribute is not valid"},
    {"znErrFileInvAttr", "an attribute is not valid"},
    {"znErrInvModel", "the model cannot take what the file holds"},
    {"znErrInvString", "a text is not valid"},
    {"znErrInvVersion", "the file is of a version this program cannot read"},
    {"znErrInvMode", "the file cannot be read in the program's present mode"},
};

// Any other failure: honest, if it names nothing.
constexpr const char* kAnyFailure = "the file could not be read";

void Capitalize(std::string& text) {
    if (text.empty()) return;
    const char first = text[0];
    if (first >= 'a' && first <= 'z') text[0] = static_cast<char>(first - 'a' + 'A');
}

}  // namespace

// ---- places ---------------------------------------------------------------------------------

znReadPlace::znReadPlace(Describe describe, const void* at) noexcept
    : describe_(describe), at_(at) {
    if (t_watch != nullptr) unwinding_ = std::uncaught_exceptions();
}

znReadPlace::znReadPlace(const char* part) noexcept : part_(part) {
    if (t_watch != nullptr) unwinding_ = std::uncaught_exceptions();
}

znReadPlace::~znReadPlace() {
    if (unwinding_ < 0 || t_watch == nullptr) return;
    if (std::uncaught_exceptions() > unwinding_)
        t_watch->Left(*this);
    else
        t_watch->Passed();
}

znPlace znReadPlace::Described() const {
    if (describe_ != nullptr) return describe_(at_);
    return {part_ != nullptr ? part_ : "", 0, true};
}

void znNoteRefusal(std::string_view words) {
    if (t_watch == nullptr || !t_watch->words_.empty()) return;
    try {
        t_watch->words_ = words;
    } catch (...) {
        // Without memory for the words the class's words serve.
    }
}

// ---- reasons ------------------------------------------------------------------------------

const char* znReasonOf(const znError& error, const char* unit,
                       std::span<const znCheckReason> table) {
    if (error.File() == nullptr || unit == nullptr || std::string_view(error.File()) != unit)
        return nullptr;
    for (const znCheckReason& reason : table) {
        if (reason.line == error.Line()) return reason.text;
    }
    return nullptr;
}

const char* znErrorWords(const znError& error) {
    const char* name = error.Name();
    if (name == nullptr) return kAnyFailure;
    for (const ClassWords& entry : kClassWords) {
        if (entry.name == name) return entry.words;
    }
    return kAnyFailure;
}

// ---- the watch ----------------------------------------------------------------------------

znRefusalWatch::znRefusalWatch() : outer_(t_watch) {
    t_watch = this;
}

znRefusalWatch::~znRefusalWatch() {
    t_watch = outer_;
}

znRefusalWatch* znRefusalWatch::Current() {
    return t_watch;
}

void znRefusalWatch::Left(const znReadPlace& place) noexcept {
    if (located_) return;
    try {
        znPlace described = place.Described();
        // A place inside one just like it (a pass that opens the place of the pass it runs
        // within) names the same part of the file: told once.
        if (!places_.empty() && places_.back().what == described.what &&
            places_.back().line == described.line)
            return;
        places_.push_back(std::move(described));
        located_ = places_.back().line > 0;
    } catch (...) {
        // A place that cannot be told is left out.
    }
}

void znRefusalWatch::Passed() noexcept {
    // A failure the reader took care of itself is no refusal.
    if (places_.empty() && words_.empty()) return;
    places_.clear();
    located_ = false;
    words_.clear();
}

std::string znPlacedReason(const znPlace& place, std::string what) {
    std::string reason = std::move(what);
    if (!place.what.empty()) {
        std::string where = place.what;
        if (place.line > 0) where += " at line " + std::to_string(place.line);
        reason = where + ": " + reason;
    }
    Capitalize(reason);
    return reason;
}

std::string znRefusalWatch::Placed(std::string what) const {
    std::string place;
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const znPlace& p = places_[i];
        if (p.what.empty()) continue;
        if (!place.empty()) place += places_[i - 1].part ? " of the " : " in the ";
        place += p.what;
        if (p.line > 0) place += " at line " + std::to_string(p.line);
    }
    std::string reason = place.empty() ? std::move(what) : place + ": " + what;
    Capitalize(reason);
    return reason;
}

std::string znRefusalWatch::Reason(const znError& error,
                                   std::initializer_list<znReasonText> readers) const {
    if (!words_.empty()) return Placed(words_);
    for (const znReasonText reader : readers) {
        std::string text = reader(error);
        if (!text.empty()) return Placed(std::move(text));
    }
    return Placed(znErrorWords(error));
}

std::string znRefusalWatch::ReasonNoMemory() const {
    return Placed(kNoMemory);
}

// Reading native model files. The whole file is parsed into records before the model is
// touched, so that a malformed file is refused without anything to take back; only the
// replay of the parsed records changes the model, and the history rolls a failed replay
// back.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "SafeFiles.h"
#include "znAtData.h"
#include "znAtValues.h"
#include "znBasic0.h"
#include "znCurrentModelScope.h"
#include "znCurve.h"
#include "znElHash.h"
#include "znEps.h"
#include "znError.h"
#include "znGroup.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znEdge.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znOpCodec.h"
#include "znOpData.h"
#include "znOpProto.h"
#include "znPoint.h"
#include "znReplayJournal.h"
#include "znShape.h"
#include "znShell.h"
#include "znShellWhole.h"
#include "znStr.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWholeModelCheck.h"
#include "znWorld.h"

namespace znModelFile {

namespace {

constexpr const char* kUnit = "znBasic0File";

constexpr int kLineNoOpenNew = 1994;
constexpr int kLineMarkerNew = 2015;
constexpr int kLineParseNew = 2023;
constexpr int kLineVersionNew = 2028;
constexpr int kLineNoOpenInto = 2088;
constexpr int kLineMarkerInto = 2107;
constexpr int kLineParseInto = 2115;
constexpr int kLineVersionInto = 2120;
constexpr int kLineNoMarker = 1592;
constexpr int kLineBadMarker = 1618;
constexpr int kLineAttrMismatch = 1258;
constexpr int kLineAttrClass = 1291;
// Checks of this reader that the old reader did not make.
constexpr int kLineRecordCut = 1400;
constexpr int kLineBadTolerance = 1410;
constexpr int kLineBadScale = 1412;
constexpr int kLineBadIdTable = 1420;
constexpr int kLineIdTableBelow = 1422;
constexpr int kLineNotWhole = 1430;
constexpr int kLineStepNotWhole = 1432;
constexpr int kLineNoRead = 1990;
constexpr int kLineTooLarge = 1992;
constexpr int kLineNoBuffer = 959;

constexpr int kMarkerBytes = 76;
constexpr const char* kRecordCut = "a record there cannot be read";
constexpr const char* kTopMarker = "Zentrac Solid Data File: TOP;";
constexpr const char* kNodeMarker = "Zentrac Solid Data File: NODE;";
constexpr const char* kEndMarker = "Zentrac Solid Data File: END;";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool StartsWith(const char* p, std::size_t n, const char* prefix) {
    const std::size_t k = std::strlen(prefix);
    return n >= k && std::memcmp(p, prefix, k) == 0;
}

// ---- why a read was refused ----------------------------------------------------------------
//
// The kernel's errors name a unit and a line; what the user is told of a refused file says
// what is wrong with it and where. The reader words its refusal where it still knows the
// bytes, and keeps the words beside the error they belong to until the next read.

struct Refusal {
    const char* file = nullptr;
    int line = 0;
    std::string words;
};

thread_local Refusal t_refusal;

void ForgetRefusal() {
    t_refusal.file = nullptr;
    t_refusal.line = 0;
    t_refusal.words.clear();
}

// Words are copied here, where running out of memory cannot replace the error they word.
void NoteRefusal(const char* file, int line, std::string_view words) noexcept {
    try {
        t_refusal.words.assign(words);
        t_refusal.file = file;
        t_refusal.line = line;
    } catch (...) {
        // Without memory for the words the error goes untold.
        ForgetRefusal();
    }
}

// Whether the words kept are those of error.
bool IsNoted(const znError& error) {
    return t_refusal.file != nullptr && error.File() != nullptr &&
           std::strcmp(t_refusal.file, error.File()) == 0 && t_refusal.line == error.Line();
}

template <class Error>
[[noreturn]] void Refuse(int line, std::string_view words) {
    NoteRefusal(kUnit, line, words);
    throw Error(kUnit, line);
}

std::string ByteText(int offset) {
    return "byte " + std::to_string(offset);
}

// A file without its end line after offset was cut short, whatever the bytes at offset
// look like; one that has it is damaged there.
std::string DamagedAt(const std::vector<char>& bytes, int offset, const char* what) {
    // The parser never passes the end; should a position ever do so, the refusal still
    // stands, told of the end.
    const auto at = std::min(static_cast<std::size_t>(std::max(offset, 0)), bytes.size());
    const std::string_view rest(bytes.data() + at, bytes.size() - at);
    if (rest.find(kEndMarker) == std::string_view::npos)
        return "the file is cut short: it ends after " + std::to_string(bytes.size()) +
               " bytes, without its end line";
    return "the file is damaged at " + ByteText(offset) + ": " + what;
}

// UTF-8 without control characters but white space; a sequence cut by the end of the
// head passes. Random or overwritten bytes fail it almost always.
bool LooksLikeText(std::string_view head) {
    std::size_t i = 0;
    while (i < head.size()) {
        const auto c = static_cast<unsigned char>(head[i]);
        if (c < 0x80) {
            if ((c < 0x20 && !IsSpace(head[i])) || c == 0x7F) return false;
            ++i;
            continue;
        }
        int more = -1;
        if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        if (more < 0) return false;
        for (int k = 1; k <= more && i + k < head.size(); ++k) {
            if ((static_cast<unsigned char>(head[i + k]) & 0xC0) != 0x80) return false;
        }
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// The words for a file that does not begin with the top line: the reader tells an empty
// file, one cut short within that line and a text file from any other.
std::string NotAModelFile(const std::vector<char>& bytes) {
    if (bytes.empty()) return "the file is empty";
    const std::size_t head = std::min(bytes.size(), static_cast<std::size_t>(kMarkerBytes));
    const std::size_t marker = std::strlen(kTopMarker);
    if (bytes.size() < kMarkerBytes &&
        std::memcmp(bytes.data(), kTopMarker, std::min(head, marker)) == 0)
        return "the file is cut short: it ends after " + std::to_string(bytes.size()) +
               " bytes, within its first line";
    const std::string begins = std::string("it does not begin with \"") + kTopMarker + "\"";
    if (LooksLikeText(std::string_view(bytes.data(), head)))
        return "the file holds text, not a model: " + begins;
    return "the file is not a model file: " + begins;
}

struct TopLine {
    int release = 0;
    int format = 0;
    int history = 0;
};

struct Lines {
    int noOpen, marker, parse, version;
    bool versionIsFormatError;
};

// The whole file, as large as it was when it was opened: a file that grows meanwhile is
// not followed, and anything but a regular file (a device, a FIFO, a folder) is refused
// before a byte is read.
std::vector<char> ReadAll(const char* path, int lineNoOpen) {
    platform::InputFile in;
    if (!in.Open(path))
        Refuse<znErrFileNoOpen>(
            lineNoOpen,
            "the file cannot be opened: it is missing, not readable, or no regular file");
    // The parser addresses the bytes with int offsets.
    if (in.Size() > static_cast<std::uint64_t>(INT_MAX))
        Refuse<znErrInvFormat>(kLineTooLarge, "the file is larger than a model file can be (2 GB)");
    std::vector<char> bytes;
    bool read = false;
    try {
        read = in.ReadAll(bytes);
    } catch (const std::bad_alloc&) {
        Refuse<znErrNoMemory>(kLineNoBuffer, "there is not enough memory to hold the file");
    }
    if (!read) Refuse<znErrFileNoRead>(kLineNoRead, "the file cannot be read");
    return bytes;
}

// "  Release %d, Format %d, History %d" with the literal parts exactly as written.
bool ParseField(const char*& p, const char* end, const char* literal, int& value) {
    const std::size_t k = std::strlen(literal);
    if (static_cast<std::size_t>(end - p) < k || std::memcmp(p, literal, k) != 0) return false;
    p += k;
    const auto r = std::from_chars(p, end, value);
    if (r.ec != std::errc()) return false;
    p = r.ptr;
    return true;
}

TopLine ParseTopLine(const std::vector<char>& bytes, const Lines& lines) {
    if (bytes.size() < kMarkerBytes || !StartsWith(bytes.data(), kMarkerBytes, kTopMarker))
        Refuse<znErrInvFormat>(lines.marker, NotAModelFile(bytes));
    const char* damagedTop =
        "the file's first line is damaged: its release, format and history cannot be read";
    TopLine top;
    const char* p = bytes.data() + std::strlen(kTopMarker);
    const char* end = bytes.data() + kMarkerBytes;
    if (!ParseField(p, end, "  Release ", top.release) ||
        !ParseField(p, end, ", Format ", top.format) ||
        !ParseField(p, end, ", History ", top.history)) {
        Refuse<znErrInvFormat>(lines.parse, damagedTop);
    }
    if (top.release != 0 && top.release != 1) {
        const std::string words = "the file is of release " + std::to_string(top.release) +
                            " of the model file, which this program cannot read";
        if (lines.versionIsFormatError) Refuse<znErrInvFormat>(lines.version, words);
        Refuse<znErrInvVersion>(lines.version, words);
    }
    // Other values would be taken for flags they do not carry.
    if (top.format < 0 || top.format > 3 || top.history < 0 || top.history > 1)
        Refuse<znErrInvFormat>(lines.parse, damagedTop);
    return top;
}

// One history section as read.
struct Section {
    bool current = false;
    int ids[znHistoryNode::kIdTableSize] = {};
    std::vector<znRefPtr> records;
};

// Everything a file holds, parsed.
struct Parsed {
    std::vector<znRefPtr> body;
    bool nopSeen = false;
    bool hasTolerance = false;
    double tolerance = 0.0;
    double scale = 1.0;
    std::vector<Section> sections;
};

// Registers the types a file names and takes them away again unless the read succeeds.
class TypeRegistrations {
  public:
    ~TypeRegistrations() {
        if (committed_) return;
        for (auto it = names_.rbegin(); it != names_.rend(); ++it) {
            zn_World->UnregisterAttrType(it->c_str());
        }
    }
    void Add(znAtData* type) {
        // Held here, so that a name the registry refuses does not leak the new type.
        const znAtDataPtr held(type);
        zn_World->RegisterAttrType(type);
        names_.emplace_back(type->Name());
    }
    // The types of the unrecorded classes were needed only while the records were read.
    void Commit() {
        committed_ = true;
        for (auto it = names_.rbegin(); it != names_.rend(); ++it) {
            if ((*it)[1] == '!' || (*it)[1] == '#') zn_World->UnregisterAttrType(it->c_str());
        }
    }

  private:
    std::vector<std::string> names_;
    bool committed_ = false;
};

znAtData* MakeType(int valueType, const char* name) {
    switch (valueType) {
        case 0:
            return new znAtBytes(name);
        case 1:
            return new znAtInt(name);
        case 2:
            return new znAtReal(name);
        case 3:
            return new znAtVector(name);
        case 4:
            return new znAtMatrix(name);
        case 8:
            return new znAtPoints(name);
        case 9:
            return new znAtNormals(name);
        case 10:
            return new znAtMatrices(name);
        default:
            return nullptr;
    }
}

class Parser {
  public:
    Parser(const std::vector<char>& bytes, int text, int relocate, int release,
           TypeRegistrations& types)
        : bytes_(bytes),
          buf_(bytes.data()),
          len_(static_cast<int>(bytes.size())),
          text_(text),
          relocate_(relocate),
          release_(release),
          types_(types) {}

    // The body and, when wanted, the history sections; stops at the end line, or at the
    // first node line when sections are not wanted.
    void Parse(Parsed& out, bool wantSections) {
        try {
            ParseAll(out, wantSections);
        } catch (const znError& error) {
            // A record's own check refused its fields: the record lies where the parser is.
            if (!IsNoted(error))
                NoteRefusal(error.File(), error.Line(), DamagedAt(bytes_, pos_, kRecordCut));
            throw;
        }
    }

  private:
    void ParseAll(Parsed& out, bool wantSections) {
        pos_ = kMarkerBytes;
        ReadRecords(out.body, &out);
        for (;;) {
            const char* line = NextMarker();
            if (wantSections &&
                StartsWith(line, static_cast<std::size_t>(len_ - pos_), kNodeMarker)) {
                // A step follows its node line: that line must be whole, its line feed
                // included, where an end line may end the file without one.
                Advance(kMarkerBytes, kLineNoMarker, "a marker line is cut short");
                Section s;
                if (ReadSectionHead(s)) ReadRecords(s.records, nullptr);
                out.sections.push_back(std::move(s));
                continue;
            }
            const auto left = static_cast<std::size_t>(len_ - pos_);
            if (!StartsWith(line, left, kNodeMarker) && !StartsWith(line, left, kEndMarker)) {
                Damaged(kLineBadMarker, "the bytes there are no record and no marker line");
            }
            return;
        }
    }

    // Refuses the file at the parser's position.
    [[noreturn]] void Damaged(int line, const char* what) const {
        Refuse<znErrInvFormat>(line, DamagedAt(bytes_, pos_, what));
    }
    // Refuses the attribute type whose record ends at the parser's position.
    [[noreturn]] void RefuseAttribute(int line, const char* what) const {
        Refuse<znErrFileInvAttr>(
            line, "the attribute type the file registers at " + ByteText(start_) + " " + what);
    }

    // The only way the position moves on by a count: a count that would pass the end of
    // the bytes refuses the file where the parser stands.
    void Advance(int count, int line, const char* what) {
        if (count < 0 || count > len_ - pos_) Damaged(line, what);
        pos_ += count;
    }

    void SkipSpace() {
        if (!text_) return;
        while (pos_ < len_ && IsSpace(buf_[pos_]))
            ++pos_;
    }

    const char* NextMarker() {
        SkipSpace();
        if (len_ - pos_ < kMarkerBytes - 1) Damaged(kLineNoMarker, "a marker line is cut short");
        return buf_ + pos_;
    }

    // The node tag and id table; false when the tag is neither node tag, which ends the
    // section at once.
    bool ReadSectionHead(Section& s) {
        char tag[8] = {};
        const int n = znOpCodec().Read(text_, buf_ + pos_, len_ - pos_, znStr::kToken, 7, tag);
        if (n <= 0) return false;
        if (std::memcmp(tag, "CNode  ", 7) == 0) {
            s.current = true;
        } else if (std::memcmp(tag, "NNode  ", 7) != 0) {
            return false;
        }
        const char* cut = "the id table of a history step cannot be read";
        Advance(n, kLineRecordCut, cut);
        for (int g = 0; g < 4; ++g) {
            int k = 0;
            try {
                k = znOpCodec().Read(text_, buf_ + pos_, len_ - pos_, znStr::kInt, 8,
                                     s.ids + 8 * g);
            } catch (const znError& error) {
                // A number the codec refuses is the id table's damage, not a record's.
                NoteRefusal(error.File(), error.Line(), DamagedAt(bytes_, pos_, cut));
                throw;
            }
            if (k <= 0) Damaged(kLineRecordCut, cut);
            Advance(k, kLineRecordCut, cut);
        }
        for (int id : s.ids) {
            if (id < 0)
                Damaged(kLineBadIdTable, "the id table of a history step holds a negative id");
        }
        return true;
    }

    // A header record's fields, after its tag.
    template <class T>
    void Field(int code, int count, T* values) {
        const int n = znOpCodec().Read(text_, buf_ + pos_, len_ - pos_, code, count, values);
        if (n <= 0) Damaged(kLineRecordCut, kRecordCut);
        Advance(n, kLineRecordCut, kRecordCut);
    }

    void ReadRegattr() {
        start_ = pos_;
        char name[16] = {};
        znOpReader in(text_, buf_ + pos_, len_ - pos_);
        if (in.AttrName(name) <= 0) Damaged(kLineRecordCut, kRecordCut);
        Advance(in.Pos(), kLineRecordCut, kRecordCut);
        std::int32_t valueType = 0;
        Field(znStr::kInt, 1, &valueType);
        if (znAtDataPtr known = zn_World->FindAttrType(name)) {
            if (known->ValueType() != valueType)
                RefuseAttribute(kLineAttrMismatch,
                                "holds values of another kind than the program's own of its name");
            return;
        }
        // Scratch marks never travel in files; the registry would refuse the name.
        if (name[1] == '%') RefuseAttribute(kLineAttrClass, "is of a class no file holds");
        znAtData* type = MakeType(valueType, name);
        if (type == nullptr)
            RefuseAttribute(kLineAttrClass, "holds values of no kind the program knows");
        types_.Add(type);
    }

    void ReadRecords(std::vector<znRefPtr>& records, Parsed* header) {
        const znOpProtoTable& protos = static_cast<znBasic0*>(zn_World->Basic())->Prototypes();
        for (;;) {
            SkipSpace();
            if (pos_ >= len_) return;
            char tag[8] = {};
            const int n = znOpCodec().Read(text_, buf_ + pos_, len_ - pos_, znStr::kToken, 7, tag);
            if (n <= 0) return;
            if (header != nullptr && std::memcmp(tag, "REGATTR", 7) == 0) {
                Advance(n, kLineRecordCut, kRecordCut);
                ReadRegattr();
                continue;
            }
            if (header != nullptr &&
                (std::memcmp(tag, "MDLTOL ", 7) == 0 || std::memcmp(tag, "MDLSCL ", 7) == 0)) {
                Advance(n, kLineRecordCut, kRecordCut);
                double value = 0.0;
                Field(znStr::kDouble, 1, &value);
                if (tag[3] == 'T') {
                    if (!(value >= 0.0) || !std::isfinite(value)) {
                        Damaged(kLineBadTolerance,
                                "the model's tolerance is not a number of 0 or more");
                    }
                    header->hasTolerance = true;
                    header->tolerance = value;
                    ApplyToleranceForParse(value);
                } else {
                    if (!(value > 0.0) || !std::isfinite(value)) {
                        Damaged(kLineBadScale, "the model's scale is not a number above 0");
                    }
                    header->scale = value;
                }
                continue;
            }
            if (header != nullptr && release_ == 0 && std::memcmp(tag, "TBND1  ", 7) == 0) {
                Advance(n, kLineRecordCut, kRecordCut);
                std::int32_t ignored[2];
                Field(znStr::kInt, 2, ignored);
                continue;
            }
            int consumed = 0;
            znRefPtr record = protos.Lookup(text_, relocate_, buf_ + pos_, len_ - pos_, consumed);
            if (!record) {
                // A tag without a record class ends the section; a record cut short by
                // the end of the file is a damaged file.
                if (consumed == -1) return;
                if (consumed <= 0) Damaged(kLineRecordCut, kRecordCut);
                Advance(consumed, kLineRecordCut, kRecordCut);  // dropped on purpose
                continue;
            }
            if (consumed <= 0) Damaged(kLineRecordCut, kRecordCut);
            Advance(consumed, kLineRecordCut, kRecordCut);
            if ((record->Code(0) & 0xFF) == 0 && record->Index() == ZN_OP_NOP &&
                header != nullptr) {
                header->nopSeen = true;
            }
            records.push_back(std::move(record));
        }
    }

    // Relocated records raise their tolerances to the model's: the file's tolerance must
    // be the model's while they are read. The caller restores it on failure.
    void ApplyToleranceForParse(double value) {
        znModel* model = zn_World->CurrentModel();
        if (relocate_ && !(model->Tolerance() < value)) return;
        model->SetTolerance(value);
        // The elements read keep at least the element tolerance: the model's, as they go
        // into it.
        if (zn_Eps != nullptr) zn_Eps->SetElemTol(value);
    }

    const std::vector<char>& bytes_;
    const char* buf_;
    int len_;
    int pos_ = 0;
    // Where the record being read began.
    int start_ = 0;
    int text_;
    int relocate_;
    int release_;
    TypeRegistrations& types_;
};

void AppendAll(znHistoryNode* node, std::vector<znRefPtr>& records) {
    for (znRefPtr& r : records)
        node->AppendRecord(r.Get());
}

// The curves no edge owns and the points the model held before the read: they take the
// file's tolerance once the read has succeeded.
struct ToleranceTargets {
    std::vector<znCurve*> curves;
    std::vector<znPoint*> points;
};

ToleranceTargets CollectToleranceTargets(znModel& model) {
    ToleranceTargets t;
    for (znRingNode* n : znRingNode::Members(*model.RingHeadForKind(ZN_KIND_CURVE))) {
        if (n->Type() != ZN_KIND_CURVE) continue;
        auto* c = static_cast<znCurve*>(n);
        if (!c->IsOwned()) t.curves.push_back(c);
    }
    for (znRingNode* n : znRingNode::Members(*model.RingHeadForKind(ZN_KIND_POINT))) {
        if (n->Type() == ZN_KIND_POINT) t.points.push_back(static_cast<znPoint*>(n));
    }
    return t;
}

void SpreadTolerance(const ToleranceTargets& t, double tolerance) {
    for (znCurve* c : t.curves)
        c->SetOwnTolerance(tolerance);
    for (znPoint* p : t.points)
        p->SetOwnTolerance(tolerance);
    if (zn_Eps != nullptr) zn_Eps->SetElemTol(tolerance);
}

// Called while the replay's failure is handled: whatever check of the kernel refused a
// record, the file is what holds the record.
void NoteUnbuilt() noexcept {
    try {
        throw;
    } catch (const znError& error) {
        NoteRefusal(error.File(), error.Line(),
                    "the file is damaged: its records do not make a valid model");
    } catch (...) {
        // Running out of memory has words of its own.
    }
}

// What a shell lacks, in the words of the file: ids as the file numbers them, which a read
// into a model moved on by the counters it found.
std::string LackWords(const znShellLack& lack, const int* countersBefore) {
    auto name = [&](const char* kind, const znElem& e) {
        const int before = countersBefore[e.Type() - znHistoryNode::kFirstTableKind];
        return std::string(kind) + " " + std::to_string(e.Id() - before);
    };
    const std::string vertex = lack.vertex != nullptr ? name("vertex", *lack.vertex) : "";
    switch (lack.kind) {
        case znShellLack::kNoPoint:
            return name("vertex", *lack.element) + " has no point";
        case znShellLack::kNoCurve:
            return name("edge", *lack.element) + " has no curve";
        case znShellLack::kCurveStartsAway:
            return name("edge", *lack.element) + " has a curve that does not start at its " +
                   vertex;
        default:
            return name("edge", *lack.element) + " has a curve that does not end at its " +
                   vertex;
    }
}

// Refuses a read whose shells lack what their kinds need, naming the first lack.
void RefuseUnlessWhole(const znArray<znShell*>& shells, double tolerance,
                       const int* countersBefore) {
    for (int i = 0; i < shells.Size(); ++i) {
        if (const znShellLack lack = znFindShellLack(*shells[i], tolerance)) {
            Refuse<znErrInvFormat>(kLineNotWhole,
                                   "the file is damaged: " + LackWords(lack, countersBefore));
        }
    }
}

// The heads of the model's own rings, which the marks of a read move.
struct ModelHeads {
    znRingNode* shells;
    znRingNode* groups;
    znRingNode* ss;
    znRingNode* cs;
    znRingNode* surfaces;
    znRingNode* curves;
    znRingNode* others;
};

ModelHeads HeadsOf(znModel& model) {
    return {*model.ShellRingAddress(),
            *model.GroupRingAddress(),
            *model.RingHeadForKind(ZN_KIND_SS),
            *model.RingHeadForKind(ZN_KIND_CS),
            *model.RingHeadForKind(ZN_KIND_SURFACE),
            *model.RingHeadForKind(ZN_KIND_CURVE),
            *model.RingHeadForKind(ZN_KIND_POINT)};
}

// The members of one of the model's rings that a read made: their ids lie above the
// counter the read found.
template <class T>
std::vector<T*> MadeByTheRead(znRingNode* head, int kind, const int* countersBefore) {
    std::vector<T*> made;
    const int before = countersBefore[kind - znHistoryNode::kFirstTableKind];
    for (znRingNode* n : znRingNode::Members(head)) {
        if (n->Type() == kind && n->Id() > before) made.push_back(static_cast<T*>(n));
    }
    return made;
}

// A read into a model that was refused and taken back may still leave elements of its own:
// a damaged file can give a record a way back that does not fit what the record did, and
// the records before it then cannot all go back either. What the read made is numbered
// above the counters it found; it goes through the recorded operations of a step that is
// dropped afterwards, and the model's rings get their former heads back.
void DiscardLeftovers(znModel& model, int liveBefore, const int* countersBefore,
                      const ModelHeads& heads) {
    if (model.ElementTable()->LiveCount() == liveBefore) return;
    auto* basic = static_cast<znBasic0*>(zn_World->Basic());
    znHistory* h = model.History();
    try {
        h->Open(0);
    } catch (...) {
        return;
    }
    try {
        for (znGroup* g :
             MadeByTheRead<znGroup>(*model.GroupRingAddress(), ZN_KIND_GROUP, countersBefore))
            basic->DeleteWithLinks(g);
        for (znShell* s :
             MadeByTheRead<znShell>(*model.ShellRingAddress(), ZN_KIND_SHELL, countersBefore))
            basic->DeleteShell(s);
        for (znSurface* g : MadeByTheRead<znSurface>(*model.RingHeadForKind(ZN_KIND_SURFACE),
                                                    ZN_KIND_SURFACE, countersBefore)) {
            if (g->Link() == nullptr) basic->KillSurface(g);
        }
        for (znCurve* g : MadeByTheRead<znCurve>(*model.RingHeadForKind(ZN_KIND_CURVE),
                                                ZN_KIND_CURVE, countersBefore)) {
            if (g->Link() == nullptr) basic->KillCurve(g);
        }
        for (znPoint* g : MadeByTheRead<znPoint>(*model.RingHeadForKind(ZN_KIND_POINT),
                                                ZN_KIND_POINT, countersBefore)) {
            if (g->Link() == nullptr) basic->KillPoint(g);
        }
        for (znSs* g :
             MadeByTheRead<znSs>(*model.RingHeadForKind(ZN_KIND_SS), ZN_KIND_SS, countersBefore)) {
            if (g->Shell() != nullptr) continue;
            basic->Mrkss(g);
            basic->Kss(g);
        }
        for (znCs* g :
             MadeByTheRead<znCs>(*model.RingHeadForKind(ZN_KIND_CS), ZN_KIND_CS, countersBefore)) {
            if (g->Shell() != nullptr) continue;
            basic->Mrkcs(g);
            basic->Kcs(g);
        }
        if (heads.shells != nullptr) basic->Mrkshl(static_cast<znShell*>(heads.shells));
        if (heads.groups != nullptr) basic->Mrkgrp(static_cast<znGroup*>(heads.groups));
        if (heads.ss != nullptr) basic->Mrkss(static_cast<znSs*>(heads.ss));
        if (heads.cs != nullptr) basic->Mrkcs(static_cast<znCs*>(heads.cs));
        if (heads.surfaces != nullptr) basic->Mrksf(static_cast<znSurface*>(heads.surfaces));
        if (heads.curves != nullptr) basic->Mrkcv(static_cast<znCurve*>(heads.curves));
        if (heads.others != nullptr && heads.others->Type() == ZN_KIND_POINT)
            basic->Mrkpt(static_cast<znPoint*>(heads.others));
    } catch (...) {
        // What cannot go stays; the failure that stopped the read is still the one to tell.
    }
    h->Close();
    znHistoryNode* cleanup = h->Current();
    h->SetCurrent(cleanup->Prev());
    h->Prune(0, 0);
}

// Reads the parsed content into the current model, which has a history whose current
// step is closed. Returns the shells the read made.
znArray<znShell*> Apply(znModel& model, Parsed& parsed, int merge, bool* currentFound,
                        double toleranceBefore, int release) {
    znHistory* h = model.History();
    const int shellsBefore = model.IdCounter(ZN_KIND_SHELL);
    // Taking the read back removes its elements but leaves the counters where the replay
    // took them.
    int counters[znHistoryNode::kIdTableSize] = {};
    znHistory::CountersToTable(model, counters);
    const int liveBefore = model.ElementTable()->LiveCount();
    const ModelHeads heads = HeadsOf(model);
    // A new model that refuses the read goes as a whole; a model read into keeps nothing.
    auto discardLeftovers = [&] {
        if (merge == 1) DiscardLeftovers(model, liveBefore, counters, heads);
    };
    // An open or locked history refuses the read with its own error, before anything of
    // the history is touched.
    if (h->State() != znHistory::kClosed) h->Open(0);
    // The redo chain is held back until the read has succeeded: a failed paste must not
    // cost the user the steps they could still redo.
    znHistoryNode* const base = h->Current();
    znHistoryNode* const redo = base->Next();
    base->SetNext(nullptr);
    auto giveBackRedo = [&] {
        if (redo != nullptr) base->SetNext(redo);
    };

    znHistoryNode* body = nullptr;
    znHistoryNode* found = nullptr;
    try {
        h->Open(0);
        body = h->Current();
        AppendAll(body, parsed.body);
        h->Close();
        if (merge == 0) {
            znHistoryNode* previous = nullptr;
            for (std::size_t k = 0; k < parsed.sections.size(); ++k) {
                Section& s = parsed.sections[k];
                h->Open(0);
                znHistoryNode* node = h->Current();
                AppendAll(node, s.records);
                h->Close();
                const bool joins = s.ids[kJoinEntry] == kJoinMark;
                s.ids[kJoinEntry] = 0;
                std::memcpy(node->IdTable(), s.ids, sizeof s.ids);
                // A step of a merged node joins the one before it again, unless that one
                // becomes the first node (which is never replayed) or is the current node
                // (which must stay a node of its own).
                if (joins && k >= 2 && previous != found) h->Join(previous, node);
                if (s.current) found = node;
                previous = node;
            }
        }
    } catch (...) {
        // Nothing has been replayed yet: the nodes of the read just go.
        if (h->State() == znHistory::kOpen) h->Close();
        h->SetCurrent(base);
        h->Prune(0, 0);
        giveBackRedo();
        throw;
    }

    const bool spread = parsed.hasTolerance && model.Tolerance() == parsed.tolerance;
    const ToleranceTargets targets = spread ? CollectToleranceTargets(model) : ToleranceTargets{};
    h->SetCurrent(body->Prev());
    try {
        h->Forward();
    } catch (...) {
        NoteUnbuilt();
        // The replay has been rolled back; the nodes of the read go.
        h->SetCurrent(body->Prev());
        h->Prune(0, 0);
        discardLeftovers();
        znHistory::TableToCounters(counters, model);
        giveBackRedo();
        throw;
    }

    // From here on the read is in the model: a failure takes the whole step back.
    znArray<znShell*> shells;
    bool hooksRecorded = false;
    znHistoryNode* const after = body->Next();
    try {
        if (parsed.nopSeen) {
            znRecordList& records = body->Records();
            int last = records.Size() - 1;
            while (last >= 0 && records[last]->Code(0) != 0)
                --last;
            if (last >= 0) records.SetSize(last);
        }

        auto* basic = static_cast<znBasic0*>(zn_World->Basic());
        shells = basic->CollectReadShells(shellsBefore, INT32_MAX);
        // Before anything works on the shells: the records of a damaged file can replay
        // into a model the kernel's operators would never leave behind.
        RefuseUnlessWhole(shells, model.Tolerance(), counters);

        if (merge == 1 && model.Scale() != parsed.scale) basic->RescaleShells(shells, parsed.scale);
        if (merge == 0) model.SetScale(parsed.scale);
        if (spread) SpreadTolerance(targets, parsed.tolerance);

        const int recordsBefore = body->RecordCount();
        body->SetNext(nullptr);
        ReadBody(&model);
        body->SetNext(after);
        hooksRecorded = body->RecordCount() != recordsBefore;

        model.RecomputeIdCounters(1);
        std::memset(body->IdTable(), 0, sizeof(int) * znHistoryNode::kIdTableSize);
        znHistory::CountersToTable(model, body->IdTable());
        // The body is the current node's state, whose table the counters take at the next
        // undo or redo: a table below the ids in use would hand them out again.
        if (found != nullptr && !hooksRecorded) {
            for (int e = 0; e < znHistoryNode::kIdTableSize; ++e) {
                if (found->IdTable()[e] < body->IdTable()[e])
                    Refuse<znErrInvFormat>(kLineIdTableBelow,
                                           "the file's history is damaged: its current step "
                                           "would hand out ids the model already uses");
            }
        }
    } catch (...) {
        if (h->State() == znHistory::kOpen) h->Close();
        body->SetNext(after);
        h->SetCurrent(body);
        // The file may give some record a way back that does not match what the record
        // did: the others still go, and the failure that stopped the read is still the
        // one to tell.
        h->BackPassingOver();
        h->Prune(0, 0);
        discardLeftovers();
        znHistory::TableToCounters(counters, model);
        giveBackRedo();
        throw;
    }
    if (redo != nullptr) znHistory::DeleteChain(redo);
    // The body was closed before the trailing mark went and the hooks recorded theirs.
    body->Records().ShrinkToFit();

    if (merge == 0) {
        h->Prune(1, 0);
        if (found != nullptr) {
            h->SetCurrent(body->Next());
            h->Prune(1, 0);
            h->SetCurrent(found);
        }
    }
    if (hooksRecorded) {
        h->Prune(0, 0);
        h->Prune(1, 0);
        found = nullptr;
    } else if (merge == 1 &&
               (model.Tolerance() != toleranceBefore || model.Scale() != parsed.scale ||
                release != static_cast<znBasic0*>(zn_World->Basic())->kFileRelease)) {
        h->Prune(1, 0);
    }
    // The model the file was saved from numbered from its current step's table, not from
    // the ids in use, and so did the next redo there: a step whose records number some
    // elements from the counters replays as it did before the save only from the same ones.
    if (found != nullptr) znHistory::TableToCounters(found->IdTable(), model);
    if (currentFound != nullptr) *currentFound = found != nullptr;
    return shells;
}

// A saved history's steps replay only when the user undoes or redoes them, long after the
// read. A damaged step would then leave shells the Euler operators never make, which the
// next save writes and the next read refuses, or be refused with records behind it whose
// way back does not fit their way forward, so that the refusal itself changes the model.
// So every step the user can reach goes back or forth here, the shells checked after each:
// back from the current step to the first or to one the replay refuses, forth to the last
// or to one the replay refuses, and back again to the current step, so that the steps
// after it are undone as well from where their redo left them. A refusal that takes back
// all it did, leaving the elements and their links as it found them, is sound, and the
// user meets it as it is.
// A step may come back from its redo under other ids than it was undone from (merged steps
// written without their seams hand out ids anew), and a record whose way back passes over
// ids its way forth names (the other half-edge of a new edge, the loop of a new face) does
// so too, but the records after it then look for elements that are not there. Such a step
// is replayed once more the other way and back again from where it stands: the user may,
// and so may the next read of the file the model saves. Which state a place held is told
// by the digest of the model's elements and half-edge links.
// What each replay touched is what the walk looks at (znReplayJournal.h): the elements for a
// refusal's soundness and the digest, the shells for their lacks; the model is walked
// whole only once, and wherever its shells name each other's elements.
// Where asked (JudgeReplaysWhole, always in debug builds), every replay is judged over the
// whole model as well, as the walk did before it had the journal, and the journal must
// agree (znWholeModelCheck.h).
#ifndef NDEBUG
thread_local bool t_judgeWhole = true;
#else
thread_local bool t_judgeWhole = false;
#endif

// How a walk goes from the current step. Where the walk forth of a whole walk is refused
// before it comes back to the current step, the user still reaches the steps in between by
// undoing from the current step, and from each may redo what they undid last, which the
// whole walk never did from there: the other two walks, each on a model of its own, go
// where the whole walk did not.
enum class Walk {
    // Back to the first step, forth to the last and back again to the current one.
    kWhole,
    // Forth to the last step and back again.
    kForth,
    // Back to the first step, each step redone and undone again on the way.
    kBackRedoing,
};

class HistoryWalk {
  public:
    explicit HistoryWalk(znModel& model)
        : model_(model), history_(*model.History()), ops_(*zn_World->HistoryOps()), journal_(model) {
        for (const znHistoryNode* n = history_.First(); n != history_.Current(); n = n->Next())
            ++place_;
    }

    // Returns whether the walk forth came past the current step, as it always does from
    // there; when it did not, the other two walks are to go where it did not.
    bool Run(Walk walk) {
        const znHistoryNode* const current = history_.Current();
        if (walk == Walk::kBackRedoing) {
            while (history_.Current() != history_.First() && Step(kBack)) {
                if (Step(kForth) && !Step(kBack)) break;
            }
            return true;
        }
        if (walk == Walk::kWhole) {
            while (history_.Current() != history_.First() && Step(kBack)) {
            }
        }
        bool passed = history_.Current() == current;
        while (history_.Current()->Next() != nullptr && Step(kForth))
            passed = passed || history_.Current() == current;
        if (passed) {
            while (history_.Current() != current && Step(kBack)) {
            }
        }
        return passed;
    }

  private:
    enum Way { kBack = 0, kForth = 1 };

    static Way Other(Way way) { return way == kBack ? kForth : kBack; }
    static const char* Done(Way way) { return way == kBack ? "undone" : "redone"; }

    // Undoes or redoes the step the way names from the current place: false when the
    // replay was refused soundly (where a sound refusal may end the replays), and the file
    // is refused, in words that say how the step was reached, when it was refused otherwise.
    bool Replay(Way way, int step, const std::string& reached, bool soundMayEnd = true) {
        // A step of about as many records as the model has elements (the read of a large
        // model in the file's first step) is judged over the whole model, and so is every
        // step where the shells name each other's elements: the touched ones do not tell.
        const znHistoryNode* node = way == kBack ? history_.Current() : history_.Current()->Next();
        const bool large =
            static_cast<std::int64_t>(node->RecordCount()) * 8 >= model_.ElementTable()->LiveCount();
        const bool watched = !large && journal_.ShellsSuffice();
        std::vector<std::int64_t> before;
        if (!watched) before = znElementsPrint(model_);
        std::optional<znWholeModelCheck> whole;
        if (t_judgeWhole) whole.emplace(model_);
        auto agree = [&] {
            if (whole) whole->Agree(journal_, Lacking(), !FirstLack().empty());
        };
        journal_.Begin(watched);
        try {
            if (way == kBack)
                ops_.Undo(&model_);
            else
                ops_.Redo(&model_);
        } catch (const znError& error) {
            journal_.Settle();
            agree();
            const bool unchanged =
                watched ? journal_.Unchanged() : znSameElements(znElementsPrint(model_), before);
            if (soundMayEnd && history_.LastRefusalWasWhole() && unchanged && !Lacking())
                return false;
            NoteRefusal(error.File(), error.Line(),
                        "the file's history is damaged: step " + std::to_string(step) +
                            " cannot be " + (way == kBack ? "undone" : "redone") + reached);
            throw;
        }
        journal_.Settle();
        agree();
        return true;
    }

    // One undo or redo; false when refused soundly, which ends the walk this way.
    bool Step(Way way) {
        const int step = way == kBack ? place_ : place_ + 1;
        left_[way][place_] = journal_.Digest();
        if (!Replay(way, step, "")) return false;
        place_ += way == kBack ? -1 : 1;
        RefuseIfLacking(step, way);
        const auto other = left_[Other(way)].find(place_);
        if (other == left_[Other(way)].end() || other->second == journal_.Digest()) return true;
        // The step came back under other ids: once more the other way, as the user may, from
        // where it stands now, and back again.
        if (!Replay(Other(way), step, std::string(" once it is ") + Done(way))) return true;
        RefuseIfLacking(step, Other(way));
        Replay(way, step, std::string(" once it is ") + Done(Other(way)) + " again", false);
        RefuseIfLacking(step, way);
        return true;
    }

    // Whether a shell lacks what its kind needs: of those the last replay touched (every
    // shell, unwatched). The others lack nothing: the walk came to the state before it
    // only with every shell whole.
    bool Lacking() const {
        for (const znShell* shell : journal_.Shells()) {
            if (znFindShellLack(*shell, model_.Tolerance())) return true;
        }
        return false;
    }

    // The words for the first lack of the model's shells, in their order; empty for none.
    std::string FirstLack() const {
        const int zeros[znHistoryNode::kIdTableSize] = {};
        const znArray<znShell*> shells = model_.GetShells();
        for (int i = 0; i < shells.Size(); ++i) {
            if (const znShellLack lack = znFindShellLack(*shells[i], model_.Tolerance()))
                return LackWords(lack, zeros);
        }
        return {};
    }

    void RefuseIfLacking(int step, Way way) const {
        if (!Lacking()) return;
        Refuse<znErrInvFormat>(kLineStepNotWhole, "the file's history is damaged: once step " +
                                                      std::to_string(step) + " is " + Done(way) +
                                                      ", " + FirstLack());
    }

    znModel& model_;
    znHistory& history_;
    znHstOp& ops_;
    znReplayJournal journal_;
    // Steps are told by their place after the first node, which is never replayed.
    int place_ = 0;
    // By way and place, the digest of the state the walk last left the place from that way.
    std::unordered_map<int, std::uint64_t> left_[2];
};

bool RefuseUnlessReplayable(znModel& model, Walk walk) {
    if (model.History() == nullptr) return true;
    return HistoryWalk(model).Run(walk);
}

// The replay that checks a history runs on a model of its own, read again from the same
// bytes: a step undone and redone is not the same to the last bit (a move and its way back
// round), and the model read must be what the file holds. The types the first parse
// registered serve the second.
bool RefuseUnlessReplayableApart(const std::vector<char>& bytes, const TopLine& top,
                                 Walk walk) {
    znBasic* basic = zn_World->Basic();
    const int modelIds = zn_World->ModelIdCounter();
    const double elemTol = zn_Eps != nullptr ? zn_Eps->ElemTol() : 0.0;
    znModel* apart = basic->CreateModel(1);
    auto dropApart = [&]() noexcept {
        try {
            if (apart->History() != nullptr && apart->History()->State() == znHistory::kOpen)
                apart->History()->Close();
            basic->DeleteModel(apart);
        } catch (...) {
            // The refusal or the read stands; a model left over is the world's to free.
        }
        zn_World->SetModelIdCounter(modelIds);
        if (zn_Eps != nullptr) zn_Eps->SetElemTol(elemTol);
    };
    bool passed = false;
    try {
        const znCurrentModelScope current(*zn_World, apart, znCurrentModelScope::kWorldOnly);
        if (zn_Eps != nullptr) zn_Eps->SetElemTol(apart->Tolerance());
        TypeRegistrations none;
        Parsed parsed;
        Parser(bytes, top.format & 1, 0, top.release, none).Parse(parsed, true);
        Apply(*apart, parsed, 0, nullptr, apart->Tolerance(), top.release);
        // A file whose hooks recorded at the read keeps no steps to walk.
        passed = apart->History()->First()->Next() == nullptr || RefuseUnlessReplayable(*apart, walk);
    } catch (...) {
        dropApart();
        throw;
    }
    dropApart();
    return passed;
}

// Reads a whole file into the current model, which has a history. On failure the model,
// its tolerance and the world's type registry are as before.
znArray<znShell*> ReadInto(znModel& model, const std::vector<char>& bytes, const TopLine& top,
                           int merge, bool* currentFound) {
    auto* basic = static_cast<znBasic0*>(zn_World->Basic());
    basic->BuildOpPrototypes();
    basic->SetLastReadRelease(top.release);

    const int text = top.format & 1;
    znStr::SwapScope swap(*zn_World->Str(), (top.format >> 1) & 1);
    const double toleranceBefore = model.Tolerance();
    const double elemTolBefore = zn_Eps != nullptr ? zn_Eps->ElemTol() : 0.0;
    TypeRegistrations types;
    Parsed parsed;
    try {
        // The elements read keep the tolerance of the model they go into, never that of
        // the model current before the read (the world switched underneath the modules),
        // so that a file reads alike whatever was open before it.
        if (zn_Eps != nullptr) zn_Eps->SetElemTol(model.Tolerance());
        Parser(bytes, text, merge, top.release, types).Parse(parsed, merge == 0);
        // The check's model is built, walked and gone before the model read is built from
        // the same records, so that the two are never held at once. It refuses what the
        // read itself would refuse, in the same words: the same records go through the
        // same steps first. A file without steps after its body has none to walk.
        if (merge == 0 && top.history != 0 && model.History() != nullptr && !parsed.sections.empty() &&
            !RefuseUnlessReplayableApart(bytes, top, Walk::kWhole)) {
            RefuseUnlessReplayableApart(bytes, top, Walk::kForth);
            RefuseUnlessReplayableApart(bytes, top, Walk::kBackRedoing);
        }
        znArray<znShell*> shells =
            Apply(model, parsed, merge, currentFound, toleranceBefore, top.release);
        types.Commit();
        return shells;
    } catch (...) {
        model.SetTolerance(toleranceBefore);
        if (zn_Eps != nullptr) zn_Eps->SetElemTol(elemTolBefore);
        throw;
    }
}

}  // namespace

bool JudgeReplaysWhole(bool on) {
    const bool was = t_judgeWhole;
    t_judgeWhole = on;
    return was;
}

std::string RefusalReason(const znError& error) {
    return IsNoted(error) ? t_refusal.words : std::string();
}

znModel* ReadModelFile(const char* path, int* text, int* option) {
    ForgetRefusal();
    const Lines lines{kLineNoOpenNew, kLineMarkerNew, kLineParseNew, kLineVersionNew, false};
    const std::vector<char> bytes = ReadAll(path, lines.noOpen);
    const TopLine top = ParseTopLine(bytes, lines);

    znBasic* basic = zn_World->Basic();
    znModel* model = basic->CreateModel(1);
    try {
        const znCurrentModelScope current(*zn_World, model, znCurrentModelScope::kWorldOnly);
        bool found = false;
        ReadInto(*model, bytes, top, 0, &found);
        if (top.history == 0) basic->DeleteHistory(model);
    } catch (...) {
        if (model->History() != nullptr && model->History()->State() == znHistory::kOpen) {
            model->History()->Close();
        }
        basic->DeleteModel(model);
        throw;
    }
    if (text != nullptr) *text = top.format & 1;
    if (option != nullptr) *option = (top.format >> 1) & 1;
    return model;
}

znArray<znShell*> ReadModelsFile(znModel* target, const char* path, int* text, int* option) {
    ForgetRefusal();
    const Lines lines{kLineNoOpenInto, kLineMarkerInto, kLineParseInto, kLineVersionInto, true};
    const std::vector<char> bytes = ReadAll(path, lines.noOpen);
    const TopLine top = ParseTopLine(bytes, lines);
    if (target == nullptr) throw znErrInvModel(kUnit, kLineNoOpenInto);

    znBasic* basic = zn_World->Basic();
    const znCurrentModelScope current(*zn_World, target, znCurrentModelScope::kWorldOnly);
    const bool ownHistory = target->History() == nullptr;
    if (ownHistory) basic->CreateHistory(target);
    znArray<znShell*> shells;
    try {
        shells = ReadInto(*target, bytes, top, 1, nullptr);
    } catch (...) {
        if (ownHistory) basic->DeleteHistory(target);
        throw;
    }
    if (ownHistory) basic->DeleteHistory(target);
    if (text != nullptr) *text = top.format & 1;
    if (option != nullptr) *option = (top.format >> 1) & 1;
    return shells;
}

void ReadBody(znModel* model) {
    znHistory* h = model->History();
    h->Reopen();
    try {
        // The handler types lead the recorded list; taken first, since a hook may change
        // the registry.
        const int n = zn_World->AttrTypeCount(ZN_AT_NOTYPE);
        std::vector<znAtDataPtr> handlers;
        for (int i = 0; i < n; ++i)
            handlers.push_back(zn_World->GetAttrType(i, ZN_AT_RECORDED));
        for (const znAtDataPtr& type : handlers) {
            if (type) type->OnHistoryClose();
        }
    } catch (...) {
        h->Close();
        throw;
    }
    h->Close();
}

}  // namespace znModelFile

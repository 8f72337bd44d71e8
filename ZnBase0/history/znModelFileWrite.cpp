// Writing native model files. The file holds no picture of the elements: a copy of the
// model is taken apart inside one history step, and that step's records are written
// backward in their inverse form, which turns every kill into the make that undoes it.
//
// The target is never opened for writing: the file is written as a temporary file in the
// target's folder (the folder of the file a symbolic link names, so the link stays a link)
// and renamed over the target only when everything, flushing to the device included,
// succeeded, so a failed or killed save leaves the old file as it was.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FileErrors.h"
#include "SafeFiles.h"
#include "znAtData.h"
#include "znAtHash.h"
#include "znBasic.h"
#include "znBasic0.h"
#include "znEdge.h"
#include "znElem.h"
#include "znError.h"
#include "znFace.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znOpData.h"
#include "znShape.h"
#include "znShell.h"
#include "znStr.h"
#include "znVertex.h"
#include "znWorld.h"

namespace znModelFile {

namespace {

constexpr const char* kFileUnit = "znBasic0File";
constexpr int kLineOpenModelBinary = 1748;
constexpr int kLineOpenModelText = 1754;
constexpr int kLineOpenShellsBinary = 1874;
constexpr int kLineOpenShellsText = 1880;

// Checks of this writer that the file format leaves open.
constexpr const char* kUnit = "znModelFileWrite";
constexpr int kLineWriteFailed = 120;
constexpr int kLineCloseFailed = 130;
constexpr int kLineRenameFailed = 140;
constexpr int kLineEncodeFailed = 150;
constexpr int kLineNoShells = 160;
constexpr int kLineKillStuck = 170;

constexpr int kMarkerBytes = 76;
constexpr const char* kTopMarker = "Zentrac Solid Data File: TOP;";
constexpr const char* kNodeMarker = "Zentrac Solid Data File: NODE;";
constexpr const char* kEndMarker = "Zentrac Solid Data File: END;";

char NameClass(const char* name) {
    return name != nullptr && name[0] != '\0' ? name[1] : '\0';
}

bool IsRecordedClass(char c) {
    return c == '@' || c == '$' || c == '^';
}

// The file under a temporary name beside its target. Whatever leaves the scope before
// Commit takes the temporary file away again.
class TempOutput {
  public:
    TempOutput(const char* target, int openLine) {
        if (!replacement_.Open(target)) throw znErrFileNoOpen(kFileUnit, openLine);
        // The stream writes through a descriptor of its own: the replacement keeps the
        // temporary file open after the stream is closed, to put it in the target's place.
        const int fd = ::dup(replacement_.Descriptor());
        file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (file_ == nullptr) {
            platform::NoteFileError(errno);
            if (fd >= 0) ::close(fd);
            throw znErrFileNoOpen(kFileUnit, openLine);
        }
    }
    ~TempOutput() {
        if (file_ != nullptr) std::fclose(file_);
    }
    TempOutput(const TempOutput&) = delete;
    TempOutput& operator=(const TempOutput&) = delete;

    std::FILE* File() const { return file_; }

    void Put(const void* bytes, std::size_t n) {
        if (n > kBufferBytes - used_) Drain();
        if (n > kBufferBytes) {
            Send(bytes, n);
            return;
        }
        std::memcpy(buffer_.get() + used_, bytes, n);
        used_ += n;
    }

    // Encodes a record straight into the buffer where it has that form, else copies the
    // record's own buffer.
    void PutRecord(const znOpData& record, int text, int inverse) {
        int n = Room() > 0 ? record.WriteTo(text, inverse, Tail(), Room()) : 0;
        if (n == 0) {
            Drain();
            n = record.WriteTo(text, inverse, Tail(), Room());
        }
        if (n > 0) {
            used_ += static_cast<std::size_t>(n);
            return;
        }
        int length = 0;
        const std::unique_ptr<char[]> bytes = record.Write(text, inverse, length);
        Put(bytes.get(), static_cast<std::size_t>(length));
    }

    void Commit() {
        Drain();
        std::FILE* f = file_;
        file_ = nullptr;
        // The cause is noted before anything else can change errno.
        const bool flushed = std::fflush(f) == 0;
        if (!flushed) platform::NoteFileError(errno);
        const bool closed = std::fclose(f) == 0;
        if (!closed) platform::NoteFileError(errno);
        if (!flushed || !closed) throw znErrFileNoWrite(kUnit, kLineCloseFailed);
        if (!replacement_.Commit()) throw znErrFileNoWrite(kUnit, kLineRenameFailed);
    }

  private:
    // Records are a few bytes each: collected here, they go to the stream in large runs.
    static constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

    char* Tail() { return buffer_.get() + used_; }
    int Room() const { return static_cast<int>(kBufferBytes - used_); }

    void Send(const void* bytes, std::size_t n) {
        if (n > 0 && std::fwrite(bytes, 1, n, file_) != n) {
            platform::NoteFileError(errno);
            throw znErrFileNoWrite(kUnit, kLineWriteFailed);
        }
    }
    void Drain() {
        const std::size_t n = used_;
        used_ = 0;
        Send(buffer_.get(), n);
    }

    platform::ReplacementFile replacement_;
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kBufferBytes);
    std::size_t used_ = 0;
};

// One codec run into the file.
void PutField(TempOutput& out, int text, int code, int count, const void* values) {
    char buf[512];
    const int n = zn_Str->Write(text, buf, static_cast<int>(sizeof buf), code, count, values);
    if (n <= 0) throw znErrInvFormat(kUnit, kLineEncodeFailed);
    out.Put(buf, static_cast<std::size_t>(n));
}

void PutNewline(TempOutput& out, int text) {
    if (text) out.Put("\n", 1);
}

void PutMarker(TempOutput& out, const std::string& textPart) {
    char line[kMarkerBytes];
    std::memset(line, '*', sizeof line);
    const std::size_t n = std::min(textPart.size(), static_cast<std::size_t>(kMarkerBytes - 2));
    std::memcpy(line, textPart.data(), n);
    line[n] = ' ';
    line[kMarkerBytes - 1] = '\n';
    out.Put(line, sizeof line);
}

// The element's attributes in the order they are removed: the file's inverse records set
// them in the opposite order, which lays them out in the table read as they lie here.
std::vector<znAtDataPtr> AttributesOf(const znElem& elem) {
    std::vector<znAtDataPtr> values;
    if (const znAtHash* table = elem.AttrTable()) {
        const znArray<znAtDataPtr> list = table->InsertionOrder();
        for (int i = list.Size() - 1; i >= 0; --i)
            values.push_back(list[i]);
    }
    return values;
}

template <class T>
std::vector<T*> Ring(T* head) {
    std::vector<T*> members;
    for (znRingNode* n = head; n != nullptr;) {
        members.push_back(static_cast<T*>(n));
        n = n->RingNext();
        if (n == head) break;
    }
    return members;
}

// Attributes of the unrecorded classes: those with a registered type go through the
// recorded deletion so that the file brings them back; the others are not written.
void StripAttributes(znBasic& basic, znElem* elem) {
    if (elem->AttrTable() == nullptr) return;
    for (const znAtDataPtr& value : AttributesOf(*elem)) {
        const char* name = value->Name();
        if (IsRecordedClass(NameClass(name))) continue;
        if (zn_World->FindAttrType(name)) {
            basic.Delat(elem, name);
        } else {
            elem->RemoveAttr(name, znElem::kAttrDirect | znElem::kAttrNoHook);
        }
    }
}

void StripAll(znBasic& basic, znModel* w) {
    StripAttributes(basic, w);
    for (znGroup* g : Ring(w->FirstGroup()))
        StripAttributes(basic, g);
    for (znShell* s : Ring(w->FirstShell())) {
        StripAttributes(basic, s);
        for (znFace* f : Ring(s->FaceRing())) {
            StripAttributes(basic, f);
            for (znLoop* l : Ring(f->LoopRing())) {
                StripAttributes(basic, l);
                znHalfEdge* first = l->FirstHalfEdge();
                for (znHalfEdge* h = first; h != nullptr;) {
                    StripAttributes(basic, h);
                    h = h->Next();
                    if (h == first) break;
                }
            }
        }
        for (znEdge* e : Ring(s->EdgeRing()))
            StripAttributes(basic, e);
        for (znVertex* v : Ring(s->VertexRing()))
            StripAttributes(basic, v);
    }
}

// Kills the first element of a ring until it is empty. A kill that leaves the head in
// place would loop for ever: it is refused instead.
template <class T, class Kill>
void KillRing(znModel* w, int kind, Kill kill) {
    znRingNode** head = w->RingHeadForKind(kind);
    while (head != nullptr && *head != nullptr) {
        znRingNode* before = *head;
        kill(static_cast<T*>(before));
        if (*head == before) throw znErrInvBasic(kUnit, kLineKillStuck);
    }
}

// Takes every attribute off the element: those of the recorded classes through the recorded
// deletion, which the file turns into the setting that brings them back, the others
// unwritten.
void TakeAttributes(znBasic& basic, znElem* elem) {
    for (const znAtDataPtr& value : AttributesOf(*elem)) {
        const char* name = value->Name();
        if (IsRecordedClass(NameClass(name))) {
            basic.Delat(elem, name);
        } else {
            elem->RemoveAttr(name, znElem::kAttrDirect | znElem::kAttrNoHook);
        }
    }
}

void Dismantle(znBasic& basic, znModel* w) {
    while (znGroup* g = w->FirstGroup()) {
        basic.DeleteWithLinks(g);
        if (w->FirstGroup() == g) throw znErrInvBasic(kUnit, kLineKillStuck);
    }
    while (znShell* s = w->FirstShell()) {
        basic.DeleteShell(s);
        if (w->FirstShell() == s) throw znErrInvBasic(kUnit, kLineKillStuck);
    }
    // The shape elements no shell took: a file without them would bring back the marks
    // that name them, and no element to name.
    KillRing<znSs>(w, ZN_KIND_SS, [&](znSs* x) {
        TakeAttributes(basic, x);
        basic.Dtyss(x);
        basic.Mrkss(x);
        basic.Kss(x);
    });
    KillRing<znCs>(w, ZN_KIND_CS, [&](znCs* x) {
        TakeAttributes(basic, x);
        basic.Dtycs(x);
        basic.Mrkcs(x);
        basic.Kcs(x);
    });
    KillRing<znSurface>(w, ZN_KIND_SURFACE, [&](znSurface* x) { basic.KillSurface(x); });
    KillRing<znCurve>(w, ZN_KIND_CURVE, [&](znCurve* x) { basic.KillCurve(x); });
    KillRing<znPoint>(w, ZN_KIND_POINT, [&](znPoint* x) { basic.KillPoint(x); });
}

void WriteModelHeader(TempOutput& out, znModel* w, int text) {
    const double tol = w->Tolerance();
    PutField(out, text, znStr::kToken, 7, "MDLTOL ");
    PutField(out, text, znStr::kDouble, 1, &tol);
    PutNewline(out, text);
    const double scale = w->Scale();
    if (scale != 1.0) {
        PutField(out, text, znStr::kToken, 7, "MDLSCL ");
        PutField(out, text, znStr::kDouble, 1, &scale);
        PutNewline(out, text);
    }
    for (int selector : {ZN_AT_RECORDED, ZN_AT_OTHER}) {
        const int count = zn_World->AttrTypeCount(selector);
        for (int i = 0; i < count; ++i) {
            const znAtDataPtr type = zn_World->GetAttrType(i, selector);
            if (!type) continue;
            const char c = NameClass(type->Name());
            if (c != '#' && c != '$') continue;
            char name[16];
            std::memset(name, ' ', 15);
            name[15] = '\0';
            const std::size_t len = ::strnlen(type->Name(), 15);
            std::memcpy(name, type->Name(), len);
            const std::int32_t valueType = type->ValueType();
            PutField(out, text, znStr::kToken, 7, "REGATTR");
            if (text) out.Put("\t", 1);
            PutField(out, text, znStr::kToken, 15, name);
            PutField(out, text, znStr::kInt, 1, &valueType);
            PutNewline(out, text);
        }
    }
}

void WriteRecord(TempOutput& out, const znOpData& record, int text, int inverse) {
    out.PutRecord(record, text, inverse);
    PutNewline(out, text);
}

void WriteOpRecords(TempOutput& out, const znHistoryNode& node, int text, int inverse) {
    const int n = node.RecordCount();
    for (int k = 0; k < n; ++k)
        WriteRecord(out, *node.Record(inverse ? n - 1 - k : k), text, inverse);
}

// One history section: the records [from, to) of the node under the id table.
void WriteSection(TempOutput& out, const znHistoryNode& node, bool current, const int* ids,
                  int from, int to, int text) {
    PutMarker(out, kNodeMarker);
    PutField(out, text, znStr::kToken, 7, current ? "CNode  " : "NNode  ");
    for (int g = 0; g < 4; ++g) {
        PutField(out, text, znStr::kInt, 8, ids + 8 * g);
        PutNewline(out, text);
    }
    for (int k = from; k < to; ++k)
        WriteRecord(out, *node.Record(k), text, 0);
}

void WriteHistorySections(TempOutput& out, const znHistory& history, const int* inUse, int text) {
    for (znHistoryNode* node = history.First(); node != nullptr; node = node->Next()) {
        const bool current = node == history.Current();
        // A merged node goes as the steps it was made of, each with its own id table, so
        // that a reader restores the seams (see kJoinMark).
        int from = 0;
        bool joined = false;
        const auto part = [&](const int* table, int to, bool last) {
            int ids[znHistoryNode::kIdTableSize];
            std::copy(table, table + znHistoryNode::kIdTableSize, ids);
            // The reader takes the file's body for the current node's state and refuses a
            // table below its ids. An open step's table is filled only when it closes, and
            // a history read from a damaged file may hold such a table: it is raised.
            if (current && last) {
                for (int e = 0; e < znHistoryNode::kIdTableSize; ++e)
                    ids[e] = std::max(ids[e], inUse[e]);
            }
            ids[kJoinEntry] = joined ? kJoinMark : 0;
            WriteSection(out, *node, current && last, ids, from, to, text);
            from = to;
            joined = true;
        };
        for (const znHistoryNode::Seam& seam : node->Seams())
            part(seam.ids, seam.at, false);
        part(node->IdTable(), node->RecordCount(), true);
    }
}

void WriteBody(TempOutput& out, znBasic& basic, const znModel* withHistory, znModel* w, int text) {
    // The copy's counters hold the highest ids in use before it is taken apart.
    int inUse[znHistoryNode::kIdTableSize] = {};
    znHistory::CountersToTable(*w, inUse);
    znHistory* history = w->History();
    history->Open(0);
    StripAll(basic, w);
    basic.Nop(0, w);
    TakeAttributes(basic, w);
    Dismantle(basic, w);
    history->Close();
    WriteModelHeader(out, w, text);
    WriteOpRecords(out, *history->Current(), text, 1);
    if (withHistory != nullptr && withHistory->History() != nullptr)
        WriteHistorySections(out, *withHistory->History(), inUse, text);
}

// Everything the writer changes on the way and must give back however it ends: the
// current model, the codec's byte order and the working copy.
class WriteScope {
  public:
    WriteScope(znBasic& basic, znModel* copy) : basic_(basic), copy_(copy) {}
    ~WriteScope() {
        if (swapTaken_) zn_Str->SetSwap(oldSwap_);
        if (currentTaken_) basic_.SetCurrentModel(previous_);
        if (copy_ != nullptr) {
            try {
                if (znHistory* h = copy_->History();
                    h != nullptr && h->State() != znHistory::kClosed)
                    h->Close();
                basic_.DeleteModel(copy_);
            } catch (const znError&) {
                // The error that brought us here is the one to report.
            }
        }
    }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

    void TakeCurrent() {
        previous_ = basic_.SetCurrentModel(copy_);
        currentTaken_ = true;
    }
    void TakeSwap(int flag) {
        oldSwap_ = zn_Str->SetSwap(flag);
        swapTaken_ = true;
    }
    void RestoreSwap() {
        zn_Str->SetSwap(oldSwap_);
        swapTaken_ = false;
    }
    int Finish() {
        basic_.SetCurrentModel(previous_);
        currentTaken_ = false;
        znModel* copy = copy_;
        copy_ = nullptr;
        return basic_.DeleteModel(copy);
    }

  private:
    znBasic& basic_;
    znModel* copy_;
    znModel* previous_ = nullptr;
    bool currentTaken_ = false;
    int oldSwap_ = 1;
    bool swapTaken_ = false;
};

int WriteFile(znModel* source, const znArray<znShell*>* shells, const char* path, int text,
              int option, const znModel* withHistory, int openLine) {
    znBasic& basic = *zn_World->Basic();
    TempOutput out(path, openLine);
    // The raw module's copy leaves most topology out of the copy's element table; the
    // counters then take the highest ids it left out as well.
    int unlisted[64] = {};
    auto* raw = dynamic_cast<znBasic0*>(&basic);
    znModel* copy = raw != nullptr ? raw->CopyModelToDismantle(source, shells, unlisted)
                                   : basic.CopyModel(source, shells);
    WriteScope scope(basic, copy);
    const int historyField = copy->HistoryMode() != 0 || copy->History() != nullptr ? 1 : 0;
    if (copy->History() == nullptr) basic.CreateHistory(copy);
    copy->RecomputeIdCounters(1);
    for (int kind = 0; kind < 64; ++kind) {
        if (unlisted[kind] > 0 && unlisted[kind] > copy->IdCounter(kind))
            copy->SetIdCounter(kind, unlisted[kind]);
    }
    scope.TakeCurrent();

    const int format = (text ? 1 : 0) + 2 * (option ? 1 : 0);
    PutMarker(out, std::string(kTopMarker) + "  Release 1, Format " + std::to_string(format) +
                       ", History " + std::to_string(historyField) + ";");
    scope.TakeSwap(option ? 1 : 0);
    WriteBody(out, basic, withHistory, copy, text ? 1 : 0);
    scope.RestoreSwap();
    PutMarker(out, kEndMarker);
    out.Commit();
    return scope.Finish();
}

}  // namespace

int WriteModelFile(znModel* model, const char* path, int text, int option, int history) {
    return WriteFile(model, nullptr, path, text, option, history ? model : nullptr,
                     text ? kLineOpenModelText : kLineOpenModelBinary);
}

int WriteModelsFile(const znArray<znShell*>& shells, const char* path, int text, int option) {
    if (shells.Size() == 0 || shells[0] == nullptr) throw znErrInvShell(kUnit, kLineNoShells);
    return WriteFile(shells[0]->Model(), &shells, path, text, option, nullptr,
                     text ? kLineOpenShellsText : kLineOpenShellsBinary);
}

}  // namespace znModelFile

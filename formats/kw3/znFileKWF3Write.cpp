// The KWF3 writer driver: the safe save, the history bracket, the root element, and the
// Ids and marks the element writers share.
#include "znFileKWF3Write.h"

#include <cstring>
#include <string>

#include "SafeFiles.h"
#include "XmlEnvironment.h"
#include "znAtIDHash.h"
#include "znCompressor.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znExchangeGuards.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znKWF3Printer.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znShellExchange.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znFileKWF3Write";
constexpr int kLineNoFolder = 1410;
constexpr int kLineNoWrite = 1420;
constexpr int kLineNoCommit = 1430;

// Relative tolerance of the coordinate system's identity test.
constexpr double kIdentityTolerance = 1e-9;
constexpr double kTransformTolerance = 1e-9;
constexpr double kCentreTolerance = 1e-6;

// Ends a single-precision build that met a position, or a number that places points,
// that single precision would not give back; BuildDocument builds again in double
// precision.
struct PositionLost {};

znFileKWF3Write::PassHook& Hook() {
    static znFileKWF3Write::PassHook hook;
    return hook;
}

// Whether every byte of a name is plain ASCII below "~".
bool IsPlainAscii(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= '~') return false;
    }
    return true;
}

// The same for a text held in a byte array, up to its zero.
bool IsPlainAscii(const znByteArray& bytes) {
    const auto* text = reinterpret_cast<const char*>(bytes.Data());
    std::size_t length = 0;
    while (length < static_cast<std::size_t>(bytes.Size()) && text[length] != '\0')
        ++length;
    return IsPlainAscii(text, length);
}

bool HasNonDigit(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return true;
    }
    return false;
}

// The Id prefix of a kind; empty for the kinds written without a generated Id, null for
// kinds that take no Id at all.
const char* IdPrefix(int kind) {
    switch (kind) {
        case znAtIDHash::kLinkKind: return "Lnk";
        case znAtIDHash::kMaterialKind: return "Mtl";
        case znAtIDHash::kTextureKind: return "Txt";
        case znAtIDHash::kCameraKind: return "Cam";
        case znAtIDHash::kLightKind: return "Lit";
        case ZN_KIND_SHELL: return "S";
        case ZN_KIND_GROUP: return "G";
        case ZN_KIND_VERTEX:
        case ZN_KIND_EDGE:
        case ZN_KIND_FACE: return "";
        default: return nullptr;
    }
}

}  // namespace

bool ElementGroupRec::Matches(const ElementGroupRec& keys, bool allKeys) const {
    if (material != keys.material || link != keys.link) return false;
    if (!allKeys) return true;
    return texture == keys.texture &&
           textureTransform.IsEqual(keys.textureTransform, kTransformTolerance) &&
           (centre - keys.centre).IsZero(kCentreTolerance) &&
           projection.IsEqual(keys.projection, kTransformTolerance) &&
           projection.Kind() == keys.projection.Kind();
}

ElementGroupRec* FindElementGroup(std::vector<ElementGroupRec>& records,
                                  const ElementGroupRec& keys, bool allKeys) {
    for (ElementGroupRec& record : records) {
        if (record.Matches(keys, allKeys)) return &record;
    }
    return nullptr;
}

znFileKWF3Write::znFileKWF3Write() = default;
znFileKWF3Write::~znFileKWF3Write() = default;

void znFileKWF3Write::SetPassHook(PassHook hook) {
    Hook() = std::move(hook);
}

void znFileKWF3Write::Pass(std::string_view name) {
    if (Hook()) Hook()(*this, name);
}

void znFileKWF3Write::Write(const znArray<znShell*>& shells, const char* path, int plainFlag,
                            int precision) {
    // The folder must take the new file before anything is built.
    platform::ReplacementFile out;
    if (path == nullptr || !out.Open(path)) throw znErrFileNoOpen(kUnit, kLineNoFolder);
    BuildDocument(shells, precision);
    // Into the file as it is printed: the text of a large mesh is many times the size of
    // its tree.
    znCompressor::Writer writer(out.Descriptor(), plainFlag == 0);
    const bool printed = PrintDocument(
        [&](std::string_view bytes) { return writer.Put(bytes.data(), bytes.size()); });
    root_ = nullptr;
    document_.reset();
    if (!printed || !writer.Finish()) throw znErrFileNoWrite(kUnit, kLineNoWrite);
    if (!out.Commit()) throw znErrFileNoWrite(kUnit, kLineNoCommit);
}

void znFileKWF3Write::BuildDocument(const znArray<znShell*>& shells, int precision) {
    model_ = shells[0]->Model();
    if (precision == znFileKWF3::kSinglePrecision) {
        Build(shells, false, false);
        return;
    }
    // A model as coarse as the angle tolerance has no detail for double precision to
    // keep, but its coordinates may still need every digit (terrain at x 500,000 with a
    // tolerance of 0.001): asked for double precision, it is left to its positions.
    const znEps& eps = znEps::Current();
    if (precision == znFileKWF3::kDoublePrecision &&
        model_->Tolerance() < eps.AngleTol() - znEps::kE0) {
        Build(shells, true, false);
        return;
    }
    // Built in single precision until a position would move: most far or computed models
    // show one among the first points of the first shell.
    try {
        Build(shells, false, true);
    } catch (const PositionLost&) {
        Build(shells, true, false);
    }
}

void znFileKWF3Write::Build(const znArray<znShell*>& shells, bool doublePrecision,
                            bool stopAtLoss) {
    doublePrecision_ = doublePrecision;
    stopAtLoss_ = stopAtLoss;
    root_ = nullptr;
    nextName_ = 1;
    shellsNamed_ = 0;
    groupsNamed_ = 0;
    writeShells_.clear();
    writeGroups_.clear();
    fullGroups_.clear();
    document_ = std::make_unique<znKWF3::OutDocument>();
    znWriteBracket bracket(model_);
    WriteRoot(shells);
    bracket.TakeBack();
    stopAtLoss_ = false;
}

void znFileKWF3Write::NotePosition(const znVector& position) const {
    NoteNumber(position[0]);
    NoteNumber(position[1]);
    NoteNumber(position[2]);
}

void znFileKWF3Write::NoteNumber(double value) const {
    if (stopAtLoss_ && !znKWF3::SingleKeeps(value)) throw PositionLost{};
}

void znFileKWF3Write::NoteMatrix(
    const znMatrix& matrix, const std::function<znMatrix(bool doublePrecision)>& asRead) const {
    if (!stopAtLoss_) return;
    znMatrix single;
    try {
        single = asRead(false);
    } catch (const znError&) {
        throw PositionLost{};
    }
    if (single.IsEqual(matrix, 0.0) != 0) return;
    try {
        if (single.IsEqual(asRead(true), 0.0) != 0) return;
    } catch (const znError&) {
        // Double precision gives nothing back either; single precision keeps the text.
        return;
    }
    throw PositionLost{};
}

znVector znFileKWF3Write::PointAsWritten(const znVector& v) const {
    const znVector out = RoundVector(v);
    if (stopAtLoss_ && (out[0] != v[0] || out[1] != v[1] || out[2] != v[2])) throw PositionLost{};
    NotePosition(v);
    return out;
}

void znFileKWF3Write::WriteRoot(const znArray<znShell*>& shells) {
    MarkForWrite(shells);
    RegisterNames();

    root_ = document_->Root(znKWF3::kRootElement);
    if (doublePrecision_) root_->Set(znKWF3::kPrecisionAttr, znKWF3::kDoubleValue);
    if (model_->Scale() != 1.0) {
        // The scale places every point as a translation does.
        NoteNumber(model_->Scale());
        root_->SetDouble(znKWF3::kScaleAttr, model_->Scale(), doublePrecision_);
    }

    znSceneAttrModule* scene = Scene();
    if (scene != nullptr) {
        znMatrix coordinates;
        scene->GetCoordSystem(coordinates, 0);
        if (!coordinates.IsIdentity(kIdentityTolerance)) {
            znKWF3::OutElement* element = root_->Append(znKWF3::kCrdSysElement);
            Pass("WriteTransform");
            WriteTransform(element, coordinates);
        }
    }
    Pass("WriteMaterials");
    WriteMaterials(root_);
    Pass("WriteTextures");
    WriteTextures(root_);
    Pass("WriteLinks");
    WriteLinks(root_);
    if (HasCamerasOrLights()) {
        Pass("WriteEnvironment");
        znKWF3::OutElement* environment = root_->Append(znKWF3::kEnvironmentElement);
        WriteViewpoints(environment);
        WriteLights(environment);
    }

    for (int i = 0; i < shells.Size(); ++i) {
        if (shells[i]->Group() != nullptr) continue;
        Pass("WriteShell");
        WriteShell(shells[i], IsZentracShell(shells[i]), root_);
    }
    // The groups on the way to a written shell that no group holds, in ring order.
    std::unordered_set<int> topLevel;
    for (znGroup* group = model_->FirstGroup(); group != nullptr; group = group->Next()) {
        if (!IsMarkedForWrite(group) || topLevel.count(group->Id()) != 0) continue;
        if (group->Parents() != nullptr && group->Parents()->Count() > 0) continue;
        Pass("WriteGroup");
        WriteGroup(group, root_);
        topLevel.insert(group->Id());
    }
}

bool znFileKWF3Write::HasCamerasOrLights() const {
    const znSceneAttrModule* scene = Scene();
    return scene != nullptr &&
           (scene->GetCameraCount(model_, nullptr) > 0 || scene->GetLightCount(model_, nullptr) > 0);
}

std::string znFileKWF3Write::PrintDocument() const {
    return znKWF3::PrintDocument(*document_, Encoding());
}

bool znFileKWF3Write::PrintDocument(const std::function<bool(std::string_view bytes)>& sink) const {
    return znKWF3::PrintDocument(*document_, Encoding(), sink);
}

const char* znFileKWF3Write::Encoding() const {
    return allAscii_ ? "UTF-8" : XmlEnvironment::EncodingOf(zn_World);
}

// ---- marks ------------------------------------------------------------------------------

void znFileKWF3Write::MarkForWrite(const znArray<znShell*>& shells) {
    ringPlace_.clear();
    int place = 0;
    for (const znShell* s = model_->FirstShell(); s != nullptr; s = s->Next())
        ringPlace_.emplace(RingKey(s->Id(), false), place++);
    for (const znGroup* g = model_->FirstGroup(); g != nullptr; g = g->Next())
        ringPlace_.emplace(RingKey(g->Id(), true), place++);
    // Every group above a written shell, by every path: its ancestors.
    std::vector<const znGroup*> open;
    for (int i = 0; i < shells.Size(); ++i) {
        writeShells_.insert(shells[i]->Id());
        if (const znGroup* group = shells[i]->Group()) open.push_back(group);
    }
    while (!open.empty()) {
        const znGroup* group = open.back();
        open.pop_back();
        if (!writeGroups_.insert(group->Id()).second) continue;
        if (group->Parents() == nullptr) continue;
        const znArray<znGroup*> parents = group->Parents()->ToArray<znGroup>();
        for (int i = 0; i < parents.Size(); ++i)
            open.push_back(parents[i]);
    }
}

bool znFileKWF3Write::IsMarkedForWrite(const znShell* shell) const {
    return writeShells_.count(shell->Id()) != 0;
}

bool znFileKWF3Write::IsMarkedForWrite(const znGroup* group) const {
    return writeGroups_.count(group->Id()) != 0;
}

void znFileKWF3Write::SetWrittenInFull(const znGroup* group, znKWF3::OutElement* element) {
    fullGroups_.emplace(group->Id(), element);
}

znKWF3::OutElement* znFileKWF3Write::FullGroupElement(const znGroup* group) const {
    const auto found = fullGroups_.find(group->Id());
    return found != fullGroups_.end() ? found->second : nullptr;
}

// ---- Ids --------------------------------------------------------------------------------

void znFileKWF3Write::Register(int kind, int number) {
    const std::int32_t key = znAtIDHash::Key(kind, number);
    const char* name = znAtIDHash::GetName(model_, key);
    if (name == nullptr) return;
    static_cast<znAtIDHash*>(idHash_.Get())->Insert(model_, key);
    if (!IsPlainAscii(name, std::strlen(name))) allAscii_ = false;
}

void znFileKWF3Write::RegisterNames() {
    char name[16];
    zn_World->MakeTempAttrName("M%", name);
    idHash_ = znAtDataPtr(new znAtIDHash(name));
    allAscii_ = true;

    znSceneAttrModule* scene = Scene();
    if (scene != nullptr) {
        for (int i = 1, n = scene->GetMaterialCount(model_, nullptr); i <= n; ++i)
            Register(znAtIDHash::kMaterialKind, i);
        for (int i = 1, n = scene->GetTextureCount(model_, nullptr); i <= n; ++i) {
            Register(znAtIDHash::kTextureKind, i);
            // A texture kept as a file location writes that location.
            const znTexture texture = scene->GetTexture(model_, i);
            if (texture.FreeNext() == 0 && (texture.format & znTexture::kUrlMask) == 0x100 &&
                !IsPlainAscii(texture.Pixels()))
                allAscii_ = false;
        }
        for (int i = 1, n = scene->GetLinkCount(model_, nullptr); i <= n; ++i) {
            Register(znAtIDHash::kLinkKind, i);
            const znXmlLink link = scene->GetLink(model_, i);
            if (link.FreeNext() == 0 && !IsPlainAscii(link.Url())) allAscii_ = false;
        }
    }
    for (znGroup* group = model_->FirstGroup(); group != nullptr; group = group->Next()) {
        if (IsMarkedForWrite(group)) Register(ZN_KIND_GROUP, group->Id());
    }
    for (znShell* shell = model_->FirstShell(); shell != nullptr; shell = shell->Next()) {
        if (!IsMarkedForWrite(shell)) continue;
        Register(ZN_KIND_SHELL, shell->Id());
        for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next())
            Register(ZN_KIND_FACE, face->Id());
        for (znEdge* edge = shell->EdgeRing(); edge != nullptr; edge = edge->Next())
            Register(ZN_KIND_EDGE, edge->Id());
        for (znVertex* vertex = shell->VertexRing(); vertex != nullptr; vertex = vertex->Next())
            Register(ZN_KIND_VERTEX, vertex->Id());
    }
    if (scene != nullptr) {
        for (int i = 1, n = scene->GetCameraCount(model_, nullptr); i <= n; ++i)
            Register(znAtIDHash::kCameraKind, i);
        for (int i = 1, n = scene->GetLightCount(model_, nullptr); i <= n; ++i)
            Register(znAtIDHash::kLightKind, i);
    }
}

std::string znFileKWF3Write::WriteId(int number, int kind, znKWF3::OutElement* element) {
    const char* prefix = IdPrefix(kind);
    if (prefix == nullptr) return {};
    // A shell's or group's place among those of the document: a read gives them ids of its
    // own, so the next save of what this one writes names them by that place as this one.
    int place = 0;
    if (kind == ZN_KIND_SHELL) place = ++shellsNamed_;
    if (kind == ZN_KIND_GROUP) place = ++groupsNamed_;
    const std::int32_t key = znAtIDHash::Key(kind, number);
    const char* name = znAtIDHash::GetName(model_, key);
    std::string id;
    if (name != nullptr && HasNonDigit(name)) {
        const std::unique_ptr<char[]> unique =
            static_cast<const znAtIDHash*>(idHash_.Get())->MakeUniqueName(model_, key, name);
        id = unique ? unique.get() : name;
    } else if (place > 0) {
        id = std::string("_") + prefix + std::to_string(place);
    } else if (*prefix != '\0') {
        id = std::string("_") + prefix + std::to_string(number);
    } else {
        return {};
    }
    element->SetText(znKWF3::kIdAttr, id);
    return id;
}

std::string znFileKWF3Write::MakeName(const char* prefix) {
    return prefix + std::to_string(nextName_++);
}

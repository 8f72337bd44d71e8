// The scene-attribute module: type registration and the model's scene tables.
#include "znSceneAttrModule.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "znAtScene.h"
#include "znAtSceneElem.h"
#include "znAtValues.h"
#include "znError.h"
#include "znModel.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znSceneAttrModule";
constexpr int kLineSetIndex = 412;
constexpr int kLineRemoveIndex = 468;
constexpr int kLineGrow = 486;

template <class Value>
znAtData* Make(const char* name) {
    return new Value(name);
}

struct TypeEntry {
    const char* name;
    znAtData* (*make)(const char*);
};

// Registration order; the same strings as kTypeNames.
constexpr TypeEntry kTypes[znSceneAttrModule::kTypeCount] = {
    {"M!LnkTab", Make<znAtXmlLink>}, {"M!MtlTab", Make<znAtMaterial>},
    {"M!TxtTab", Make<znAtTexture>}, {"_!VisOff", Make<znAtInt>},
    {"M!CamTab", Make<znAtCamera>},  {"M!CamCur", Make<znAtInt>},
    {"M!LitTab", Make<znAtLight>},   {"_@LnkIdx", Make<znAtIndex>},
    {"_@LnkPos", Make<znAtLnkPos>},  {"_@MtlIdx", Make<znAtIndex>},
    {"F@TxtIdx", Make<znAtIndex>},   {"F@TxtTrs", Make<znAtTxtTrs>},
    {"F@TxtPrj", Make<znAtTxtPrj>},  {"H@TxtCrd", Make<znAtTxtCrd>},
    {"_@UserID", Make<znAtUserID>},  {"S@CrsAng", Make<znAtCrsAng>},
    {"S@TsMode", Make<znAtTsMode>},  {"M@CrdSys", Make<znAtMatrix>},
};

// One model table: the record class, its value class and its attribute name.
template <class Table>
class TableOps {
    using Rec = typename Table::Record;
    // The texture header carries the base location: a table of the header alone is a
    // table without entries, and it is kept when its last entry goes.
    static constexpr bool kTexture = std::is_same_v<Rec, znTexture>;

  public:
    explicit TableOps(const char* name) : name_(name) {}

    int Set(znModel* model, const Rec& record, int index) const {
        znAtDataPtr held = model->GetAttr(name_);
        const Table* table = dynamic_cast<const Table*>(held.Get());
        if (table == nullptr) {
            Rec both[2];
            both[0].SetFreeNext(-1);
            both[1] = record;
            znAtDataPtr value(new Table(name_));
            value->SetValues(both, 2);
            model->SetAttr(value.Get());
            return 1;
        }
        const int c = table->Count();
        if (kTexture && c == 1) {
            held = znAtDataPtr();
            Write(model, &record, 1, 1);
            return 1;
        }
        if (index < 0 || index > c) throw znErrInvAttr(kUnit, kLineSetIndex);
        if (index != 0 && index != c) {
            if (table->At(index).FreeNext() != 0) {
                // Off the chain first, or a later Set would hand the entry out again.
                int prev = 0;
                const int at = Predecessor(*table, index, prev);
                if (at >= 0) {
                    Rec before = table->At(prev);
                    before.SetFreeNext(ChainNext(*table, index));
                    held = znAtDataPtr();
                    Write(model, &before, prev, 0);
                }
            }
            held = znAtDataPtr();
            Write(model, &record, index, 0);
            return index;
        }
        const int head = table->At(0).FreeNext();
        if (index == c || !IsCleared(*table, head)) {
            held = znAtDataPtr();
            Write(model, &record, c, 1);
            return c;
        }
        Rec header = table->At(0);
        header.SetFreeNext(ChainNext(*table, head));
        held = znAtDataPtr();
        Write(model, &header, 0, 0);
        Write(model, &record, head, 0);
        return head;
    }

    Rec Remove(znModel* model, int index) const {
        znAtDataPtr held = model->GetAttr(name_);
        const Table* table = dynamic_cast<const Table*>(held.Get());
        const int n = table != nullptr ? table->Count() - 1 : 0;
        if (index < 1 || index > n) throw znErrInvAttr(kUnit, kLineRemoveIndex);
        Rec removed = table->At(index);
        if (removed.FreeNext() != 0) return removed;
        if (index == n) {
            const bool keepHeader = kTexture && table->At(0).Name() != nullptr;
            held = znAtDataPtr();
            if (index == 1 && !keepHeader) {
                model->RemoveAttr(name_);
            } else {
                znAtDataPtr none(new Table(name_));
                model->ReplaceAttr(none.Get(), 0, -1);
            }
            return removed;
        }
        Rec header = table->At(0);
        Rec cleared;
        cleared.SetFreeNext(IsCleared(*table, header.FreeNext()) ? header.FreeNext() : -1);
        header.SetFreeNext(index);
        held = znAtDataPtr();
        Write(model, &header, 0, 0);
        Write(model, &cleared, index, 0);
        return removed;
    }

    Rec Get(const znModel* model, int index) const {
        const znAtDataPtr held = model->GetAttr(name_);
        const Table* table = dynamic_cast<const Table*>(held.Get());
        if (table != nullptr && index > 0 && index < table->Count()) return table->At(index);
        Rec none;
        none.SetFreeNext(-1);
        return none;
    }

    int Count(const znModel* model, int* next) const {
        const znAtDataPtr held = model->GetAttr(name_);
        const Table* table = dynamic_cast<const Table*>(held.Get());
        const int c = table != nullptr ? table->Count() : 0;
        if (next != nullptr) {
            if (c <= 1) {
                *next = 1;
            } else {
                const int head = table->At(0).FreeNext();
                *next = IsCleared(*table, head) ? head : c;
            }
        }
        return c > 0 ? c - 1 : 0;
    }

    void Grow(znModel* model, int extra) const {
        if (extra == 0) return;
        znAtDataPtr held = model->GetAttr(name_);
        const Table* table = dynamic_cast<const Table*>(held.Get());
        const int c = table != nullptr ? table->Count() : 0;
        if (c < 2 || (extra < 0 && -std::int64_t{extra} >= c - 1))
            throw znErrInvAttr(kUnit, kLineGrow);
        for (int i = c + std::min(extra, 0); i < c; ++i) {
            const Rec& dropped = table->At(i);
            if (dropped.FreeNext() != 0 || dropped.Name() != nullptr)
                throw znErrInvAttr(kUnit, kLineGrow);
        }
        const znAtDataPtr none = table->NewSame();
        held = znAtDataPtr();
        model->ReplaceAttr(none.Get(), 0, extra);
    }

    void SetRange(znModel* model, const Rec* records, int n, int index) const {
        if (n <= 0) return;
        znAtDataPtr held = model->GetAttr(name_);
        const Table* table = dynamic_cast<const Table*>(held.Get());
        const int c = table != nullptr ? table->Count() : 0;
        if (index < 1 || std::int64_t{index} + n > c) throw znErrInvAttr(kUnit, kLineSetIndex);
        for (int i = index; i < index + n; ++i) {
            if (table->At(i).FreeNext() != 0) {
                // A cleared entry leaves the chain as Set takes it off: one at a time.
                held = znAtDataPtr();
                for (int k = 0; k < n; ++k)
                    Set(model, records[k], index + k);
                return;
            }
        }
        held = znAtDataPtr();
        Write(model, records, index, 0, n);
    }

    const Rec* Header(const znModel* model) const {
        const znAtDataPtr held = model->GetAttr(name_);
        const Table* table = dynamic_cast<const Table*>(held.Get());
        // The model keeps holding the table after this handle goes.
        return table != nullptr && table->Count() > 0 ? &table->At(0) : nullptr;
    }

  private:
    // Writes n records from index on after growing the table by grow entries.
    void Write(znModel* model, const Rec* record, int index, int grow, int n = 1) const {
        znAtDataPtr value(new Table(name_));
        value->SetValues(record, n);
        model->ReplaceAttr(value.Get(), index, grow);
    }

    // Whether index names a cleared entry of the table, the only kind the chain may name.
    static bool IsCleared(const Table& table, int index) {
        return index >= 1 && index < table.Count() && table.At(index).FreeNext() != 0;
    }

    // The chain's entry after the cleared entry index, -1 when the chain ends there or
    // names anything but a cleared entry.
    static int ChainNext(const Table& table, int index) {
        const int next = table.At(index).FreeNext();
        return IsCleared(table, next) && next != index ? next : -1;
    }

    // The entry whose freeNext names index along the chain (0 for the header); -1 when the
    // chain does not reach it. A chain read from a file may loop: it is followed at most
    // once around the table.
    static int Predecessor(const Table& table, int index, int& prev) {
        prev = 0;
        int at = table.At(0).FreeNext();
        for (int steps = 0; steps < table.Count() && IsCleared(table, at); ++steps) {
            if (at == index) return prev;
            prev = at;
            at = table.At(at).FreeNext();
        }
        return -1;
    }

    const char* name_;
};

const TableOps<znAtXmlLink> kLinks(znSceneAttrModule::kLinkTable);
const TableOps<znAtMaterial> kMaterials(znSceneAttrModule::kMaterialTable);
const TableOps<znAtTexture> kTextures(znSceneAttrModule::kTextureTable);
const TableOps<znAtCamera> kCameras(znSceneAttrModule::kCameraTable);
const TableOps<znAtLight> kLights(znSceneAttrModule::kLightTable);

// The table of a record class.
template <class Rec>
const auto& OpsOf() {
    if constexpr (std::is_same_v<Rec, znXmlLink>) {
        return kLinks;
    } else if constexpr (std::is_same_v<Rec, znMaterial>) {
        return kMaterials;
    } else if constexpr (std::is_same_v<Rec, znTexture>) {
        return kTextures;
    } else if constexpr (std::is_same_v<Rec, znCamera>) {
        return kCameras;
    } else {
        static_assert(std::is_same_v<Rec, znLight>);
        return kLights;
    }
}

}  // namespace

template <class Rec>
void znSceneAttrModule::GrowTable(znModel* model, int extra) {
    OpsOf<Rec>().Grow(model, extra);
}

template <class Rec>
void znSceneAttrModule::SetEntries(znModel* model, const Rec* records, int n, int index) {
    OpsOf<Rec>().SetRange(model, records, n, index);
}

template void znSceneAttrModule::GrowTable<znXmlLink>(znModel*, int);
template void znSceneAttrModule::SetEntries<znXmlLink>(znModel*, const znXmlLink*, int, int);
template void znSceneAttrModule::GrowTable<znMaterial>(znModel*, int);
template void znSceneAttrModule::SetEntries<znMaterial>(znModel*, const znMaterial*, int, int);
template void znSceneAttrModule::GrowTable<znTexture>(znModel*, int);
template void znSceneAttrModule::SetEntries<znTexture>(znModel*, const znTexture*, int, int);
template void znSceneAttrModule::GrowTable<znCamera>(znModel*, int);
template void znSceneAttrModule::SetEntries<znCamera>(znModel*, const znCamera*, int, int);
template void znSceneAttrModule::GrowTable<znLight>(znModel*, int);
template void znSceneAttrModule::SetEntries<znLight>(znModel*, const znLight*, int, int);

constinit const char* const znSceneAttrModule::kTypeNames[kTypeCount + 1] = {
    kTypes[0].name,  kTypes[1].name,  kTypes[2].name,  kTypes[3].name,  kTypes[4].name,
    kTypes[5].name,  kTypes[6].name,  kTypes[7].name,  kTypes[8].name,  kTypes[9].name,
    kTypes[10].name, kTypes[11].name, kTypes[12].name, kTypes[13].name, kTypes[14].name,
    kTypes[15].name, kTypes[16].name, kTypes[17].name, nullptr};

int znSceneAttrModule::Attach(znWorld* world) {
    for (const TypeEntry& type : kTypes) {
        const znAtDataPtr prototype(type.make(type.name));
        world->RegisterAttrType(prototype.Get());
    }
    mark_ = world->AllocMark(1);
    return 0;
}

int znSceneAttrModule::SetLink(znModel* model, const znXmlLink& record, int index) {
    return kLinks.Set(model, record, index);
}
znXmlLink znSceneAttrModule::RemoveLink(znModel* model, int index) {
    return kLinks.Remove(model, index);
}
znXmlLink znSceneAttrModule::GetLink(const znModel* model, int index) const {
    return kLinks.Get(model, index);
}
int znSceneAttrModule::GetLinkCount(const znModel* model, int* next) const {
    return kLinks.Count(model, next);
}

int znSceneAttrModule::SetMaterial(znModel* model, const znMaterial& record, int index) {
    return kMaterials.Set(model, record, index);
}
znMaterial znSceneAttrModule::RemoveMaterial(znModel* model, int index) {
    return kMaterials.Remove(model, index);
}
znMaterial znSceneAttrModule::GetMaterial(const znModel* model, int index) const {
    return kMaterials.Get(model, index);
}
int znSceneAttrModule::GetMaterialCount(const znModel* model, int* next) const {
    return kMaterials.Count(model, next);
}

int znSceneAttrModule::SetTexture(znModel* model, const znTexture& record, int index) {
    return kTextures.Set(model, record, index);
}
znTexture znSceneAttrModule::RemoveTexture(znModel* model, int index) {
    return kTextures.Remove(model, index);
}
znTexture znSceneAttrModule::GetTexture(const znModel* model, int index) const {
    return kTextures.Get(model, index);
}
int znSceneAttrModule::GetTextureCount(const znModel* model, int* next) const {
    return kTextures.Count(model, next);
}

int znSceneAttrModule::SetCamera(znModel* model, const znCamera& record, int index) {
    return kCameras.Set(model, record, index);
}
znCamera znSceneAttrModule::RemoveCamera(znModel* model, int index) {
    return kCameras.Remove(model, index);
}
znCamera znSceneAttrModule::GetCamera(const znModel* model, int index) const {
    return kCameras.Get(model, index);
}
int znSceneAttrModule::GetCameraCount(const znModel* model, int* next) const {
    return kCameras.Count(model, next);
}

int znSceneAttrModule::SetLight(znModel* model, const znLight& record, int index) {
    return kLights.Set(model, record, index);
}
znLight znSceneAttrModule::RemoveLight(znModel* model, int index) {
    return kLights.Remove(model, index);
}
znLight znSceneAttrModule::GetLight(const znModel* model, int index) const {
    return kLights.Get(model, index);
}
int znSceneAttrModule::GetLightCount(const znModel* model, int* next) const {
    return kLights.Count(model, next);
}

const char* znSceneAttrModule::GetTextureTableName(const znModel* model) const {
    const znTexture* header = kTextures.Header(model);
    return header != nullptr ? header->Name() : nullptr;
}

void znSceneAttrModule::SetCurrentCamera(znModel* model, int index) {
    const std::int32_t value = index;
    znAtDataPtr current(new znAtInt(kCurrentCamera));
    current->SetValues(&value, 1);
    model->SetAttr(current.Get());
}

int znSceneAttrModule::GetCurrentCamera(const znModel* model) const {
    const znAtDataPtr current = model->GetAttr(kCurrentCamera);
    if (!current || current->ValueType() != 1 || current->Count() < 1) return 0;
    return *static_cast<const std::int32_t*>(current->Data());
}

znSceneAttrModule* znInstallSceneAttrModule(znWorld* world) {
    if (world == nullptr) return nullptr;
    if (znWorldModule* present = world->Module(0)) return dynamic_cast<znSceneAttrModule*>(present);
    auto* module = new znSceneAttrModule;
    int status = -1;
    try {
        status = world->RegisterModule(module);
    } catch (...) {
        delete module;
        throw;
    }
    if (status != 0) {
        // A refused module stays the caller's.
        delete module;
        return nullptr;
    }
    return module;
}

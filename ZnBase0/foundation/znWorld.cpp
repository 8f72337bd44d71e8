#include "znWorld.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "znAtData.h"
#include "znElHash.h"
#include "znEps.h"
#include "znError.h"
#include "znMemory.h"
#include "znStr.h"

znWorld* zn_World = nullptr;

namespace {

char NameClass(const char* name) { return name[0] != '\0' ? name[1] : '\0'; }
bool IsRecordedClass(char c) { return c == '@' || c == '$' || c == '^'; }

// Chooses the current level of a provider's groups: level 1 when all of its objects are
// there, else level 0 when all of its are, else the current words stay as they are.
template <std::size_t N>
bool SelectLevel(const std::array<void**, N>& groups) {
    for (int level : {2, 1}) {
        bool complete = true;
        for (void** g : groups) complete = complete && g[level] != nullptr;
        if (complete) {
            for (void** g : groups) g[0] = g[level];
            break;
        }
    }
    bool allCurrent = true;
    for (void** g : groups) allCurrent = allCurrent && g[0] != nullptr;
    return allCurrent;
}

template <class T>
void** Words(T* (&group)[3]) {
    return reinterpret_cast<void**>(group);
}

}  // namespace

znWorld::znWorld() {
    try {
        eps_ = std::make_unique<znEps>();
        str_ = std::make_unique<znStr>();
    } catch (const std::bad_alloc&) {
        throw znErrNoMemory("znWorld", 322);
    }
}

znWorld::~znWorld() {
    for (znWorldModule*& m : modules_) {
        delete m;
        m = nullptr;
    }
    for (int level : {1, 2}) {
        delete hstOp_[level];
        delete mdlOp_[level];
        delete grpOp_[level];
        delete ssOp_[level];
        delete csOp_[level];
        delete euler_[level];
    }
    for (int level : {1, 2}) {
        if (basic_[level] != nullptr) basic_[level]->Destroy();
        delete cross_[level];
        delete sfLib_[level];
        delete cvLib_[level];
        delete ptLib_[level];
    }
    delete modelTable_;  // a world released without a shutdown
    modelTable_ = nullptr;
    str_.reset();
    eps_.reset();
    handlerTypes_.Release();
    recordedTypes_.Release();
    otherTypes_.Release();
}

int znWorld::Open(znWorld* world) {
    if (world == nullptr) {
        try {
            world = new znWorld;
        } catch (const znError&) {
            return -1;
        }
    }
    zn_World = world;
    zn_Eps = world->eps_.get();
    zn_Str = world->str_.get();
    world->openCount_ += 1;
    return 0;
}

int znWorld::Release() {
    znWorld* world = zn_World;
    if (world == nullptr || world->openCount_ <= 0) return -1;
    if (--world->openCount_ > 0) return 0;
    delete world;
    zn_World = nullptr;
    zn_Eps = nullptr;
    zn_Str = nullptr;
    return 0;
}

int znWorld::Initialize(znModuleIf* libraries, znOpRegistryIf* operations) {
    if (zn_World == nullptr && Open(nullptr) != 0) return -1;
    znWorld* world = zn_World;
    if (world->InstallLibraryProvider(libraries) != 1) return -1;
    if (world->InstallOperationProvider(operations) != 1) return -1;
    if (libraries->RegisterAttributes() == -1) return -1;
    if (operations->RegisterAttributes(world) == -1) return -1;
    world->eps_->SetTolerance(0.0, 0.0, 0.0);
    if (world->modelTable_ == nullptr) world->modelTable_ = new znElHash;
    return 0;
}

int znWorld::InstallLibraryProvider(znModuleIf* provider) {
    if (provider == nullptr || libraryProvider_ != nullptr) return 0;
    libraryProvider_ = provider;
    for (int level : {0, 1}) {
        ptLib_[level + 1] = provider->PointLibrary(level);
        cvLib_[level + 1] = provider->CurveLibrary(level);
        sfLib_[level + 1] = provider->SurfaceLibrary(level);
        cross_[level + 1] = provider->CrossLibrary(level);
        basic_[level + 1] = provider->BasicModule(level);
    }
    const std::array<void**, 5> groups = {Words(ptLib_), Words(cvLib_), Words(sfLib_),
                                          Words(cross_), Words(basic_)};
    return SelectLevel(groups) ? 1 : 0;
}

int znWorld::InstallOperationProvider(znOpRegistryIf* provider) {
    if (provider == nullptr || operationProvider_ != nullptr) return 0;
    operationProvider_ = provider;
    for (int level : {0, 1}) {
        euler_[level + 1] = provider->CreateEuler(level);
        csOp_[level + 1] = provider->CreateCsOp(level);
        ssOp_[level + 1] = provider->CreateSsOp(level);
        grpOp_[level + 1] = provider->CreateGrpOp(level);
        mdlOp_[level + 1] = provider->CreateMdlOp(level);
        hstOp_[level + 1] = provider->CreateHstOp(level);
    }
    const std::array<void**, 6> groups = {Words(euler_), Words(csOp_), Words(ssOp_),
                                          Words(grpOp_), Words(mdlOp_), Words(hstOp_)};
    return SelectLevel(groups) ? 1 : 0;
}

int znWorld::RegisterModule(znWorldModule* module) {
    if (module == nullptr) return -1;
    const int index = module->GetIndex();
    if (index < 0 || index >= kModuleSlots || modules_[index] != nullptr) return -1;
    if (module->Attach(this) == -1) return -1;
    modules_[index] = module;
    return 0;
}

znWorldModule* znWorld::Module(int index) const {
    return index >= 0 && index < kModuleSlots ? modules_[index] : nullptr;
}

int znWorld::Shutdown() {
    for (int i = kModuleSlots - 1; i >= 0; --i) {
        if (modules_[i] != nullptr && modules_[i]->Detach(this) == -1) return -1;
    }
    // The recorded-class lists are one sequence, handler types first; both are walked
    // from their last entry, then the list of the other classes.
    for (znArray<znAtDataPtr>* list : {&recordedTypes_, &handlerTypes_, &otherTypes_}) {
        while (list->Size() > 0) {
            const znAtDataPtr type = (*list)[list->Size() - 1];
            char name[16];
            std::memcpy(name, type->Name(), sizeof name);
            if (!UnregisterAttrType(name)) list->Remove(1, -1);  // never leave a stale entry
        }
    }
    if (ModelOps() != nullptr) ModelOps()->KillAllModels();
    znFlushKernelPools();
    delete modelTable_;
    modelTable_ = nullptr;
    return 0;
}

void znWorld::SetMode(std::uint32_t mask, int on) {
    if (on) {
        mode_ |= mask;
    } else {
        mode_ &= ~mask;
    }
    // While segment flags are kept, every created or changed element carries flag bit 17.
    if (mode_ & 0x100u) {
        mark_ |= 2u;
    } else {
        mark_ &= ~2u;
    }
}

int znWorld::RegisterAttrType(znAtData* type) {
    const char* name = type->Name();
    const char cls = NameClass(name);
    if (cls == '%') throw znErrInvAttr("znWorld", 942);
    if (types_.Find(name)) return 0;
    types_.Insert(type);
    znAtDataPtr held(type);
    if (IsRecordedClass(cls)) {
        znArray<znAtDataPtr>& list = type->ValueType() == -1 ? handlerTypes_ : recordedTypes_;
        if (cls == '^') {
            list.Append(held);
        } else {
            // '@' and '$' types come before the trailing run of '^' types.
            int at = list.Size();
            while (at > 0) {
                const char c = NameClass(list[at - 1]->Name());
                if (c != '^' && c != '%') break;
                --at;
            }
            list.InsertOne(&held, at);
        }
    } else {
        otherTypes_.Append(held);
    }
    return 1;
}

znAtDataPtr znWorld::UnregisterAttrType(const char* name) {
    znAtDataPtr type = types_.Find(name);
    if (!type) return {};
    types_.Remove(name);
    znArray<znAtDataPtr>* list = &otherTypes_;
    if (IsRecordedClass(NameClass(type->Name()))) {
        list = type->ValueType() == -1 ? &handlerTypes_ : &recordedTypes_;
    }
    for (int i = list->Size() - 1; i >= 0; --i) {
        if (znAtHash::SameName((*list)[i]->Name(), name)) {
            list->Remove(1, i);
            break;
        }
    }
    return type;
}

znAtDataPtr znWorld::GetAttrType(int index, int selector) const {
    if (index < 0) return {};
    if (selector == ZN_AT_RECORDED) {
        if (index < handlerTypes_.Size()) return handlerTypes_[index];
        index -= handlerTypes_.Size();
        if (index < recordedTypes_.Size()) return recordedTypes_[index];
        return {};
    }
    if (index < otherTypes_.Size()) return otherTypes_[index];
    return {};
}

int znWorld::AttrTypeCount(int selector) const {
    if (selector == ZN_AT_RECORDED) return handlerTypes_.Size() + recordedTypes_.Size();
    if (selector == ZN_AT_OTHER) return otherTypes_.Size();
    ZN_ASSERT(selector == ZN_AT_NOTYPE, "znWorld", 1001);
    return handlerTypes_.Size();
}

znAtDataPtr znWorld::FindAttrType(const char* name) const { return types_.Find(name); }

void znWorld::MakeTempAttrName(const char* prefix, char out[16]) {
    if (prefix == nullptr || prefix[0] == '\0' || prefix[0] == ' ' ||
        (prefix[1] != '%' && prefix[1] != '^')) {
        throw znErrInvAttr("znWorld", 1037);
    }
    std::memset(out, 0, 16);
    out[0] = prefix[0];
    out[1] = prefix[1];
    static const char kHex[] = "0123456789ABCDEF";
    unsigned value = static_cast<unsigned>(tempNameCounter_);
    // Six upper-case hexadecimal characters, right-aligned, leading blanks written as '+'.
    for (int i = 7; i >= 2; --i) {
        if (value == 0 && i < 7) {
            out[i] = '+';
        } else {
            out[i] = kHex[value & 0xF];
            value >>= 4;
        }
    }
    tempNameCounter_ = (tempNameCounter_ + 1) & 0xFFFFFF;
}

std::uint32_t znWorld::AllocMark(int activate) {
    for (int i = 8; i <= 15; ++i) {
        const std::uint32_t allocated = 1u << (i + 8);
        if (mark_ & allocated) continue;
        mark_ |= allocated;
        if (activate) mark_ |= 1u << i;
        return 1u << i;
    }
    return 0;
}

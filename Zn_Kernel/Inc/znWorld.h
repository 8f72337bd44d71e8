// The world: the kernel's one process-wide root. It owns the tolerance object, the codec,
// the models, the attribute-type registry and the library and operation modules, and
// holds twelve slots for outside modules. Callers reach it through zn_World.
#pragma once

#include <cstdint>
#include <memory>

#include "znArray.h"
#include "znAtHash.h"
#include "znCountedPtr.h"
#include "znElem.h"
#include "znModules.h"

class znEps;
class znStr;
class znModel;
class znElHash;

// The common base of the world and the models: an element heading a ring of owned world
// objects (the world's ring holds its models; a model's stays empty).
class znWorldObject : public znRingNode {
public:
    znRingNode* OwnedHead() const { return owned_; }
    znRingNode** OwnedHeadAddress() { return &owned_; }

private:
    znRingNode* owned_ = nullptr;
};

// Selectors of the attribute-type lists.
constexpr int ZN_AT_RECORDED = 1;  // handler types, then the other recorded-class types
constexpr int ZN_AT_OTHER = 0;     // types of the unrecorded classes ('!', '#')
constexpr int ZN_AT_NOTYPE = -1;   // handler types alone

class znWorld : public znWorldObject {
public:
    static constexpr int kModuleSlots = 12;

    // Makes the given world, or a new one for null, current and counts one more open use.
    // 0, or -1 when a new world could not be created (nothing changed then).
    static int Open(znWorld* world);
    // Closes one open use of the current world; the last one destroys it and clears the
    // globals. -1 when no world is open.
    static int Release();

    // Opens a world when none is current, installs the two providers, has both register
    // their attribute types and resets the tolerance stacks. 0, or -1 when a provider is
    // refused, incomplete or fails to register its types.
    static int Initialize(znModuleIf* libraries, znOpRegistryIf* operations);

    int InstallLibraryProvider(znModuleIf* provider);
    int InstallOperationProvider(znOpRegistryIf* provider);
    // 0 when the module took its slot, -1 when refused. The world owns registered modules.
    int RegisterModule(znWorldModule* module);
    znWorldModule* Module(int index) const;
    // Detaches the modules, unregisters every type, deletes the models and flushes the
    // pools. -1, with nothing else done, when a module refuses to detach.
    int Shutdown();

    int TestMode(std::uint32_t mask) const { return (mode_ & mask) != 0 ? 1 : 0; }
    void SetMode(std::uint32_t mask, int on);
    std::uint32_t ModeWord() const { return mode_; }
    std::uint32_t MarkWord() const { return mark_; }

    // Attribute-type registry.
    int RegisterAttrType(znAtData* type);
    znAtDataPtr UnregisterAttrType(const char* name);
    znAtDataPtr GetAttrType(int index, int selector) const;
    int AttrTypeCount(int selector) const;
    znAtDataPtr FindAttrType(const char* name) const;
    // Writes a unique 8-character temporary name (prefix, then a counter) into out, a
    // zero-padded buffer of 16 characters.
    void MakeTempAttrName(const char* prefix, char out[16]);
    // The mask of a newly allocated mark bit (0x100 to 0x8000), or 0 when all are taken.
    std::uint32_t AllocMark(int activate);

    // The current objects of the module groups.
    znPtLib* PointLibrary() const { return ptLib_[0]; }
    znCvLib* CurveLibrary() const { return cvLib_[0]; }
    znSfLib* SurfaceLibrary() const { return sfLib_[0]; }
    znCross* CrossLibrary() const { return cross_[0]; }
    znBasic* Basic() const { return basic_[0]; }
    znEuler* Euler() const { return euler_[0]; }
    znCsOp* CurveShapeOps() const { return csOp_[0]; }
    znSsOp* SurfaceShapeOps() const { return ssOp_[0]; }
    znGrpOp* GroupOps() const { return grpOp_[0]; }
    znMdlOp* ModelOps() const { return mdlOp_[0]; }
    znHstOp* HistoryOps() const { return hstOp_[0]; }

    znModel* CurrentModel() const { return currentModel_; }
    void SetCurrentModel(znModel* model) { currentModel_ = model; }
    znEps* Eps() const { return eps_.get(); }
    znStr* Str() const { return str_.get(); }
    int OpenCount() const { return openCount_; }
    // Every model of the world by (kind, id); null before initialisation and after shutdown.
    znElHash* ModelTable() const { return modelTable_; }
    // The highest model id handed out.
    int ModelIdCounter() const { return modelIdCounter_; }
    void SetModelIdCounter(int id) { modelIdCounter_ = id; }

    int Type() const override { return ZN_KIND_WORLD; }

private:
    znWorld();
    ~znWorld() override;

    // Each group holds [current, level 0, level 1]; the level words own the objects.
    template <class T>
    using Group = T* [3];

    znModel* currentModel_ = nullptr;
    std::unique_ptr<znEps> eps_;
    std::unique_ptr<znStr> str_;
    Group<znPtLib> ptLib_ = {};
    Group<znCvLib> cvLib_ = {};
    Group<znSfLib> sfLib_ = {};
    Group<znCross> cross_ = {};
    Group<znBasic> basic_ = {};
    Group<znEuler> euler_ = {};
    Group<znCsOp> csOp_ = {};
    Group<znSsOp> ssOp_ = {};
    Group<znGrpOp> grpOp_ = {};
    Group<znMdlOp> mdlOp_ = {};
    Group<znHstOp> hstOp_ = {};
    znWorldModule* modules_[kModuleSlots] = {};
    int openCount_ = 0;
    znModuleIf* libraryProvider_ = nullptr;
    znOpRegistryIf* operationProvider_ = nullptr;
    std::uint32_t mode_ = 0;
    std::uint32_t mark_ = 0;
    znAtHash types_;
    znArray<znAtDataPtr> handlerTypes_;
    znArray<znAtDataPtr> recordedTypes_;
    znArray<znAtDataPtr> otherTypes_;
    int tempNameCounter_ = 0;
    int modelIdCounter_ = 0;
    znElHash* modelTable_ = nullptr;
};

extern znWorld* zn_World;

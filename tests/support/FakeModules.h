// Small stand-ins for the kernel's modules, for tests of the world and the element layer
// before the real modules are installed. They log what the kernel asks of them.
#pragma once

#include <string>
#include <vector>

#include "znAtValues.h"
#include "znElem.h"
#include "znModules.h"
#include "znWorld.h"

namespace fakes {

// One log shared by every fake, in call order.
std::vector<std::string>& Log();

// Applies attribute changes directly, as the real module does after recording them.
class Euler : public znEuler {
public:
    explicit Euler(std::string tag = "euler") : tag_(std::move(tag)) {}
    ~Euler() override { Log().push_back("delete " + tag_); }
    const std::string& Tag() const { return tag_; }
    void Nop(int) override {}
    znAtDataPtr SetAttribute(znElem* elem, znAtData* value) override {
        Log().push_back(std::string("SetAttribute ") + value->Name());
        return elem->SetAttr(value, znElem::kAttrDirect);
    }
    znAtDataPtr DeleteAttribute(znElem* elem, const char* name) override {
        Log().push_back(std::string("DeleteAttribute ") + name);
        return elem->RemoveAttr(name, znElem::kAttrDirect);
    }
    znAtDataPtr ChangeAttribute(znElem* elem, znAtData* value, int index, int extra) override {
        Log().push_back(std::string("ChangeAttribute ") + value->Name());
        return elem->ReplaceAttr(value, index, extra, znElem::kAttrDirect);
    }

private:
    std::string tag_;
};

// A module of any kind that logs its deletion.
template <class Base>
class Logged : public Base {
public:
    explicit Logged(std::string tag) : tag_(std::move(tag)) {}
    ~Logged() override { Log().push_back("delete " + tag_); }

private:
    std::string tag_;
};

class ModelOps : public znMdlOp {
public:
    explicit ModelOps(std::string tag) : tag_(std::move(tag)) {}
    ~ModelOps() override { Log().push_back("delete " + tag_); }
    void KillAllModels() override { Log().push_back("KillAllModels"); }

private:
    std::string tag_;
};

class Basic : public znBasic {
public:
    explicit Basic(std::string tag) : tag_(std::move(tag)) {}
    void Destroy() override {
        Log().push_back("destroy " + tag_);
        delete this;
    }

private:
    std::string tag_;
};

// Delivers fresh library objects for the levels it is told are complete; a level that
// is incomplete lacks its basic module.
class LibraryProvider : public znModuleIf {
public:
    bool level[2] = {true, false};
    int registerResult = 0;

    int RegisterAttributes() override { return registerResult; }
    znPtLib* PointLibrary(int l) override { return new Logged<znPtLib>("point" + std::to_string(l)); }
    znCvLib* CurveLibrary(int l) override { return new Logged<znCvLib>("curve" + std::to_string(l)); }
    znSfLib* SurfaceLibrary(int l) override {
        return new Logged<znSfLib>("surface" + std::to_string(l));
    }
    znCross* CrossLibrary(int l) override { return new Logged<znCross>("cross" + std::to_string(l)); }
    znBasic* BasicModule(int l) override {
        return level[l] ? new Basic("basic" + std::to_string(l)) : nullptr;
    }
};

// Delivers fresh operation modules for the levels it is told are complete; an incomplete
// level lacks its history module.
class OperationProvider : public znOpRegistryIf {
public:
    bool level[2] = {true, false};
    int registerResult = 0;

    int RegisterAttributes(znWorld*) override { return registerResult; }
    znEuler* CreateEuler(int l) override { return new Euler("euler" + std::to_string(l)); }
    znCsOp* CreateCsOp(int l) override { return new Logged<znCsOp>("cs" + std::to_string(l)); }
    znSsOp* CreateSsOp(int l) override {
        return new Logged<znSsOp>("ss" + std::to_string(l));
    }
    znGrpOp* CreateGrpOp(int l) override { return new Logged<znGrpOp>("group" + std::to_string(l)); }
    znMdlOp* CreateMdlOp(int l) override { return new ModelOps("model" + std::to_string(l)); }
    znHstOp* CreateHstOp(int l) override {
        return level[l] ? new Logged<znHstOp>("history" + std::to_string(l)) : nullptr;
    }
};

class WorldModule : public znWorldModule {
public:
    WorldModule(int index, int attachResult = 0, int detachResult = 0)
        : index_(index), attach_(attachResult), detach_(detachResult) {}
    ~WorldModule() override { Log().push_back("delete module" + std::to_string(index_)); }
    int GetIndex() const override { return index_; }
    int Attach(znWorld*) override { return attach_; }
    int Detach(znWorld*) override {
        Log().push_back("detach module" + std::to_string(index_));
        return detach_;
    }

private:
    int index_, attach_, detach_;
};

// An attribute value whose hooks log their calls.
class HookedInt : public znAtInt {
public:
    explicit HookedInt(const char* name) : znAtInt(name) {}
    void OnAttach(znElem*) override { Log().push_back(std::string("OnAttach ") + Name()); }
    void MarkOwner(znElem*) override { Log().push_back(std::string("MarkOwner ") + Name()); }
    void OnChange(znElem*, int, int) override {
        Log().push_back(std::string("OnChange ") + Name());
    }
};

// A handler type: its value type is -1.
class HandlerType : public znAtInt {
public:
    explicit HandlerType(const char* name) : znAtInt(name) {}
    int ValueType() const override { return -1; }
};

}  // namespace fakes

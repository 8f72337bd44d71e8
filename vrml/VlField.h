// The base of the field classes: one member value of a VRML97 node (or of a PROTO
// interface), with the node that owns it and its name there.
//
// A field reads its value from the first pass's tokens (Realize), prints it in VRML97
// syntax (Print), copies it to a field of the same class (CopyTo), and announces every
// change to its owner: each setter runs BeforeSet, stores, runs AfterSet and then
// ValueChanged, which calls the owner's Invalidate, then OwnerMemberChanged, and, for a
// member that is not a plain field, SendEvent, so that the change travels along routes.
// Node-valued fields hold counted references (VlNode.h) and give them back when they are
// destroyed.
#pragma once

#include <string_view>

#include "VlObject.h"
#include "VlToken.h"

class VlNode;
class VlDuplicateMap;

// What fields need of the scene being read: the partition implements it, tests stand in
// for it.
class VlRealizeContext {
  public:
    // Reads one node statement at the cursor (a node, DEF, USE or NULL) and moves the
    // cursor past it. The node read, or null for NULL and for a statement that yields no
    // node. The holder takes its own reference.
    virtual VlNode* RealizeNode(VlToken& cursor) = 0;
    // The path of the file being read, against which its url fields are resolved.
    virtual const char* GetBasePath() const = 0;
    // Reads a ROUTE statement met in a node's body: "ROUTE", the source, "TO" and the
    // target; moves the cursor past it. 0, or 1 when it could not be made. Without a
    // router (this base) the route is reported as ignored and stepped over: 0.
    virtual int RealizeRoute(VlToken& cursor);
    // Binds the member memberName of a PROTO body's node to the interface declaration
    // interfaceName. 0, or 1 when there is no such declaration (reported); the base holds
    // no interface.
    virtual int IsLookUp(VlNode* node, const char* memberName, const char* interfaceName);
    // A piece of the text that could not be taken, told in one line for a user (what it
    // is and the line where it stands), besides the report on the error stream. The base
    // keeps nothing.
    virtual void NoteProblem(std::string_view text);

  protected:
    ~VlRealizeContext() = default;
};

class VlField : public VlObject {
  public:
    static constexpr char kClassName[] = "VlField";

    VlField() = default;
    VlField(const VlField&) = delete;
    VlField& operator=(const VlField&) = delete;
    // Fields made by VlCreateField are deleted through this class.
    ~VlField() override = default;

    // Every class names itself; all answer with VlObject's descriptor.
    const char* GetClassName() const override { return kClassName; }

    // Reads the value at the cursor and moves the cursor past it; 0, or 1 with a report
    // when too few tokens are left (cursor and value then stay as they were). The base
    // must not be called: it reports and returns 1.
    virtual int Realize(VlRealizeContext& context, VlToken& cursor);
    // Deep duplication of the nodes a field holds; the base holds none: the map
    // unchanged, and 0.
    virtual VlDuplicateMap* BuildDuplicateMap(VlDuplicateMap* map) { return map; }
    virtual int ApplyDuplicate(VlDuplicateMap*) { return 0; }
    // Lets go of the nodes the field holds; the base holds none.
    virtual void ReleaseNodes() {}
    // Run before and after every change of the value; the base does nothing.
    virtual void BeforeSet() {}
    virtual void AfterSet() {}
    // Copies the value into target, a field of the same class, through target's setter.
    // The base must not be called: it reports and returns 1.
    virtual int ExecCopyTo(VlField& target) const;

    // Called by the owner's member registration: owner, isField as 0 or 1, and the
    // member's name (not owned; it outlives the field).
    void Bind(VlNode* owner, int isField, const char* name);
    VlNode* GetOwner() const { return owner_; }
    const char* GetName() const { return name_; }
    int IsField() const { return isField_; }

    // Tells the owner of a change (see above). SendEvent's result, or 0.
    int ValueChanged();
    // ExecCopyTo when both fields are of one class (by name); otherwise a report and 1.
    int CopyTo(VlField& target) const;
    // Whether two fields are of one class: their class names, the same string or equal.
    static bool SameClass(const VlField& a, const VlField& b);

  private:
    int isField_ = 0;
    VlNode* owner_ = nullptr;
    const char* name_ = nullptr;
};

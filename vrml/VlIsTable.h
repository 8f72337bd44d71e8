// IS bindings of a PROTO body and the writer's context that carries them.
//
// A node of a PROTO body may bind one of its members to a declaration of the PROTO's
// interface ("member IS interface"). The partition that holds the body keeps one record
// per binding, in three lists by the kind of declaration (fields, event-ins, event-outs);
// when it writes itself it hands the lists to every node it writes, and each node writes
// the lines of the records that name it.
#pragma once

#include <span>
#include <string>

#include "VlObject.h"

class VlNode;

// One IS binding.
class VlIsTable : public VlObject {
  public:
    static constexpr char kClassName[] = "VlIsTable";

    VlIsTable();

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    std::string interfaceName;         // without "set_" or "_changed"
    std::string writtenInterfaceName;  // as declared
    VlNode* node = nullptr;            // the body node holding the statement, not owned
    std::string memberName;            // without "set_" or "_changed"

  private:
    static inline VlClassInfo* classInfo_ = nullptr;
};

// What a partition hands to the nodes and fields it writes: its three lists of IS
// records, each in list order; empty for a partition that holds no PROTO body.
class VlIsTableSet {
  public:
    static constexpr char kClassName[] = "VlIsTableSet";

    VlIsTableSet();
    VlIsTableSet(std::span<const VlIsTable> fields_, std::span<const VlIsTable> eventIns_,
                 std::span<const VlIsTable> eventOuts_);

    const char* GetClassName() const { return kClassName; }
    VlClassInfo* GetClassInfo() const { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    std::span<const VlIsTable> fields;
    std::span<const VlIsTable> eventIns;
    std::span<const VlIsTable> eventOuts;

  private:
    static inline VlClassInfo* classInfo_ = nullptr;
};

// The root class of the library: every object can name its class and hand out the class's
// descriptor (VlClassInfo.h), and write its value to an output stream.
//
// A class derived from it with a descriptor of its own follows this pattern:
//
//     class VlGroup : public VlNode {
//       public:
//         static constexpr char kClassName[] = "VlGroup";
//         VlGroup() { VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo()); }
//         const char* GetClassName() const override { return kClassName; }
//         VlClassInfo* GetClassInfo() const override { return classInfo_; }
//         static VlClassInfo* ClassInfo() { return classInfo_; }
//       private:
//         static inline VlClassInfo* classInfo_ = nullptr;
//     };
//
// Classes without a descriptor of their own (the field classes) override GetClassName
// only and answer with their base's descriptor.
#pragma once

#include <string_view>

#include "VlClassInfo.h"

class VlOutStream;
class VlIsTableSet;

class VlObject {
  public:
    static constexpr char kClassName[] = "VlObject";

    VlObject();
    VlObject(const VlObject&);
    VlObject& operator=(const VlObject&) = default;
    virtual ~VlObject() = default;

    virtual const char* GetClassName() const { return kClassName; }
    virtual VlClassInfo* GetClassInfo() const { return classInfo_; }
    // Writes the object's value; context is the writer's table that node-valued fields
    // hand on to the nodes they write. The root writes nothing and returns 0.
    virtual int Print(VlOutStream& stream, VlIsTableSet* context) const;

    // VlClassInfo::IsKindOf on this object's descriptor.
    int IsKindOf(const char* name) const { return VlClassInfo::IsKindOf(GetClassInfo(), name); }

    // The class's descriptor; null until the first object is made.
    static VlClassInfo* ClassInfo() { return classInfo_; }

  private:
    static inline VlClassInfo* classInfo_ = nullptr;
};

// The VRML name of a node class, as a file and its reader's user know it: the class name
// after the library's prefix ("VlShape" is "Shape").
inline std::string_view VlVrmlName(std::string_view className) {
    return className.starts_with("Vl") ? className.substr(2) : className;
}

// The class registry: kind tests along the parent links, descriptors made once and lazily,
// children in the order of their first construction, and a broken declaration reported.
#include "VlObject.h"

#include <gtest/gtest.h>

#include "VlLocalHeap.h"
#include "VlVrmlPass1.h"
#include "VrmlTestSupport.h"

namespace {

// A class with a descriptor of its own under Base, as the library's classes declare them.
template <const char* Name, class Base>
class Registered : public Base {
  public:
    Registered() { VlClassManager::Register(classInfo_, Name, Base::ClassInfo()); }
    const char* GetClassName() const override { return Name; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

  private:
    static inline VlClassInfo* classInfo_ = nullptr;
};

constexpr char kKindNode[] = "KindNode";
constexpr char kKindDrag[] = "KindDrag";
constexpr char kKindPlane[] = "KindPlane";
constexpr char kKindGroup[] = "KindGroup";
using KindNode = Registered<kKindNode, VlObject>;
using KindDrag = Registered<kKindDrag, KindNode>;
using KindPlane = Registered<kKindPlane, KindDrag>;
using KindGroup = Registered<kKindGroup, KindNode>;

// A field-like class: its own name, its base's descriptor.
class KindField : public VlObject {
  public:
    const char* GetClassName() const override { return "KindField"; }
};

TEST(ClassRegistry, KindIsTheDistanceUpTheParents) {
    const KindPlane plane;
    const KindGroup group;
    const VlClassInfo* info = plane.GetClassInfo();
    struct Case {
        const char* name;
        int kind;
    };
    for (const Case& c : {Case{"KindPlane", 1}, Case{"KindDrag", 2}, Case{"KindNode", 3},
                          Case{"VlObject", 4}, Case{"KindGroup", 0}, Case{"kindnode", 0},
                          Case{"KINDPLANE", 0}, Case{"", 0}, Case{"Kind", 0}}) {
        EXPECT_EQ(VlClassInfo::IsKindOf(info, c.name), c.kind) << c.name;
        EXPECT_EQ(plane.IsKindOf(c.name), c.kind) << c.name;
    }
    EXPECT_EQ(VlClassInfo::IsKindOf(nullptr, "VlObject"), 0);
    EXPECT_EQ(VlClassInfo::IsKindOf(info, nullptr), 0);
    EXPECT_EQ(group.IsKindOf("KindNode"), 2);
    EXPECT_STREQ(plane.GetClassName(), "KindPlane");
    EXPECT_EQ(plane.GetClassInfo()->name, plane.GetClassName());
}

TEST(ClassRegistry, FieldsAnswerWithTheRootsDescriptor) {
    const KindField field;
    EXPECT_STREQ(field.GetClassName(), "KindField");
    EXPECT_EQ(field.GetClassInfo(), VlObject::ClassInfo());
    EXPECT_EQ(field.IsKindOf("KindField"), 0);
    EXPECT_EQ(field.IsKindOf("VlObject"), 1);
}

constexpr char kLazyParent[] = "LazyParent";
constexpr char kLazyB[] = "LazyB";
constexpr char kLazyA[] = "LazyA";
using LazyParent = Registered<kLazyParent, VlObject>;
using LazyB = Registered<kLazyB, LazyParent>;
using LazyA = Registered<kLazyA, LazyParent>;

TEST(ClassRegistry, DescriptorsAreMadeOnceOnFirstConstructionInThatOrder) {
    EXPECT_EQ(LazyB::ClassInfo(), nullptr);
    const VlObject root;  // the root registers with the first object of any class
    const int before = VlClassManager::Count();
    {
        const LazyB b;  // registers its parent first, then itself
    }
    EXPECT_EQ(VlClassManager::Count(), before + 2);
    const LazyA a1;
    const LazyA a2;
    const LazyB b2;
    const LazyA copy(a1);
    EXPECT_EQ(VlClassManager::Count(), before + 3);

    const VlClassInfo* parent = LazyParent::ClassInfo();
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->firstChild, LazyB::ClassInfo());
    ASSERT_EQ(parent->firstChild->nextSibling, LazyA::ClassInfo());
    EXPECT_EQ(parent->firstChild->nextSibling->nextSibling, nullptr);
    EXPECT_EQ(LazyA::ClassInfo()->parent, parent);
    EXPECT_EQ(parent->parent, VlObject::ClassInfo());

    // The root's children hold the parent once.
    int seen = 0;
    for (const VlClassInfo* child = VlObject::ClassInfo()->firstChild; child != nullptr;
         child = child->nextSibling)
        seen += child == parent ? 1 : 0;
    EXPECT_EQ(seen, 1);
}

constexpr char kBroken[] = "BrokenClass";

// A declaration that names no parent descriptor.
class Broken : public VlObject {
  public:
    Broken() { VlClassManager::Register(classInfo_, kBroken, nullptr); }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }

  private:
    static inline VlClassInfo* classInfo_ = nullptr;
};

TEST(ClassRegistry, ANullParentIsReportedOnTheOutputStream) {
    const vrmltest::CapturedDiagnostics captured;
    const Broken broken;
    const std::string report =
        "Vl Class Manager :\n"
        "    NULL Parent Class Is Detected\n"
        "    In intializing class [BrokenClass]\n";
    EXPECT_EQ(captured.Output(), report);
    EXPECT_EQ(captured.Error(), "");
    ASSERT_NE(broken.GetClassInfo(), nullptr);
    EXPECT_EQ(broken.GetClassInfo()->parent, nullptr);
    EXPECT_EQ(broken.IsKindOf("BrokenClass"), 1);
    const Broken again;
    EXPECT_EQ(captured.Output(), report);  // reported once
}

TEST(ClassRegistry, TheReadersClassesAreRoots) {
    const VlLocalHeap heap;
    const VlLocalHeapLst block;
    const VlVrmlPass1 pass;
    struct Case {
        const VlClassInfo* info;
        const char* name;
    };
    for (const Case& c :
         {Case{heap.GetClassInfo(), "VlLocalHeap"}, Case{block.GetClassInfo(), "VlLocalHeapLst"},
          Case{pass.GetClassInfo(), "VlVrmlPass1"}}) {
        ASSERT_NE(c.info, nullptr) << c.name;
        EXPECT_STREQ(c.info->name, c.name);
        EXPECT_EQ(c.info->parent, nullptr);
        EXPECT_EQ(VlClassInfo::IsKindOf(c.info, c.name), 1);
        EXPECT_EQ(VlClassInfo::IsKindOf(c.info, "VlObject"), 0);
    }
}

}  // namespace

// Run-time class descriptors of the library, so that code holding a node or a field can
// ask whether it is of some class or derived from it without the platform's type
// information.
//
// Every registered class keeps one static pointer to its descriptor, null until the first
// object of the class is made: its constructor (after the base class's has run) calls
// VlClassManager::Register with that pointer, the class's name and the base class's
// descriptor. Descriptors form a tree by their parent links; a parent lists its children
// in the order in which they first registered, which is the order in which the program
// first made an object of each.
#pragma once

class VlClassInfo {
  public:
    VlClassInfo* parent = nullptr;       // the base class's descriptor; null for a root
    VlClassInfo* nextSibling = nullptr;  // the next child of the same parent
    VlClassInfo* firstChild = nullptr;
    const char* name = nullptr;  // the class's own name string, not owned
    // The sizes of the member and event-in tables the class's last constructor ended
    // with: a node of a class seen before makes each table at its size at once instead of
    // growing it entry by entry (a save makes several nodes per face).
    int memberCount = 0;
    int eventInCount = 0;

    // Sets the parent and appends this descriptor at the end of the parent's children.
    void LinkToParent(VlClassInfo* parentInfo);

    // 1 when the descriptor's own name is name, 2 when its parent's is, 3 for the
    // grandparent and so on up to the root; 0 when no class on the way has that name
    // (names compare exactly), for a null descriptor and for a null name. Callers use it
    // as a truth value and, where they care, as the distance to the matching class.
    static int IsKindOf(const VlClassInfo* info, const char* name);
};

class VlClassManager {
  public:
    // The descriptor of a class derived from the class of parent: on the first call for
    // a class (info still null) a new descriptor named name is linked under parent and
    // stored in info; later calls return it unchanged. A null parent marks a broken class
    // declaration: it is reported on the standard output stream and the class becomes a
    // root.
    static VlClassInfo* Register(VlClassInfo*& info, const char* name, VlClassInfo* parent);

    // The same for a class that is a root of the tree by design.
    static VlClassInfo* RegisterRoot(VlClassInfo*& info, const char* name);

    // The number of descriptors handed out so far; they live as long as the process.
    static int Count();
};

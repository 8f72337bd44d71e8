// The base of every VRML97 node: its members by VRML name, its event-ins, its DEF name,
// its reference count, the reading of its body, events, its VRML97 text form, walks over
// the node graph and the copy of a node.
//
// Members. Each node class's constructor, after its base class's, makes its fields, gives
// them their defaults, and registers its event-ins (RegisterEventIn) and its fields
// (RegisterMember) under their VRML names, then calls RegisterDone. Every node builds its
// own tables as it registers, so a derived class's members follow its base's, each in
// registration order, and constructors may nest. Name look-ups take the first match; a
// field registered under two names is read and set under either and written under the
// first.
//
// Counting. Node-valued fields and a scene's root list hold counted references, DEF labels
// hold none. A node starts with the count 0; whoever keeps it calls AddRef, and the
// Release that brings the count back to 0 runs OnRelease and destroys the node; the nodes
// that destruction lets go of are destroyed one after another before that Release returns,
// not each inside its holder's destruction, so a chain of any length ends without
// recursion. While a PROTO instance is built by duplication the counting step is 0: references are then not
// counted, nothing is destroyed, and the builder sets the counts itself.
//
// Walks over the node graph (reading a body, writing, scanning, bounding boxes) stop at
// kMaxGraphDepth nested nodes with a report, so that a graph that holds itself ends. Scans
// and boxes take each node once however many paths reach it: a scene that shares each
// level twice over is 2^n paths deep but only n nodes long.
//
// Events. A node that a route starts at knows the router (VlRoute.h) the route belongs
// to, and sends the changes of its members that are not plain fields through it.
//
// Tables that name nodes without holding them never name freed memory: DEF labels keep
// handles (VlNodeHandle) that know when their node is gone; routes and IS bindings mark
// the nodes they name as watched and register as watchers, and a watched node tells every
// watcher when it is destroyed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VlObject.h"
#include "VlToken.h"

class VlField;
class VlMFColor;
class VlMFNode;
class VlMFVec2f;
class VlMFVec3f;
class VlNode;
class VlNodeScanner;
class VlRealizeContext;
class VlRouter;
class VlMatrix;
struct VlVec3f;
class VlCol;
class VlDuplicateMap;

// The class name and descriptor that every node class declares; its constructor then
// registers the descriptor under its base's:
//     VlClassManager::Register(classInfo_, kClassName, VlGroup::ClassInfo());
#define VL_NODE_CLASS(Class)                                           \
  public:                                                              \
    static constexpr char kClassName[] = #Class;                       \
    const char* GetClassName() const override { return kClassName; }  \
    VlClassInfo* GetClassInfo() const override { return classInfo_; }  \
    static VlClassInfo* ClassInfo() { return classInfo_; }             \
                                                                       \
  private:                                                             \
    static inline VlClassInfo* classInfo_ = nullptr;                   \
                                                                       \
  public:

// What a member's field holds, for the walks over a scene (nodes, texts) and for the
// writers' rule on empty defaults (Bools, floats, lists of ints and floats); kOther for
// every other class.
enum class VlMemberKind : unsigned char {
    kOther,
    kNode,
    kNodeList,
    kText,
    kTextList,
    kBool,
    kFloat,
    kIntList,
    kFloatList
};

// One entry of a node's member table.
class VlMemberTable : public VlObject {
  public:
    static constexpr char kClassName[] = "VlMemberTable";

    VlMemberTable(const char* name_, VlField* field_, int isField_);

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    // Every node holds a table of its own, a scene of a million nodes some ten million
    // entries: an entry is kept to its few words, the owner being the node that holds it.
    const char* name;  // the VRML name, the registering class's string (not owned)
    VlField* field;    // the node's own field
    // 1 when an incoming event may not set the member: it starts as isField and is
    // cleared when an event-in of the same name is registered after the member.
    unsigned char noEventIn;
    // 1 for a VRML "field" (no events), 0 for an exposed field and for an event-out that
    // a class keeps as a member.
    unsigned char isField;
    // The field's kind by its class, known at registration: a walk then looks at the
    // fields that hold nodes or texts only, a writer at the fields that can hold an empty
    // default.
    VlMemberKind kind;
    // An earlier entry of the table holds the same field.
    bool repeated = false;

  private:
    static inline VlClassInfo* classInfo_ = nullptr;
};

// One entry of a node's event-in table.
class VlEventInTable : public VlObject {
  public:
    static constexpr char kClassName[] = "VlEventInTable";

    explicit VlEventInTable(const char* name_);

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    const char* name;  // the registering class's string (not owned)

  private:
    static inline VlClassInfo* classInfo_ = nullptr;
};

// Whether a node lives, shared by the node and the handles to it.
struct VlNodeLife {
    bool alive = true;
    int holders = 1;  // the node while it lives, and each handle
};

// Names a node without holding a reference: Get gives the node while it lives and null
// after it was destroyed. A handle to no node gives null always.
class VlNodeHandle {
  public:
    VlNodeHandle() = default;
    explicit VlNodeHandle(VlNode* node);
    VlNodeHandle(const VlNodeHandle& other);
    VlNodeHandle(VlNodeHandle&& other) noexcept;
    VlNodeHandle& operator=(VlNodeHandle other) noexcept;
    ~VlNodeHandle();

    VlNode* Get() const { return life_ == nullptr || life_->alive ? node_ : nullptr; }
    // The node was destroyed.
    bool Gone() const { return life_ != nullptr && !life_->alive; }

  private:
    VlNode* node_ = nullptr;
    VlNodeLife* life_ = nullptr;
};

// What is told of the destruction of watched nodes.
class VlNodeWatcher {
  public:
    // node is being destroyed: only its address may be used.
    virtual void NodeDestroyed(const VlNode* node) = 0;

  protected:
    ~VlNodeWatcher() = default;
};

class VlNode : public VlObject {
  public:
    static constexpr char kClassName[] = "VlNode";
    // Entries of each table; registrations beyond are refused.
    static constexpr int kMaxMembers = 256;
    static constexpr int kMaxEventIns = 256;
    // A DEF name holds at most this many characters.
    static constexpr std::size_t kMaxDefineName = 255;
    // Nested nodes a walk over the graph enters before it stops.
    static constexpr int kMaxGraphDepth = 1000;

    VlNode();
    VlNode(const VlNode&) = delete;
    VlNode& operator=(const VlNode&) = delete;
    // A watched node tells the watchers.
    ~VlNode() override;

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    // Printing a node is writing it.
    int Print(VlOutStream& stream, VlIsTableSet* context) const final {
        return Write(stream, context);
    }
    // Writes the node as VRML97 text: for a node with a DEF name that the stream wrote
    // before, "USE name\n" and nothing more; otherwise "DEF name " when it has a name, the
    // class word (WriteClassName), "{\n", the members (WriteMembers), the IS lines the
    // context holds for this node and "}\n". A name that a word could not hold (a blank,
    // a quote, '#', ',', a bracket or a brace) is written in double quotes with '"' and
    // '\' escaped. Lines carry no leading blanks: a file stream indents them. 1 when the
    // members failed or the graph below was deeper than kMaxGraphDepth, else 0.
    virtual int Write(VlOutStream& stream, VlIsTableSet* context) const;

    // 1 for every node but the pointing-device sensors; the drawing code looks for
    // children that return 0.
    virtual int IsNotPointingSensor() const { return 1; }
    // 1 for every node but the drag sensors.
    virtual int IsNotDragSensor() const { return 1; }
    // A new default node of the same class, uncounted. Classes that keep the base cannot
    // be duplicated: it reports and gives null.
    virtual VlNode* NewInstance() const;

    // Runs just before Release destroys the node; the base does nothing.
    virtual void OnRelease() {}
    // Visits this node and, depth first in member order, the nodes its node-valued
    // members hold (see VlNodeScanner). 1 as soon as a visit asks to stop, and when the
    // walk is kMaxGraphDepth nodes deep (reported); else 0. A node is visited at the first
    // path that reaches it; every later one is told to the scanner's Revisit, and the
    // node's members are not followed again.
    virtual int ScanMembers(VlNodeScanner& scanner);
    // Draws the node. The base warns, while its budget of five warnings in a process
    // lasts, that the class has no drawing, and returns 0.
    virtual int ExecTraverse(const VlMatrix& matrix);
    // Handles an event that arrived at a registered event-in, under its stripped name.
    // The base reports that the class defines none and returns 1.
    virtual int ExecSpecialEvent(const char* eventName, VlField& field, VlRouter* router);
    // Called by a member field after its value changed, Invalidate first so that the node
    // can drop what it derived from its members. Both return 0 in the base.
    virtual int OwnerMemberChanged(const char* memberName, VlField& field);
    virtual int Invalidate() { return 0; }
    // Hands a changed member that is not a plain field on to the routes that leave this
    // node: the router's SendEvent with its result; without a router nothing (0).
    virtual int SendEvent(const char* memberName, VlField& field);
    // The node's axis-aligned bounding box into min and max, 0; 1 when it has none (the
    // base), min and max then untouched. Within one call a node's box is made once: the
    // nodes met again along other paths give the box made the first time.
    virtual int GetBoundingBox(VlVec3f* min, VlVec3f* max);
    // The class name without its "Vl" and a line feed.
    virtual int WriteClassName(VlOutStream& stream) const;
    // One line per distinct field in table order: the name, a blank, the field's print
    // and a line feed. Classes override it to leave out members at their defaults. 0, or
    // 1 when a member could not be written.
    virtual int WriteMembers(VlOutStream& stream, VlIsTableSet* context) const;
    // A grouping node's children and its child at index; null in the base.
    virtual VlMFNode* GetChildrenField() { return nullptr; }
    virtual VlNode* GetChild(int index);

    // The members, in table order.
    int GetMemberCount() const { return static_cast<int>(members_.size()); }
    const VlMemberTable& GetMember(int index) const {
        return members_[static_cast<std::size_t>(index)];
    }
    int GetEventInCount() const { return static_cast<int>(eventIns_.size()); }
    const char* GetEventInName(int index) const {
        return eventIns_[static_cast<std::size_t>(index)].name;
    }
    // The field of the first member named tag (exact), or null with a report.
    VlField* LookUpMember(const char* tag) const;

    // Reads the node's body at the cursor: a braced block (the cursor then moves past
    // it), or the member statements from the cursor to the end of its list. Each member
    // name is followed by its value, which the member's field reads (its result is not
    // looked at); "name IS interface" binds a member of a PROTO body and "ROUTE" hands a
    // route to the context. Commas between statements are white space. 0, or 1 with a
    // report for a name that is no member (nothing more is read) and for a body nested
    // kMaxGraphDepth nodes deep.
    int RealizeMember(VlToken& cursor, VlRealizeContext& context);

    // Delivers an event: the name loses a leading "set_" or else a trailing "_changed";
    // every member of that name open to events receives a copy of the value (through its
    // setter, so the change goes on along routes), then every event-in of that name goes
    // to ExecSpecialEvent. 1 when a copy or a special event fails, and with a report when
    // nothing had that name; else 0.
    int AcceptEvent(const char* eventName, VlField& field, VlRouter* router);

    // The line of the text where the node's class word stands, for telling a user where
    // the node is; 0 for a node that was not read from a text (a copy, a PROTO body's
    // node in an instance, a node made by a program).
    int GetLine() const { return line_; }
    void SetLine(int line) { line_ = line; }

    // The DEF name, empty when none.
    const char* GetDefineName() const { return defineName_.c_str(); }
    // Copies name (null clears it); a name longer than kMaxDefineName characters is
    // refused with a report, the old name kept.
    void SetDefineName(const char* name);

    // A new node of the same class with this node's member values (node-valued members
    // share their nodes), uncounted; null when the class cannot be duplicated.
    VlNode* Duplicate() const;

    // The node's share of deep duplication (VlDuplicate.h). A node the map has met counts
    // one more reference there and is not followed again; any other gets a new entry, and
    // then the nodes its members hold, in table order, theirs. The map.
    VlDuplicateMap* BuildDuplicateMap(VlDuplicateMap* map);
    // Replaces the nodes every member holds by their duplicates, mapping the members of
    // each duplicate met for the first time; a node without a duplicate leaves null. 0, or
    // 1 when some member held a node without one (the other members are mapped still).
    int ApplyDuplicateMembers(VlDuplicateMap* map);

    // The router of the routes that start at this node (not owned), or null.
    VlRouter* GetRouter() const { return router_; }
    void SetRouter(VlRouter* router) { router_ = router; }

    // Marks the node as named by a table that holds no reference (a route, a binding): its
    // destruction is then told to every watcher. A mark stays for the node's life.
    void Watch() { watched_ = true; }
    bool IsWatched() const { return watched_; }
    // Watchers are told in the order they registered; each registers once.
    static void AddWatcher(VlNodeWatcher* watcher);
    static void RemoveWatcher(VlNodeWatcher* watcher);
    // How many nodes that handles named were destroyed in this process: tables that keep
    // handles look at their entries again when it changed.
    static unsigned long GetHandleDeaths() { return handleDeaths_; }

    // Counting: AddRef adds the counting step, Release subtracts it and destroys the node
    // when the count reaches 0 (never while the step is 0). The static forms do nothing
    // for a null node.
    void AddRef() {
        // Not even touched uncounted: other threads may be counting the node.
        if (countingStep_ != 0) refCount_ += countingStep_;
    }
    void Release();
    static void AddRef(VlNode* node) {
        if (node != nullptr) node->AddRef();
    }
    static void Release(VlNode* node) {
        if (node != nullptr) node->Release();
    }
    void SetRefCount(int count) { refCount_ = count; }
    int GetRefCount() const { return refCount_; }

    // This thread's counting step, 1 unless a duplication suspends counting or a writer
    // fills its own nodes with nodes that other threads count; the setter returns the step
    // it replaces.
    static int GetCountingStep() { return countingStep_; }
    static int SetCountingStep(int step);

    // Sets the counting step for a scope and puts the previous one back.
    class CountingStepScope {
      public:
        explicit CountingStepScope(int step) : previous_(SetCountingStep(step)) {}
        ~CountingStepScope() { SetCountingStep(previous_); }
        CountingStepScope(const CountingStepScope&) = delete;
        CountingStepScope& operator=(const CountingStepScope&) = delete;

      private:
        int previous_;
    };

    // The lists of the geometric property nodes, for the nodes that refer to them. Class
    // names are compared exactly. A null node gives null silently; a node of another
    // class gives null with a report.
    // The points of a VlCoordinate or the vectors of a VlNormal.
    static VlMFVec3f* GetMFVec3f(VlNode* node);
    // The points of a VlTextureCoordinate.
    static VlMFVec2f* GetMFVec2f(VlNode* node);
    // The colours of a VlColor.
    static VlMFColor* GetMFColor(VlNode* node);
    // Colour index of a VlColor, point index of a VlCoordinate; null with a report for
    // another class and for an index outside the list.
    static const VlCol* GetColor(VlNode* node, int index);
    static const VlVec3f* GetCoord(VlNode* node, int index);

    // Lets the base drawing warning print again (tests).
    static void ResetTraverseWarnings();

  protected:
    // Appends a member: binds the field to this node under name and enters it in the
    // table, open to events unless isField. 0, or 1 with a report when the table is full.
    int RegisterMember(const char* name, VlField* field, int isField);
    // Appends an event-in, and opens the members registered so far under the same name to
    // events. 0, or 1 with a report when the table is full (the members are opened even
    // then).
    int RegisterEventIn(const char* name);
    // Ends a constructor's registrations. The tables are built as entries come, so there
    // is nothing left to copy; their sizes are kept for the class's next node. 0.
    int RegisterDone();

    // WriteMembers for classes that leave members out: the base loop, skipping the
    // members for which skip(member) is true.
    template <typename Skip>
    int WriteMemberLines(VlOutStream& stream, VlIsTableSet* context, Skip skip) const;
    // One member line.
    static void WriteMemberLine(VlOutStream& stream, VlIsTableSet* context,
                                const VlMemberTable& member);
    // The writers' rule for members whose default is "nothing": true for a node member
    // holding no node, an empty list of ints, floats, strings or nodes, a Bool holding
    // TRUE and a float holding 0; false for any other field.
    static bool HoldsEmptyDefault(const VlMemberTable& member);
    // WriteMembers leaving out every member that HoldsEmptyDefault.
    int WriteMembersBesidesEmpty(VlOutStream& stream, VlIsTableSet* context) const;
    // Whether an earlier entry of the table holds the same field as entry index.
    bool IsRepeatedField(int index) const;

    // GetBoundingBox for the classes whose box comes from other nodes: compute(), which
    // writes the box into min and max, counted as one level of the walk over the graph
    // and made once per walk for this node. Past kMaxGraphDepth levels the walk is
    // reported once and ends: every level then gives 1.
    template <typename Compute>
    int GuardedBoundingBox(VlVec3f* min, VlVec3f* max, Compute compute);
    // The box of a node this node takes its own from, as one level of that walk; 1 for no
    // node.
    int GetBoundingBoxOf(VlNode* held, VlVec3f* min, VlVec3f* max) {
        if (held == nullptr) return 1;
        return GuardedBoundingBox(min, max, [&] { return held->GetBoundingBox(min, max); });
    }

  private:
    // The box made for this node earlier in the same walk: true with its result and
    // corners, else false.
    bool FindWalkBox(int* result, VlVec3f* min, VlVec3f* max) const;
    void KeepWalkBox(int result, const VlVec3f* min, const VlVec3f* max) const;

    std::vector<VlMemberTable> members_;
    std::vector<VlEventInTable> eventIns_;
    std::string defineName_;
    int refCount_ = 0;
    bool watched_ = false;
    VlRouter* router_ = nullptr;
    VlNodeLife* life_ = nullptr;  // made for the first handle
    // The partition writer's walk over a scene: the walk that met the node last, and how
    // often it met it.
    unsigned long walkMark_ = 0;
    int walkCount_ = 0;
    int line_ = 0;  // GetLine, in the room the walk's fields leave
    std::size_t walkName_ = 0;  // where the walk counted its DEF name
    // The duplication map that met the node last, and the node's entry there.
    unsigned long duplicateMark_ = 0;
    std::size_t duplicateEntry_ = 0;

    friend class VlNodeHandle;
    friend class VlDuplicateMap;
    friend class VlPartition;
    static inline unsigned long handleDeaths_ = 0;

    static inline thread_local int countingStep_ = 1;
    static inline VlClassInfo* classInfo_ = nullptr;
};

template <typename Skip>
int VlNode::WriteMemberLines(VlOutStream& stream, VlIsTableSet* context, Skip skip) const {
    for (int i = 0; i < GetMemberCount(); ++i) {
        if (IsRepeatedField(i) || skip(members_[static_cast<std::size_t>(i)])) continue;
        WriteMemberLine(stream, context, members_[static_cast<std::size_t>(i)]);
    }
    return 0;
}

// One level of a walk over the node graph, for as long as it lives. Walks of one kind
// count their levels together, each thread its own; the level past VlNode::kMaxGraphDepth
// is refused with a report naming operation, and every later level of that walk is
// refused silently until the walk has returned to its start.
class VlGraphLevel {
  public:
    enum Walk { kRealize, kWrite, kBoundingBox, kWalkKinds };

    // The levels of walk this thread is in.
    static int Depth(Walk walk);

    // Carries on, on this thread and for as long as it lives, a walk that another thread
    // is depth levels into: a writer that has parts of its text made on other threads
    // refuses the same levels there as it would itself.
    class Continued {
      public:
        Continued(Walk walk, int depth);
        ~Continued();
        Continued(const Continued&) = delete;
        Continued& operator=(const Continued&) = delete;

      private:
        Walk walk_;
        int depth_;
    };

    VlGraphLevel(Walk walk, const char* operation, const VlNode& node);
    ~VlGraphLevel();
    VlGraphLevel(const VlGraphLevel&) = delete;
    VlGraphLevel& operator=(const VlGraphLevel&) = delete;

    // This level may not be entered.
    bool Refused() const { return refused_; }
    // The walk was refused somewhere since it started: its results are not whole.
    bool Stopped() const { return IsStopped(walk_); }
    static bool IsStopped(Walk walk);

  private:
    Walk walk_;
    bool refused_ = false;
};

// Holds a walk open for as long as it lives, so that several walks from the top (one per
// root of a scene) count as one: the boxes made in one are found by the next.
class VlGraphWalk {
  public:
    explicit VlGraphWalk(VlGraphLevel::Walk walk);
    ~VlGraphWalk();
    VlGraphWalk(const VlGraphWalk&) = delete;
    VlGraphWalk& operator=(const VlGraphWalk&) = delete;

  private:
    VlGraphLevel::Walk walk_;
};

template <typename Compute>
int VlNode::GuardedBoundingBox(VlVec3f* min, VlVec3f* max, Compute compute) {
    const VlGraphLevel level(VlGraphLevel::kBoundingBox, "VlNode::GetBoundingBox()", *this);
    if (level.Refused()) return 1;
    int result = 1;
    if (FindWalkBox(&result, min, max)) return result;
    result = compute();
    if (level.Stopped()) return 1;
    KeepWalkBox(result, min, max);
    return result;
}

// A counted reference held for a scope: it adds one reference when it takes a node and
// gives it back when it lets go, so that a node it holds outlives what happens meanwhile.
class VlNodeRef {
  public:
    VlNodeRef() = default;
    explicit VlNodeRef(VlNode* node) : node_(node) { VlNode::AddRef(node_); }
    VlNodeRef(const VlNodeRef& other) : VlNodeRef(other.node_) {}
    VlNodeRef(VlNodeRef&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
    VlNodeRef& operator=(VlNodeRef other) noexcept {
        std::swap(node_, other.node_);
        return *this;
    }
    ~VlNodeRef() { VlNode::Release(node_); }

    VlNode* Get() const { return node_; }
    VlNode* operator->() const { return node_; }
    explicit operator bool() const { return node_ != nullptr; }

  private:
    VlNode* node_ = nullptr;
};

// A walk over the node graph (VlNode::ScanMembers): a stack of the nodes being visited,
// kept for the first kStackSize levels, the depth, kept at every level, and the nodes met.
// A walk started at depth 0 forgets the nodes met before, unless the scanner keeps them
// for a walk over several roots (KeepMet).
class VlNodeScanner : public VlObject {
  public:
    static constexpr char kClassName[] = "VlNodeScanner";
    static constexpr int kStackSize = 32;

    VlNodeScanner();

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    // A new scanner of the same class, in its state after construction.
    virtual std::unique_ptr<VlNodeScanner> NewInstance() const;
    // Called for the first path to each node the walk meets: 0 to go on into its members,
    // anything else to end the whole walk. The base ends it (1).
    virtual int Visit(VlNode* node);
    // Called for every later path to a node already visited (its members are not entered
    // again): 0 to go on, anything else to end the whole walk. The base goes on.
    virtual int Revisit(VlNode* node);

    // Enters node one level deeper: 0, or 1 when the stack is full (the depth outside 0
    // to kStackSize - 1), which only counts the level.
    int Push(VlNode* node);
    // Leaves a level. 0.
    int Pop();
    int GetDepth() const { return depth_; }
    // The node entered at level index, or null when that level was not kept.
    VlNode* GetStackNode(int index) const;

    // Records node as met: true the first time since the walk began.
    bool Meet(const VlNode* node) { return met_.insert(node).second; }
    // Forgets the nodes met, unless they are kept.
    void BeginWalk() {
        if (!keepMet_) met_.clear();
    }
    // While on, walks started at depth 0 keep the nodes met before; off after construction.
    void KeepMet(bool on) { keepMet_ = on; }

    // PROTO instances' bodies are not walked unless this is 0; 1 after construction.
    int skipProtoBodies = 1;

  private:
    int depth_ = 0;
    VlNode* stack_[kStackSize] = {};
    std::unordered_set<const VlNode*> met_;
    bool keepMet_ = false;

    static inline VlClassInfo* classInfo_ = nullptr;
};

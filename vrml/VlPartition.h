// A VRML97 scene, or the body of a PROTO: its root nodes, its DEF labels, its routes and,
// for a PROTO, its interface (field, event-in and event-out declarations) and the IS
// bindings between the interface and the nodes of the body.
//
// Reading. ReadFile has the word reader and the first pass (VlVrmlPass1.h) build the token
// tree of a file and realizes it: node statements are made into nodes through the node
// factory (CreateNode), their bodies read by the nodes themselves (VlNode::RealizeMember),
// DEF labels noted, USE statements resolved against the labels defined earlier, ROUTE
// statements handed to the router, and each top-level node appended to the root list.
// Reading never stops at an error: each is reported with its line on the standard error
// stream and the faulty piece is stepped over. A file whose brackets, braces or quotes do
// not close (or that exhausts memory) is realized as far as it goes and reported; ReadFile
// then returns 1.
//
// Writing (WriteVrml) gives DEF names to the nodes that need one (shared or routed nodes
// without a name of their own), writes the root nodes, shared ones once and then as USE,
// and the routes as ROUTE lines.
//
// Counting: the root list holds one reference on each root node; labels and routes hold
// none, and lose the nodes that are destroyed (VlNode.h's watchers). Every walk over the
// scene (naming, scans, boxes) takes each node once, so that its cost follows the size of
// the file and not the number of paths through shared nodes.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VlField.h"
#include "VlIsTable.h"
#include "VlLabelTable.h"
#include "VlNameIndex.h"
#include "VlNode.h"
#include "VlRoute.h"
#include "YsReadChar.h"

class VlDuplicateMap;
class VlOutStream;

// One declaration of a PROTO interface.
class VlFieldTable : public VlObject {
  public:
    static constexpr char kClassName[] = "VlFieldTable";

    VlFieldTable();

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    std::string typeName;     // as written, "SFVec3f" say
    std::string name;         // without "set_" or "_changed"
    std::string writtenName;  // as written
    int isField = 0;          // 1 for "field", 0 for "exposedField" and the events
    std::unique_ptr<VlField> defaultValue;  // fields only

  private:
    static inline VlClassInfo* classInfo_ = nullptr;
};

class VlPartition : public VlObject, public VlRealizeContext, private VlNodeWatcher {
  public:
    static constexpr char kClassName[] = "VlPartition";
    // Automatic DEF names run from "_VL00000" to "_VL99999".
    static constexpr int kMaxAutomaticNames = 100000;

    // Empty; resets the drawing's process-wide walk state (VlTraversal.h).
    VlPartition();
    // Releases the root nodes and destroys the PROTO definitions it holds.
    ~VlPartition() override;
    VlPartition(const VlPartition&) = delete;
    VlPartition& operator=(const VlPartition&) = delete;

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    // Reading ------------------------------------------------------------------------

    // Reads and realizes the file at path; its urls resolve against baseLocation, or the
    // path itself when that is null. 1 when the file cannot be opened (nothing reported)
    // and when its text is cut short (an open bracket, brace or string, or memory that
    // could not be had: the first pass's message is reported, and what it read is
    // realized); else 0, also when statements had errors. A closer with nothing to close
    // ends the text there: what came before it is kept, the message reported, and the
    // result 0. Further reads append to the same scene.
    int ReadFile(const char* path, const char* baseLocation = nullptr);
    // The same over the bytes of a file read already (whole, decompressed), with
    // baseLocation, the file's path, as the base location: no file or device is opened,
    // and bytes need not outlive the call.
    int ReadFile(std::span<const char> bytes, const char* baseLocation);
    // The same, letting the bytes go (bytes is left empty) as soon as the reader holds its
    // own copy: a large file is then held once while it is parsed, not twice.
    int ReadFile(std::vector<char>&& bytes, const char* baseLocation);
    // The same over any byte source (bytes in memory, say), location being the base
    // location.
    int ReadSource(YsReadChar& source, const char* location);
    // The location urls resolve against.
    const char* GetBasePath() const override { return basePath_.c_str(); }
    // A text is being read into the partition. Its router sends no events meanwhile: the
    // members a read sets are the scene as written, not changes, also where a node's body
    // routes its own events before its members are read.
    bool IsReading() const { return reading_ > 0; }
    // How the bytes of 128 and more in the last text read were taken: Shift_JIS files keep
    // their texts in Shift_JIS, which their readers convert.
    YsEncoding GetEncoding() const { return encoding_; }
    // What the reads so far could not take, for a reader that tells its user: the first
    // problem in one line (a syntax error as the first pass words it, a node class or
    // field the library does not know, a USE of no label; empty when there was none), and
    // the number of node statements that gave no node for a fault (a node of an unknown
    // class, a body that failed; the label of a USE that names none reads as a node of
    // an unknown class, and so do the words of a PROTO).
    const std::string& GetFirstProblem() const { return firstProblem_; }
    int GetSkippedCount() const { return skipped_; }
    // What the reads so far stepped over, by the word that began each piece, in the order
    // first met, with its count: the class word of each node statement counted above (a
    // bracket or brace in its place is not counted here), and "PROTO", "EXTERNPROTO" and
    // "ROUTE" for those statements that gave nothing. Only the
    // first kMaxSkippedKinds words are told apart; the rest count under an empty word.
    static constexpr std::size_t kMaxSkippedKinds = 64;
    const std::vector<std::pair<std::string, int>>& GetSkippedKinds() const { return skippedKinds_; }
    // Keeps the first problem.
    void NoteProblem(std::string_view text) override;

    // Realizes the statements from the cursor to the end of its list: a leading bracketed
    // list as the interface, a braced block as the body (nothing after it is read), any
    // other statements one by one, their nodes appended to the root list. 0; 1 when an
    // interface list fails.
    int Realize(VlToken& cursor);
    // One statement at the cursor, which moves past it: a node with its body, DEF, USE,
    // NULL or ROUTE. The node made or found, or null (reported unless the statement was
    // NULL or a route that was made).
    VlNode* RealizeNode(VlToken& cursor) override;
    // DEF at the cursor: the label (a word, or a quoted string with its escapes undone)
    // and the node after it, which also takes the label as its DEF name. A chain of DEFs
    // gives one node all the labels, the outermost as its name. The node, or null.
    VlNode* RealizeDef(VlToken& cursor);
    // USE at the cursor: the node the label names. When no label is found the cursor stays
    // on the label, which the caller then reads as a node name; null.
    VlNode* RealizeUse(VlToken& cursor);
    // The declarations of an interface list at the cursor (a bracketed list or its
    // contents). 0.
    int RealizeMemberTable(VlToken& cursor);
    // A ROUTE statement met in a node's body, for the router.
    int RealizeRoute(VlToken& cursor) override;
    // Binds member memberName of node to the interface declaration whose written name is
    // interfaceName (fields first, then event-ins, then event-outs); an event-in or
    // event-out binding also adds the route it stands for. 0; 1 with a report when there
    // is no such declaration.
    int IsLookUp(VlNode* node, const char* memberName, const char* interfaceName) override;
    // A new node of the class keyword names (VlNodeFactory.h's 54 names), else an instance
    // of the first PROTO definition of that name (VlCustomNode), else null with "Unknown
    // Node Identifier".
    VlNode* CreateNode(const char* keyword);
    // The owning PROTO instance's interface field memberName changed: the value is copied
    // into every body member bound to it. 0, or 1 when a bound node lacks its member.
    int OwnerMemberChanged(const char* memberName, VlField& field);

    // The scene ---------------------------------------------------------------------

    // Appends node to the root list and takes a reference: 0; 1 with a report when it is
    // a root already.
    int AppendNode(VlNode* node);
    int GetNodeCount() const { return static_cast<int>(roots_.size()); }
    // Root index (0 first), or null outside the list.
    VlNode* GetNode(int index) const;

    // Labels: AddLabel defines name (newer than every definition before), RemoveLabel
    // removes the newest definition, LookUpLabel finds it (null when none names a node).
    int AddLabel(const char* name, VlNode* node);
    int RemoveLabel(const char* name);
    VlNode* LookUpLabel(const char* name) const;
    // The node a ROUTE statement names: the label's, else the node of that DEF name whose
    // body is being read (innermost first), so that a body may route its own node's events
    // (USE never finds such a node: no node may hold itself). Null when neither has it.
    VlNode* LookUpRouteEnd(const char* name) const;
    const VlLabelTable& GetLabels() const { return labels_; }

    VlRouter& GetRouter() { return router_; }
    const VlRouter& GetRouter() const { return router_; }

    // The PROTO instance whose body this is, or null.
    VlNode* GetOwnerNode() const { return ownerNode_; }
    void SetOwnerNode(VlNode* node) { ownerNode_ = node; }
    // The PROTO's name for a body, else empty.
    const std::string& GetName() const { return name_; }
    void SetName(const char* name) { name_ = name != nullptr ? name : ""; }

    // The interface, each list in declaration order.
    const std::vector<std::unique_ptr<VlFieldTable>>& GetFieldDeclarations() const {
        return fields_;
    }
    const std::vector<std::unique_ptr<VlFieldTable>>& GetEventInDeclarations() const {
        return eventIns_;
    }
    const std::vector<std::unique_ptr<VlFieldTable>>& GetEventOutDeclarations() const {
        return eventOuts_;
    }
    // The IS bindings by the kind of declaration they name.
    std::span<const VlIsTable> GetFieldBindings() const { return isFields_; }
    std::span<const VlIsTable> GetEventInBindings() const { return isEventIns_; }
    std::span<const VlIsTable> GetEventOutBindings() const { return isEventOuts_; }

    // PROTO definitions, each a partition holding a body; the partition owns them and
    // writes them before its nodes. Reading never adds to the list. A copy made by
    // DuplicateFrom has no list of its own: it sees its source's, which must outlive it.
    void AddProto(std::unique_ptr<VlPartition> definition);
    int GetProtoCount() const;
    VlPartition* GetProto(int index) const;

    // Draws the root nodes in order, each with its index on the drawing's path. 0; 1 with
    // a report as soon as one fails.
    int Traverse(const VlMatrix& matrix);
    // Scans every node reachable from the roots once (VlNode::ScanMembers), the roots in
    // order. 0; 1 as soon as a scan stops.
    int ScanNodes(VlNodeScanner& scanner);
    // The box around the boxes of the root nodes that have one: 0, or 1 when none has
    // (min and max untouched).
    int GetBoundingBox(VlVec3f* min, VlVec3f* max);
    // The centre of that box: 0, or 1 with out at 0 0 0 when there is no box.
    int GetCenter(VlVec3f* out);

    // Writing -----------------------------------------------------------------------

    // Duplication (VlDuplicate.h) ----------------------------------------------------

    // A deep copy, for a PROTO instance: every node reachable from the roots cloned once
    // (shared nodes shared again), node pointers replaced by the clones, the name, the
    // interface, the IS bindings, the routes and the labels (in the source's order)
    // carried over to the clones. Counting is off while it is made; each clone's count is
    // the references the copy holds to it. Failures are reported and the copy goes on: a
    // node whose class cannot be cloned is left out, references to it being null, and a
    // route, binding or label naming such a node is dropped (a label names null). The
    // source does not change. The copy's owner node is the caller's to set.
    std::unique_ptr<VlPartition> DuplicateFrom();
    // The map pass: every root in order (VlNode::BuildDuplicateMap). The map.
    VlDuplicateMap* BuildDuplicateMap(VlDuplicateMap* map);
    // The clone pass: every entry in map order, stopping with a report at the first that
    // cannot be cloned. 0 or 1.
    int DuplicateNode(VlDuplicateMap* map);
    // The pointer pass over this (the copy's) root list: each root replaced by its
    // duplicate and the duplicate's members mapped at its first reference; a root without
    // a duplicate is reported and dropped. 0, or 1 when one was.
    int ApplyDuplicate(VlDuplicateMap* map);
    // 0, or 1 with a report at the first entry whose applied count is not its references.
    int VerifyDuplicate(const VlDuplicateMap* map) const;
    // Copies of interface declarations, default values copied into new fields.
    static std::vector<std::unique_ptr<VlFieldTable>> CopyDeclarations(
        const std::vector<std::unique_ptr<VlFieldTable>>& list);
    // Copies of IS bindings naming the duplicates; a binding whose node has none is
    // reported and names null.
    static std::vector<VlIsTable> DuplicateIsTable(std::span<const VlIsTable> list,
                                                   const VlDuplicateMap& map);

    // "#VRML V2.0 utf8\n" and then Write, the stream told whether the file will read back
    // as Shift_JIS (TextsAreUtf8).
    int WriteVrml(VlOutStream& stream);
    // Whether every text the partition writes (names, strings, PROTO definitions) is
    // UTF-8, so that the file written is.
    bool TextsAreUtf8();
    // Names the nodes that need it (CollectNames, AssignNames), then writes the PROTO
    // definitions, the root nodes and the ROUTE lines. 0, or 1 when a root node could not
    // be written (the routes are then not written). The context given is not used: the
    // partition hands its own IS bindings to the nodes it writes.
    int Write(VlOutStream& stream, VlIsTableSet* context);
    // The names of the PROTO definitions and of the nodes reachable from the roots, a
    // node's once for every reference to it from the roots or from a node reached.
    void CollectNames();
    // Gives an automatic name, in walk order, to every node that is shared (counted more
    // than once) or routed and whose name is empty, or shared with another collected name
    // and not after "VUR_" in byte order; a routed node's name must also be one word that
    // a ROUTE line can carry. PROTO definitions without a name or with a shared one too.
    void AssignNames();
    // How often name was collected.
    int CountName(const char* name) const;
    // The first "_VL%05d" name from the counter on that was not collected: it is copied to
    // name, counted, and the counter moves past it; 0. 1 when none is left (name and
    // counter unchanged).
    int MakeName(std::string* name);
    // The PROTO line and the interface list of this partition as a definition.
    void WriteProtoHeader(VlOutStream& stream) const;

  private:
    void NodeDestroyed(const VlNode* node) override;
    // The error tail of a statement that failed, with the line at the cursor.
    static void ReportErrorTail(VlToken cursor);
    // A node keyword's statement: the node with its body, or null.
    VlNode* RealizeNewNode(VlToken& cursor);
    // The nodes reachable from the roots, each once in walk order; each node reached is
    // marked with the walk's number, with the references to it from the roots and from
    // the nodes reached.
    std::vector<VlNode*> ReachNodes();
    bool Reached(const VlNode* node) const { return node->walkMark_ == reachMark_; }
    bool TextsAreUtf8(const std::vector<VlNode*>& nodes);
    // Write, and with setEncoding the stream told first how the file will read back.
    int WriteScene(VlOutStream& stream, bool setEncoding);
    // The ROUTE line of a route, or nothing for a route that cannot be written.
    bool RouteLine(const VlRoute& route, std::string* line) const;
    // Appends bindings to the list of their kind, watching their nodes.
    void AddBindings(std::vector<VlIsTable>* list, std::vector<VlIsTable> bindings);
    // The copy's routes and labels, the clones in place of the source's nodes.
    void CopyRoutes(VlPartition& copy, const VlDuplicateMap& map) const;
    void CopyLabels(VlPartition& copy, VlDuplicateMap* map) const;
    // Counts a piece stepped over under the word that began it.
    void NoteSkippedKind(const char* word);
    // The ROUTE statement at the cursor handed to the router; one it refuses is counted
    // as stepped over.
    int RealizeRouteStatement(VlToken& cursor);

    VlNode* ownerNode_ = nullptr;
    VlRouter router_;
    std::string name_;
    std::vector<std::unique_ptr<VlFieldTable>> fields_;
    std::vector<std::unique_ptr<VlFieldTable>> eventIns_;
    std::vector<std::unique_ptr<VlFieldTable>> eventOuts_;
    std::vector<VlIsTable> isFields_;
    std::vector<VlIsTable> isEventIns_;
    std::vector<VlIsTable> isEventOuts_;
    std::unordered_set<const VlNode*> isNodes_;  // the nodes the bindings name
    VlLabelTable labels_;
    std::vector<VlNode*> roots_;
    // The labels of the DEF statement whose node is about to be made, and the labels with
    // their nodes whose bodies are being read.
    std::vector<std::string> pendingLabels_;
    std::vector<std::pair<std::string, VlNode*>> openDefines_;
    std::unordered_set<const VlNode*> rootSet_;
    std::vector<std::unique_ptr<VlPartition>> protos_;
    const VlPartition* protoOwner_ = nullptr;  // whose list a copy sees
    // The writer's scratch: names collected, the automatic
    // names among them and those made, and the next automatic number to try.
    VlNameIndex names_;  // name to count
    std::vector<bool> automaticTaken_;
    std::vector<bool> automaticMade_;
    int nameCounter_ = 0;
    unsigned long reachMark_ = 0;  // the last walk's number
    std::vector<VlNode*> reachedOrder_;
    std::string basePath_;
    int reading_ = 0;  // reads under way
    YsEncoding encoding_ = YsEncoding::kUtf8;
    std::string firstProblem_;
    int skipped_ = 0;
    std::vector<std::pair<std::string, int>> skippedKinds_;
    std::unordered_map<std::string, std::size_t> skippedKindIndex_;  // word to entry

    static inline VlClassInfo* classInfo_ = nullptr;
};

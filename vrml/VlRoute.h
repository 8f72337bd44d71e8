// Routes: the ROUTE statements of a scene, which carry the events one node sends to an
// event-in of another.
//
// Each partition owns one router (VlRouter). It reads ROUTE statements, keeps the routes
// in the order they were added, and hands every event a node sends to the routes that
// start at that node, in that order. A route delivers the event to its target's event-in
// (VlNode::AcceptEvent); a route without a target, as an IS binding of a PROTO body's
// event-out makes, hands it on to the PROTO instance that owns the partition, under the
// interface's name. Adding a route makes its router the source node's router, through
// which the node sends its events.
//
// Events spread in cascades: the event a program or a binding sends, and everything the
// deliveries send in turn until the first send returns. Within one cascade each event-out
// (a node and an event name) sends once: a second change of it arriving along a cycle of
// routes, or along two paths, is not sent on again.
//
// The router names its nodes without holding them: a node destroyed while routed takes its
// routes with it (VlNode.h's watchers).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VlNode.h"
#include "VlObject.h"
#include "VlToken.h"

class VlField;
class VlPartition;
class VlRouter;

// Splits "node.event" at its first dot into node and event (further dots stay in the
// event). 0; 1 with a report when text has no dot. An empty node part is accepted.
int VlSeparateEventString(std::string* node, std::string* event, const char* text);

class VlRoute : public VlObject {
  public:
    static constexpr char kClassName[] = "VlRoute";

    VlRoute();

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    // Stores the five parts, the event names normalised (VlNormalizeEventName), and makes
    // router the source node's router when there is a source node. 0.
    int Set(VlRouter* router, VlNode* source, const char* sourceEvent, VlNode* target,
            const char* targetEvent);
    // Copies the parts out; any out argument may be null. 0.
    int Get(VlNode** source, std::string* sourceEvent, VlNode** target,
            std::string* targetEvent) const;

    // The route's part of delivering an event that node sends: nothing (0) unless node is
    // the source and eventName the source event (exactly). The target's AcceptEvent, whose
    // result is not looked at: 0. Without a target, the owner node of the router's
    // partition sends the value under the target event through its own router, with that
    // result; without an owner node a report and 0.
    int EventOut(VlNode* node, const char* eventName, VlField& value);

    VlRouter* GetRouter() const { return router_; }
    VlNode* GetSource() const { return source_; }
    VlNode* GetTarget() const { return target_; }
    const std::string& GetSourceEvent() const { return sourceEvent_; }
    const std::string& GetTargetEvent() const { return targetEvent_; }

  private:
    friend class VlRouter;

    VlRouter* router_ = nullptr;
    VlNode* source_ = nullptr;
    std::string sourceEvent_;
    VlNode* target_ = nullptr;
    std::string targetEvent_;
    bool removed_ = false;  // one of its nodes was destroyed

    static inline VlClassInfo* classInfo_ = nullptr;
};

class VlRouter : public VlObject, private VlNodeWatcher {
  public:
    static constexpr char kClassName[] = "VlRouter";

    explicit VlRouter(VlPartition* owner = nullptr);
    // The source nodes that still send through this router send nothing afterwards.
    ~VlRouter() override;
    VlRouter(const VlRouter&) = delete;
    VlRouter& operator=(const VlRouter&) = delete;

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    VlPartition* GetOwner() const { return owner_; }

    // Reads one ROUTE statement at the cursor ("ROUTE" is optional), looking its nodes up
    // by their DEF names (VlPartition::LookUpRouteEnd), and adds the route. The cursor moves past the four
    // tokens of the statement, or only past "ROUTE" when fewer than three follow it.
    // 0; 1 with a report when the statement cannot be made into a route.
    int Realize(VlToken& cursor, VlPartition& partition);

    // Appends a route, the event names normalised. 0.
    int AddRoute(VlNode* source, const char* sourceEvent, VlNode* target,
                 const char* targetEvent);

    // Offers the event to the routes that start at node, in the order they were added;
    // 1 as soon as one returns non-zero, else 0. An event-out that sent before in the
    // cascade under way sends nothing (0), nor does any while the owner is reading. A send
    // nested VlNode::kMaxGraphDepth deep in its cascade is stopped (1), reported once.
    int SendEvent(VlNode* node, const char* eventName, VlField& value);

    int GetRouteCount() const;
    // Route index (0 first): its parts copied out (any out argument may be null), 0; 1
    // when the index is outside the list.
    int GetRoute(VlNode** source, std::string* sourceEvent, VlNode** target,
                 std::string* targetEvent, int index) const;
    // The route at index, or null.
    const VlRoute* GetRouteAt(int index) const;
    // 0 when node is the source or the target of a route, else 1.
    int LookUpNode(const VlNode* node) const;

  private:
    void NodeDestroyed(const VlNode* node) override;
    // Drops the removed routes, unless an event is on its way.
    void Compact() const;
    void Index(VlRoute* route) const;

    VlPartition* owner_;
    // In the order added; removed routes stay until the next compaction.
    mutable std::vector<std::unique_ptr<VlRoute>> routes_;
    mutable int removed_ = 0;
    // The routes at each node: leaving it, and leaving or reaching it.
    mutable std::unordered_map<const VlNode*, std::vector<VlRoute*>> bySource_;
    mutable std::unordered_map<const VlNode*, std::vector<VlRoute*>> byNode_;
    // How many routes that are not removed each node is an end of (a route to itself
    // counts once).
    std::unordered_map<const VlNode*, int> live_;
    // The living nodes this router was made the router of.
    std::unordered_set<VlNode*> senders_;

    static inline VlClassInfo* classInfo_ = nullptr;
};

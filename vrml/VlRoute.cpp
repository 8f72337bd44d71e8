#include "VlRoute.h"

#include <cstring>
#include <set>
#include <utility>

#include "VlDiagnostics.h"
#include "VlField.h"
#include "VlPartition.h"
#include "VlText.h"
#include "VlTokenRead.h"

namespace {

// The cascade under way: how deep the sends are nested, the event-outs that sent, and
// whether a send was stopped for depth (reported once).
struct Cascade {
    int depth = 0;
    std::set<std::pair<const VlNode*, std::string>> sent;
    bool tooDeep = false;
};

Cascade& CurrentCascade() {
    static Cascade cascade;
    return cascade;
}

// One send's place in the cascade: the outermost one ends it.
class CascadeLevel {
  public:
    CascadeLevel() { ++CurrentCascade().depth; }
    ~CascadeLevel() {
        Cascade& cascade = CurrentCascade();
        if (--cascade.depth != 0) return;
        cascade.sent.clear();
        cascade.tooDeep = false;
    }
    CascadeLevel(const CascadeLevel&) = delete;
    CascadeLevel& operator=(const CascadeLevel&) = delete;
};

void ReportRealize(const char* detail) {
    VlReport(VlChannel::kError, "VlRouter::Realize()\n");
    VlReport(VlChannel::kError, detail);
}

void ReportLine(int line) {
    VlReport(VlChannel::kError, "VlRouter::Realize()\n");
    VlReportf(VlChannel::kError, "  LineNumber %d\n", line);
}

}  // namespace

int VlSeparateEventString(std::string* node, std::string* event, const char* text) {
    const std::string_view whole = text != nullptr ? text : "";
    const std::size_t dot = whole.find('.');
    if (dot == std::string_view::npos) {
        VlReport(VlChannel::kError, "VlSeparateEventString()\n");
        VlReport(VlChannel::kError, "  Error in ROUTE definition.\n");
        VlReportf(VlChannel::kError, "    %s\n", std::string(whole).c_str());
        return 1;
    }
    node->assign(whole.substr(0, dot));
    event->assign(whole.substr(dot + 1));
    return 0;
}

VlRoute::VlRoute() {
    VlClassManager::Register(classInfo_, kClassName, VlObject::ClassInfo());
}

int VlRoute::Set(VlRouter* router, VlNode* source, const char* sourceEvent, VlNode* target,
                 const char* targetEvent) {
    router_ = router;
    source_ = source;
    target_ = target;
    sourceEvent_ = sourceEvent != nullptr ? sourceEvent : "";
    targetEvent_ = targetEvent != nullptr ? targetEvent : "";
    VlNormalizeEventName(&sourceEvent_);
    VlNormalizeEventName(&targetEvent_);
    if (source_ != nullptr) source_->SetRouter(router);
    return 0;
}

int VlRoute::Get(VlNode** source, std::string* sourceEvent, VlNode** target,
                 std::string* targetEvent) const {
    if (source != nullptr) *source = source_;
    if (sourceEvent != nullptr) *sourceEvent = sourceEvent_;
    if (target != nullptr) *target = target_;
    if (targetEvent != nullptr) *targetEvent = targetEvent_;
    return 0;
}

int VlRoute::EventOut(VlNode* node, const char* eventName, VlField& value) {
    if (removed_ || node != source_ || eventName == nullptr || sourceEvent_ != eventName)
        return 0;
    if (target_ != nullptr) {
        target_->AcceptEvent(targetEvent_.c_str(), value, router_);
        return 0;
    }
    VlPartition* partition = router_ != nullptr ? router_->GetOwner() : nullptr;
    VlNode* owner = partition != nullptr ? partition->GetOwnerNode() : nullptr;
    if (owner != nullptr) {
        VlRouter* onward = owner->GetRouter();
        return onward != nullptr ? onward->SendEvent(owner, targetEvent_.c_str(), value) : 0;
    }
    VlReport(VlChannel::kError, "VlRoute::EventOut()\n");
    VlReport(VlChannel::kError, "  Outbound event is launched.\n");
    VlReport(VlChannel::kError, "  But it does not have owner node.\n");
    if (router_ == nullptr) {
        VlReport(VlChannel::kError, "  VlRoute does not have an owner.\n");
    } else if (partition == nullptr) {
        VlReport(VlChannel::kError, "  VlRouter does not have an owner.\n");
    } else {
        VlReport(VlChannel::kError, "  VlPartition does not have an owner.\n");
    }
    return 0;
}

VlRouter::VlRouter(VlPartition* owner) : owner_(owner) {
    VlClassManager::Register(classInfo_, kClassName, VlObject::ClassInfo());
    VlNode::AddWatcher(this);
}

VlRouter::~VlRouter() {
    VlNode::RemoveWatcher(this);
    for (VlNode* node : senders_) {
        if (node->GetRouter() == this) node->SetRouter(nullptr);
    }
}

int VlRouter::Realize(VlToken& cursor, VlPartition& partition) {
    cursor = vl_read::SkipCommas(cursor);
    if (!cursor) {
        ReportRealize("  No Routing Data.\n");
        return 1;
    }
    const int line = cursor.Line();
    if (std::strcmp(cursor.Text(), "ROUTE") == 0) cursor = cursor.Next();
    if (!vl_read::HasValues(cursor, 3)) {
        ReportRealize("  Unexpected End Of File. (or End of block.)\n");
        VlReportf(VlChannel::kError, "  line %d\n", line);
        return 1;
    }
    cursor = vl_read::SkipCommas(cursor);
    const std::string sourceText = cursor.Text();
    cursor = vl_read::SkipCommas(cursor.Next());
    if (std::strcmp(cursor.Text(), "TO") != 0) {
        ReportRealize("  Warning : ROUTE xx TO yy.\n");
        VlReportf(VlChannel::kError, "  Unexpected \"%s\" is detected.\n", cursor.Text());
        VlReport(VlChannel::kError, "  \"TO\" is expected.\n");
    }
    cursor = vl_read::SkipCommas(cursor.Next());
    const std::string targetText = cursor.Text();
    cursor = cursor.Next();

    std::string sourceNode, sourceEvent, targetNode, targetEvent;
    if (VlSeparateEventString(&targetNode, &targetEvent, targetText.c_str()) != 0 ||
        VlSeparateEventString(&sourceNode, &sourceEvent, sourceText.c_str()) != 0) {
        ReportLine(line);
        return 1;
    }
    VlNormalizeEventName(&sourceEvent);
    VlNormalizeEventName(&targetEvent);
    VlNode* target = partition.LookUpRouteEnd(targetNode.c_str());
    VlNode* source = target != nullptr ? partition.LookUpRouteEnd(sourceNode.c_str()) : nullptr;
    if (target == nullptr || source == nullptr) {
        VlReport(VlChannel::kError, "VlRouter::Realize()\n");
        VlReportf(VlChannel::kError, "  Failed to look up %s\n",
                  (target == nullptr ? targetNode : sourceNode).c_str());
        VlReportf(VlChannel::kError, "  LineNumber %d\n", line);
        return 1;
    }
    if (AddRoute(source, sourceEvent.c_str(), target, targetEvent.c_str()) != 0) {
        VlReport(VlChannel::kError, "VlRouter::Realize()\n");
        VlReport(VlChannel::kError, "  Failed to AddRoute\n");
        VlReportf(VlChannel::kError, "  LineNumber %d\n", line);
        return 1;
    }
    return 0;
}

int VlRouter::AddRoute(VlNode* source, const char* sourceEvent, VlNode* target,
                       const char* targetEvent) {
    auto route = std::make_unique<VlRoute>();
    route->Set(this, source, sourceEvent, target, targetEvent);
    if (source != nullptr) {
        source->Watch();
        senders_.insert(source);
    }
    if (target != nullptr) target->Watch();
    Index(route.get());
    if (source != nullptr) ++live_[source];
    if (target != nullptr && target != source) ++live_[target];
    routes_.push_back(std::move(route));
    return 0;
}

void VlRouter::Index(VlRoute* route) const {
    // Routes without a source node (a PROTO body's interface event-ins) are found under
    // null: the instance sends its events with no source.
    bySource_[route->source_].push_back(route);
    if (route->source_ != nullptr) byNode_[route->source_].push_back(route);
    if (route->target_ != nullptr && route->target_ != route->source_)
        byNode_[route->target_].push_back(route);
}

int VlRouter::SendEvent(VlNode* node, const char* eventName, VlField& value) {
    if (owner_ != nullptr && owner_->IsReading()) return 0;
    const std::string name = eventName != nullptr ? eventName : "";
    Cascade& cascade = CurrentCascade();
    // Each route whose target sends on nests a send inside the one before: routes from node
    // to node, each written on a line of its own, nest as deep as they are many.
    if (cascade.depth >= VlNode::kMaxGraphDepth) {
        if (!cascade.tooDeep) {
            VlReport(VlChannel::kError, "VlRouter::SendEvent()\n");
            VlReportf(VlChannel::kError, "  Routes cascade deeper than %d levels.\n",
                      VlNode::kMaxGraphDepth);
        }
        cascade.tooDeep = true;
        return 1;
    }
    if (!cascade.sent.emplace(node, name).second) return 0;
    const CascadeLevel level;
    const auto found = bySource_.find(node);
    if (found == bySource_.end()) return 0;
    // By index: a delivery may add routes from this node; removed ones stay in place
    // while the cascade lasts.
    const std::vector<VlRoute*>& routes = found->second;
    const std::size_t count = routes.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (routes[i]->EventOut(node, name.c_str(), value) != 0) return 1;
    }
    return 0;
}

int VlRouter::GetRouteCount() const {
    Compact();
    return static_cast<int>(routes_.size()) - removed_;
}

const VlRoute* VlRouter::GetRouteAt(int index) const {
    Compact();
    if (index < 0 || index >= GetRouteCount()) return nullptr;
    if (removed_ == 0) return routes_[static_cast<std::size_t>(index)].get();
    // Mid-cascade, with removed routes still in the list.
    for (const auto& route : routes_) {
        if (route->removed_) continue;
        if (index-- == 0) return route.get();
    }
    return nullptr;
}

int VlRouter::GetRoute(VlNode** source, std::string* sourceEvent, VlNode** target,
                       std::string* targetEvent, int index) const {
    const VlRoute* route = GetRouteAt(index);
    if (route == nullptr) return 1;
    return route->Get(source, sourceEvent, target, targetEvent);
}

int VlRouter::LookUpNode(const VlNode* node) const {
    return live_.contains(node) ? 0 : 1;
}

void VlRouter::NodeDestroyed(const VlNode* node) {
    senders_.erase(const_cast<VlNode*>(node));
    const auto found = byNode_.find(node);
    if (found == byNode_.end()) return;
    // The indexes keep removed routes until the next compaction: the lists may be in use
    // by a delivery under way.
    for (VlRoute* route : found->second) {
        if (route->removed_) continue;
        route->removed_ = true;
        ++removed_;
        for (const VlNode* end : {route->source_, route->target_}) {
            if (end == nullptr) continue;
            const auto count = live_.find(end);
            if (count != live_.end() && --count->second <= 0) live_.erase(count);
            if (end == route->source_ && end == route->target_) break;
        }
    }
    if (removed_ * 2 > static_cast<int>(routes_.size())) Compact();
}

void VlRouter::Compact() const {
    if (removed_ == 0 || CurrentCascade().depth > 0) return;
    std::erase_if(routes_, [](const std::unique_ptr<VlRoute>& route) { return route->removed_; });
    removed_ = 0;
    bySource_.clear();
    byNode_.clear();
    for (const auto& route : routes_)
        Index(route.get());
}

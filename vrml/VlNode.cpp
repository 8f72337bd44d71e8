#include "VlNode.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "VlDiagnostics.h"
#include "VlDuplicate.h"
#include "VlField.h"
#include "VlIsTable.h"
#include "VlMFields.h"
#include "VlNumbers.h"
#include "VlRoute.h"
#include "VlSFields.h"
#include "VlStream.h"
#include "VlText.h"
#include "VlTokenRead.h"
#include "VlVector.h"

namespace {

struct GraphWalk {
    int depth = 0;
    bool stopped = false;
    int holds = 0;  // VlGraphWalk scopes open
};

// A walk belongs to the thread that makes it: writers hand parts of a long text to other
// threads, each deep in a walk of its own.
GraphWalk& WalkState(VlGraphLevel::Walk kind) {
    thread_local GraphWalk walks[VlGraphLevel::kWalkKinds];
    return walks[kind];
}

// The boxes made in the box walk under way, by node; forgotten when it ends.
struct WalkBox {
    int result;
    VlVec3f min;
    VlVec3f max;
};

std::unordered_map<const VlNode*, WalkBox>& WalkBoxes() {
    thread_local std::unordered_map<const VlNode*, WalkBox> boxes;
    return boxes;
}

std::vector<VlNodeWatcher*>& Watchers() {
    static std::vector<VlNodeWatcher*> watchers;
    return watchers;
}

void ReportTooDeep(const char* operation, const VlNode& node) {
    VlReportf(VlChannel::kError, "%s\n", operation);
    VlReportf(VlChannel::kError, "  Node graph deeper than %d levels.\n", VlNode::kMaxGraphDepth);
    VlReportf(VlChannel::kError, "  Class = %s\n", node.GetClassName());
}

// Warnings of the base drawing left in this process.
int traverseWarnings = 5;
constexpr int kTraverseWarnings = 5;

bool IsWord(VlToken token, const char* text) {
    return token.Kind() == VlTokenKind::kWord && std::strcmp(token.Text(), text) == 0;
}

// A character that ends a word or a statement where the reader meets it bare.
bool EndsWord(char c) {
    return std::string_view(" \t\r\n\"',[]{}#").find(c) != std::string_view::npos;
}

// A DEF or USE name as the reader takes it back: bare when it is one word, else quoted
// with its quotes and backslashes escaped. With shiftJis a byte of 128 or more takes the
// next along, as the reader will take it.
void AppendName(std::string* out, std::string_view name, bool shiftJis) {
    bool plain = true;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = VlCharLength(name, i, shiftJis);
        plain = plain && (length > 1 || !EndsWord(name[i]));
        i += length;
    }
    if (plain) {
        out->append(name);
        return;
    }
    out->push_back('"');
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = VlCharLength(name, i, shiftJis);
        if (length == 1 && (name[i] == '"' || name[i] == '\\')) out->push_back('\\');
        out->append(name.substr(i, length));
        i += length;
    }
    out->push_back('"');
}

// The IS lines of node among records.
void WriteIsLines(VlOutStream& stream, std::span<const VlIsTable> records, const VlNode* node) {
    for (const VlIsTable& record : records) {
        if (record.node != node) continue;
        std::string member = record.memberName;
        std::string interface = record.interfaceName;
        VlNormalizeEventName(&member);
        VlNormalizeEventName(&interface);
        stream.Write(member + " IS " + interface + "\n");
    }
}

}  // namespace

VlGraphLevel::VlGraphLevel(Walk walk, const char* operation, const VlNode& node) : walk_(walk) {
    GraphWalk& state = WalkState(walk);
    if (state.stopped) {
        refused_ = true;
    } else if (state.depth >= VlNode::kMaxGraphDepth) {
        ReportTooDeep(operation, node);
        state.stopped = true;
        refused_ = true;
    }
    ++state.depth;
}

VlGraphLevel::~VlGraphLevel() {
    GraphWalk& state = WalkState(walk_);
    if (--state.depth != 0) return;
    state.stopped = false;
    if (walk_ == kBoundingBox && state.holds == 0) WalkBoxes().clear();
}

VlGraphWalk::VlGraphWalk(VlGraphLevel::Walk walk) : walk_(walk) {
    ++WalkState(walk).holds;
}

VlGraphWalk::~VlGraphWalk() {
    GraphWalk& state = WalkState(walk_);
    if (--state.holds == 0 && state.depth == 0 && walk_ == VlGraphLevel::kBoundingBox)
        WalkBoxes().clear();
}

bool VlGraphLevel::IsStopped(Walk walk) {
    return WalkState(walk).stopped;
}

int VlGraphLevel::Depth(Walk walk) {
    return WalkState(walk).depth;
}

VlGraphLevel::Continued::Continued(Walk walk, int depth) : walk_(walk), depth_(depth) {
    WalkState(walk).depth += depth;
}

VlGraphLevel::Continued::~Continued() {
    // A walk refused here stays refused for the rest of this thread's share only.
    GraphWalk& state = WalkState(walk_);
    state.depth -= depth_;
    if (state.depth == 0) state.stopped = false;
}

namespace {

VlMemberKind KindOf(const VlField& field) {
    const char* type = field.GetClassName();
    if (std::strcmp(type, VlSFNode::kClassName) == 0) return VlMemberKind::kNode;
    if (std::strcmp(type, VlMFNode::kClassName) == 0) return VlMemberKind::kNodeList;
    if (std::strcmp(type, VlSFString::kClassName) == 0) return VlMemberKind::kText;
    if (std::strcmp(type, VlMFString::kClassName) == 0) return VlMemberKind::kTextList;
    if (std::strcmp(type, VlSFBool::kClassName) == 0) return VlMemberKind::kBool;
    if (std::strcmp(type, VlSFFloat::kClassName) == 0) return VlMemberKind::kFloat;
    if (std::strcmp(type, VlMFInt::kClassName) == 0) return VlMemberKind::kIntList;
    if (std::strcmp(type, VlMFFloat::kClassName) == 0) return VlMemberKind::kFloatList;
    return VlMemberKind::kOther;
}

}  // namespace

VlMemberTable::VlMemberTable(const char* name_, VlField* field_, int isField_)
    : name(name_),
      field(field_),
      noEventIn(isField_ != 0 ? 1 : 0),
      isField(isField_ != 0 ? 1 : 0),
      kind(KindOf(*field_)) {
    VlClassManager::Register(classInfo_, kClassName, VlObject::ClassInfo());
}

VlEventInTable::VlEventInTable(const char* name_) : name(name_) {
    VlClassManager::Register(classInfo_, kClassName, VlObject::ClassInfo());
}

VlNode::VlNode() {
    VlClassManager::Register(classInfo_, kClassName, VlObject::ClassInfo());
}

VlNode::~VlNode() {
    if (life_ != nullptr) {
        life_->alive = false;
        ++handleDeaths_;
        if (--life_->holders == 0) delete life_;
    }
    if (!watched_) return;
    // A watcher may register or leave while it is told: by index over the list as it is.
    std::vector<VlNodeWatcher*>& watchers = Watchers();
    for (std::size_t i = 0; i < watchers.size(); ++i)
        watchers[i]->NodeDestroyed(this);
}

VlNodeHandle::VlNodeHandle(VlNode* node) : node_(node) {
    if (node == nullptr) return;
    if (node->life_ == nullptr) node->life_ = new VlNodeLife;
    life_ = node->life_;
    ++life_->holders;
}

VlNodeHandle::VlNodeHandle(const VlNodeHandle& other) : node_(other.node_), life_(other.life_) {
    if (life_ != nullptr) ++life_->holders;
}

VlNodeHandle::VlNodeHandle(VlNodeHandle&& other) noexcept
    : node_(std::exchange(other.node_, nullptr)), life_(std::exchange(other.life_, nullptr)) {}

VlNodeHandle& VlNodeHandle::operator=(VlNodeHandle other) noexcept {
    std::swap(node_, other.node_);
    std::swap(life_, other.life_);
    return *this;
}

VlNodeHandle::~VlNodeHandle() {
    if (life_ != nullptr && --life_->holders == 0) delete life_;
}

void VlNode::AddWatcher(VlNodeWatcher* watcher) {
    std::vector<VlNodeWatcher*>& watchers = Watchers();
    if (std::find(watchers.begin(), watchers.end(), watcher) == watchers.end())
        watchers.push_back(watcher);
}

void VlNode::RemoveWatcher(VlNodeWatcher* watcher) {
    std::vector<VlNodeWatcher*>& watchers = Watchers();
    watchers.erase(std::remove(watchers.begin(), watchers.end(), watcher), watchers.end());
}

bool VlNode::FindWalkBox(int* result, VlVec3f* min, VlVec3f* max) const {
    const auto& boxes = WalkBoxes();
    const auto found = boxes.find(this);
    if (found == boxes.end()) return false;
    *result = found->second.result;
    if (found->second.result == 0) {
        *min = found->second.min;
        *max = found->second.max;
    }
    return true;
}

void VlNode::KeepWalkBox(int result, const VlVec3f* min, const VlVec3f* max) const {
    WalkBox box{result, {}, {}};
    if (result == 0) {
        box.min = *min;
        box.max = *max;
    }
    WalkBoxes().emplace(this, box);
}

namespace {

// A full table grows to the size the constructing class's tables ended with before, when
// that is larger; otherwise as a vector grows.
template <typename Table>
void GrowToKnownSize(Table& table, const VlClassInfo* info, int VlClassInfo::*count) {
    if (info == nullptr || table.size() != table.capacity()) return;
    const auto known = static_cast<std::size_t>(info->*count);
    if (known > table.size()) table.reserve(known);
}

}  // namespace

int VlNode::RegisterMember(const char* name, VlField* field, int isField) {
    if (GetMemberCount() >= kMaxMembers) {
        VlReport(VlChannel::kError, "VlNode::RegisterMember\n");
        VlReport(VlChannel::kError, "  Member Table Overflow.\n");
        return 1;
    }
    const int flag = isField != 0 ? 1 : 0;
    // A field registered again under another name keeps its first name: under it the
    // field announces its changes and sends its events.
    bool again = false;
    for (const VlMemberTable& member : members_)
        again = again || member.field == field;
    if (!again) field->Bind(this, flag, name);
    GrowToKnownSize(members_, GetClassInfo(), &VlClassInfo::memberCount);
    members_.emplace_back(name, field, flag).repeated = again;
    return 0;
}

int VlNode::RegisterEventIn(const char* name) {
    for (VlMemberTable& member : members_) {
        if (std::strcmp(member.name, name) == 0) member.noEventIn = 0;
    }
    if (GetEventInCount() >= kMaxEventIns) {
        VlReport(VlChannel::kError, "VlNode::RegisterEventIn\n");
        VlReport(VlChannel::kError, "  Event Table Overflow.\n");
        return 1;
    }
    GrowToKnownSize(eventIns_, GetClassInfo(), &VlClassInfo::eventInCount);
    eventIns_.emplace_back(name);
    return 0;
}

int VlNode::RegisterDone() {
    members_.shrink_to_fit();
    eventIns_.shrink_to_fit();
    // During a constructor the class info is the constructing class's.
    if (VlClassInfo* info = GetClassInfo()) {
        info->memberCount = GetMemberCount();
        info->eventInCount = GetEventInCount();
    }
    return 0;
}

VlField* VlNode::LookUpMember(const char* tag) const {
    if (tag != nullptr) {
        for (const VlMemberTable& member : members_) {
            if (std::strcmp(member.name, tag) == 0) return member.field;
        }
    }
    VlReport(VlChannel::kError, "VlNode::LookUpMember()\n");
    VlReport(VlChannel::kError, "  Member not found.\n");
    VlReportf(VlChannel::kError, "  Node Type      : %s\n", GetClassName());
    VlReportf(VlChannel::kError, "  Requested Tag : %s\n", tag != nullptr ? tag : "(null)");
    return nullptr;
}

int VlNode::RealizeMember(VlToken& cursor, VlRealizeContext& context) {
    if (!cursor) return 0;
    if (cursor.Kind() == VlTokenKind::kBlock) {
        VlToken inside = cursor.Child();
        const int result = RealizeMember(inside, context);
        cursor = cursor.Next();
        return result;
    }
    const VlGraphLevel level(VlGraphLevel::kRealize, "VlNode::RealizeMember", *this);
    if (level.Refused()) {
        cursor = VlToken();
        return 1;
    }
    while ((cursor = vl_read::SkipCommas(cursor))) {
        const VlToken next = cursor.Next();
        if (next && IsWord(next, "IS") && next.Next()) {
            const VlToken interface = next.Next();
            context.IsLookUp(this, cursor.Text(), interface.Text());
            cursor = interface.Next();
            continue;
        }
        if (IsWord(cursor, "ROUTE")) {
            const VlToken at = cursor;
            if (context.RealizeRoute(cursor) != 0) {
                VlReport(VlChannel::kError, "VlNode::RealizeMember\n");
                VlReport(VlChannel::kError, "Failed to realize route.\n");
            }
            // A route reader that took nothing must not hold the walk here.
            if (cursor == at) cursor = cursor.Next();
            continue;
        }
        VlField* field = nullptr;
        const char* fieldName = nullptr;
        for (const VlMemberTable& member : members_) {
            if (std::strcmp(member.name, cursor.Text()) == 0) {
                field = member.field;
                fieldName = member.name;
                break;
            }
        }
        if (field == nullptr) {
            VlReport(VlChannel::kError, "VlNode::RealizeMember\n");
            VlReportf(VlChannel::kError, "  Unknown Tag %s\n", cursor.Text());
            VlReportf(VlChannel::kError, "  Class = %s\n", GetClassName());
            const std::string_view name = GetClassName();
            context.NoteProblem(VlFormat("Unknown Tag \"%s\" in %s at %d",
                                         VlQuoteText(cursor.Text()).c_str(),
                                         std::string(name.substr(name.size() > 2 ? 2 : 0)).c_str(),
                                         cursor.Line()));
            return 1;
        }
        cursor = next;
        const VlNumberWatch::FieldScope reading(GetClassName(), fieldName);
        field->Realize(context, cursor);
    }
    return 0;
}

int VlNode::AcceptEvent(const char* eventName, VlField& field, VlRouter* router) {
    std::string name = eventName != nullptr ? eventName : "";
    VlNormalizeEventName(&name);
    // A copy may let go of the last reference to this node (a group that held itself);
    // it is given back once the event is through.
    const VlNodeRef keep(refCount_ > 0 ? this : nullptr);
    bool matched = false;
    for (const VlMemberTable& member : members_) {
        if (member.noEventIn != 0 || name != member.name) continue;
        matched = true;
        if (field.CopyTo(*member.field) != 0) return 1;
    }
    for (const VlEventInTable& eventIn : eventIns_) {
        if (name != eventIn.name) continue;
        matched = true;
        if (ExecSpecialEvent(name.c_str(), field, router) != 0) return 1;
    }
    if (matched) return 0;
    VlReport(VlChannel::kError, "VlNode::AcceptEvent()\n");
    VlReport(VlChannel::kError, "Node has no event.\n");
    VlReportf(VlChannel::kError, "  Tag received   : %s\n", eventName != nullptr ? eventName : "");
    VlReportf(VlChannel::kError, "  Field Received : %s\n", field.GetClassName());
    VlReportf(VlChannel::kError, "  Accepter       : %s\n", GetClassName());
    return 1;
}

VlNode* VlNode::NewInstance() const {
    VlReport(VlChannel::kError, "VlNode::NewInstance is called.\n");
    VlReport(VlChannel::kError, "  This function must not be called.\n");
    VlReportf(VlChannel::kError, "  Owner = %s\n", GetClassName());
    return nullptr;
}

int VlNode::ExecTraverse(const VlMatrix&) {
    if (traverseWarnings <= 0) return 0;
    --traverseWarnings;
    VlReport(VlChannel::kError, "Warning!!  VlNode::ExecTraverse is called.\n");
    VlReportf(VlChannel::kError, "   Owner = %s\n", GetClassName());
    return 0;
}

void VlNode::ResetTraverseWarnings() {
    traverseWarnings = kTraverseWarnings;
}

int VlNode::ExecSpecialEvent(const char*, VlField&, VlRouter*) {
    VlReport(VlChannel::kError, "VlNode::ExecSpecialEvent()\n");
    VlReport(VlChannel::kError, "  Special Event is not defined.\n");
    VlReportf(VlChannel::kError, "  Owner Type = %s\n", GetClassName());
    return 1;
}

int VlNode::OwnerMemberChanged(const char*, VlField&) {
    return 0;
}

int VlNode::SendEvent(const char* memberName, VlField& field) {
    return router_ != nullptr ? router_->SendEvent(this, memberName, field) : 0;
}

int VlNode::GetBoundingBox(VlVec3f*, VlVec3f*) {
    return 1;
}

VlNode* VlNode::GetChild(int) {
    return nullptr;
}

void VlNode::SetDefineName(const char* name) {
    const std::string_view text = name != nullptr ? name : "";
    if (text.size() > kMaxDefineName) {
        VlReport(VlChannel::kError, "VlNode::SetDefineName\n");
        VlReport(VlChannel::kError, "  Name is too long.\n");
        return;
    }
    defineName_.assign(text);
}

int VlNode::Write(VlOutStream& stream, VlIsTableSet* context) const {
    const VlGraphLevel level(VlGraphLevel::kWrite, "VlNode::Write()", *this);
    if (level.Refused()) return 1;
    if (!defineName_.empty()) {
        std::string head;
        if (stream.FindWrittenNode(this) != nullptr) {
            head = "USE ";
            AppendName(&head, defineName_, stream.IsShiftJis());
            head += '\n';
            stream.Write(head);
            return 0;
        }
        head = "DEF ";
        AppendName(&head, defineName_, stream.IsShiftJis());
        head += ' ';
        stream.Write(head);
        stream.AddWrittenNode(this);
    }
    WriteClassName(stream);
    stream.Write("{\n");
    if (WriteMembers(stream, context) != 0) return 1;
    if (context != nullptr) {
        WriteIsLines(stream, context->fields, this);
        WriteIsLines(stream, context->eventIns, this);
        WriteIsLines(stream, context->eventOuts, this);
    }
    stream.Write("}\n");
    return level.Stopped() ? 1 : 0;
}

int VlNode::WriteClassName(VlOutStream& stream) const {
    const std::string_view name = GetClassName();
    std::string line(name.size() > 2 ? name.substr(2) : name);
    line += '\n';
    stream.Write(line);
    return 0;
}

int VlNode::WriteMembers(VlOutStream& stream, VlIsTableSet* context) const {
    return WriteMemberLines(stream, context, [](const VlMemberTable&) { return false; });
}

void VlNode::WriteMemberLine(VlOutStream& stream, VlIsTableSet* context,
                             const VlMemberTable& member) {
    std::string head = member.name;
    head += ' ';
    stream.Write(head);
    member.field->Print(stream, context);
    stream.Write("\n");
}

bool VlNode::HoldsEmptyDefault(const VlMemberTable& member) {
    const VlField& field = *member.field;
    switch (member.kind) {
        case VlMemberKind::kNode:
            return static_cast<const VlSFNode&>(field).GetValue() == nullptr;
        case VlMemberKind::kBool:
            return static_cast<const VlSFBool&>(field).IsTrue();
        case VlMemberKind::kFloat:
            return static_cast<const VlSFFloat&>(field).GetValue() == 0.0f;
        case VlMemberKind::kIntList:
            return static_cast<const VlMFInt&>(field).GetCount() == 0;
        case VlMemberKind::kFloatList:
            return static_cast<const VlMFFloat&>(field).GetCount() == 0;
        case VlMemberKind::kTextList:
            return static_cast<const VlMFString&>(field).GetCount() == 0;
        case VlMemberKind::kNodeList:
            return static_cast<const VlMFNode&>(field).GetCount() == 0;
        case VlMemberKind::kText:
        case VlMemberKind::kOther:
            break;
    }
    return false;
}

int VlNode::WriteMembersBesidesEmpty(VlOutStream& stream, VlIsTableSet* context) const {
    return WriteMemberLines(stream, context,
                            [](const VlMemberTable& member) { return HoldsEmptyDefault(member); });
}

bool VlNode::IsRepeatedField(int index) const {
    return members_[static_cast<std::size_t>(index)].repeated;
}

int VlNode::ScanMembers(VlNodeScanner& scanner) {
    if (scanner.GetDepth() == 0) scanner.BeginWalk();
    if (!scanner.Meet(this)) return scanner.Revisit(this) != 0 ? 1 : 0;
    if (scanner.GetDepth() >= kMaxGraphDepth) {
        ReportTooDeep("VlNode::ScanMembers()", *this);
        return 1;
    }
    scanner.Push(this);
    if (scanner.Visit(this) != 0) {
        scanner.Pop();
        return 1;
    }
    int result = 0;
    for (const VlMemberTable& member : members_) {
        if (member.kind == VlMemberKind::kNode) {
            VlNode* node = static_cast<const VlSFNode*>(member.field)->GetValue();
            if (node != nullptr && node->ScanMembers(scanner) != 0) {
                result = 1;
                break;
            }
        } else if (member.kind == VlMemberKind::kNodeList) {
            const auto* list = static_cast<const VlMFNode*>(member.field);
            // Indexed: a visit may change the list.
            for (int i = 0; i < list->GetCount(); ++i) {
                VlNode* node = list->Values()[static_cast<std::size_t>(i)];
                if (node != nullptr && node->ScanMembers(scanner) != 0) {
                    scanner.Pop();
                    return 1;
                }
            }
        }
    }
    scanner.Pop();
    return result;
}

VlNode* VlNode::Duplicate() const {
    VlNode* clone = NewInstance();
    if (clone == nullptr) return nullptr;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        const VlMemberTable& member = members_[i];
        // A clone of the same class has the same table: the member at the same place,
        // under the same name string, is the one the look-up would find.
        VlField* target = i < clone->members_.size() && clone->members_[i].name == member.name
                              ? clone->members_[i].field
                              : clone->LookUpMember(member.name);
        if (target == nullptr) {
            VlReport(VlChannel::kError, "VlNode::Duplicate()\n");
            VlReportf(VlChannel::kError, "  Clone node does not have a member %s\n", member.name);
            continue;
        }
        member.field->CopyTo(*target);
    }
    return clone;
}

VlDuplicateMap* VlNode::BuildDuplicateMap(VlDuplicateMap* map) {
    if (VlNodeDuplicator* entry = map->Find(this)) {
        ++entry->references;
        return map;
    }
    map->Append(this);
    if (!map->Enter("VlNode::BuildDuplicateMap()")) return map;
    for (int i = 0; i < GetMemberCount(); ++i) {
        if (!IsRepeatedField(i)) map = members_[static_cast<std::size_t>(i)].field->BuildDuplicateMap(map);
    }
    map->Leave();
    return map;
}

int VlNode::ApplyDuplicateMembers(VlDuplicateMap* map) {
    const bool entered = map->Enter("VlNode::ApplyDuplicateMembers()");
    int result = 0;
    for (int i = 0; i < GetMemberCount(); ++i) {
        if (IsRepeatedField(i)) continue;
        VlField* field = members_[static_cast<std::size_t>(i)].field;
        // Too deep to map: the source's nodes are let go of without being counted, so
        // that the copy never names them.
        if (!entered) {
            field->ReleaseNodes();
            result = 1;
        } else if (field->ApplyDuplicate(map) != 0) {
            result = 1;
        }
    }
    if (entered) map->Leave();
    return result;
}

void VlNode::Release() {
    if (countingStep_ == 0) return;
    refCount_ -= countingStep_;
    if (refCount_ != 0) return;
    // A node destroyed lets go of the nodes its fields hold, and they of theirs: through
    // DEF and USE a file makes a chain of any length from a text of little nesting, and
    // destroying it a call deeper for each node would overflow the stack. Nodes let go of
    // while one is destroyed wait here, and the outermost Release destroys them in turn.
    thread_local std::vector<VlNode*> waiting;
    thread_local bool destroying = false;
    if (destroying) {
        waiting.push_back(this);
        return;
    }
    destroying = true;
    const struct Done {
        ~Done() { destroying = false; }
    } done;
    for (VlNode* node = this; node != nullptr;) {
        node->OnRelease();
        delete node;
        node = nullptr;
        if (!waiting.empty()) {
            node = waiting.back();
            waiting.pop_back();
        }
    }
}

int VlNode::SetCountingStep(int step) {
    return std::exchange(countingStep_, step);
}

VlNodeScanner::VlNodeScanner() {
    VlClassManager::Register(classInfo_, kClassName, VlObject::ClassInfo());
}

std::unique_ptr<VlNodeScanner> VlNodeScanner::NewInstance() const {
    return std::make_unique<VlNodeScanner>();
}

int VlNodeScanner::Visit(VlNode*) {
    return 1;
}

int VlNodeScanner::Revisit(VlNode*) {
    return 0;
}

int VlNodeScanner::Push(VlNode* node) {
    const int at = depth_++;
    if (at < 0 || at >= kStackSize) return 1;
    stack_[at] = node;
    return 0;
}

int VlNodeScanner::Pop() {
    --depth_;
    return 0;
}

VlNode* VlNodeScanner::GetStackNode(int index) const {
    if (index < 0 || index >= kStackSize || index >= depth_) return nullptr;
    return stack_[index];
}

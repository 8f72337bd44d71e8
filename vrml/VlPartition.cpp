#include "VlPartition.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "VlCustomNode.h"
#include "VlDiagnostics.h"
#include "VlFieldFactory.h"
#include "VlGroupNodes.h"
#include "VlNodeFactory.h"
#include "VlSensorNodes.h"
#include "VlText.h"
#include "VlTokenRead.h"
#include "VlTraversal.h"
#include "VlVector.h"
#include "VlVrmlPass1.h"
#include "YsReadCharFile.h"
#include "YsReadCharMemory.h"
#include "YsReadWordFile.h"

namespace {

bool IsWord(VlToken token, const char* text) {
    return token && token.Kind() == VlTokenKind::kWord && std::strcmp(token.Text(), text) == 0;
}

// A DEF or USE label: a word as it is, a quoted string's content with its escapes undone;
// at most VlDef::kMaxName bytes.
std::string LabelText(VlToken token) {
    std::string label;
    if (token.Kind() != VlTokenKind::kString) {
        label = token.Text();
    } else {
        std::string raw;
        for (VlToken piece = token.Child(); piece; piece = piece.Next())
            raw += piece.Text();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == '"' || raw[i + 1] == '\\'))
                ++i;
            label += raw[i];
        }
    }
    if (label.size() > VlDef::kMaxName) label.resize(VlDef::kMaxName);
    return label;
}

std::string Normalized(const char* name) {
    std::string text = name != nullptr ? name : "";
    VlNormalizeEventName(&text);
    return text;
}

}  // namespace

VlFieldTable::VlFieldTable() {
    VlClassManager::Register(classInfo_, kClassName, VlObject::ClassInfo());
}

VlPartition::VlPartition() : router_(this) {
    VlClassManager::Register(classInfo_, kClassName, VlObject::ClassInfo());
    VlTraversal::Reset();
    VlDragSensor::ResetActive();
    VlNode::AddWatcher(this);
}

VlPartition::~VlPartition() {
    // Labels and bindings die with the partition: nothing needs telling any more.
    VlNode::RemoveWatcher(this);
    std::vector<VlNode*> roots;
    roots.swap(roots_);
    rootSet_.clear();
    for (VlNode* node : roots)
        VlNode::Release(node);
    protos_.clear();
}

void VlPartition::NodeDestroyed(const VlNode* node) {
    if (isNodes_.erase(node) == 0) return;
    for (std::vector<VlIsTable>* list : {&isFields_, &isEventIns_, &isEventOuts_})
        std::erase_if(*list, [node](const VlIsTable& record) { return record.node == node; });
}

// Reading -------------------------------------------------------------------------------

int VlPartition::ReadFile(const char* path, const char* baseLocation) {
    if (path == nullptr) return 1;
    YsReadCharFile file;
    if (file.Open(path) == nullptr) return 1;
    const int result = ReadSource(file, baseLocation != nullptr ? baseLocation : path);
    file.Close();
    return result;
}

int VlPartition::ReadFile(std::span<const char> bytes, const char* baseLocation) {
    YsReadCharMemory memory(std::string_view(bytes.data(), bytes.size()));
    return ReadSource(memory, baseLocation);
}

int VlPartition::ReadFile(std::vector<char>&& bytes, const char* baseLocation) {
    YsReadCharMemory memory(std::string_view(bytes.data(), bytes.size()));
    std::vector<char>().swap(bytes);
    return ReadSource(memory, baseLocation);
}

int VlPartition::ReadSource(YsReadChar& source, const char* location) {
    struct Reading {
        int& depth;
        explicit Reading(int& depth_) : depth(++depth_) {}
        ~Reading() { --depth; }
    } const reading(reading_);
    basePath_ = location != nullptr ? location : "";
    YsReadWordFile reader;
    reader.SetSource(&source);
    VlVrmlPass1 pass;
    pass.Run(reader);
    encoding_ = pass.GetEncoding();
    int result = 0;
    if (*pass.GetMessage() != '\0') {
        NoteProblem(pass.GetMessage());
        VlReport(VlChannel::kError, "VlPartition::ReadFile()\n");
        VlReportf(VlChannel::kError, "  %s\n", pass.GetMessage());
        VlReportf(VlChannel::kError, "  File = %s\n", basePath_.c_str());
        if (pass.GetStatus() != VlVrmlPass1::kOk) result = 1;
    }
    try {
        // Room for every label at once: a file of many labels is not rehashed as it grows.
        const VlTokenTree& tree = pass.Tree();
        std::size_t defines = 0;
        for (std::uint32_t i = 0; i < tree.Count(); ++i)
            defines += IsWord(tree.Token(i), "DEF") ? 1 : 0;
        labels_.Reserve(defines);
        VlToken cursor = pass.GetRoot();
        if (Realize(cursor) != 0) result = 1;
    } catch (const std::bad_alloc&) {
        VlReport(VlChannel::kError, "VlPartition::ReadFile()\n");
        VlReport(VlChannel::kError, "  Out Of Memory.\n");
        result = 1;
    }
    return result;
}

int VlPartition::Realize(VlToken& cursor) {
    cursor = vl_read::SkipCommas(cursor);
    while (cursor && cursor.Kind() == VlTokenKind::kList) {
        if (RealizeMemberTable(cursor) != 0) return 1;
        cursor = vl_read::SkipCommas(cursor);
    }
    if (!cursor) return 0;
    if (cursor.Kind() == VlTokenKind::kBlock) {
        VlToken body = cursor.Child();
        Realize(body);
        cursor = cursor.Next();
        return 0;
    }
    while ((cursor = vl_read::SkipCommas(cursor))) {
        const VlToken at = cursor;
        VlNode* node = RealizeNode(cursor);
        if (node != nullptr) AppendNode(node);
        if (cursor == at) cursor = cursor.Next();
    }
    return 0;
}

void VlPartition::ReportErrorTail(VlToken cursor) {
    if (cursor) VlReportf(VlChannel::kError, "Line Number %d\n", cursor.Line());
    VlReport(VlChannel::kError, "Error at VlPartition::RealizeNode()\n");
    VlReport(VlChannel::kError, "\n");
}

VlNode* VlPartition::RealizeNode(VlToken& cursor) {
    cursor = vl_read::SkipCommas(cursor);
    if (!cursor) {
        ReportErrorTail(cursor);
        return nullptr;
    }
    if (IsWord(cursor, "ROUTE")) {
        if (RealizeRouteStatement(cursor) != 0) {
            VlReport(VlChannel::kError, "Failed to realize route.\n");
            ReportErrorTail(cursor);
        }
        return nullptr;
    }
    if (IsWord(cursor, "PROTO") || IsWord(cursor, "EXTERNPROTO")) {
        NoteProblem(VlFormat("%s at %d is not read", cursor.Text(), cursor.Line()));
        NoteSkippedKind(cursor.Text());
        cursor = cursor.Next();
        ReportErrorTail(cursor);
        return nullptr;
    }
    if (IsWord(cursor, "DEF")) return RealizeDef(cursor);
    if (IsWord(cursor, "USE")) return RealizeUse(cursor);
    if (IsWord(cursor, "NULL")) {
        cursor = cursor.Next();
        return nullptr;
    }
    return RealizeNewNode(cursor);
}

VlNode* VlPartition::RealizeNewNode(VlToken& cursor) {
    std::vector<std::string> labels;
    labels.swap(pendingLabels_);
    const VlToken at = cursor;
    VlNode* node = CreateNode(cursor.Text());
    cursor = cursor.Next();
    if (node == nullptr) {
        NoteProblem(VlFormat("Unknown Node Identifier \"%s\" at %d", VlQuoteText(at.Text()).c_str(),
                             at.Line()));
        ++skipped_;
        // A bracket or brace in place of a class word belongs to a statement named
        // already (a PROTO's interface and body): it names nothing of its own.
        if (at.Kind() == VlTokenKind::kWord) NoteSkippedKind(at.Text());
        VlReport(VlChannel::kError, "Skipping Unknown Node.\n");
        if (cursor && cursor.Kind() == VlTokenKind::kBlock) cursor = cursor.Next();
        return nullptr;
    }
    node->SetLine(at.Line());
    // The routes of the body may name the node by its DEF labels already.
    struct OpenDefines {
        std::vector<std::pair<std::string, VlNode*>>& list;
        std::size_t size;
        ~OpenDefines() { list.resize(size); }
    } const open{openDefines_, openDefines_.size()};
    for (std::string& label : labels)
        openDefines_.emplace_back(std::move(label), node);
    int failed = 0;
    try {
        failed = node->RealizeMember(cursor, *this);
    } catch (...) {
        const VlNodeRef discard(node);
        throw;
    }
    if (failed == 0) return node;
    NoteProblem(VlFormat("%s at %d is not read", at.Text(), at.Line()));
    ++skipped_;
    NoteSkippedKind(at.Text());
    VlReport(VlChannel::kError, "Failed to Realize Member.\n");
    ReportErrorTail(cursor);
    // Destroying it takes the labels and routes of the nodes made inside it along.
    const VlNodeRef discard(node);
    return nullptr;
}

VlNode* VlPartition::RealizeDef(VlToken& cursor) {
    // A chain of DEFs is read in a loop, so that no file can nest the reading deeper
    // than its nodes; the labels after the first are kept aside.
    struct Label {
        std::string name;
        int line;
    };
    Label first;
    std::vector<Label> more;
    bool complete = true;
    for (int count = 0; IsWord(cursor, "DEF"); ++count) {
        const int line = cursor.Line();
        const VlToken label = cursor.Next();
        if (!label) {
            NoteProblem(VlFormat("DEF without a label at %d", line));
            VlReport(VlChannel::kError, "VlPartition::RealizeDef()\n");
            VlReport(VlChannel::kError, "  Failed to fetch label for DEF.\n");
            VlReportf(VlChannel::kError, "  Line number = %d\n", line);
            cursor = label;
            if (count == 0) return nullptr;
            complete = false;
            break;
        }
        (count == 0 ? first : more.emplace_back()) = Label{LabelText(label), line};
        cursor = label.Next();
    }
    pendingLabels_.clear();
    if (complete) {
        pendingLabels_.push_back(first.name);
        for (const Label& label : more)
            pendingLabels_.push_back(label.name);
    }
    VlNode* node = complete ? RealizeNode(cursor) : nullptr;
    pendingLabels_.clear();
    const auto define = [&](const Label& label) {
        if (AddLabel(label.name.c_str(), node) != 0) {
            VlReport(VlChannel::kError, "Warning : VlPartition::RealizeDef()\n");
            VlReportf(VlChannel::kError, "  Failed to add label %s.\n", label.name.c_str());
            VlReportf(VlChannel::kError, "  Line number = %d\n", label.line);
        }
        if (node != nullptr) node->SetDefineName(label.name.c_str());
    };
    for (auto label = more.rbegin(); label != more.rend(); ++label)
        define(*label);
    define(first);
    return node;
}

VlNode* VlPartition::RealizeUse(VlToken& cursor) {
    const int line = cursor.Line();
    const VlToken label = cursor.Next();
    if (!label) {
        NoteProblem(VlFormat("USE without a label at %d", line));
        VlReport(VlChannel::kError, "No label is defined for USE directive.\n");
        VlReport(VlChannel::kError, "VlPartition::RealizeUse()\n");
        VlReportf(VlChannel::kError, "  Error at line number %d\n", line);
        cursor = label;
        return nullptr;
    }
    const std::string name = LabelText(label);
    if (VlNode* node = LookUpLabel(name.c_str())) {
        cursor = label.Next();
        return node;
    }
    // The label is read next as a statement of its own, and counted there.
    NoteProblem(VlFormat("Failed to USE \"%s\" at %d", VlQuoteText(name).c_str(), line));
    VlReportf(VlChannel::kError, "Failed to USE %s\n", name.c_str());
    VlReport(VlChannel::kError, "VlPartition::RealizeUse()\n");
    VlReportf(VlChannel::kError, "  Error at line number %d\n", line);
    cursor = label;
    return nullptr;
}

int VlPartition::RealizeMemberTable(VlToken& cursor) {
    cursor = vl_read::SkipCommas(cursor);
    if (cursor && cursor.Kind() == VlTokenKind::kList) {
        VlToken inside = cursor.Child();
        const int result = RealizeMemberTable(inside);
        cursor = cursor.Next();
        return result;
    }
    while ((cursor = vl_read::SkipCommas(cursor))) {
        const VlToken kind = cursor;
        if (!vl_read::HasValues(kind, 3)) {
            VlReport(VlChannel::kError, "VlPartition::RealizeMemberTable()\n");
            VlReport(VlChannel::kError, "  Error in defining parameter table.\n");
            VlReportf(VlChannel::kError, "  Line number = %d\n", kind.Line());
            cursor = VlToken();
            break;
        }
        const VlToken type = vl_read::SkipCommas(kind.Next());
        const VlToken name = vl_read::SkipCommas(type.Next());
        cursor = name.Next();

        auto record = std::make_unique<VlFieldTable>();
        record->typeName = type.Text();
        record->writtenName = name.Text();
        record->name = Normalized(name.Text());
        const std::string_view what = kind.Text();
        if (what == "eventIn") {
            eventIns_.push_back(std::move(record));
        } else if (what == "eventOut") {
            eventOuts_.push_back(std::move(record));
        } else if (what == "exposedField" || what == "field") {
            std::unique_ptr<VlField> value = VlCreateField(type.Text());
            if (value == nullptr) {
                VlReport(VlChannel::kError, "VlPartition::RealizeMemberTable()\n");
                VlReportf(VlChannel::kError, "  Unknown Field = %s\n", type.Text());
                VlReportf(VlChannel::kError, "  Line number = %d\n", kind.Line());
                continue;
            }
            value->Realize(*this, cursor);
            record->defaultValue = std::move(value);
            record->isField = what == "field" ? 1 : 0;
            fields_.push_back(std::move(record));
        } else {
            VlReport(VlChannel::kError, "VlPartition::RealizeMemberTable()\n");
            VlReportf(VlChannel::kError, "  Unknown Type Specifier %s\n", kind.Text());
            VlReportf(VlChannel::kError, "  Line number = %d\n", kind.Line());
        }
    }
    return 0;
}

void VlPartition::NoteProblem(std::string_view text) {
    if (firstProblem_.empty()) firstProblem_ = text;
}

void VlPartition::NoteSkippedKind(const char* word) {
    std::string key(skippedKinds_.size() < kMaxSkippedKinds && word != nullptr ? word : "");
    auto [at, added] = skippedKindIndex_.try_emplace(std::move(key), skippedKinds_.size());
    if (added) skippedKinds_.emplace_back(at->first, 0);
    ++skippedKinds_[at->second].second;
}

int VlPartition::RealizeRouteStatement(VlToken& cursor) {
    const int failed = router_.Realize(cursor, *this);
    if (failed != 0) NoteSkippedKind("ROUTE");
    return failed;
}

int VlPartition::RealizeRoute(VlToken& cursor) {
    return RealizeRouteStatement(cursor);
}

int VlPartition::IsLookUp(VlNode* node, const char* memberName, const char* interfaceName) {
    const std::string written = interfaceName != nullptr ? interfaceName : "";
    struct Kind {
        const std::vector<std::unique_ptr<VlFieldTable>>* declarations;
        std::vector<VlIsTable>* bindings;
    };
    const Kind kinds[] = {{&fields_, &isFields_},
                          {&eventIns_, &isEventIns_},
                          {&eventOuts_, &isEventOuts_}};
    for (const Kind& kind : kinds) {
        const bool declared =
            std::any_of(kind.declarations->begin(), kind.declarations->end(),
                        [&](const auto& record) { return record->writtenName == written; });
        if (!declared) continue;
        VlIsTable binding;
        binding.interfaceName = Normalized(written.c_str());
        binding.writtenInterfaceName = written;
        binding.node = node;
        binding.memberName = Normalized(memberName);
        if (node != nullptr) {
            node->Watch();
            isNodes_.insert(node);
        }
        if (kind.bindings == &isEventIns_) {
            router_.AddRoute(nullptr, binding.interfaceName.c_str(), node,
                             binding.memberName.c_str());
        } else if (kind.bindings == &isEventOuts_) {
            router_.AddRoute(node, binding.memberName.c_str(), nullptr,
                             binding.interfaceName.c_str());
        }
        kind.bindings->push_back(std::move(binding));
        return 0;
    }
    return VlRealizeContext::IsLookUp(node, memberName, interfaceName);
}

VlNode* VlPartition::CreateNode(const char* keyword) {
    if (VlNode* node = VlCreateBuiltInNode(keyword)) return node;
    for (int i = 0; keyword != nullptr && i < GetProtoCount(); ++i) {
        VlPartition* definition = GetProto(i);
        if (definition->GetName() == keyword) return new VlCustomNode(definition);
    }
    VlReportf(VlChannel::kError, "Unknown Node Identifier %s\n", keyword != nullptr ? keyword : "");
    return nullptr;
}

int VlPartition::OwnerMemberChanged(const char* memberName, VlField& field) {
    const std::string name = memberName != nullptr ? memberName : "";
    bool copied = false;
    // By index: a copy may send events that read the bindings.
    for (std::size_t i = 0; i < isFields_.size(); ++i) {
        const VlIsTable record = isFields_[i];
        if (record.interfaceName != name || record.node == nullptr) continue;
        VlField* target = record.node->LookUpMember(record.memberName.c_str());
        if (target == nullptr) {
            VlReport(VlChannel::kError, "VlPartition::OwnerMemberChanged()\n");
            VlReport(VlChannel::kError, "  Target does not have requested member.\n");
            VlReportf(VlChannel::kError, "  Tag = %s\n", record.memberName.c_str());
            VlReportf(VlChannel::kError, "  Export Name = %s\n", name.c_str());
            VlReportf(VlChannel::kError, "  Field Type = %s\n", field.GetClassName());
            VlReportf(VlChannel::kError, "  Target Node Type = %s\n", record.node->GetClassName());
            return 1;
        }
        if (field.CopyTo(*target) != 0) {
            VlReport(VlChannel::kError, "VlPartition::OwnerMemberChanged()\n");
            VlReport(VlChannel::kError, "  Copy Failed.\n");
            continue;
        }
        copied = true;
    }
    if (!copied) {
        VlReport(VlChannel::kError, "VlPartition::OwnerMemberChanged()\n");
        VlReport(VlChannel::kError, "  IS target not found.(Maybe not used)\n");
        VlReportf(VlChannel::kError, "  Export Name = %s\n", name.c_str());
        VlReportf(VlChannel::kError, "  Field Type = %s\n", field.GetClassName());
    }
    return 0;
}

// The scene -----------------------------------------------------------------------------

int VlPartition::AppendNode(VlNode* node) {
    if (node == nullptr) return 1;
    if (rootSet_.contains(node)) {
        VlReport(VlChannel::kError, "VlPartition::AppendNode()\n");
        VlReport(VlChannel::kError, "  Node is already included.\n");
        return 1;
    }
    roots_.push_back(node);
    rootSet_.insert(node);
    node->AddRef();
    return 0;
}

VlNode* VlPartition::GetNode(int index) const {
    if (index < 0 || index >= GetNodeCount()) return nullptr;
    return roots_[static_cast<std::size_t>(index)];
}

int VlPartition::AddLabel(const char* name, VlNode* node) {
    return labels_.Add(name, node);
}

int VlPartition::RemoveLabel(const char* name) {
    return labels_.Remove(name);
}

VlNode* VlPartition::LookUpLabel(const char* name) const {
    return labels_.Lookup(name);
}

VlNode* VlPartition::LookUpRouteEnd(const char* name) const {
    if (VlNode* node = LookUpLabel(name)) return node;
    for (auto open = openDefines_.rbegin(); open != openDefines_.rend(); ++open) {
        if (name != nullptr && open->first == name) return open->second;
    }
    return nullptr;
}

void VlPartition::AddProto(std::unique_ptr<VlPartition> definition) {
    if (definition != nullptr) protos_.push_back(std::move(definition));
}

int VlPartition::GetProtoCount() const {
    if (protoOwner_ != nullptr) return protoOwner_->GetProtoCount();
    return static_cast<int>(protos_.size());
}

VlPartition* VlPartition::GetProto(int index) const {
    if (protoOwner_ != nullptr) return protoOwner_->GetProto(index);
    if (index < 0 || index >= GetProtoCount()) return nullptr;
    return protos_[static_cast<std::size_t>(index)].get();
}

int VlPartition::Traverse(const VlMatrix& matrix) {
    for (int i = 0; i < GetNodeCount(); ++i) {
        VlNode* node = roots_[static_cast<std::size_t>(i)];
        VlTraversal::PushPath(i);
        const int result = node != nullptr ? node->ExecTraverse(matrix) : 0;
        VlTraversal::PopPath();
        if (result != 0) {
            VlReport(VlChannel::kError, "VlPartition::Traverse\n");
            VlReport(VlChannel::kError, "  Error occured during traverse\n");
            return 1;
        }
    }
    return 0;
}

int VlPartition::ScanNodes(VlNodeScanner& scanner) {
    scanner.KeepMet(false);
    scanner.BeginWalk();
    scanner.KeepMet(true);
    int result = 0;
    for (VlNode* node : roots_) {
        if (node != nullptr && node->ScanMembers(scanner) != 0) {
            result = 1;
            break;
        }
    }
    scanner.KeepMet(false);
    return result;
}

int VlPartition::GetBoundingBox(VlVec3f* min, VlVec3f* max) {
    // One walk over all roots: a node shared by several is boxed once.
    const VlGraphWalk walk(VlGraphLevel::kBoundingBox);
    bool any = false;
    for (VlNode* node : roots_) {
        VlVec3f lower, upper;
        if (node == nullptr || node->GetBoundingBox(&lower, &upper) != 0) continue;
        VlExtendBox(!any, lower, upper, min, max);
        any = true;
    }
    return any ? 0 : 1;
}

int VlPartition::GetCenter(VlVec3f* out) {
    VlVec3f min, max;
    if (GetBoundingBox(&min, &max) != 0) {
        *out = VlVec3f(0.0f, 0.0f, 0.0f);
        return 1;
    }
    *out = VlVec3f((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f, (min.z + max.z) / 2.0f);
    return 0;
}

// VlPartition's writer: automatic DEF names, PROTO headers, root nodes and ROUTE lines.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "VlDiagnostics.h"
#include "VlMFields.h"
#include "VlPartition.h"
#include "VlStream.h"
#include "VlSFields.h"
#include "VlText.h"
#include "YsReadChar.h"

namespace {

// A name a ROUTE line can carry: one word without a dot.
bool IsRouteWord(std::string_view name) {
    return !name.empty() && name.find_first_of(" \t\r\n\"',[]{}#.") == std::string_view::npos;
}

// Meets every node reachable from the roots once, in walk order, and counts the
// references to each: one for the root list and one for each node-valued entry of a node
// met.
class ReachScanner : public VlNodeScanner {
  public:
    int Visit(VlNode* node) override {
        order.push_back(node);
        references[node] = 1;
        return 0;
    }
    int Revisit(VlNode* node) override {
        ++references[node];
        return 0;
    }

    std::vector<VlNode*> order;
    std::unordered_map<const VlNode*, int> references;
};

bool IsUtf8(std::string_view text) {
    return YsIsValidUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Whether a field's texts are UTF-8; true for fields that hold none.
bool FieldIsUtf8(const VlField& field) {
    const std::string_view type = field.GetClassName();
    if (type == VlSFString::kClassName)
        return IsUtf8(static_cast<const VlSFString&>(field).GetValue().View());
    if (type == VlMFString::kClassName) {
        for (const VlString& text : static_cast<const VlMFString&>(field).Values())
            if (!IsUtf8(text.View())) return false;
    }
    return true;
}

}  // namespace

bool VlPartition::TextsAreUtf8() {
    if (!IsUtf8(name_)) return false;
    for (const auto& record : fields_) {
        if (record->defaultValue != nullptr && !FieldIsUtf8(*record->defaultValue)) return false;
    }
    for (const auto& proto : protos_) {
        if (!proto->TextsAreUtf8()) return false;
    }
    for (const VlNode* node : ReachNodes().order) {
        if (!IsUtf8(node->GetDefineName())) return false;
        for (int i = 0; i < node->GetMemberCount(); ++i)
            if (!FieldIsUtf8(*node->GetMember(i).field)) return false;
    }
    return true;
}

VlPartition::Reached VlPartition::ReachNodes() {
    ReachScanner scanner;
    scanner.KeepMet(true);
    // A root too deep to walk whole stops its own walk only; writing it fails later.
    for (VlNode* node : roots_) {
        if (node != nullptr) node->ScanMembers(scanner);
    }
    return Reached{std::move(scanner.order), std::move(scanner.references)};
}

void VlPartition::CollectNames() {
    names_.clear();
    for (const auto& proto : protos_) {
        if (!proto->GetName().empty()) ++names_[proto->GetName()];
    }
    Reached reached = ReachNodes();
    for (VlNode* node : reached.order) {
        const char* name = node->GetDefineName();
        if (*name != '\0') names_[name] += reached.references[node];
    }
    reachedOrder_ = std::move(reached.order);
    reached_ = std::move(reached.references);
}

int VlPartition::CountName(const char* name) const {
    if (name == nullptr) return 0;
    const auto found = names_.find(name);
    return found != names_.end() ? found->second : 0;
}

int VlPartition::MakeName(std::string* name) {
    for (int number = nameCounter_; number < kMaxAutomaticNames; ++number) {
        char text[16];
        std::snprintf(text, sizeof text, "_VL%05d", number);
        if (CountName(text) != 0) continue;
        ++names_[text];
        name->assign(text);
        nameCounter_ = number + 1;
        return 0;
    }
    return 1;
}

void VlPartition::AssignNames() {
    nameCounter_ = 0;
    // Once every automatic name is taken, later shared nodes fail at once.
    bool left = true;
    const auto fresh = [&](std::string* name) {
        if (left && MakeName(name) == 0) return true;
        if (left) {
            VlReport(VlChannel::kError, "VlPartition::AssignNames()\n");
            VlReport(VlChannel::kError, "  No automatic DEF name is left.\n");
        }
        left = false;
        return false;
    };
    for (const auto& proto : protos_) {
        std::string name;
        if ((proto->GetName().empty() || CountName(proto->GetName().c_str()) > 1) && fresh(&name))
            proto->SetName(name.c_str());
    }
    for (VlNode* node : reachedOrder_) {
        const bool routed = router_.LookUpNode(node) == 0;
        if (node->GetRefCount() <= 1 && !routed) continue;
        const char* name = node->GetDefineName();
        const bool usable = !routed || IsRouteWord(name);
        if (usable && *name != '\0' && CountName(name) <= 1) continue;
        if (usable && std::strcmp(name, "VUR_") > 0) continue;
        std::string automatic;
        if (fresh(&automatic)) node->SetDefineName(automatic.c_str());
    }
}

void VlPartition::WriteProtoHeader(VlOutStream& stream) const {
    stream.Write("PROTO " + name_ + "\n");
    stream.Write("[\n");
    for (const auto& record : fields_) {
        stream.Write((record->isField == 1 ? "field " : "exposedField ") + record->typeName + " " +
                     record->name + " ");
        if (record->defaultValue != nullptr) record->defaultValue->Print(stream, nullptr);
        stream.Write("\n");
    }
    for (const auto& record : eventIns_)
        stream.Write("eventIn " + record->typeName + " " + record->name + "\n");
    for (const auto& record : eventOuts_)
        stream.Write("eventOut " + record->typeName + " " + record->name + "\n");
    stream.Write("]\n");
}

int VlPartition::WriteVrml(VlOutStream& stream) {
    // The file is read back as Shift_JIS when a text in it is not UTF-8: every text is
    // then written as that reading will take it.
    const bool previous = stream.IsShiftJis();
    stream.SetShiftJis(!TextsAreUtf8());
    stream.Write("#VRML V2.0 utf8\n");
    const int result = Write(stream, nullptr);
    stream.SetShiftJis(previous);
    return result;
}

bool VlPartition::RouteLine(const VlRoute& route, std::string* line) const {
    VlNode* source = route.GetSource();
    VlNode* target = route.GetTarget();
    // The routes of IS bindings have no node at one end: the IS lines carry them.
    if (source == nullptr || target == nullptr) return false;
    if (!reached_.contains(source) || !reached_.contains(target)) {
        VlReport(VlChannel::kError, "VlPartition::Write()\n");
        VlReport(VlChannel::kError, "  A route names a node outside the scene: left out.\n");
        VlReportf(VlChannel::kError, "  ROUTE %s.%s TO %s.%s\n", source->GetClassName(),
                  route.GetSourceEvent().c_str(), target->GetClassName(),
                  route.GetTargetEvent().c_str());
        return false;
    }
    std::string from = route.GetSourceEvent();
    std::string to = route.GetTargetEvent();
    VlNormalizeEventName(&from);
    VlNormalizeEventName(&to);
    for (int i = 0; i < source->GetMemberCount(); ++i) {
        const VlMemberTable& member = source->GetMember(i);
        if (member.isField == 0 && from == member.name) {
            from += "_changed";
            break;
        }
    }
    for (int i = 0; i < target->GetMemberCount(); ++i) {
        const VlMemberTable& member = target->GetMember(i);
        if (member.noEventIn == 0 && to == member.name) {
            to = "set_" + to;
            break;
        }
    }
    if (from == "value" || from == "fraction") from += "_changed";
    if (to == "fraction") to = "set_fraction";
    *line = std::string("ROUTE ") + source->GetDefineName() + "." + from + " TO " +
            target->GetDefineName() + "." + to + "\n";
    return true;
}

int VlPartition::Write(VlOutStream& stream, VlIsTableSet*) {
    VlIsTableSet context(isFields_, isEventIns_, isEventOuts_);
    CollectNames();
    AssignNames();
    names_.clear();
    reachedOrder_.clear();
    int result = 0;
    for (const auto& proto : protos_) {
        proto->WriteProtoHeader(stream);
        stream.Write("{\n");
        if (proto->Write(stream, nullptr) != 0) result = 1;
        stream.Write("}\n");
    }
    for (VlNode* node : roots_) {
        if (result == 0 && node != nullptr && node->Write(stream, &context) != 0) result = 1;
    }
    if (result == 0) {
        std::string line;
        for (int i = 0; i < router_.GetRouteCount(); ++i) {
            if (RouteLine(*router_.GetRouteAt(i), &line)) stream.Write(line);
        }
    }
    reached_.clear();
    return result;
}

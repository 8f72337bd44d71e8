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

// The number of an automatic name ("_VL" and five digits), or -1.
int AutomaticNumber(std::string_view name) {
    if (name.size() != 8 || name.substr(0, 3) != "_VL") return -1;
    int number = 0;
    for (const char c : name.substr(3)) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// A name a ROUTE line can carry: one word without a dot.
bool IsRouteWord(std::string_view name) {
    return !name.empty() && name.find_first_of(" \t\r\n\"',[]{}#.") == std::string_view::npos;
}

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
    return TextsAreUtf8(ReachNodes());
}

bool VlPartition::TextsAreUtf8(const std::vector<VlNode*>& nodes) {
    if (!IsUtf8(name_)) return false;
    for (const auto& record : fields_) {
        if (record->defaultValue != nullptr && !FieldIsUtf8(*record->defaultValue)) return false;
    }
    for (const auto& proto : protos_) {
        if (!proto->TextsAreUtf8()) return false;
    }
    for (const VlNode* node : nodes) {
        if (!IsUtf8(node->GetDefineName())) return false;
        for (int i = 0; i < node->GetMemberCount(); ++i) {
            const VlMemberTable& member = node->GetMember(i);
            const bool texts =
                member.kind == VlMemberKind::kText || member.kind == VlMemberKind::kTextList;
            if (texts && !FieldIsUtf8(*member.field)) return false;
        }
    }
    return true;
}

std::vector<VlNode*> VlPartition::ReachNodes() {
    // Depth first in member order, each node entered at its first meeting, with a stack of
    // its own: a scene of any depth is walked whole. The marks in the nodes make it one
    // step per reference, without a table.
    static unsigned long walks = 0;
    reachMark_ = ++walks;
    std::vector<VlNode*> order;
    std::vector<VlNode*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        VlNode* node = stack.back();
        stack.pop_back();
        if (node == nullptr) continue;
        if (node->walkMark_ == reachMark_) {
            ++node->walkCount_;
            continue;
        }
        node->walkMark_ = reachMark_;
        node->walkCount_ = 1;
        order.push_back(node);
        for (int i = node->GetMemberCount() - 1; i >= 0; --i) {
            const VlMemberTable& member = node->GetMember(i);
            if (member.kind == VlMemberKind::kNode) {
                stack.push_back(static_cast<const VlSFNode&>(*member.field).GetValue());
            } else if (member.kind == VlMemberKind::kNodeList) {
                const auto values = static_cast<const VlMFNode&>(*member.field).Values();
                stack.insert(stack.end(), values.rbegin(), values.rend());
            }
        }
    }
    return order;
}

void VlPartition::CollectNames() {
    names_.Clear();
    automaticTaken_.assign(kMaxAutomaticNames, false);
    automaticMade_.assign(kMaxAutomaticNames, false);
    reachedOrder_ = ReachNodes();
    // Room for every name first: each node then keeps where its name is counted. Room for
    // the named nodes only: an exported mesh has a node per face and hardly a name.
    std::size_t named = 0;
    for (const VlNode* node : reachedOrder_)
        named += *node->GetDefineName() != '\0' ? 1 : 0;
    names_.Reserve(protos_.size() + named);
    const auto collect = [this](std::string_view name, int count) {
        const std::size_t at = names_.Enter(name, 0);
        names_.ValueAt(at) += static_cast<VlNameIndex::Value>(count);
        const int number = AutomaticNumber(name);
        if (number >= 0) automaticTaken_[static_cast<std::size_t>(number)] = true;
        return at;
    };
    for (const auto& proto : protos_) {
        if (!proto->GetName().empty()) collect(proto->GetName(), 1);
    }
    for (VlNode* node : reachedOrder_) {
        const char* name = node->GetDefineName();
        if (*name != '\0') node->walkName_ = collect(name, node->walkCount_);
    }
}

int VlPartition::CountName(const char* name) const {
    if (name == nullptr) return 0;
    const VlNameIndex::Value* collected = names_.Find(name);
    int count = collected != nullptr ? static_cast<int>(*collected) : 0;
    // The names made are counted apart from those collected.
    const int number = AutomaticNumber(name);
    if (number >= 0 && static_cast<std::size_t>(number) < automaticMade_.size() &&
        automaticMade_[static_cast<std::size_t>(number)])
        ++count;
    return count;
}

int VlPartition::MakeName(std::string* name) {
    automaticTaken_.resize(kMaxAutomaticNames, false);
    automaticMade_.resize(kMaxAutomaticNames, false);
    for (int number = nameCounter_; number < kMaxAutomaticNames; ++number) {
        const auto at = static_cast<std::size_t>(number);
        if (automaticTaken_[at]) continue;
        automaticTaken_[at] = true;
        automaticMade_[at] = true;
        char text[16];
        std::snprintf(text, sizeof text, "_VL%05d", number);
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
        // The count of a collected name, kept where the walk put it.
        if (usable && *name != '\0' && names_.ValueAt(node->walkName_) <= 1) continue;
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
    stream.Write("#VRML V2.0 utf8\n");
    // The file is read back as Shift_JIS when a text in it is not UTF-8: every text is
    // then written as that reading will take it.
    const bool previous = stream.IsShiftJis();
    const int result = WriteScene(stream, true);
    stream.SetShiftJis(previous);
    return result;
}

bool VlPartition::RouteLine(const VlRoute& route, std::string* line) const {
    VlNode* source = route.GetSource();
    VlNode* target = route.GetTarget();
    // The routes of IS bindings have no node at one end: the IS lines carry them.
    if (source == nullptr || target == nullptr) return false;
    if (!Reached(source) || !Reached(target)) {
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
    return WriteScene(stream, false);
}

int VlPartition::WriteScene(VlOutStream& stream, bool setEncoding) {
    VlIsTableSet context(isFields_, isEventIns_, isEventOuts_);
    CollectNames();
    if (setEncoding) stream.SetShiftJis(!TextsAreUtf8(reachedOrder_));
    AssignNames();
    names_.Clear();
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
    return result;
}

#include "VlClassInfo.h"

#include <cstring>
#include <deque>

#include "VlDiagnostics.h"

namespace {

// Descriptors are never given back, and a deque never moves what it holds.
std::deque<VlClassInfo>& Pool() {
    static std::deque<VlClassInfo> pool;
    return pool;
}

VlClassInfo* NewDescriptor(VlClassInfo*& info, const char* name) {
    VlClassInfo& made = Pool().emplace_back();
    made.name = name;
    info = &made;
    return info;
}

}  // namespace

void VlClassInfo::LinkToParent(VlClassInfo* parentInfo) {
    parent = parentInfo;
    VlClassInfo** end = &parentInfo->firstChild;
    while (*end != nullptr)
        end = &(*end)->nextSibling;
    *end = this;
}

int VlClassInfo::IsKindOf(const VlClassInfo* info, const char* name) {
    if (name == nullptr) return 0;
    int distance = 1;
    for (; info != nullptr; info = info->parent, ++distance) {
        if (info->name != nullptr && std::strcmp(info->name, name) == 0) return distance;
    }
    return 0;
}

VlClassInfo* VlClassManager::Register(VlClassInfo*& info, const char* name, VlClassInfo* parent) {
    if (info != nullptr) return info;
    NewDescriptor(info, name);
    if (parent == nullptr) {
        VlReport(VlChannel::kOutput, "Vl Class Manager :\n");
        VlReport(VlChannel::kOutput, "    NULL Parent Class Is Detected\n");
        VlReportf(VlChannel::kOutput, "    In intializing class [%s]\n", name);
        return info;
    }
    info->LinkToParent(parent);
    return info;
}

VlClassInfo* VlClassManager::RegisterRoot(VlClassInfo*& info, const char* name) {
    if (info != nullptr) return info;
    return NewDescriptor(info, name);
}

int VlClassManager::Count() {
    return static_cast<int>(Pool().size());
}

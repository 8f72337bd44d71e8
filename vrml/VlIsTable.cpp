#include "VlIsTable.h"

VlIsTable::VlIsTable() {
    VlClassManager::Register(classInfo_, kClassName, VlObject::ClassInfo());
}

VlIsTableSet::VlIsTableSet() {
    VlClassManager::RegisterRoot(classInfo_, kClassName);
}

VlIsTableSet::VlIsTableSet(std::span<const VlIsTable> fields_, std::span<const VlIsTable> eventIns_,
                           std::span<const VlIsTable> eventOuts_)
    : VlIsTableSet() {
    fields = fields_;
    eventIns = eventIns_;
    eventOuts = eventOuts_;
}

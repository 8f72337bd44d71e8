#include "VlObject.h"

VlObject::VlObject() {
    VlClassManager::RegisterRoot(classInfo_, kClassName);
}

// A copy is a construction too: the first object of the class may be one.
VlObject::VlObject(const VlObject&) : VlObject() {}

int VlObject::Print(VlOutStream&, VlIsTableSet*) const {
    return 0;
}

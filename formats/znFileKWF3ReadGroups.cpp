// KWF3 reading: groups, their instances, coordinate systems and transform attributes.
#include <xercesc/dom/DOMElement.hpp>

#include "znFileKWF3Read.h"
#include "znMatrix.h"

// Groups, their instances and the coordinate system are not read yet: a document's
// shells and groups are left out, and its coordinate system is the identity.

void znFileKWF3Read::ReadCoordSystems(xercesc::DOMElement*) {}

void znFileKWF3Read::ReadGroup(xercesc::DOMElement*, znGroup*) {}

void znFileKWF3Read::ResolveGroupRefs(xercesc::DOMElement*) {}

void znFileKWF3Read::ReadTransform(const xercesc::DOMElement*, znMatrix&, bool) {}

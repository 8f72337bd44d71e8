// KWF3 reading: groups, their instances, coordinate systems and transform attributes.
#include <xercesc/dom/DOMElement.hpp>

#include "znFileKWF3Read.h"
#include "znKWF3Document.h"
#include "znMatrix.h"

// Groups, their instances and the coordinate system are not read yet: of a document only
// the shells outside any group are read, and its coordinate system is the identity.

void znFileKWF3Read::ReadCoordSystems(xercesc::DOMElement*) {}

void znFileKWF3Read::ReadGroup(xercesc::DOMElement* element, znGroup*) {
    for (xercesc::DOMElement* shell = znKWF3::FirstChildElement(element, znKWF3::kShellElement);
         shell != nullptr; shell = znKWF3::NextSiblingElement(shell, znKWF3::kShellElement))
        ReadShell(shell);
}

void znFileKWF3Read::ResolveGroupRefs(xercesc::DOMElement*) {}

void znFileKWF3Read::ReadTransform(const xercesc::DOMElement*, znMatrix&, bool) {}

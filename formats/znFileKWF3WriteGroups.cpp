// KWF3 writing: groups, their instances and transform attributes.
#include <xercesc/dom/DOMElement.hpp>

#include "znFileKWF3Write.h"

// Groups and transforms are not written yet: a document holds no Group, and its CrdSys
// carries no transform.

void znFileKWF3Write::WriteGroup(znGroup*, xercesc::DOMElement*) {}

void znFileKWF3Write::WriteTransform(xercesc::DOMElement*, const znMatrix&) {}

// KWF3 reading: the Shell element, its points and its faces.
#include <xercesc/dom/DOMElement.hpp>

#include "znFileKWF3Read.h"

// Shells are not read yet: no Shell element makes a shell.
znShell* znFileKWF3Read::ReadShell(xercesc::DOMElement*) {
    return nullptr;
}

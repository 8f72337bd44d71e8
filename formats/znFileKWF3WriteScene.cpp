// KWF3 writing: the scene tables (materials, textures, links, viewpoints and lights).
#include <xercesc/dom/DOMElement.hpp>

#include "znFileKWF3Write.h"

// The scene tables are not written yet: a document holds none of their elements.

void znFileKWF3Write::WriteMaterials(xercesc::DOMElement*) {}

void znFileKWF3Write::WriteTextures(xercesc::DOMElement*) {}

void znFileKWF3Write::WriteLinks(xercesc::DOMElement*) {}

void znFileKWF3Write::WriteViewpoints(xercesc::DOMElement*) {}

void znFileKWF3Write::WriteLights(xercesc::DOMElement*) {}

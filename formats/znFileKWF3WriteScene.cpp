// KWF3 writing: the scene tables (materials, textures, links, viewpoints and lights).
#include <xercesc/dom/DOMElement.hpp>

#include "znFileKWF3Write.h"

// The scene tables are not written yet: a document holds none of their elements, no
// element refers to an entry, and no texture element is written.

void znFileKWF3Write::WriteMaterials(xercesc::DOMElement*) {}

void znFileKWF3Write::WriteTextures(xercesc::DOMElement*) {}

void znFileKWF3Write::WriteLinks(xercesc::DOMElement*) {}

void znFileKWF3Write::WriteViewpoints(xercesc::DOMElement*) {}

void znFileKWF3Write::WriteLights(xercesc::DOMElement*) {}

void znFileKWF3Write::WriteMaterialRef(xercesc::DOMElement*, int) {}

void znFileKWF3Write::WriteTextureRef(xercesc::DOMElement*, int) {}

void znFileKWF3Write::WriteLinkRef(xercesc::DOMElement*, int) {}

void znFileKWF3Write::WriteTextureTransform(xercesc::DOMElement*, const znMatrix&,
                                            const znVector&) {}

void znFileKWF3Write::WriteTextureProjection(xercesc::DOMElement*, const znMatrix&) {}

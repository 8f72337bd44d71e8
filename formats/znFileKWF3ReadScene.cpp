// KWF3 reading: the scene tables (materials, textures, links, viewpoints and lights) and
// the references to them.
#include <xercesc/dom/DOMElement.hpp>

#include "znFileKWF3Read.h"

// The scene tables are not read yet: a document's tables leave the model's as they are,
// and no element refers to an entry.

void znFileKWF3Read::ReadMaterials(xercesc::DOMElement*) {}

void znFileKWF3Read::ReadTextures(xercesc::DOMElement*) {}

void znFileKWF3Read::ReadLinks(xercesc::DOMElement*) {}

void znFileKWF3Read::ReadEnvironment(xercesc::DOMElement*) {}

void znFileKWF3Read::GetSceneRefs(const xercesc::DOMElement*, int, int* material, int* texture,
                                  int* link) {
    if (material != nullptr) *material = 0;
    if (texture != nullptr) *texture = 0;
    if (link != nullptr) *link = 0;
}

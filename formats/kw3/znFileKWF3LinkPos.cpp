// KWF3 link positions: the anchor of an element's hyperlink, linkPos, on shells, groups,
// faces, edges and vertices.
//
// The writer writes a position wherever the element has one, link or no link; the
// readers ask for it only where the element's references gave it a link, so a position
// without a link does not come back.
#include <xercesc/dom/DOMElement.hpp>

#include "znFileKWF3Read.h"
#include "znFileKWF3Write.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znKWF3Printer.h"
#include "znKWF3ShellNames.h"
#include "znSceneAttrModule.h"
#include "znVector.h"

void znFileKWF3Read::ReadLinkPos(const xercesc::DOMElement* element, znElem* kernelElement) {
    znSceneAttrModule* scene = Scene();
    const char16_t* text = znKWF3::FindAttribute(element, znKWF3::kLinkPosAttr);
    if (scene == nullptr || text == nullptr) return;
    // Numbers the text does not hold read 0.
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    znKWF3::ParseDouble3(std::u16string_view(text), x, y, z);
    scene->SetLinkPos(kernelElement, znVector(x, y, z));
}

void znFileKWF3Write::WriteLinkPos(const znElem* kernelElement, znKWF3::OutElement* element) {
    znSceneAttrModule* scene = Scene();
    znVector position;
    if (scene == nullptr || scene->GetLinkPos(kernelElement, &position) == 0) return;
    NotePosition(position);
    char text[znKWF3::kVectorChars];
    const int n = znKWF3::FormatVector(text, position, 3, DoublePrecision());
    element->Set(znKWF3::kLinkPosAttr, std::string_view(text, static_cast<std::size_t>(n)));
}

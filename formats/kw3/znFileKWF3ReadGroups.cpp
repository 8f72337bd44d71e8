// KWF3 reading: groups, their instances, coordinate systems and transform attributes.
//
// A Group element without Ref becomes a group of the model read into; one with Ref is an
// instance of the first Group whose Id is that text, and once every group is read it
// becomes a further parent link of the group named. A document's own ZnIDs are gone
// before these passes run, so every ZnID seen here is one this read stamped.
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <string_view>

#include "znElHash.h"
#include "znError.h"
#include "znFileKWF3Read.h"
#include "znGroup.h"
#include "znGrpOp.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znKWF3ShellNames.h"
#include "znKWF3Transform.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znReadOrder.h"
#include "znReadRefusal.h"
#include "znSceneAttrModule.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znFileKWF3Read";
constexpr int kLineShortMatrix = 1710;
constexpr int kLineCyclicRef = 1720;

int ProjectionKind(std::u16string_view name) {
    if (name == u"plane") return 1;
    if (name == u"sphere") return 2;
    if (name == u"cylinder") return 3;
    return 0;
}

znVector Triple(std::u16string_view text) {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    znKWF3::ParseDouble3(text, x, y, z);
    return znVector(x, y, z);
}

// The attribute as a triple; the zero vector when the element does not have it.
znVector Triple(const xercesc::DOMElement* element, const char16_t* name) {
    return Triple(znKWF3::Attribute(element, name));
}

bool IsBlank(std::u16string_view text) {
    for (const char16_t c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
    }
    return true;
}

// The four triples of a matrix text, each up to the next comma; blank stretches between
// commas do not count. znErrInvFormat for fewer than four.
void MatrixRows(std::u16string_view text, znVector (&rows)[4]) {
    int count = 0;
    while (count < 4) {
        const std::size_t comma = text.find(u',');
        const std::u16string_view part = text.substr(0, comma);
        if (!IsBlank(part)) rows[count++] = Triple(part);
        if (comma == std::u16string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (count < 4)
        znRefuse<znErrInvFormat>(kUnit, kLineShortMatrix,
                                 "the matrix holds fewer than four rows of numbers");
}

}  // namespace

void znFileKWF3Read::ReadCoordSystems(xercesc::DOMElement* root) {
    znSceneAttrModule* scene = Scene();
    if (scene == nullptr) return;
    // Each replaces the one before: the last holds.
    for (xercesc::DOMElement* element = znKWF3::FirstChildElement(root, znKWF3::kCrdSysElement);
         element != nullptr;
         element = znKWF3::NextSiblingElement(element, znKWF3::kCrdSysElement)) {
        const znReadPlace place(znKWF3::ElementPlace, element);
        znMatrix matrix;
        ReadTransform(element, matrix, false);
        scene->SetCoordSystem(matrix, 0);
    }
}

void znFileKWF3Read::ReadGroup(xercesc::DOMElement* element, znGroup* parent) {
    znGroup* group = parent;
    const znReadPlace place(znKWF3::ElementPlace, element);
    if (znKWF3::IsElement(element, znKWF3::kGroupElement)) {
        // An instance is linked once every group is read.
        if (znKWF3::FindAttribute(element, znKWF3::kRefAttr) != nullptr) return;
        group = GroupOps().CreateGroup();
        int material = 0;
        int texture = 0;
        int link = 0;
        GetSceneRefs(element, ZN_KIND_GROUP, &material, &texture, &link);
        ApplySceneIndices(group, material, texture, link);
        SetZnID(element, group->Id());
        ReadId(element, group);
        if (element->hasAttributes()) {
            znMatrix matrix;
            ReadTransform(element, matrix, false);
            // While the group is empty it takes the matrix and nothing moves.
            GroupOps().TransformGroup(group, matrix);
            if (znKWF3::Attribute(element, znKWF3::kVisibilityAttr) == znKWF3::kHiddenValue) {
                if (znSceneAttrModule* scene = Scene()) scene->SetVisibilityOff(group, 1);
            }
            if (link > 0) ReadLinkPos(element, group);
        }
        if (parent != nullptr) GroupOps().AddGroup(parent, group);
    }
    for (xercesc::DOMElement* child = znKWF3::FirstChildElement(element); child != nullptr;
         child = znKWF3::NextSiblingElement(child)) {
        if (znKWF3::IsElement(child, znKWF3::kGroupElement)) {
            const GroupLevel level(*this);
            ReadGroup(child, group);
        } else if (znKWF3::IsElement(child, znKWF3::kShellElement)) {
            // The shells of the document run round the ring in its order, however the
            // build of this one moved the head.
            const znExchange::ShellHead head = znExchange::NoteShellHead(*Model());
            znShell* shell = ReadShell(child);
            znExchange::HeadOnLastMade(*Model(), head);
            // A Shell of no kind, or of nothing that could be built, is left out.
            if (shell == nullptr) continue;
            if (group != nullptr) GroupOps().AddShell(group, shell);
            int material = 0;
            int texture = 0;
            int link = 0;
            GetSceneRefs(child, ZN_KIND_SHELL, &material, &texture, &link);
            ApplySceneIndices(shell, material, texture, link);
            if (link > 0) ReadLinkPos(child, shell);
        }
    }
}

void znFileKWF3Read::ResolveGroupRefs(xercesc::DOMElement*) {
    const znElHash* table = Model()->ElementTable();
    auto groupOf = [table](const xercesc::DOMElement* element) -> znGroup* {
        const int id = element != nullptr ? GetZnID(element) : 0;
        return id > 0 ? static_cast<znGroup*>(table->Find(ZN_KIND_GROUP, id)) : nullptr;
    };
    const xercesc::DOMNodeList* groups =
        Document().Dom()->getElementsByTagName(znKWF3::kGroupElement);
    for (XMLSize_t i = 0, n = groups->getLength(); i < n; ++i) {
        const auto* element = static_cast<const xercesc::DOMElement*>(groups->item(i));
        const char16_t* ref = znKWF3::FindAttribute(element, znKWF3::kRefAttr);
        if (ref == nullptr) continue;
        const znReadPlace place(znKWF3::ElementPlace, element);
        // Skipped: a Ref that names no group read, one whose parent is no group read (the
        // root, an instance, an element no pass reads), and one that repeats a link.
        znGroup* referenced = groupOf(Document().GroupById(ref));
        if (referenced == nullptr) continue;
        const xercesc::DOMNode* parentNode = element->getParentNode();
        if (!znKWF3::IsElement(parentNode, znKWF3::kGroupElement)) continue;
        znGroup* parent = groupOf(static_cast<const xercesc::DOMElement*>(parentNode));
        if (parent == nullptr || parent->TestSetB(referenced)) continue;
        // The kernel refuses a link that would close a cycle; such a tree has no meaning.
        try {
            GroupOps().AddGroup(parent, referenced);
        } catch (const znErrInvEuler&) {
            znRefuse<znErrInvFormat>(kUnit, kLineCyclicRef,
                                     "the Group it refers to holds it, which would close a loop");
        }
    }
}

void znFileKWF3Read::ReadTransform(const xercesc::DOMElement* element, znMatrix& matrix,
                                   bool withProjection) {
    const int kind =
        withProjection ? ProjectionKind(znKWF3::Attribute(element, znKWF3::kProjectionAttr)) : 0;
    matrix.SetKind(kind);

    if (const char16_t* text = znKWF3::FindAttribute(element, znKWF3::kMatrixAttr)) {
        znVector rows[4];
        MatrixRows(text, rows);
        // A projection keeps its type whichever form gives its matrix.
        matrix = znKWF3::FrameMatrix(rows[3], rows[0], rows[1], rows[2], DoublePrecision(), kind);
        return;
    }

    const char16_t* rotation = znKWF3::FindAttribute(element, znKWF3::kRotationAttr);
    const char16_t* scale = znKWF3::FindAttribute(element, znKWF3::kScaleAttr);
    const char16_t* translation = znKWF3::FindAttribute(element, znKWF3::kTranslationAttr);
    if (rotation != nullptr || scale != nullptr || translation != nullptr) {
        const znVector s = scale != nullptr ? Triple(std::u16string_view(scale)) : znVector();
        const znVector t =
            translation != nullptr ? Triple(std::u16string_view(translation)) : znVector();
        double turn[4] = {0.0, 0.0, 0.0, 0.0};
        if (rotation != nullptr)
            znKWF3::ParseDouble4(std::u16string_view(rotation), turn[0], turn[1], turn[2], turn[3]);
        matrix = znKWF3::PartsMatrix(scale != nullptr ? &s : nullptr,
                                     rotation != nullptr ? &turn : nullptr,
                                     translation != nullptr ? &t : nullptr, kind);
        return;
    }

    const bool frame = znKWF3::FindAttribute(element, znKWF3::kOriginAttr) != nullptr ||
                       znKWF3::FindAttribute(element, znKWF3::kXAxisAttr) != nullptr ||
                       znKWF3::FindAttribute(element, znKWF3::kYAxisAttr) != nullptr ||
                       znKWF3::FindAttribute(element, znKWF3::kZAxisAttr) != nullptr;
    if (frame) {
        matrix = znKWF3::FrameMatrix(Triple(element, znKWF3::kOriginAttr),
                                     Triple(element, znKWF3::kXAxisAttr),
                                     Triple(element, znKWF3::kYAxisAttr),
                                     Triple(element, znKWF3::kZAxisAttr), DoublePrecision(), kind);
    }
}

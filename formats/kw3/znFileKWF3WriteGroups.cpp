// KWF3 writing: groups, their instances and transform attributes.
//
// A group is written in full under the first parent that reaches it, and as an instance
// naming that element's Id under every later one. A group under which no shell came to
// be written is taken out of the document again, and so are its instances: an empty
// Group would read back as a group the model did not have around the shells written.
#include <cmath>
#include <string>
#include <utility>

#include "znFileKWF3Write.h"
#include "znGroup.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znKWF3Printer.h"
#include "znKWF3ShellNames.h"
#include "znMatrix.h"
#include "znSceneAttrModule.h"
#include "znShell.h"

namespace {

// Below this a matrix is the identity and writes nothing.
constexpr double kIdentityTolerance = 1e-9;
// The decomposition into scale, rotation and translation: rows at least this long, and
// at right angles within the second.
constexpr double kDecomposeTolerance = 1e-6;
constexpr double kDecomposeAngleTolerance = 1e-9;
// A frame row this short is left out.
constexpr double kZeroRow = 1e-6;
// A scale factor this close to 1 is the decomposition's rounding, not a scale: fifteen
// digits, which double precision wrote before it wrote every digit, printed it "1".
constexpr double kScaleNoise = 5e-16;

// The text of a vector as written; a zero is "0", never "-0".
std::string VectorText(const znVector& v, bool doublePrecision) {
    char text[znKWF3::kVectorChars];
    const znVector plain(v[0] + 0.0, v[1] + 0.0, v[2] + 0.0);
    return std::string(text, znKWF3::FormatVector(text, plain, 3, doublePrecision));
}

std::string NumberText(double value, bool doublePrecision) {
    char text[znKWF3::kNumberChars];
    return std::string(text, znKWF3::FormatDouble(text, value + 0.0, doublePrecision));
}

// Whether the element holds a Shell or a Group: a group written around something.
bool HoldsContent(const znKWF3::OutElement* element) {
    return element->FirstChild(znKWF3::kShellElement) != nullptr ||
           element->FirstChild(znKWF3::kGroupElement) != nullptr;
}

}  // namespace

void znFileKWF3Write::WriteGroup(znGroup* group, znKWF3::OutElement* parent) {
    if (!IsMarkedForWrite(group)) return;
    if (const znKWF3::OutElement* full = FullGroupElement(group)) {
        // A full element taken out again held nothing, and neither does an instance of it.
        if (full->Parent() == nullptr) return;
        znKWF3::OutElement* element = parent->Append(znKWF3::kGroupElement);
        element->Set(znKWF3::kRefAttr, full->Find(znKWF3::kIdAttr).value_or(std::string_view()));
        return;
    }

    znKWF3::OutElement* element = parent->Append(znKWF3::kGroupElement);
    SetWrittenInFull(group, element);
    WriteId(group->Id(), ZN_KIND_GROUP, element);
    if (const znMatrix* transform = group->Transform()) WriteTransform(element, *transform);
    znSceneAttrModule* scene = Scene();
    if (scene != nullptr && scene->GetVisibilityOff(group) != 0)
        element->Set(znKWF3::kVisibilityAttr, znKWF3::kHiddenValue);
    WriteLinkRef(element, scene != nullptr ? scene->GetLinkIndex(group) : 0);
    WriteLinkPos(group, element);

    const znArray<znGroup*> children = group->GetChildGroups();
    for (int i = 0; i < children.Size(); ++i)
        WriteGroup(children[i], element);
    const znArray<znShell*> shells = group->GetShells();
    for (int i = 0; i < shells.Size(); ++i) {
        if (IsMarkedForWrite(shells[i])) WriteShell(shells[i], IsZentracShell(shells[i]), element);
    }
    if (!HoldsContent(element)) parent->Remove(element);
}

void znFileKWF3Write::WriteTransform(znKWF3::OutElement* element, const znMatrix& matrix) {
    if (matrix.IsIdentity(kIdentityTolerance)) return;
    const bool precision = DoublePrecision();
    znVector scale;
    znVector axis;
    double angle = 0.0;
    znVector translation;
    if (matrix.Decompose(scale, axis, angle, translation, nullptr, kDecomposeTolerance,
                         kDecomposeAngleTolerance) != 0) {
        // A part whose text reads back as its default is left out, and so is a scale
        // computed as 0.9999999999999999, which double precision would write as it is.
        // Every number that double precision would write takes part in the choice of
        // precision: six digits of a turn far from the origin move points as far as six
        // digits of a translation.
        const bool noise = std::fabs(scale[0] - 1.0) < kScaleNoise &&
                           std::fabs(scale[1] - 1.0) < kScaleNoise &&
                           std::fabs(scale[2] - 1.0) < kScaleNoise;
        NotePosition(translation);
        if (angle != 0.0) {
            NotePosition(axis);
            NoteNumber(angle);
        }
        if (!noise) NotePosition(scale);
        const std::string moved = VectorText(translation, precision);
        if (moved != "0 0 0") element->Set(znKWF3::kTranslationAttr, moved);
        const std::string turned = NumberText(angle, precision);
        if (turned != "0")
            element->Set(znKWF3::kRotationAttr, VectorText(axis, precision) + " " + turned);
        const std::string scaled = VectorText(scale, precision);
        if (scaled != "1 1 1" && !noise) element->Set(znKWF3::kScaleAttr, scaled);
        return;
    }
    znVector x;
    znVector y;
    znVector z;
    znVector origin;
    matrix.GetFrame(x, y, z, origin);
    NotePosition(origin);
    const std::pair<const char16_t*, const znVector*> rows[] = {{znKWF3::kOriginAttr, &origin},
                                                                {znKWF3::kXAxisAttr, &x},
                                                                {znKWF3::kYAxisAttr, &y},
                                                                {znKWF3::kZAxisAttr, &z}};
    for (const auto& [name, row] : rows) {
        if (row->IsZero(kZeroRow)) continue;
        NotePosition(*row);
        element->Set(name, VectorText(*row, precision));
    }
}

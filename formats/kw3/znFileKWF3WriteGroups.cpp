// KWF3 writing: groups, their instances and transform attributes.
//
// A group is written in full under the first parent that reaches it, and as an instance
// naming that element's Id under every later one. A group under which no shell came to
// be written is taken out of the document again, and so are its instances: an empty
// Group would read back as a group the model did not have around the shells written.
#include <cmath>
#include <string>
#include <string_view>

#include "znFileKWF3Write.h"
#include "znGroup.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znKWF3Printer.h"
#include "znKWF3ShellNames.h"
#include "znKWF3Transform.h"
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

// The texts of a decomposed transform's parts as written in a precision; empty for a part
// whose text reads back as its default, which is left out.
struct PartsTexts {
    std::string translation;
    std::string rotation;
    std::string scale;

    // The matrix the reader makes of the parts written.
    znMatrix AsRead(int kind) const {
        znVector s;
        znVector t;
        double turn[4] = {0.0, 0.0, 0.0, 0.0};
        if (!scale.empty()) znKWF3::ParseDouble3(std::string_view(scale), s[0], s[1], s[2]);
        if (!translation.empty())
            znKWF3::ParseDouble3(std::string_view(translation), t[0], t[1], t[2]);
        if (!rotation.empty())
            znKWF3::ParseDouble4(std::string_view(rotation), turn[0], turn[1], turn[2], turn[3]);
        return znKWF3::PartsMatrix(scale.empty() ? nullptr : &s, rotation.empty() ? nullptr : &turn,
                                   translation.empty() ? nullptr : &t, kind);
    }
};

PartsTexts PartsText(const znVector& scale, const znVector& axis, double angle,
                     const znVector& translation, bool doublePrecision) {
    PartsTexts text;
    text.translation = VectorText(translation, doublePrecision);
    if (text.translation == "0 0 0") text.translation.clear();
    const std::string turned = NumberText(angle, doublePrecision);
    if (turned != "0") text.rotation = VectorText(axis, doublePrecision) + " " + turned;
    text.scale = VectorText(scale, doublePrecision);
    if (text.scale == "1 1 1") text.scale.clear();
    return text;
}

// The texts of a frame's rows (origin, x, y and z axis) as written in a precision; empty
// for a row that is zero within kZeroRow, which is left out.
struct FrameTexts {
    std::string rows[4];

    // The matrix the reader makes of the rows written in a document of the precision.
    znMatrix AsRead(bool doublePrecision, int kind) const {
        znVector v[4];
        for (int i = 0; i < 4; ++i) {
            if (!rows[i].empty())
                znKWF3::ParseDouble3(std::string_view(rows[i]), v[i][0], v[i][1], v[i][2]);
        }
        return znKWF3::FrameMatrix(v[0], v[1], v[2], v[3], doublePrecision, kind);
    }
};

FrameTexts FrameText(const znVector (&rows)[4], bool doublePrecision) {
    FrameTexts text;
    for (int i = 0; i < 4; ++i) {
        if (!rows[i].IsZero(kZeroRow)) text.rows[i] = VectorText(rows[i], doublePrecision);
    }
    return text;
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
    const int kind = matrix.Kind();
    znVector scale;
    znVector axis;
    double angle = 0.0;
    znVector translation;
    if (matrix.Decompose(scale, axis, angle, translation, nullptr, kDecomposeTolerance,
                         kDecomposeAngleTolerance) != 0) {
        // A scale computed as 0.9999999999999999, which double precision would write as it
        // is, is no scale.
        const bool noise = std::fabs(scale[0] - 1.0) < kScaleNoise &&
                           std::fabs(scale[1] - 1.0) < kScaleNoise &&
                           std::fabs(scale[2] - 1.0) < kScaleNoise;
        const auto textIn = [&](bool doublePrecision) {
            return PartsText(noise ? znVector(1.0, 1.0, 1.0) : scale, axis, angle, translation,
                             doublePrecision);
        };
        const PartsTexts text = textIn(precision);
        // Judged by the matrix the reader makes of the text: six digits of an angle that
        // the decomposition gives a little off may still turn exactly as the matrix does.
        NoteMatrix(matrix, [&](bool doublePrecision) {
            return doublePrecision == precision ? text.AsRead(kind)
                                                : textIn(doublePrecision).AsRead(kind);
        });
        if (!text.translation.empty()) element->Set(znKWF3::kTranslationAttr, text.translation);
        if (!text.rotation.empty()) element->Set(znKWF3::kRotationAttr, text.rotation);
        if (!text.scale.empty()) element->Set(znKWF3::kScaleAttr, text.scale);
        return;
    }
    znVector rows[4];
    matrix.GetFrame(rows[1], rows[2], rows[3], rows[0]);
    const auto textIn = [&](bool doublePrecision) { return FrameText(rows, doublePrecision); };
    const FrameTexts text = textIn(precision);
    // A frame that six digits bend within the reader's tolerances comes back as a
    // rotation, however exactly each number is written: a sheared frame keeps its shear
    // only in double precision.
    NoteMatrix(matrix, [&](bool doublePrecision) {
        return textIn(doublePrecision).AsRead(doublePrecision, kind);
    });
    const char16_t* names[4] = {znKWF3::kOriginAttr, znKWF3::kXAxisAttr, znKWF3::kYAxisAttr,
                                znKWF3::kZAxisAttr};
    for (int i = 0; i < 4; ++i) {
        if (!text.rows[i].empty()) element->Set(names[i], text.rows[i]);
    }
}

// KWF3 writing: groups, their instances and transform attributes.
//
// A group is written in full under the first parent that reaches it, and as an instance
// naming that element's Id under every later one. A group under which no shell came to
// be written is taken out of the document again, and so are its instances: an empty
// Group would read back as a group the model did not have around the shells written.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "znError.h"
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

// A matrix decomposed into parts: scale (1 1 1 where it differs from 1 only by the
// decomposition's rounding), rotation axis and angle, translation.
struct Parts {
    znVector scale;
    znVector axis;
    double angle = 0.0;
    znVector translation;

    PartsTexts Text(bool doublePrecision) const {
        return PartsText(scale, axis, angle, translation, doublePrecision);
    }
};

// A number to fifteen significant digits, as the double nearest them.
double Fifteen(double value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    double read = value;
    std::from_chars(text, written.ptr, read);
    return read;
}

// The parts, each number to fifteen significant digits.
Parts Rounded(Parts parts) {
    for (int k = 0; k < 3; ++k) {
        parts.scale[k] = Fifteen(parts.scale[k]);
        parts.axis[k] = Fifteen(parts.axis[k]);
        parts.translation[k] = Fifteen(parts.translation[k]);
    }
    parts.angle = Fifteen(parts.angle);
    return parts;
}

bool Decomposed(const znMatrix& matrix, Parts& parts) {
    if (matrix.Decompose(parts.scale, parts.axis, parts.angle, parts.translation, nullptr,
                         kDecomposeTolerance, kDecomposeAngleTolerance) == 0)
        return false;
    // A scale computed as 0.9999999999999999, which double precision would write as it is,
    // is no scale.
    const znVector& s = parts.scale;
    if (std::fabs(s[0] - 1.0) < kScaleNoise && std::fabs(s[1] - 1.0) < kScaleNoise &&
        std::fabs(s[2] - 1.0) < kScaleNoise)
        parts.scale = znVector(1.0, 1.0, 1.0);
    return true;
}

// The parts as the reader makes them of their text, decomposed again; to fifteen digits
// where asked.
std::optional<PartsTexts> ReadAgain(const PartsTexts& text, int kind, bool fifteen) {
    Parts again;
    try {
        if (!Decomposed(text.AsRead(kind), again)) return std::nullopt;
    } catch (const znError&) {
        return std::nullopt;
    }
    if (fifteen) again = Rounded(again);
    return again.Text(true);
}

bool SameText(const PartsTexts& a, const PartsTexts& b) {
    return a.translation == b.translation && a.rotation == b.rotation && a.scale == b.scale;
}

// The double-precision parts to write of a matrix, so that the matrix a reader makes of
// them decomposes to them again and a group saved, opened and saved again keeps its
// digits. The matrix made of a decomposition's parts is off the one decomposed in its last
// bits, and its parts may be too: an angle of 0.5000000000000003 reads back as a turn of
// 0.5000000000000009, and a scale may creep down by two bits at every save. So, the first
// that comes back: the decomposition's own parts; the parts its parts to fifteen digits
// read back as; those parts to fifteen digits, which the reader's rounding does not move;
// else, of the parts that come round again as they are read back and decomposed, the
// first in the order of their texts, which the same round reached from any of them gives
// again. Each choice is one the matrix a reader of it makes chooses again. Null where
// none is found: the decomposition's own parts go out.
std::optional<PartsTexts> SettledParts(const znMatrix& matrix, int kind) {
    Parts parts;
    if (!Decomposed(matrix, parts)) return std::nullopt;
    const auto comesBack = [&](const PartsTexts& text, bool fifteen) {
        const std::optional<PartsTexts> again = ReadAgain(text, kind, fifteen);
        return again && SameText(*again, text);
    };
    const PartsTexts own = parts.Text(true);
    if (comesBack(own, false)) return own;
    const PartsTexts fifteen = Rounded(parts).Text(true);
    if (const std::optional<PartsTexts> read = ReadAgain(fifteen, kind, false);
        read && comesBack(*read, false))
        return read;
    if (comesBack(fifteen, true)) return fifteen;
    const auto key = [](const PartsTexts& t) { return t.translation + "|" + t.rotation + "|" + t.scale; };
    std::vector<PartsTexts> seen{own};
    for (int round = 0; round < 16; ++round) {
        const std::optional<PartsTexts> next = ReadAgain(seen.back(), kind, false);
        if (!next) return std::nullopt;
        const auto repeat = std::find_if(seen.begin(), seen.end(),
                                         [&](const PartsTexts& t) { return SameText(t, *next); });
        if (repeat != seen.end())
            return *std::min_element(repeat, seen.end(), [&](const PartsTexts& a, const PartsTexts& b) {
                return key(a) < key(b);
            });
        seen.push_back(*next);
    }
    return std::nullopt;
}

// The double-precision frame of a matrix where a reader makes the matrix itself of it,
// bit for bit: a frame that is no rotation within the reader's tolerance, which it takes
// as written.
std::optional<FrameTexts> ExactFrame(const znMatrix& matrix, int kind) {
    znVector rows[4];
    matrix.GetFrame(rows[1], rows[2], rows[3], rows[0]);
    const FrameTexts text = FrameText(rows, true);
    try {
        if (text.AsRead(true, kind).IsEqual(matrix, 0.0) != 0) return text;
    } catch (const znError&) {
    }
    return std::nullopt;
}

void SetFrame(znKWF3::OutElement* element, const FrameTexts& text) {
    const char16_t* names[4] = {znKWF3::kOriginAttr, znKWF3::kXAxisAttr, znKWF3::kYAxisAttr,
                                znKWF3::kZAxisAttr};
    for (int i = 0; i < 4; ++i) {
        if (!text.rows[i].empty()) element->Set(names[i], text.rows[i]);
    }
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

    for (znGroup* child : InRingOrder(group->GetChildGroups()))
        WriteGroup(child, element);
    for (znShell* shell : InRingOrder(group->GetShells())) {
        if (IsMarkedForWrite(shell)) WriteShell(shell, IsZentracShell(shell), element);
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
        PartsTexts text = textIn(precision);
        // Judged by the matrix the reader makes of the text: six digits of an angle that
        // the decomposition gives a little off may still turn exactly as the matrix does.
        NoteMatrix(matrix, [&](bool doublePrecision) {
            return doublePrecision == precision ? text.AsRead(kind)
                                                : textIn(doublePrecision).AsRead(kind);
        });
        if (precision) {
            if (const std::optional<PartsTexts> settled = SettledParts(matrix, kind)) {
                text = *settled;
            } else if (const std::optional<FrameTexts> frame = ExactFrame(matrix, kind)) {
                // Parts that no read gives back (a small turn of a scaled frame, whose axis
                // every decomposition moves): the frame, which reads back as the matrix.
                SetFrame(element, *frame);
                return;
            }
        }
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
    SetFrame(element, text);
}

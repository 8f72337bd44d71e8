#include "VlSFields.h"

#include <string>
#include <utility>

#include "VlDiagnostics.h"
#include "VlDuplicate.h"
#include "VlNode.h"
#include "VlNumbers.h"
#include "VlStream.h"
#include "VlText.h"
#include "VlTokenRead.h"

namespace {

// Whether count values follow the cursor; otherwise the class's report.
bool Enough(VlToken cursor, int count, const char* report) {
    if (vl_read::HasValues(cursor, static_cast<std::uint64_t>(count))) return true;
    VlReport(VlChannel::kError, report);
    return false;
}

int WriteNumbers(VlOutStream& stream, std::initializer_list<float> numbers, const char* tail) {
    std::string text;
    VlAppendNumbers(&text, numbers);
    text += tail;
    stream.Write(text);
    return 0;
}

}  // namespace

int VlReadBool(const char* word) {
    const std::string upper = VlStrUpper(word != nullptr ? word : "");
    if (upper == "TRUE") return kVlTrue;
    if (upper != "FALSE") VlReportf(VlChannel::kError, "Unknown VLBOOL specifier %s\n", upper.c_str());
    return kVlFalse;
}

int VlSFInt::Realize(VlRealizeContext&, VlToken& cursor) {
    if (!Enough(cursor, 1, "Error RealizeSFInt\n")) return 1;
    SetValue(vl_read::Int(cursor));
    return 0;
}

int VlSFInt::Print(VlOutStream& stream, VlIsTableSet*) const {
    std::string text;
    VlAppendInt(&text, value_);
    text += ' ';
    stream.Write(text);
    return 0;
}

int VlSFFloat::Realize(VlRealizeContext&, VlToken& cursor) {
    if (!Enough(cursor, 1, "Error RealizeSFFlaot\n")) return 1;
    SetValue(vl_read::Float(cursor));
    return 0;
}

int VlSFFloat::Print(VlOutStream& stream, VlIsTableSet*) const {
    return WriteNumbers(stream, {value_}, "");
}

int VlSFVec2f::Realize(VlRealizeContext&, VlToken& cursor) {
    if (!Enough(cursor, 2, "Error RealizeSFVec2f\n")) return 1;
    SetValue(VlVec2f(cursor));
    return 0;
}

int VlSFVec2f::Print(VlOutStream& stream, VlIsTableSet*) const {
    return WriteNumbers(stream, {value_.x, value_.y}, "");
}

int VlSFVec3f::Realize(VlRealizeContext&, VlToken& cursor) {
    if (!Enough(cursor, 3, "Error RealizeSFVec3f\n")) return 1;
    SetValue(VlVec3f(cursor));
    return 0;
}

int VlSFVec3f::Print(VlOutStream& stream, VlIsTableSet*) const {
    return WriteNumbers(stream, {value_.x, value_.y, value_.z}, "");
}

int VlSFRotation::Realize(VlRealizeContext&, VlToken& cursor) {
    if (!Enough(cursor, 4, "Error RealizeSFRotation\n")) return 1;
    SetValue(VlRotation(cursor));
    return 0;
}

int VlSFRotation::Print(VlOutStream& stream, VlIsTableSet*) const {
    return WriteNumbers(stream, {value_.axis.x, value_.axis.y, value_.axis.z, value_.angle}, "");
}

int VlSFString::Realize(VlRealizeContext&, VlToken& cursor) {
    if (!Enough(cursor, 1, "Error RealizeSFString\n")) return 1;
    SetValue(VlString(cursor));
    return 0;
}

int VlSFString::Print(VlOutStream& stream, VlIsTableSet*) const {
    std::string text;
    VlAppendQuoted(&text, value_.View(), true, stream.IsShiftJis());
    text += ' ';
    stream.Write(text);
    return 0;
}

int VlSFTime::Realize(VlRealizeContext&, VlToken& cursor) {
    if (!Enough(cursor, 1, "Error RealizeSFTime\n")) return 1;
    SetValue(vl_read::Float(cursor));
    return 0;
}

int VlSFTime::Print(VlOutStream& stream, VlIsTableSet*) const {
    return WriteNumbers(stream, {value_}, "");
}

int VlSFColor::Realize(VlRealizeContext&, VlToken& cursor) {
    if (!Enough(cursor, 3, "Error RealizeSFColor\n")) return 1;
    SetValue(VlCol(cursor));
    return 0;
}

int VlSFColor::Print(VlOutStream& stream, VlIsTableSet*) const {
    return WriteNumbers(stream, {value_.r, value_.g, value_.b}, " ");
}

int VlSFBool::Realize(VlRealizeContext&, VlToken& cursor) {
    if (!Enough(cursor, 1, "Error RealizeSFBool(2)\n")) return 1;
    cursor = vl_read::SkipCommas(cursor);
    const int value = VlReadBool(cursor.Text());
    cursor = cursor.Next();
    SetValue(value);
    return 0;
}

int VlSFBool::Print(VlOutStream& stream, VlIsTableSet*) const {
    stream.Write(value_ == kVlTrue ? "TRUE " : "FALSE ");
    return 0;
}

int VlSFImage::Realize(VlRealizeContext&, VlToken& cursor) {
    if (!Enough(cursor, 3, "Error RealizeSFImage\n")) return 1;
    SetValue(VlImage(cursor));
    return 0;
}

int VlSFImage::Print(VlOutStream& stream, VlIsTableSet* context) const {
    return value_.Print(stream, context);
}

VlSFNode::~VlSFNode() {
    ReleaseNodes();
}

int VlSFNode::Realize(VlRealizeContext& context, VlToken& cursor) {
    if (!Enough(cursor, 1, "Error RealizeSFNode\n")) return 1;
    cursor = vl_read::SkipCommas(cursor);
    SetValue(context.RealizeNode(cursor));
    return 0;
}

int VlSFNode::Print(VlOutStream& stream, VlIsTableSet* context) const {
    if (value_ == nullptr) {
        stream.Write("NULL ");
        return 0;
    }
    return value_->Write(stream, context);
}

VlDuplicateMap* VlSFNode::BuildDuplicateMap(VlDuplicateMap* map) {
    return value_ != nullptr ? value_->BuildDuplicateMap(map) : map;
}

int VlSFNode::ApplyDuplicate(VlDuplicateMap* map) {
    if (value_ == nullptr) return 0;
    // Counting is off while a copy is made: the pointer is replaced, not set.
    value_ = VlApplyDuplicateHeld(map, value_);
    return value_ != nullptr ? 0 : 1;
}

void VlSFNode::ReleaseNodes() {
    VlNode::Release(std::exchange(value_, nullptr));
}

void VlSFNode::AfterSet() {
    VlNode::AddRef(value_);
    VlNode::Release(std::exchange(remembered_, nullptr));
}

// The names of the Shell element of KWF3 documents and of its point lists and faces,
// shared by the shell reader and writer and by the readers and writers of a shell's
// other parts.
#pragma once

namespace znKWF3 {

// Elements.
inline constexpr char16_t kXYZElement[] = u"XYZ";
inline constexpr char16_t kUVElement[] = u"UV";
inline constexpr char16_t kFacesElement[] = u"Faces";
inline constexpr char16_t kFaceElement[] = u"Face";

// Attributes of Shell.
inline constexpr char16_t kTypeAttr[] = u"Type";
inline constexpr char16_t kRoundFactorAttr[] = u"ORnd";
inline constexpr char16_t kCreaseAngleAttr[] = u"creaseAngle";
inline constexpr char16_t kTessTypeAttr[] = u"tsType";
inline constexpr char16_t kDivNumAttr[] = u"divNum";
inline constexpr char16_t kDivTolAttr[] = u"divTol";
inline constexpr char16_t kVisibilityAttr[] = u"visibility";
inline constexpr char16_t kHiddenValue[] = u"false";

// Attributes of Face.
inline constexpr char16_t kIndexAttr[] = u"ix";
inline constexpr char16_t kTexIndexAttr[] = u"tx";
inline constexpr char16_t kNoGeometryAttr[] = u"NG";
inline constexpr char16_t kEachFaceAttr[] = u"eachFace";

// The Type names, by the shape element they stand for. A Zentrac shell is a polygon
// control mesh whose round factor is kept as a single value.
inline constexpr char16_t kPolygonType[] = u"SS_POLYGON";
inline constexpr char16_t kZentracType[] = u"SS_ZENTRAC";
inline constexpr char16_t kGregoryType[] = u"SS_GREGORY";
inline constexpr char16_t kSurfaceCompositeType[] = u"SS_COMPO";
inline constexpr char16_t kPolylineType[] = u"CS_POLYLN";
inline constexpr char16_t kBezierType[] = u"CS_BEZIER";
inline constexpr char16_t kCurveCompositeType[] = u"CS_COMPO";

// The tessellation modes 0 to 3 of tsType.
inline constexpr const char16_t* kTessTypes[] = {u"quick", u"default", u"adaptive", u"abstract"};

}  // namespace znKWF3

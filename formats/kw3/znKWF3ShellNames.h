// The names of the Shell element of KWF3 documents and of its point lists, faces, edges
// and vertices, shared by the shell reader and writer and by the readers and writers of a
// shell's other parts.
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

// How a face's texture is laid on it, on Faces (for its members) and on Face: the texture
// transform moves, turns and scales about center in the texture plane; the projection
// places a plane, sphere or cylinder by the coordinate-system attributes and prjType.
inline constexpr char16_t kTextureTransformElement[] = u"TextureTransform";
inline constexpr char16_t kTextureProjectionElement[] = u"TextureProjection";
inline constexpr char16_t kCenterAttr[] = u"center";

// Components: free-form geometry a Face (SfCmp) or an Edge (CvCmp) carries. P names
// points, the derivatives name extra points; t, u and v are interior parameters.
inline constexpr char16_t kSurfaceComponentElement[] = u"SfCmp";
inline constexpr char16_t kComponentPointsAttr[] = u"P";
inline constexpr char16_t kCurveParamsAttr[] = u"t";
inline constexpr char16_t kCurveTangentsAttr[] = u"dPdt";
inline constexpr char16_t kSurfaceUAttr[] = u"u";
inline constexpr char16_t kSurfaceVAttr[] = u"v";
inline constexpr char16_t kSurfaceDuAttr[] = u"dPdu";
inline constexpr char16_t kSurfaceDvAttr[] = u"dPdv";
inline constexpr char16_t kSurfaceDuvAttr[] = u"dPduv";

// Edges: Edges groups of Edge elements, with ix as for faces. vec names the XYZ entries
// of a cubic Bezier's end tangents; the three round factors are the edge's and those of
// its half-edges at the first and at the second ix vertex. CvCmp carries an interpolated
// curve.
inline constexpr char16_t kEdgesElement[] = u"Edges";
inline constexpr char16_t kEdgeElement[] = u"Edge";
inline constexpr char16_t kCurveComponentElement[] = u"CvCmp";
inline constexpr char16_t kTangentsAttr[] = u"vec";
inline constexpr char16_t kEdgeRoundAttr[] = u"WRnd";
inline constexpr char16_t kStartRoundAttr[] = u"SRnd";
inline constexpr char16_t kEndRoundAttr[] = u"ERnd";

// Vertices: Vertices groups of Vtx elements, with ix as for faces. Tmp marks a vertex
// the writer inserted to keep edges apart, whatever its value.
inline constexpr char16_t kVerticesElement[] = u"Vertices";
inline constexpr char16_t kVtxElement[] = u"Vtx";
inline constexpr char16_t kTemporaryAttr[] = u"Tmp";
inline constexpr char16_t kVertexRoundAttr[] = u"VRnd";

// The anchor of an element's hyperlink, on shells, groups, faces, edges and vertices.
inline constexpr char16_t kLinkPosAttr[] = u"linkPos";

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

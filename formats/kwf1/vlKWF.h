// KWF version 1 files: kernel shells as a VRML97 scene with marker nodes.
//
// Layout. Two root nodes: a Transform whose children are one shell Group per written
// shell placement, then, when every shell written is a polygon shell, the Switch
// "VUR_MATERIAL_GROUP" (whichChoice -1) holding one Box Shape per material. A shell Group
// holds a faces Group (one Shape per face with a surface: an IndexedFaceSet, convex FALSE,
// whose coordIndex lists the outer loop and then each hole, each ended by -1, over the
// one Coordinate of the Group) and a marker Switch (whichChoice -1) whose first choice's
// Text names the version and the shell kind ("KWF_VERSION_1" and "KWF_POLYGON",
// "KWF_ZENTRAC", "KWF_GREGORY" or "KWF_COMPO"). The other choices carry what faces cannot:
// surface-less faces, the round factors of edges, half-edges and vertices (in the
// Material of a line set), the end tangents of Bezier edges (extra points after the
// vertex points) and the vertices the writer inserted so that every edge is named by its
// two end vertices. Vertex points come sorted by position; every point is the kernel
// position times the model's scale, stored as the nearest float.
//
// Other VRML97 readers show such a file as plain faces. The writer (vlWriteKWFFile) and
// the reader of a file's bytes (vlReadKWFFile) are declared with the other VRML97-based
// formats in vlExchange.h.
#pragma once

#include "znArray.h"
#include "znVector.h"

class VlPartition;
class znFace;
class znModel;

// Reads the shells of a parsed KWF version 1 scene into model (null: a new model, given a
// history unless mode is 2) and returns the model. mode 1 rounds the Zentrac shells read,
// mode 2 rounds linked copies of them. The new shells go into one new group. Every failure
// is a znError with everything as before the call: znErrInvModel for mode 2 into a model
// with a history, znErrInvFormat for indices outside the points, a line marker between
// vertices no edge joins, a bad list of inserted vertices or a patch marker naming no face
// or points beyond the lists, znErrNoModule for spline edges and patches that need the
// surface module, which this level lacks. Names of a Shift_JIS scene are read as UTF-8. The
// partition's DEF names change (materials read are named after their table index).
znModel* vlReadKWFPartition(znModel* model, VlPartition& partition, int mode);

// The four control points a patch marker that lists none takes from its face: the corners
// (u, v) = (0, 0), (1, 0), (0, 1), (1, 1) of the surface the face's loops make, a plane
// even where they do not lie in one, appended to corners. False, with nothing appended,
// when the loops make no surface with data of its own, which is so only where the outer
// loop has no edge; the reader then passes the patch over. Every face a file's polygons
// build has an edge there.
bool vlKWFPatchCorners(znFace* face, znArray<znVector>& corners);

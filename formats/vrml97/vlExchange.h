// The readers and writers of the exchange formats built on the VRML97 library: KWF
// version 1 (".kwf") and plain VRML97 (".wrl"). The entry points (znFileKWF.h) read the
// file whole, plain or gzip, and hand its bytes to a reader; a writer builds the scene of
// the shells as a partition, and the entry point writes it and replaces the file.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "znArray.h"

class VlNode;
class VlPartition;
class znError;
class znModel;
class znShell;
struct znPlace;
struct znReadReport;

// ---- reading ------------------------------------------------------------------------------

// Whether the bytes begin with the VRML97 header line "#VRML V2.0 utf8" (the line may go
// on after a blank).
bool vlHasVrmlHeader(std::span<const char> bytes);
// Parses the bytes of a file (decompressed), path its location, into partition, as the
// readers of both formats do before they make anything. False, with the reason in report
// (when given), for bytes without the header line, a text cut short (an open bracket,
// brace or string), a text of which the parser could make no node at all, a point,
// normal, texture coordinate, colour, placement or Material number that is no finite
// float, and a coordIndex entry that the library does not read as the 32-bit integer it
// stands for ("nan", "1.5", "1e999", 2^31); the same for the numbers of ownFields, the
// fields ("field" or "Node.field") only the calling reader takes (the reason names its
// node, field and line); otherwise report gets the parser's count of skipped statements,
// what it stepped over by kind (noted as left out) and, as its reason, its first problem.
// The bytes are let go of (left empty) as soon as the parser holds its own copy, so that a
// large file is not held twice.
bool vlParseScene(VlPartition& partition, std::vector<char>& bytes, const char* path,
                  znReadReport* report, std::initializer_list<const char*> ownFields = {});

// Notes in report (znReadReport::NoteLeftOut) what of the scene a save over the file by the
// VRML97 export would lose, each node once however often it is used, by its VRML name. One
// table over every node type of VRML97 says where the import takes a node and the export
// writes it back: Groups, Transforms and Shapes among the roots and children, a Shape's
// Appearance with its Material and Image or Pixel texture, its IndexedFaceSet or
// IndexedLineSet with the Coordinate, Normal (made again from the faces) and
// TextureCoordinate. Every other node is named and not looked into (a Script, a sensor, a
// Viewpoint, a light, a Switch or LOD, a Color, a MovieTexture, a TextureTransform); so
// are an Anchor, Billboard, Collision and Inline, whose children are still looked into as
// the import takes them. A Shape or grouping node that kept refuses is named too (a Shape
// by the name of its geometry, or as "Shape" without one), and a field the export writes
// otherwise by "Node.field" ("IndexedFaceSet.ccw", "ImageTexture.url" past its first url);
// then the scene's routes as "ROUTE". What the parser stepped over vlParseScene notes
// already.
void vlNoteLeftOut(VlPartition& partition, znReadReport& report,
                   const std::function<bool(VlNode&)>& kept);

// What is wrong, in words for a user, when a reader's own checks of the file threw the
// error (told after the place of the failure, znReadRefusal.h); null for any other error.
const char* vlReadKWFReason(const znError& error);
const char* vlImportVRMLReason(const znError& error);

// The places of a scene's parts in a refusal (znReadPlace): a node (a VlNode) by its VRML
// name at the line of its class word, "IndexedFaceSet" at line 12; a field (a VlField) of
// its node, "field coordIndex of the IndexedFaceSet" at the node's line.
znPlace vlNodePlace(const void* node);
znPlace vlFieldPlace(const void* field);

// ---- KWF version 1 --------------------------------------------------------------------

// The file's bytes, path its location, read into model (null: a new model) in the read
// mode. The model read into, or null when the text is no scene (vlParseScene) or holds no
// shell group with a version marker; report, when given, is told why, or what the parser
// stepped over.
znModel* vlReadKWFFile(znModel* model, std::vector<char>& bytes, const char* path, int mode,
                       znReadReport* report = nullptr);
// The scene of a KWF version 1 file of the shells, all of the current model. The shells
// vlKWFWritesShell turns down are left out. classes, when given, holds each shell's
// vlKWFShellClass, worked out already (the save works it out once for its refusal, the
// scene and what it names as left out).
std::unique_ptr<VlPartition> vlWriteKWFFile(const znArray<znShell*>& shells);
std::unique_ptr<VlPartition> vlWriteKWFFile(const znArray<znShell*>& shells,
                                            const std::vector<int>& classes);
// Whether the KWF version 1 writer writes the shell: a polygon, Zentrac, Gregory or
// composite shell with a face that has a surface, whose boundary the kernel can classify
// (every edge beside such a face, no face without one of several loops), and whose sides
// the file's floats keep apart at each of its placements (vlWrittenApart). The format
// holds such faces and what marks them; a curve shell, or a shell without such a face,
// would read back as nothing, and one far out for its size as a shell without area.
bool vlKWFWritesShell(znShell* shell);
// The class of the boundary of a shell the writer writes (znSs::ClassifyBoundary: 0
// closed, 1 with a border, 2 with a junction), else -1.
int vlKWFShellClass(znShell* shell);

// ---- VRML97 -------------------------------------------------------------------------------

// The polygon and line geometry of a VRML97 scene read into model (null: a new model,
// given a history) as polygon and curve shells, with its grouping nodes as groups,
// Transforms as group matrices, DEF names as user ids, crease angles, materials and
// textures. Face shells are merged within tolerance unless mergeMode is 2 (0 merges with
// a second pass). The model read into, or null when the text is no scene (vlParseScene).
// A Transform whose placement cannot be inverted (a scale of 0 on an axis hides its
// subtree) is left out with everything below it. A failure of the kernel, and a scene
// that names points it does not have or non-finite ones, throws a znError with every model
// as it was. report, when given, is told why a text is no scene, or what the parser
// stepped over, the Shapes whose geometry makes no shell (no face or line set, or one
// without points), the Switches and LODs and the Transforms left out.
znModel* vlImportVRMLFile(znModel* model, std::vector<char>& bytes, const char* path,
                          double tolerance, int mergeMode, znReadReport* report = nullptr);

// The scene of the shells as tessellated VRML97: one Shape with its own points per face
// of a surface shell, one IndexedLineSet per edge of a curve shell, each shell once per
// placement. divisionCount and normals (1: written) go to the face meshes, as do the
// options below. A shell placement whose sides floats would not keep apart as placed goes
// out under a Transform of its own, its positions about the Transform's translation
// (vlWrittenOffset), in a model of scale 1. The model is as it was afterwards, also when a znError passes. The scene
// is for writing: each shell placement's Shapes are kept as their values and written one
// at a time, so a walk over its nodes meets the Groups, Materials and textures but no node
// of a Shape.
// classes, when given, holds each shell's vlExportShellClass, worked out already.
std::unique_ptr<VlPartition> vlExportVRMLFile(const znArray<znShell*>& shells, int divisionCount,
                                              int normals);
std::unique_ptr<VlPartition> vlExportVRMLFile(const znArray<znShell*>& shells, int divisionCount,
                                              int normals, const std::vector<int>& classes);
// Whether the export writes the shell: a surface or curve shell whose boundary the kernel
// can classify (a surface shell's every edge beside a face with a surface, a curve
// shell's faces of one loop each), a curve shell with an edge at least; in a model of
// another scale than 1, whose read scales the positions but not the Transforms, a surface
// shell only where its floats keep its sides apart as placed (vlWrittenApart). Others are
// left out.
bool vlExportWritesShell(znShell* shell);
// The class of the boundary of a shell the export writes (the ClassifyBoundary of its
// surface or curve shape), else -1.
int vlExportShellClass(znShell* shell);

// The export options, process-wide: solid (1: every face set drawn from both sides),
// the tessellation type and the division tolerance of the face meshes and edge polylines.
void vlSetExportSolid(int solid);
int vlGetExportSolid();
void vlSetExportTessType(int type);
int vlGetExportTessType();
void vlSetExportTolerance(double tolerance);
double vlGetExportTolerance();

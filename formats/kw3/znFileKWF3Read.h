// The KWF3 reader: one object per read, made and destroyed by znFileKWF3::Read.
//
// The driver (znFileKWF3Read.cpp) reads the file whole, parses it safely, finds the KWF3
// root and its precision and scale, takes or makes the model and runs the element passes
// over the root inside one history step of the model; then it brings the shells read
// into the target's scale, rounds the Zentrac shells as the read mode asks and closes
// the step. The element passes live in files of their own, one per group of elements:
// groups, instances and coordinate systems in znFileKWF3ReadGroups.cpp, shells and their
// faces in znFileKWF3ReadShell.cpp, the scene tables in znFileKWF3ReadScene.cpp. They read
// the document through the helpers of znKWF3Document.h and share what this object offers.
//
// A read that fails leaves everything as it was: the step is cancelled (a model without
// a history reads under a temporary one, so there is always a step to cancel), the scene
// tables and current camera, which no step records, are put back from a copy, as are the
// model's tolerance and scale, the previous current model is current again, and a model
// the read made is deleted. A passing exception therefore needs no care in the passes.
//
// While the passes run, the model read into is the world's current model and keeps a
// history (its own or the temporary one) with an open, cancellable step: changes go
// through the recorded operations, and every builder that asks whether the model has a
// history finds one.
#pragma once

#include <xercesc/dom/DOMElement.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "znArray.h"
#include "znModuleAccess.h"
#include "znReadReport.h"
#include "znVector.h"

namespace znKWF3 {
class Document;
}

class znEdge;
class znElem;
class znFace;
class znGroup;
class znMatrix;
class znModel;
class znPoint;
class znSceneAttrModule;
class znShell;

class znFileKWF3Read {
  public:
    // Groups nest no deeper than this below the root; a deeper document is refused.
    static constexpr int kMaxGroupDepth = 1000;

    znFileKWF3Read();
    ~znFileKWF3Read();
    znFileKWF3Read(const znFileKWF3Read&) = delete;
    znFileKWF3Read& operator=(const znFileKWF3Read&) = delete;

    // Reads path into model (null: a new model without a history, given one afterwards
    // unless the read mode is 2). mode bits 0-1 are the read mode, bits 2-3 the
    // name-conflict mode of the scene tables. Returns the model read into; newShells gets
    // the shells the read made (all shells of a model it made), plainOut 1 for a plain
    // and 0 for a gzip file, doubleOut 1 for a document in double precision. The outputs
    // are set only when the read succeeds.
    // znErrFileNoOpen, znErrFileNoRead, znErrNoMemory: the file (znReadFileBytes) or its
    // parse; znErrInvFormat: no KWF3 root, a scale that is not a positive number, or any
    // refusal of an element pass; znErrInvModel: read mode 2 into a model with a history.
    znModel* Read(znModel* model, const char* path, int mode, znArray<znShell*>* newShells,
                  int* plainOut, int* doubleOut);

    // ---- what the element passes share -----------------------------------------------

    znKWF3::Document& Document() const { return *document_; }
    // The model read into, current while the passes run.
    znModel* Model() const { return model_; }
    // Whether the read merges into a model that has something already. A target without
    // a shell and a group counts as none: the document's coordinate system, scale and
    // bound viewpoint are taken only without a target, and Open passes a new empty one.
    bool HasTarget() const { return hasTarget_; }
    // The file's path when a target was given, against which relative urls resolve;
    // empty otherwise.
    const std::string& BasePath() const { return basePath_; }
    // 0 to 3: 1 and 2 round the Zentrac shells read (2 beside a hidden control mesh).
    int ReadMode() const { return readMode_; }
    // 0, 4, 8 or 12: how the scene tables treat a name the model has already.
    int NameConflictMode() const { return nameConflictMode_; }
    bool DoublePrecision() const { return doublePrecision_; }
    // What the read stepped over: the Shell elements it left out, and the first one's
    // place and why as the reason. Shells stays -1: the entry point counts them.
    const znReadReport& Notes() const { return notes_; }

    // The bookkeeping attributes: the kernel id of the shell or group an element made, and
    // the table index of a scene-table element placed or resolved. 0 when absent.
    static int GetZnID(const xercesc::DOMElement* element);
    static int GetZnIX(const xercesc::DOMElement* element);
    static void SetZnID(xercesc::DOMElement* element, int id);
    static void SetZnIX(xercesc::DOMElement* element, int index);
    // The element's Id as the kernel element's user id, unless it begins with "_" (a
    // generated Id). Nothing without an Id.
    static void ReadId(const xercesc::DOMElement* element, znElem* kernelElement);
    // The material, texture and link indices of a group, shell, face, edge or vertex:
    // material and link when above 0; the texture when not 0, a negative index setting
    // the each-face flag (faces only).
    static void ApplySceneIndices(znElem* element, int material, int texture, int link);

    // Zentrac shells to round once the document is read (read modes 1 and 2). A mark lasts
    // for this read only; copies the rounding makes carry none.
    void MarkForRounding(const znShell* shell);
    bool IsMarkedForRounding(const znShell* shell) const;

    // One level of Group nesting for as long as it lives; znErrInvFormat past
    // kMaxGroupDepth, so that a document cannot nest its groups deeper than the stack.
    class GroupLevel {
      public:
        explicit GroupLevel(znFileKWF3Read& reader);
        ~GroupLevel() { --reader_.groupDepth_; }
        GroupLevel(const GroupLevel&) = delete;
        GroupLevel& operator=(const GroupLevel&) = delete;

      private:
        znFileKWF3Read& reader_;
    };

    // What the readers of one Shell element's children share. The shell reader empties it
    // at the start of every Shell.
    struct ShellState {
        // One point element per vertex point, by XYZ index: index i below its size names
        // the vertex that owns points[i], index i at or beyond it names extraPoints[i -
        // points.Size()].
        znArray<znPoint*> points;
        znArray<znVector> extraPoints;
        // XYZ indices of the vertices the Vertices element marks temporary.
        std::vector<int> tmpVertices;
        // The Face elements that carry NG.
        std::vector<const xercesc::DOMElement*> noGeometryFaces;
        // The index runs of the faces' loops, in the order of the document, and the ids of
        // the edges the Edges elements name, in theirs: the order the shell's rings take
        // once it is read.
        znArray<int> runs;
        std::vector<int> listedEdges;

        void Clear();
    };
    ShellState shellState;

    // ---- element passes ----------------------------------------------------------------
    // Each is called by the driver or by another pass; a refusal throws a znError.

    // Groups, instances, coordinate systems and transforms (znFileKWF3ReadGroups.cpp).
    // The CrdSys children of the root, only without a target.
    void ReadCoordSystems(xercesc::DOMElement* root);
    // The Group and Shell children of element (the root, or a Group without Ref that
    // first becomes a kernel group below parent).
    void ReadGroup(xercesc::DOMElement* element, znGroup* parent);
    // The Group instances (Ref), once every group is read.
    void ResolveGroupRefs(xercesc::DOMElement* root);
    // The transform attributes of element composed into matrix, which the caller sets to
    // the identity; with the projection flag also prjType into its kind.
    void ReadTransform(const xercesc::DOMElement* element, znMatrix& matrix, bool withProjection);

    // Shells (znFileKWF3ReadShell.cpp): the shell of a Shell element, or null when the
    // element names no kind or nothing was built; such an element is noted as left out.
    znShell* ReadShell(xercesc::DOMElement* shellElement);
    // The face the shell's builder made for the loop of ix (XYZ indices, loops ended by a
    // negative value) that starts at position, found through shellState's points among
    // the faces with a surface; null when no single face fits.
    znFace* FindLoopFace(const znArray<int>& ix, int position) const;
    // Whether the Face element carries NG, in the shell being read.
    bool IsNoGeometryFace(const xercesc::DOMElement* faceElement) const;

    // The parts of a shell read after it is built, through shellState's point elements
    // (znFileKWF3ReadShellParts.cpp): edges, vertices, and the per-face data of the Faces
    // (texture coordinates and indices, references, transforms, surface components).
    void ReadEdges(xercesc::DOMElement* shellElement, znShell* shell);
    void ReadVertices(xercesc::DOMElement* shellElement, znShell* shell);
    void ReadFaceAttributes(xercesc::DOMElement* shellElement, znShell* shell);
    // The interpolated curve of a CvCmp onto the edge that runs between the points start
    // and end (in ix order); the edge. znErrInvFormat for an index that names no extra
    // point; znErrNoModule from the curve libraries of this level (znFileKWF3ReadFaces.cpp).
    znEdge* ReadCurveComponent(const xercesc::DOMElement* component, znEdge* edge,
                               const znPoint* start, const znPoint* end);
    // The first TextureTransform child of parent composed into matrix (which callers give
    // as the identity), its center into centre when it has one; nothing without such a
    // child. znErrInvFormat for a scale of 0.
    static void ReadTextureTransform(const xercesc::DOMElement* parent, znMatrix& matrix,
                                     znVector& centre);
    // The first TextureProjection child of parent into matrix, prjType into its kind;
    // the kind. Without such a child the matrix is left as it is.
    int ReadTextureProjection(const xercesc::DOMElement* parent, znMatrix& matrix);
    // The polygon-mesh mode's reading of a polygon shell: one face per Faces group, each
    // holding the filled outlines of the group's faces, on a polygon-mesh shell. Null,
    // with nothing it made left in the model, when a Face needs a face of its own (an Id)
    // or a texture coordinate the mesh cannot hold (znFileKWF3ReadMesh.cpp).
    znShell* ReadPolygonMeshShell(xercesc::DOMElement* shellElement);

    // Scene tables and references (znFileKWF3ReadScene.cpp).
    void ReadMaterials(xercesc::DOMElement* root);
    void ReadTextures(xercesc::DOMElement* root);
    void ReadLinks(xercesc::DOMElement* root);
    void ReadEnvironment(xercesc::DOMElement* root);
    // The material, texture and link references among element's children for an element
    // of that kernel kind; 0 for none.
    void GetSceneRefs(const xercesc::DOMElement* element, int kind, int* material, int* texture,
                      int* link);
    // The linkPos of element onto the kernel element.
    void ReadLinkPos(const xercesc::DOMElement* element, znElem* kernelElement);

    // ---- tests -------------------------------------------------------------------------
    // Called with the name of each element pass ("ReadCoordSystems", "ReadMaterials",
    // "ReadTextures", "ReadLinks", "ReadEnvironment", "ReadGroup", "ResolveGroupRefs")
    // just before the driver runs it, while the model is current and its step open. Tests
    // use it to stand for passes that change the model or fail; null for none.
    using PassHook = std::function<void(znFileKWF3Read& reader, std::string_view pass)>;
    static void SetPassHook(PassHook hook);

  private:
    // What the scene-table passes keep between them for one read: the document's
    // binaries, listed once; the table elements come listed by the parse
    // (znFileKWF3ReadScene.cpp).
    struct SceneState;
    SceneState& Tables();

    void Pass(std::string_view name);
    void RunPasses(xercesc::DOMElement* root);
    // The shells made since the read began, from the ring's first shell.
    znArray<znShell*> ShellsRead() const;
    void Round(const znArray<znShell*>& shells);
    // Notes the Shell element as left out of the model, for why.
    void LeaveOut(const xercesc::DOMElement* shellElement, const char* why);

    std::unique_ptr<znKWF3::Document> document_;
    znModel* model_ = nullptr;
    bool hasTarget_ = false;
    std::string basePath_;
    int readMode_ = 0;
    int nameConflictMode_ = 0;
    bool doublePrecision_ = false;
    // The target's shell id counter before the read: shells above it are the read's.
    int shellCounter_ = 0;
    std::unordered_set<int> roundShells_;
    int groupDepth_ = 0;
    std::shared_ptr<SceneState> sceneState_;
    znReadReport notes_;
};

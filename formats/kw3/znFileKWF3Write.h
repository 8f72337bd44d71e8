// The KWF3 writer: one object per write, made and destroyed by znFileKWF3::Write.
//
// The driver (znFileKWF3Write.cpp) checks that the file's folder takes a new file, builds
// the document of a list of shells inside a history bracket that takes back every change
// the element writers make to the model (a mark inside a step that is open already, else
// a cancellable step, under a temporary history when the model has none), prints it
// piece by piece into the compressor (or a plain file when one is asked for), and only
// then replaces the file: a failed save keeps the old one. The element writers live in
// files of their own: groups and transforms in znFileKWF3WriteGroups.cpp, shells and
// their faces in znFileKWF3WriteShell.cpp, the scene tables in znFileKWF3WriteScene.cpp.
// They build the printer's tree (znKWF3Printer.h) with the format's names
// (znKWF3Document.h and the name headers) and share what this object offers: the Ids of
// what they write, the marks of what is to be written, and the lists below.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "znArray.h"
#include "znModuleAccess.h"
#include "znCountedPtr.h"
#include "znMatrix.h"
#include "znVector.h"
#include "znVertexNumbers.h"

namespace znKWF3 {
class OutDocument;
class OutElement;
}

class znAtIDHash;
class znEdge;
class znElem;
class znFace;
class znGroup;
class znModel;
class znSceneAttrModule;
class znShell;
class znVertex;

// An attribute whose text holds XYZ indices that change once a shell's extra points are
// merged: the element, the attribute's name (one of the format's) and its text as first
// written.
struct IndexAttributeText {
    znKWF3::OutElement* element = nullptr;
    const char16_t* name = nullptr;
    std::string text;
};

// One Faces, Edges or Vertices element being filled, with the scene keys its members
// share.
struct ElementGroupRec {
    znKWF3::OutElement* element = nullptr;
    int material = 0;
    int texture = 0;
    int link = 0;
    znMatrix textureTransform;
    znVector centre;
    // Its kind word is the projection's type.
    znMatrix projection;

    // Whether a member with these keys belongs here: faces compare all five (transforms
    // within 1e-9, centres within 1e-6, projections of one type), edges and vertices the
    // material and link indices only.
    bool Matches(const ElementGroupRec& keys, bool allKeys) const;
};

// The first record of records whose keys match, or null.
ElementGroupRec* FindElementGroup(std::vector<ElementGroupRec>& records,
                                  const ElementGroupRec& keys, bool allKeys);

class znFileKWF3Write {
  public:
    znFileKWF3Write();
    ~znFileKWF3Write();
    znFileKWF3Write(const znFileKWF3Write&) = delete;
    znFileKWF3Write& operator=(const znFileKWF3Write&) = delete;

    // Writes the shells, all of one model, to path: compressed unless plainFlag is set, in
    // the precision asked for (znFileKWF3::kSinglePrecision and the others). The model is
    // as before afterwards, also when the write fails, and so is the file unless the write
    // succeeds. znErrFileNoOpen when the folder takes no new file, znErrFileNoWrite when
    // the file cannot be written; an element writer's refusal passes.
    void Write(const znArray<znShell*>& shells, const char* path, int plainFlag, int precision);

    // Builds the document of the shells (non-empty, all of one model); precision as
    // Write. The model is as before afterwards.
    void BuildDocument(const znArray<znShell*>& shells, int precision);
    // The bytes of the built document, declared "UTF-8" when every name in it is plain
    // ASCII below "~", else in the XML environment's encoding.
    std::string PrintDocument() const;
    // The same handed to sink piece by piece; false when the sink stopped it.
    bool PrintDocument(const std::function<bool(std::string_view bytes)>& sink) const;
    const char* Encoding() const;

    // ---- what the element writers share -------------------------------------------------

    znKWF3::OutDocument& Document() const { return *document_; }
    znKWF3::OutElement* RootElement() const { return root_; }
    // The model written, current while the document is built.
    znModel* Model() const { return model_; }
    // Whether numbers are written in double precision, as BuildDocument decided.
    bool DoublePrecision() const { return doublePrecision_; }
    // Tells the writer of a position the document writes other than an XYZ point (a link
    // position, a translation, a viewpoint's or a light's position), or of another number
    // that places points (a transform's rotation, scale and frame axes, the model's
    // scale). While the precision is left to the positions, one that single precision
    // would not give back exactly ends the single-precision build, and the document is
    // built in double precision.
    void NotePosition(const znVector& position) const;
    void NoteNumber(double value) const;
    // Tells the writer of a transform's matrix and of asRead, the matrix the reader makes
    // of its text as written in either precision (true for double). While the precision
    // is left to the positions, a matrix that the single-precision text does not give back
    // bit for bit ends the single-precision build, unless double precision would give back
    // no more (a decomposition a little off both ways); a reader's refusal of the
    // single-precision text ends it too.
    void NoteMatrix(const znMatrix& matrix,
                    const std::function<znMatrix(bool doublePrecision)>& asRead) const;

    // Sets the Id of what element stands for, the thing of the kind (a table kind of the
    // Id hash, znAtIDHash::kLinkKind to kLightKind, or ZN_KIND_VERTEX, _EDGE, _FACE,
    // _SHELL, _GROUP) numbered number (a table index or
    // an element id): its name, made unique among the names of its kind in the document,
    // unless that is empty or all digits; then "_<prefix><number>" for tables, and for
    // shells and groups "_<prefix><n>", the n-th shell or group the document names (a read
    // gives them ids of its own and keeps no such name, so the next save numbers them as
    // this one), and nothing for vertices, edges and faces. Returns the Id written
    // (UTF-8), empty when none.
    std::string WriteId(int number, int kind, znKWF3::OutElement* element);
    // prefix and the next running number of the document (from 1): "_Bin1", "_Bin2".
    std::string MakeName(const char* prefix);

    // What is to be written, marked for this write only: the shells of the list and the
    // groups above them.
    bool IsMarkedForWrite(const znShell* shell) const;
    bool IsMarkedForWrite(const znGroup* group) const;
    // A group is written in full once; its other parents write an instance naming it.
    void SetWrittenInFull(const znGroup* group, znKWF3::OutElement* element);
    // The full Group element of a group, or null while it has none.
    znKWF3::OutElement* FullGroupElement(const znGroup* group) const;

    // The Id written for each entry of the material, texture and link tables, by index
    // (entry 0 unused), for the reference writers.
    std::vector<std::string> materialIds;
    std::vector<std::string> textureIds;
    std::vector<std::string> linkIds;

    // The per-shell state of the shell writer: each vertex's place among the vertex
    // points, the temporary attribute name marking the vertices it inserts, the number of
    // vertex points at the head of XYZ, the attributes to rewrite once the extra points
    // are merged, a curve shell's edges in the order they go out (OrderCurveEdges; empty
    // for the ring order) and the number of vertices the writer inserted.
    struct ShellState {
        znExchange::VertexNumbers vertexIndex;
        char tmpVertexAttr[16] = {};
        int vertexCount = 0;
        std::vector<IndexAttributeText> pendingIndexAttributes;
        std::vector<znEdge*> edgeOrder;
        int insertedVertices = 0;
    };
    ShellState shellState;

    // ---- element writers ---------------------------------------------------------------

    // Groups and transforms (znFileKWF3WriteGroups.cpp). A group marked for writing below
    // parent: in full the first time, as an instance afterwards.
    void WriteGroup(znGroup* group, znKWF3::OutElement* parent);
    // The transform attributes of matrix on element; nothing for the identity.
    void WriteTransform(znKWF3::OutElement* element, const znMatrix& matrix);

    // Shells (znFileKWF3WriteShell.cpp). 1 when a Shell element was appended to parent, 0
    // when the shell is not written.
    int WriteShell(znShell* shell, int zentrac, znKWF3::OutElement* parent);
    // 1 for a polygon or rounded shell whose round factor is in the Zentrac form.
    static int IsZentracShell(const znShell* shell);
    // Inserts vertices, marked under shellState.tmpVertexAttr, so that no edge of the
    // shell starts and ends at one vertex and no two edges join the same two vertices, as
    // a file names edges and loops by their vertices: two on an edge that closes on its
    // vertex, one on each of several edges between one pair (of a curve shell, the order
    // of its edges splits those), in a walk of the faces in the order the file lists them
    // (listed). Returns how many it inserted; the writer repeats it until none.
    int SplitAmbiguousEdges(znShell* shell, const std::vector<znFace*>& listed);
    // Puts a curve shell's edges, into shellState.edgeOrder, in an order in which every
    // vertex meets its edges as they turn round it, the order from which the reader builds
    // the shell's faces again: the edge ring's order where it is one, else the nearest to
    // it. Where the turns of some vertices ask for each other's edges first, an edge is
    // split by a marked vertex, and each of its pieces goes where its own end comes to it.
    void OrderCurveEdges(znShell* shell);
    // The vertex's XYZ index in the shell being written.
    int VertexIndex(const znVertex* vertex) const;
    // A position as XYZ takes it: on the 1e-6 grid (halves up) unless in double precision.
    znVector RoundVector(const znVector& v) const;
    // A point of the model (a vertex's, a Bezier tangent's) as XYZ takes it, noted as
    // NotePosition notes a position: the grid moving it is a loss too.
    znVector PointAsWritten(const znVector& v) const;

    // The parts of a shell written after its faces (znFileKWF3WriteShellParts.cpp): its
    // edges and vertices, and the surface component of a face whose surface is not its
    // own implicit one; each may append extra points to xyz, the shell's point list.
    void WriteEdges(znShell* shell, znKWF3::OutElement* shellElement, znArray<znVector>& xyz);
    void WriteVertices(znShell* shell, znKWF3::OutElement* shellElement,
                       znArray<znVector>& xyz);
    // The CvCmp of an edge whose curve is interpolated, below its Edge element.
    // znErrNoModule from the curve libraries of this level, which give no such data.
    void WriteCurveComponent(znEdge* edge, znKWF3::OutElement* edgeElement,
                             znArray<znVector>& xyz);
    void WriteSurfaceComponent(znFace* face, znKWF3::OutElement* faceElement,
                               znArray<znVector>& xyz);

    // Scene tables (znFileKWF3WriteScene.cpp): each appends its element to root only when
    // its table has entries; the viewpoints and lights go into Environment.
    void WriteMaterials(znKWF3::OutElement* root);
    void WriteTextures(znKWF3::OutElement* root);
    void WriteLinks(znKWF3::OutElement* root);
    void WriteViewpoints(znKWF3::OutElement* environment);
    void WriteLights(znKWF3::OutElement* environment);
    // References to table entries appended to parent (nothing for index 0), a face's
    // texture transform and projection (nothing for the identity), and the link position
    // of a kernel element on its element.
    void WriteMaterialRef(znKWF3::OutElement* parent, int index);
    void WriteTextureRef(znKWF3::OutElement* parent, int index);
    void WriteLinkRef(znKWF3::OutElement* parent, int index);
    void WriteTextureTransform(znKWF3::OutElement* parent, const znMatrix& matrix,
                               const znVector& centre);
    void WriteTextureProjection(znKWF3::OutElement* parent, const znMatrix& projection);
    void WriteLinkPos(const znElem* kernelElement, znKWF3::OutElement* element);
    // The bytes as a BASE64 Binary of the format in the document's Binaries (appended to
    // the root when the document has none yet), named by the next running name ("_Bin1"),
    // which referrer's attribute takes. Returns the name.
    std::string WriteBinary(znKWF3::OutElement* referrer, const char16_t* attribute,
                            const char16_t* format, const znArray<unsigned char>& bytes);

    // ---- tests -------------------------------------------------------------------------
    // Called with the name of each element writer ("WriteTransform", "WriteMaterials",
    // "WriteTextures", "WriteLinks", "WriteEnvironment", "WriteShell", "WriteGroup") each
    // time just before the driver runs it, while the model is current and the bracket is
    // open.
    // Tests use it to stand for writers that change the model or fail; null for none.
    using PassHook = std::function<void(znFileKWF3Write& writer, std::string_view pass)>;
    static void SetPassHook(PassHook hook);

  private:
    // Builds the document anew in the precision given; with stopAtLoss, a position that
    // single precision would not give back ends it (PositionLost).
    void Build(const znArray<znShell*>& shells, bool doublePrecision, bool stopAtLoss);
    void Pass(std::string_view name);
    void WriteRoot(const znArray<znShell*>& shells);
    void MarkForWrite(const znArray<znShell*>& shells);
    // The members of a group's set in the order of the model's rings.
    template <class T>
    std::vector<T*> InRingOrder(const znArray<T*>& members) const {
        std::vector<T*> out(members.Data(), members.Data() + members.Size());
        const auto place = [&](const T* x) {
            const auto found = ringPlace_.find(RingKey(x->Id(), std::is_same_v<T, znGroup>));
            return found != ringPlace_.end() ? found->second : 0;
        };
        std::stable_sort(out.begin(), out.end(),
                         [&](const T* a, const T* b) { return place(a) < place(b); });
        return out;
    }
    void RegisterNames();
    void Register(int kind, int number);
    bool HasCamerasOrLights() const;

    std::unique_ptr<znKWF3::OutDocument> document_;
    znKWF3::OutElement* root_ = nullptr;
    znModel* model_ = nullptr;
    bool doublePrecision_ = false;
    bool stopAtLoss_ = false;
    bool allAscii_ = true;
    int nextName_ = 1;
    // The shells and groups named so far.
    int shellsNamed_ = 0;
    int groupsNamed_ = 0;
    znAtDataPtr idHash_;
    std::unordered_set<int> writeShells_;
    std::unordered_set<int> writeGroups_;
    std::unordered_map<int, znKWF3::OutElement*> fullGroups_;
    // The place of each shell and group in the model's ring, by id: a group's members go
    // out in that order (a read makes them in the order of the document and runs its rings
    // so), not in the order of the group's sets, which their ids decide.
    std::unordered_map<std::int64_t, int> ringPlace_;
    static std::int64_t RingKey(int id, bool group) { return std::int64_t{id} * 2 + (group ? 1 : 0); }
};

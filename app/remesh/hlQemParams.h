// The per-element numbers of the quadric reduction: the quadric (A, b, c) and the type of
// every vertex and edge, the queue number and the collapse position of every edge, and the
// precision factors the user puts on regions and edges. They live in application
// attributes ('#'), which the history does not record: they stay until overwritten or
// until their element goes, and an undo does not bring back those of a killed element.
//
// A quadric is evaluated at x as x^T A x + 2 b^T x + c, A symmetric and kept as its upper
// triangle a00, a01, a02, a11, a12, a22.
#pragma once

#include "znError.h"
#include "znVector.h"

class znElem;

// A parameter the tools need is missing, is not of the form they wrote, or holds a type
// they do not know: the shell was never initialised, or its attributes were changed
// behind their back. The commands show the text and fail; the model stays as it was.
class hlErrParam : public znErrInvAttr {
  public:
    static constexpr const char* kUndefined = "Undifined Attr Character!";
    static constexpr const char* kImpossible = "Impossible Error in InitQEM";

    hlErrParam(const char* text, int line) : znErrInvAttr("hlQemParams", line), text_(text) {}
    const char* Text() const { return text_; }

  private:
    const char* text_;
};

// One parameter set, as the cost of a collapse adds them up, with the largest edge and
// vertex types added into it.
struct hlQuadric {
    double a[6] = {0, 0, 0, 0, 0, 0};
    double b[3] = {0, 0, 0};
    double c = 0.0;
    int maxEType = 0;
    int maxVType = 0;

    void Clear() { *this = hlQuadric(); }
    // Adds the other's A, b and c; the types are left alone.
    void AddParams(const hlQuadric& other);
    void Scale(double factor);
    // The full symmetric matrix of A.
    void FullA(double m[3][3]) const;
    double Evaluate(const znVector& x) const;
};

// The accessors every remeshing tool reads and writes the parameters through. Stateless.
class hlAttrAccessor {
  public:
    static constexpr const char* kEParaA = "E#ParaA";
    static constexpr const char* kEParaB = "E#ParaB";
    static constexpr const char* kEParaC = "E#ParaC";
    static constexpr const char* kEType = "E#Type";
    static constexpr const char* kEId = "E#ID";
    static constexpr const char* kEMinV = "E#MinV";
    static constexpr const char* kEPrecision = "E#Precision";
    static constexpr const char* kVParaA = "V#ParaA";
    static constexpr const char* kVParaB = "V#ParaB";
    static constexpr const char* kVParaC = "V#ParaC";
    static constexpr const char* kVType = "V#Type";
    static constexpr const char* kSPrecision = "S#Precision";

    // Edge types: collapsible inside, collapsible along the border, fixed, excluded from
    // the queue, never queued. Vertex types: free, fixed.
    enum EdgeType { kInterior = 0, kBorder = 1, kFixed = 2, kExcluded = 3, kUnqueued = 4 };
    enum VertexType { kFree = 0, kFixedVertex = 1 };

    // ---- readers: each throws hlErrParam (kUndefined) when the element has no value of
    // the name, or one of another kind or without the value asked for ----
    int GetIntAttr(const znElem* elem, const char* name) const;
    double GetRealAt(const znElem* elem, const char* name, int i) const;
    double GetRealAttr(const znElem* elem, const char* name) const { return GetRealAt(elem, name, 0); }
    znVector GetVectorAttr(const znElem* elem, const char* name) const;
    // The int, which must be an edge type 0 to 4 (else hlErrParam kImpossible).
    int GetEType(const znElem* elem, const char* name) const;
    // The int, which must be a vertex type 0 or 1 (else hlErrParam kImpossible).
    int GetVType(const znElem* elem, const char* name) const;
    bool HasAttr(const znElem* elem, const char* name) const;

    // ---- writers: a new value when the element has none of the name; otherwise the
    // values overwrite the stored ones from the first on, so that the next read returns
    // them. A stored value of another kind is replaced. ----
    void SetIntAttr(znElem* elem, const char* name, int value) const;
    void SetRealAttr(znElem* elem, const char* name, double value) const { SetRealsAttr(elem, name, &value, 1); }
    void SetRealsAttr(znElem* elem, const char* name, const double* values, int n) const;
    void SetVectorAttr(znElem* elem, const char* name, const znVector& value) const;

    // ---- parameter sets ----
    hlQuadric EdgeParams(const znElem* edge) const;
    hlQuadric VertexParams(const znElem* vertex) const;
    void SetEdgeParams(znElem* edge, const hlQuadric& q) const;
    void SetVertexParams(znElem* vertex, const hlQuadric& q) const;
    // e's quadric becomes the sum of e's and f's, e's type the larger of the two.
    void AddEdgeParams(znElem* e, const znElem* f) const;
    // The same for two vertices.
    void AddVertexParams(znElem* v, const znElem* w) const;
    // v's quadric becomes the sum of v's and e's; v's type is left alone.
    void AddEdgeToVertexParams(znElem* v, const znElem* e) const;
    // Adds the edge's or the vertex's quadric into q and raises q's type of that kind.
    void AccumEdgeParams(hlQuadric& q, const znElem* edge) const;
    void AccumVertexParams(hlQuadric& q, const znElem* vertex) const;
};

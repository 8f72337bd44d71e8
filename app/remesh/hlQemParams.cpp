#include "hlQemParams.h"

#include <algorithm>

#include "znAtValues.h"
#include "znElem.h"

namespace {

// Value kinds of the kernel's attribute values.
constexpr int kInts = 1;
constexpr int kReals = 2;
constexpr int kVectors = 3;

// The value of the name when it is of the kind and holds at least `count` values.
znAtDataPtr Readable(const znElem* elem, const char* name, int kind, int count, int line) {
    znAtDataPtr value = elem != nullptr ? elem->GetAttr(name) : znAtDataPtr();
    if (!value || value->ValueType() != kind || value->Count() < count || value->Data() == nullptr)
        throw hlErrParam(hlErrParam::kUndefined, line);
    return value;
}

template <class Value>
void Write(znElem* elem, const char* name, int kind, const void* values, int n) {
    znAtDataPtr fresh(new Value(name));
    fresh->SetValues(values, n);
    int stored = -1;
    {
        // No handle of ours may outlive the look: the change would take the stored value
        // for a shared one and put a copy in its place.
        const znAtDataPtr value = elem->GetAttr(name);
        if (value && value->ValueType() == kind) stored = value->Count();
    }
    if (stored < 0) {
        elem->SetAttr(fresh.Get());
        return;
    }
    // Overwrite from the first value on, growing the stored value where it is short.
    elem->ReplaceAttr(fresh.Get(), 0, std::max(0, n - stored));
}

}  // namespace

// ---- hlQuadric ----------------------------------------------------------------------

void hlQuadric::AddParams(const hlQuadric& other) {
    for (int i = 0; i < 6; ++i) a[i] += other.a[i];
    for (int i = 0; i < 3; ++i) b[i] += other.b[i];
    c += other.c;
}

void hlQuadric::Scale(double factor) {
    for (double& x : a) x *= factor;
    for (double& x : b) x *= factor;
    c *= factor;
}

void hlQuadric::FullA(double m[3][3]) const {
    m[0][0] = a[0];
    m[0][1] = m[1][0] = a[1];
    m[0][2] = m[2][0] = a[2];
    m[1][1] = a[3];
    m[1][2] = m[2][1] = a[4];
    m[2][2] = a[5];
}

double hlQuadric::Evaluate(const znVector& x) const {
    double m[3][3];
    FullA(m);
    double xAx = 0.0;
    for (int i = 0; i < 3; ++i) {
        double row = 0.0;
        for (int j = 0; j < 3; ++j) row += m[i][j] * x[j];
        xAx += x[i] * row;
    }
    return xAx + 2.0 * (b[0] * x[0] + b[1] * x[1] + b[2] * x[2]) + c;
}

// ---- readers ------------------------------------------------------------------------

int hlAttrAccessor::GetIntAttr(const znElem* elem, const char* name) const {
    const znAtDataPtr value = Readable(elem, name, kInts, 1, 101);
    return static_cast<const int*>(value->Data())[0];
}

double hlAttrAccessor::GetRealAt(const znElem* elem, const char* name, int i) const {
    if (i < 0) throw hlErrParam(hlErrParam::kUndefined, 102);
    const znAtDataPtr value = Readable(elem, name, kReals, i + 1, 103);
    return static_cast<const double*>(value->Data())[i];
}

znVector hlAttrAccessor::GetVectorAttr(const znElem* elem, const char* name) const {
    const znAtDataPtr value = Readable(elem, name, kVectors, 1, 104);
    return static_cast<const znVector*>(value->Data())[0];
}

int hlAttrAccessor::GetEType(const znElem* elem, const char* name) const {
    const int type = GetIntAttr(elem, name);
    if (type < kInterior || type > kUnqueued) throw hlErrParam(hlErrParam::kImpossible, 105);
    return type;
}

int hlAttrAccessor::GetVType(const znElem* elem, const char* name) const {
    const int type = GetIntAttr(elem, name);
    if (type != kFree && type != kFixedVertex) throw hlErrParam(hlErrParam::kImpossible, 106);
    return type;
}

bool hlAttrAccessor::HasAttr(const znElem* elem, const char* name) const {
    return elem != nullptr && static_cast<bool>(elem->GetAttr(name));
}

// ---- writers ------------------------------------------------------------------------

void hlAttrAccessor::SetIntAttr(znElem* elem, const char* name, int value) const {
    Write<znAtInt>(elem, name, kInts, &value, 1);
}

void hlAttrAccessor::SetRealsAttr(znElem* elem, const char* name, const double* values, int n) const {
    Write<znAtReal>(elem, name, kReals, values, n);
}

void hlAttrAccessor::SetVectorAttr(znElem* elem, const char* name, const znVector& value) const {
    Write<znAtVector>(elem, name, kVectors, &value, 1);
}

// ---- parameter sets -----------------------------------------------------------------

namespace {

struct ParamNames {
    const char* a;
    const char* b;
    const char* c;
    const char* type;
};

constexpr ParamNames kEdgeNames = {hlAttrAccessor::kEParaA, hlAttrAccessor::kEParaB, hlAttrAccessor::kEParaC,
                                   hlAttrAccessor::kEType};
constexpr ParamNames kVertexNames = {hlAttrAccessor::kVParaA, hlAttrAccessor::kVParaB, hlAttrAccessor::kVParaC,
                                     hlAttrAccessor::kVType};

hlQuadric ReadParams(const hlAttrAccessor& at, const znElem* elem, const ParamNames& names) {
    hlQuadric q;
    const znAtDataPtr a = Readable(elem, names.a, kReals, 6, 107);
    const znAtDataPtr b = Readable(elem, names.b, kReals, 3, 108);
    std::copy_n(static_cast<const double*>(a->Data()), 6, q.a);
    std::copy_n(static_cast<const double*>(b->Data()), 3, q.b);
    q.c = at.GetRealAttr(elem, names.c);
    return q;
}

void WriteParams(const hlAttrAccessor& at, znElem* elem, const ParamNames& names, const hlQuadric& q) {
    at.SetRealsAttr(elem, names.a, q.a, 6);
    at.SetRealsAttr(elem, names.b, q.b, 3);
    at.SetRealAttr(elem, names.c, q.c);
}

}  // namespace

hlQuadric hlAttrAccessor::EdgeParams(const znElem* edge) const {
    hlQuadric q = ReadParams(*this, edge, kEdgeNames);
    q.maxEType = GetEType(edge, kEType);
    return q;
}

hlQuadric hlAttrAccessor::VertexParams(const znElem* vertex) const {
    hlQuadric q = ReadParams(*this, vertex, kVertexNames);
    q.maxVType = GetVType(vertex, kVType);
    return q;
}

void hlAttrAccessor::SetEdgeParams(znElem* edge, const hlQuadric& q) const { WriteParams(*this, edge, kEdgeNames, q); }

void hlAttrAccessor::SetVertexParams(znElem* vertex, const hlQuadric& q) const {
    WriteParams(*this, vertex, kVertexNames, q);
}

void hlAttrAccessor::AddEdgeParams(znElem* e, const znElem* f) const {
    hlQuadric sum = EdgeParams(e);
    const hlQuadric other = EdgeParams(f);
    sum.AddParams(other);
    SetEdgeParams(e, sum);
    SetIntAttr(e, kEType, std::max(sum.maxEType, other.maxEType));
}

void hlAttrAccessor::AddVertexParams(znElem* v, const znElem* w) const {
    hlQuadric sum = VertexParams(v);
    const hlQuadric other = VertexParams(w);
    sum.AddParams(other);
    SetVertexParams(v, sum);
    SetIntAttr(v, kVType, std::max(sum.maxVType, other.maxVType));
}

void hlAttrAccessor::AddEdgeToVertexParams(znElem* v, const znElem* e) const {
    hlQuadric sum = ReadParams(*this, v, kVertexNames);
    sum.AddParams(ReadParams(*this, e, kEdgeNames));
    SetVertexParams(v, sum);
}

void hlAttrAccessor::AccumEdgeParams(hlQuadric& q, const znElem* edge) const {
    const hlQuadric e = EdgeParams(edge);
    q.AddParams(e);
    q.maxEType = std::max(q.maxEType, e.maxEType);
}

void hlAttrAccessor::AccumVertexParams(hlQuadric& q, const znElem* vertex) const {
    const hlQuadric v = VertexParams(vertex);
    q.AddParams(v);
    q.maxVType = std::max(q.maxVType, v.maxVType);
}

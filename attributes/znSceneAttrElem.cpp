// The scene-attribute module's accessors of the scene data that sits on single elements.
#include <cstdint>
#include <cstring>
#include <utility>

#include "znArray.h"
#include "znAtSceneElem.h"
#include "znAtValues.h"
#include "znEdge.h"
#include "znEps.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znShell.h"
#include "znVector.h"
#include "znWorld.h"

namespace {

constexpr const char* kLnkIdx = "_@LnkIdx";
constexpr const char* kLnkPos = "_@LnkPos";
constexpr const char* kMtlIdx = "_@MtlIdx";
constexpr const char* kTxtIdx = "F@TxtIdx";
constexpr const char* kTxtTrs = "F@TxtTrs";
constexpr const char* kTxtPrj = "F@TxtPrj";
constexpr const char* kTxtCrd = "H@TxtCrd";
constexpr const char* kVisOff = "_!VisOff";
constexpr const char* kUserID = "_@UserID";
constexpr const char* kCrsAng = "S@CrsAng";
constexpr const char* kTsMode = "S@TsMode";
constexpr const char* kCrdSys = "M@CrdSys";

constexpr std::uint32_t kEachFace = 0x80000000u;
constexpr std::uint32_t kTaken = 0x100000;
constexpr std::uint32_t kRefused = 0x200000;

constexpr double kMatrixTol = 1e-9;

// A new value of the class holding n values, stored recorded.
template <class Value, class T>
void Store(znElem* elem, const char* name, const T* values, int n) {
    znAtDataPtr v(new Value(name));
    v->SetValues(values, n);
    elem->SetAttr(v.Get());
}

// The first value of the attribute, or null.
template <class T>
const T* First(const znElem* elem, const char* name, znAtDataPtr& held) {
    held = elem->GetAttr(name);
    return held && held->Count() > 0 ? static_cast<const T*>(held->Data()) : nullptr;
}

template <class T>
const T* Take(znElem* elem, const char* name, znAtDataPtr& held) {
    held = elem->GetAttr(name);
    if (!held) return nullptr;
    elem->RemoveAttr(name);
    return held->Count() > 0 ? static_cast<const T*>(held->Data()) : nullptr;
}

int IndexOf(const std::int32_t* stored, int* eachFace) {
    const std::uint32_t word = stored != nullptr ? static_cast<std::uint32_t>(*stored) : 0;
    if (eachFace != nullptr) *eachFace = (word & kEachFace) != 0 ? 1 : 0;
    return static_cast<int>(word & ~kEachFace);
}

// The stored transform split into matrix and centre.
void SplitTransform(const znMatrix* stored, znMatrix& result, znVector* center) {
    result = stored != nullptr ? *stored : znMatrix();
    if (center != nullptr) *center = znVector(0, 0, 0);
    if (stored == nullptr) return;
    if (center != nullptr)
        *center = znVector(result.Element(0, 3), result.Element(1, 3), result.Element(2, 3));
    for (int i = 0; i < 3; ++i) result.Element(i, 3) = 0.0;
}

znMatrix NoProjection() {
    znMatrix m;
    m.SetKind(0);
    return m;
}

void TessOut(const std::int32_t* v, int* mode, int* divNum, double* divTol) {
    if (mode != nullptr) *mode = v[0];
    if (divNum != nullptr) *divNum = v[1];
    if (divTol != nullptr) std::memcpy(divTol, v + 2, sizeof(double));
}

// Whether the face shares the first face's mapping, read once for the region search.
struct Mapping {
    int index = 0;
    znMatrix projection;
    znMatrix transform;
    znVector center;

    Mapping(const znSceneAttrModule& m, const znFace* face) {
        int each = 0;
        index = m.GetTextureIndex(face, &each);
        m.GetTextureProjection(projection, face);
        m.GetTextureTransform(transform, face, &center);
    }

    bool Joins(const znSceneAttrModule& m, const znFace* g) const {
        int each = 0;
        if (m.GetTextureIndex(g, &each) != index || each != 0) return false;
        znMatrix p;
        m.GetTextureProjection(p, g);
        if (p.Kind() != projection.Kind()) return false;
        if (p.Kind() != 0 && !p.IsEqual(projection, kMatrixTol)) return false;
        znMatrix t;
        znVector c;
        m.GetTextureTransform(t, g, &c);
        return t.IsEqual(transform, kMatrixTol) && (c - center).IsZero(zn_Eps->DistTol());
    }
};

void StoreIndex(znElem* elem, const char* name, int index) {
    const std::int32_t v = index;
    Store<znAtIndex>(elem, name, &v, 1);
}

int ReadIndex(const znElem* elem, const char* name) {
    znAtDataPtr held;
    const std::int32_t* v = First<std::int32_t>(elem, name, held);
    return v != nullptr ? *v : 0;
}

}  // namespace

void znSceneAttrModule::SetLinkIndex(znElem* elem, int index) {
    StoreIndex(elem, kLnkIdx, index);
}

int znSceneAttrModule::GetLinkIndex(const znElem* elem) const {
    return ReadIndex(elem, kLnkIdx);
}

void znSceneAttrModule::SetMaterialIndex(znElem* elem, int index) {
    StoreIndex(elem, kMtlIdx, index);
}

int znSceneAttrModule::GetMaterialIndex(const znElem* elem) const {
    return ReadIndex(elem, kMtlIdx);
}

void znSceneAttrModule::SetLinkPos(znElem* elem, const znVector& pos) {
    Store<znAtLnkPos>(elem, kLnkPos, &pos, 1);
}

int znSceneAttrModule::GetLinkPos(const znElem* elem, znVector* out) const {
    znAtDataPtr held;
    const znVector* v = First<znVector>(elem, kLnkPos, held);
    if (v == nullptr) return 0;
    if (out != nullptr) *out = *v;
    return 1;
}

void znSceneAttrModule::SetTextureIndex(znFace* face, int index, int eachFace) {
    std::uint32_t word = static_cast<std::uint32_t>(index);
    if (eachFace != 0) word |= kEachFace;
    const auto v = static_cast<std::int32_t>(word);
    Store<znAtIndex>(face, kTxtIdx, &v, 1);
}

int znSceneAttrModule::GetTextureIndex(const znFace* face, int* eachFace) const {
    znAtDataPtr held;
    return IndexOf(First<std::int32_t>(face, kTxtIdx, held), eachFace);
}

int znSceneAttrModule::RemoveTextureIndex(znFace* face, int* eachFace) {
    znAtDataPtr held;
    return IndexOf(Take<std::int32_t>(face, kTxtIdx, held), eachFace);
}

void znSceneAttrModule::SetTextureTransform(znFace* face, const znMatrix& m,
                                            const znVector* center) {
    const bool noCenter = center == nullptr || center->IsZero(zn_Eps->DistTol());
    if (m.IsIdentity(kMatrixTol) && noCenter) {
        znMatrix unused;
        RemoveTextureTransform(unused, face, nullptr);
        return;
    }
    znMatrix stored = m;
    if (!noCenter) {
        for (int i = 0; i < 3; ++i) stored.Element(i, 3) = (*center)[i];
    }
    Store<znAtTxtTrs>(face, kTxtTrs, &stored, 1);
}

void znSceneAttrModule::GetTextureTransform(znMatrix& result, const znFace* face,
                                            znVector* center) const {
    znAtDataPtr held;
    SplitTransform(First<znMatrix>(face, kTxtTrs, held), result, center);
}

void znSceneAttrModule::RemoveTextureTransform(znMatrix& result, znFace* face, znVector* center) {
    znAtDataPtr held;
    SplitTransform(Take<znMatrix>(face, kTxtTrs, held), result, center);
}

void znSceneAttrModule::SetTextureProjection(znFace* face, const znMatrix& m) {
    if (m.Kind() == 0) {
        znMatrix unused;
        RemoveTextureProjection(unused, face);
        return;
    }
    Store<znAtTxtPrj>(face, kTxtPrj, &m, 1);
}

void znSceneAttrModule::GetTextureProjection(znMatrix& result, const znFace* face) const {
    znAtDataPtr held;
    const znMatrix* m = First<znMatrix>(face, kTxtPrj, held);
    result = m != nullptr ? *m : NoProjection();
}

void znSceneAttrModule::RemoveTextureProjection(znMatrix& result, znFace* face) {
    znAtDataPtr held;
    const znMatrix* m = Take<znMatrix>(face, kTxtPrj, held);
    result = m != nullptr ? *m : NoProjection();
}

void znSceneAttrModule::SetTexCoord(znHalfEdge* h, const znVector& uvw) {
    Store<znAtTxtCrd>(h, kTxtCrd, &uvw, 1);
}

void znSceneAttrModule::GetTexCoord(znVector& result, const znHalfEdge* h) const {
    znAtDataPtr held;
    const znVector* v = First<znVector>(h, kTxtCrd, held);
    result = v != nullptr ? *v : znVector(0, 0, 1);
}

void znSceneAttrModule::RemoveTexCoord(znVector& result, znHalfEdge* h) {
    znAtDataPtr held;
    const znVector* v = Take<znVector>(h, kTxtCrd, held);
    result = v != nullptr ? *v : znVector(0, 0, 1);
}

void znSceneAttrModule::GetTextureRegion(znArray<znFace*>& result, znFace* face) const {
    result.SetSize(0);
    int each = 0;
    if (face->Surface() == nullptr || GetTextureIndex(face, &each) <= 0) return;
    result.Append(face);
    if (each != 0) return;
    const Mapping mapping(*this, face);
    face->OrFlags(kTaken);
    znArray<znFace*> stack;
    znArray<znFace*> refused;
    stack.Append(face);
    while (stack.Size() > 0) {
        znFace* f = stack[stack.Size() - 1];
        stack.SetSize(stack.Size() - 1);
        for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
            znHalfEdge* first = l->FirstHalfEdge();
            znHalfEdge* h = first;
            do {
                if (h->Edge() == nullptr) break;
                znHalfEdge* m = h->Mate();
                znFace* g = m != nullptr ? m->Face() : nullptr;
                if (g != nullptr && g->Surface() != nullptr &&
                    (g->Flags() & (kTaken | kRefused)) == 0) {
                    if (mapping.Joins(*this, g)) {
                        g->OrFlags(kTaken);
                        result.Append(g);
                        stack.Append(g);
                    } else {
                        g->OrFlags(kRefused);
                        refused.Append(g);
                    }
                }
                h = h->Next();
            } while (h != first);
        }
    }
    for (int i = 0; i < result.Size(); ++i) result[i]->ClearFlags(kTaken);
    for (int i = 0; i < refused.Size(); ++i) refused[i]->ClearFlags(kRefused);
}

void znSceneAttrModule::SetVisibilityOff(znElem* elem, int hidden) {
    if (hidden == 0) {
        RemoveVisibilityOff(elem);
        return;
    }
    const bool had = static_cast<bool>(elem->GetAttr(kVisOff));
    znAtDataPtr v(new znAtInt(kVisOff));
    elem->SetAttr(v.Get());
    if (!had) elem->OrFlags(reserved_ << 16);
}

int znSceneAttrModule::RemoveVisibilityOff(znElem* elem) {
    if (!elem->RemoveAttr(kVisOff)) return 0;
    elem->OrFlags(reserved_ << 16);
    return 1;
}

int znSceneAttrModule::GetVisibilityOff(const znElem* elem) const {
    return elem->GetAttr(kVisOff) ? 1 : 0;
}

void znSceneAttrModule::SetUserID(znElem* elem, const char* text) {
    znAtDataPtr current = elem->GetAttr(kUserID);
    if (text == nullptr && !current) return;
    if (text != nullptr && current) {
        const auto n = static_cast<int>(std::strlen(text)) + 1;
        if (current->Count() == n && std::memcmp(current->Data(), text, n) == 0) return;
    }
    znAtDataPtr removed;
    if (current) {
        current = znAtDataPtr();
        removed = elem->RemoveAttr(kUserID);
    }
    if (text == nullptr) return;
    // Reused only while this handle alone holds it: a value held elsewhere (a history
    // record, another element) never changes in place.
    znAtDataPtr value = removed.RefCnt() == 1 ? std::move(removed) : znAtDataPtr();
    if (!value) value = znAtDataPtr(new znAtUserID(kUserID));
    value->SetValues(text, static_cast<int>(std::strlen(text)) + 1);
    elem->SetAttr(value.Get());
}

const char* znSceneAttrModule::GetUserID(const znElem* elem) const {
    // The element keeps holding the value after this handle goes.
    const znAtDataPtr v = elem->GetAttr(kUserID);
    return v && v->Count() > 0 ? static_cast<const char*>(v->Data()) : nullptr;
}

void znSceneAttrModule::SetCreaseAngle(znShell* shell, double angle) {
    if (angle == 0.0) {
        RemoveCreaseAngle(shell);
        return;
    }
    Store<znAtCrsAng>(shell, kCrsAng, &angle, 1);
}

double znSceneAttrModule::GetCreaseAngle(const znShell* shell) const {
    znAtDataPtr held;
    const double* v = First<double>(shell, kCrsAng, held);
    return v != nullptr ? *v : 0.0;
}

double znSceneAttrModule::RemoveCreaseAngle(znShell* shell) {
    znAtDataPtr held;
    const double* v = Take<double>(shell, kCrsAng, held);
    return v != nullptr ? *v : 0.0;
}

void znSceneAttrModule::SetTessMode(znShell* shell, int mode, int divNum, double divTol) {
    if (mode == -1 && divNum < 0 && !(divTol >= 0.0)) {
        RemoveTessMode(shell, nullptr, nullptr, nullptr);
        return;
    }
    std::int32_t v[4] = {mode, divNum, 0, 0};
    std::memcpy(v + 2, &divTol, sizeof(double));
    Store<znAtTsMode>(shell, kTsMode, v, 4);
}

int znSceneAttrModule::GetTessMode(const znShell* shell, int* mode, int* divNum,
                                   double* divTol) const {
    znAtDataPtr held;
    const std::int32_t* v = First<std::int32_t>(shell, kTsMode, held);
    if (v == nullptr || held->Count() < 4) return 0;
    TessOut(v, mode, divNum, divTol);
    return 1;
}

int znSceneAttrModule::RemoveTessMode(znShell* shell, int* mode, int* divNum, double* divTol) {
    znAtDataPtr held;
    const std::int32_t* v = Take<std::int32_t>(shell, kTsMode, held);
    if (v == nullptr || held->Count() < 4) return 0;
    TessOut(v, mode, divNum, divTol);
    return 1;
}

void znSceneAttrModule::SetCoordSystem(const znMatrix& m, int givenIsInverse) {
    if (m.IsIdentity(kMatrixTol)) {
        znMatrix unused;
        RemoveCoordSystem(unused, 0);
        return;
    }
    znMatrix inverse = m;
    inverse.Inverse();
    const znMatrix pair[2] = {givenIsInverse != 0 ? inverse : m, givenIsInverse != 0 ? m : inverse};
    Store<znAtMatrix>(zn_World->CurrentModel(), kCrdSys, pair, 2);
}

void znSceneAttrModule::GetCoordSystem(znMatrix& result, int second) const {
    znAtDataPtr held;
    const znMatrix* v = First<znMatrix>(zn_World->CurrentModel(), kCrdSys, held);
    result = v != nullptr && held->Count() >= 2 ? v[second != 0 ? 1 : 0] : znMatrix();
}

void znSceneAttrModule::RemoveCoordSystem(znMatrix& result, int second) {
    znAtDataPtr held;
    const znMatrix* v = Take<znMatrix>(zn_World->CurrentModel(), kCrdSys, held);
    result = v != nullptr && held->Count() >= 2 ? v[second != 0 ? 1 : 0] : znMatrix();
}

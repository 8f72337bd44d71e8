// What the local edits share: the Euler module they change the model through, elements
// found again by id after changes that may have deleted them, int marks under temporary
// names, and the removal of what is left when a loop is down to one vertex.
#pragma once

#include <vector>

#include "znAtValues.h"
#include "znElHash.h"
#include "znElem.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znWorld.h"

namespace znSsOp0Edit {

// The element of that kind and id in the current model, or null when it is gone.
inline znElem* Find(int kind, int id) {
    if (id == 0) return nullptr;
    return zn_World->CurrentModel()->ElementTable()->Find(kind, id);
}

// An int value under a fresh temporary name: the one value marks every element it is set
// on. The marks are not recorded, so a cancelled step could not take them away: every
// element marked through Set, or by another routine under this name and handed to Watch,
// loses the mark when the Mark goes, however the operation ends. The elements are found
// again by id, since the operation may have deleted some of them.
class Mark {
  public:
    explicit Mark(const char* prefix = "_%") {
        char name[16];
        zn_World->MakeTempAttrName(prefix, name);
        value_ = znAtDataPtr(new znAtInt(name));
    }
    ~Mark() {
        for (const Marked& m : marked_) {
            if (znElem* e = Find(m.kind, m.id)) e->RemoveAttr(Name(), 0);
        }
    }
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;

    const char* Name() const { return value_->Name(); }
    void Set(znElem* e) {
        Watch(e);
        e->SetAttr(value_.Get(), 0);
    }
    void Watch(const znElem* e) { marked_.push_back({e->Type(), e->Id()}); }
    bool On(const znElem* e) const { return static_cast<bool>(e->GetAttr(Name())); }
    void Clear(znElem* e) const { e->RemoveAttr(Name(), 0); }

  private:
    struct Marked {
        int kind;
        int id;
    };
    znAtDataPtr value_;
    std::vector<Marked> marked_;
};

// A loop down to one bare vertex: an inner loop becomes a face of its own (and, cut off
// from the rest, a shell of its own); a face with that loop alone goes with what is left
// of its shell, which the kill refuses unless that is the vertex alone. 1 when the vertex
// went.
inline int DropBareVertexLoop(znLoop* loop) {
    znFace* face = loop->Face();
    if (face->OuterLoop() != loop) {
        Euler().Mfkrh(loop);
        face = loop->Face();
    }
    if (face->LoopRing()->Next() != nullptr) return 0;
    if (face->Surface() != nullptr) Euler().DetachSurface(face);
    Euler().KillSs(loop->FirstHalfEdge(), nullptr, nullptr, nullptr);
    return 1;
}

}  // namespace znSsOp0Edit

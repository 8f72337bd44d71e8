#include "ktSceneChanges.h"

#include <algorithm>

#include "znChangeWatch.h"
#include "znElem.h"
#include "znGeomElem.h"

namespace {

// The one watch the scenes share. It is the kernel's watch while a scene lives; a check
// that installs its own for a while (the read of a history) puts it back after.
class SceneWatch final : public znChangeWatch {
  public:
    void Attach(ktSceneChanges* sink) {
        if (sinks_.empty()) {
            previous_ = zn_ChangeWatch;
            zn_ChangeWatch = this;
        }
        sinks_.push_back(sink);
    }
    void Detach(ktSceneChanges* sink) {
        sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
        if (sinks_.empty() && zn_ChangeWatch == this) zn_ChangeWatch = previous_;
    }
    // False when another watch holds the kernel's place; an empty place is taken back, the
    // changes made meanwhile being unknown.
    bool InPlace() {
        if (zn_ChangeWatch == this) return true;
        if (zn_ChangeWatch == nullptr && !sinks_.empty()) zn_ChangeWatch = this;
        return false;
    }

    void Changing(const znElem& elem) override {
        // An element of no table (a copy, a curve made to be sampled) is no model's.
        const int id = elem.Id();
        if (id <= 0 || drawing_ > 0) return;
        const int kind = elem.Type();
        // An owned curve or surface follows its vertices, whose changes come on their own;
        // its data is made for each use and dropped after, which changes nothing.
        if ((kind == ZN_KIND_CURVE || kind == ZN_KIND_SURFACE) && static_cast<const znGeomElem&>(elem).IsOwned() != 0)
            return;
        for (ktSceneChanges* s : sinks_) s->Add(elem, kind, id);
    }
    void Entering(const znElHash&, const znElem& elem, int kind, int id) override {
        if (drawing_ > 0) return;
        for (ktSceneChanges* s : sinks_) s->Add(elem, kind, id);
    }
    void Leaving(const znElHash&, const znElem& elem) override {
        if (drawing_ > 0) return;
        const int kind = elem.Type();
        for (ktSceneChanges* s : sinks_) {
            s->Add(elem, kind, elem.Id());
            s->AddLeft(elem, kind);
        }
    }
    void Trading(const znElHash&, const znElem& a, const znElem& b) override {
        if (drawing_ > 0) return;
        // Each takes the other's id: noted under both, the note that names the element as
        // it ends up is among them.
        for (ktSceneChanges* s : sinks_) {
            s->Add(a, a.Type(), a.Id());
            s->Add(a, a.Type(), b.Id());
            s->Add(b, b.Type(), b.Id());
            s->Add(b, b.Type(), a.Id());
        }
    }

    // Drawing reads the model, yet sampling an edge's curve relinks the ring of the
    // curves on its data and puts it back as it was: nothing a frame does is a change.
    int drawing_ = 0;

  private:
    std::vector<ktSceneChanges*> sinks_;
    znChangeWatch* previous_ = nullptr;
};

SceneWatch& Watch() {
    static SceneWatch watch;
    return watch;
}

}  // namespace

ktSceneChanges::ktSceneChanges() { Watch().Attach(this); }

ktSceneChanges::~ktSceneChanges() { Watch().Detach(this); }

bool ktSceneChanges::Complete() const { return Watch().InPlace() && !overflow_; }

void ktSceneChanges::Clear() {
    // A large batch gives its memory back: what an edit holds is in proportion to it.
    if (notes_.capacity() > 4096) std::vector<Note>().swap(notes_);
    if (left_.capacity() > 4096) std::vector<Note>().swap(left_);
    notes_.clear();
    left_.clear();
    overflow_ = !Watch().InPlace();
}

void ktSceneChanges::Add(const znElem& elem, int kind, int id) {
    if (overflow_) return;
    if (notes_.size() >= kMostNotes) {
        overflow_ = true;
        return;
    }
    notes_.push_back({&elem, kind, id});
}

ktSceneChanges::DrawingScope::DrawingScope() { ++Watch().drawing_; }

ktSceneChanges::DrawingScope::~DrawingScope() { --Watch().drawing_; }

void ktSceneChanges::AddLeft(const znElem& elem, int kind) {
    if (overflow_) return;
    left_.push_back({&elem, kind, elem.Id()});
}

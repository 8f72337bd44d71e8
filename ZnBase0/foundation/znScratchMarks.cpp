#include "znScratchMarks.h"

#include "znAtData.h"
#include "znElem.h"
#include "znError.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// An element met twice, or whose mark the routine took off itself, has nothing left to
// take; a mark that cannot be taken off must not stop the others going.
void TakeOffQuietly(znElem* e, const char* name) {
    try {
        e->RemoveAttr(name, 0);
    } catch (const znError&) {
    }
}

}  // namespace

znScratchMarks::znScratchMarks(const char* prefix) {
    zn_World->MakeTempAttrName(prefix, name_);
}

znScratchMarks::~znScratchMarks() {
    for (znElem* e : watched_)
        TakeOffQuietly(e, name_);
}

znScratchAttrScope::znScratchAttrScope(znShell* shell, std::initializer_list<const char*> names)
    : shell_(shell), names_(names.begin(), names.end()) {}

znScratchAttrScope::znScratchAttrScope(std::span<znVertex* const> vertices,
                                       std::initializer_list<const char*> names)
    : vertices_(vertices), names_(names.begin(), names.end()) {}

znScratchAttrScope::~znScratchAttrScope() {
    if (shell_ != nullptr) {
        for (znVertex* v = shell_->VertexRing(); v != nullptr; v = v->Next())
            TakeOff(v);
    }
    for (znVertex* v : vertices_)
        TakeOff(v);
}

void znScratchAttrScope::TakeOff(znVertex* vertex) const {
    // Only a name the vertex holds: taking off an absent name of a recorded class would
    // still go through the history.
    for (const std::string& name : names_) {
        if (vertex->GetAttr(name.c_str())) TakeOffQuietly(vertex, name.c_str());
    }
}

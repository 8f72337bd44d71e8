// Picking: the scene's own drawing replayed in selection mode; the names pushed are
// element ids, resolved through the current model's element hash.
#include <GL/gl.h>

#include <algorithm>
#include <new>
#include <unordered_set>
#include <vector>

#include "ktScene.h"
#include "ktSceneChanges.h"
#include "znElHash.h"
#include "znFace.h"
#include "znError.h"
#include "znModel.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

constexpr int kBufferSize = 512;

struct Hit {
    unsigned key;
    znElem* elem;
    unsigned placement;
};

// The mean of two unsigned depths without overflow.
unsigned DepthKey(unsigned lo, unsigned hi) { return lo / 2 + hi / 2 + (lo & hi & 1u); }

}  // namespace

int ktScene::SetPickMatrix(int x, int y, int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    perspective_[1] = Aspect();
    // The pick rectangle, centred at the pixel, fills the clip volume.
    if (width > 0 && height > 0) {
        const double cx = x, cy = viewport_[3] - y;
        glTranslated((viewport_[2] - 2.0 * (cx - viewport_[0])) / width,
                     (viewport_[3] - 2.0 * (cy - viewport_[1])) / height, 0.0);
        glScaled(static_cast<double>(viewport_[2]) / width, static_cast<double>(viewport_[3]) / height, 1.0);
    }
    const Matrix m = ProjectionMatrix();
    glMultMatrixd(m.data());
    return 1;
}

znArray<znElem*>* ktScene::PickOnce(int kind, int x, int y, int width, int height,
                                    std::vector<unsigned>& buffer, int& hits) {
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    // Selection mode is left and the name stack emptied whatever the drawing throws.
    struct SelectGuard {
        int* hits;
        ~SelectGuard() { *hits = glRenderMode(GL_RENDER); }
    };
    {
        const SelectGuard guard{&hits};
        SetPickMatrix(x, y, width, height);
        SetModelView();
        glClearColor(static_cast<float>(backColor_[0]), static_cast<float>(backColor_[1]),
                     static_cast<float>(backColor_[2]), static_cast<float>(backColor_[3]));
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glInitNames();
        glPushName(0xFFFFFFFFu);
        switch (kind) {
            case 33:
                DrawVertices();
                break;
            case 36:
                DrawEdges();
                break;
            case 38:
            case 40:
                DrawFaces(1);
                break;
            default:
                break;
        }
        glPopName();
    }
    if (hits <= 0) return nullptr;

    const znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    const znElHash* table = model != nullptr ? model->ElementTable() : nullptr;
    if (table == nullptr) return nullptr;
    std::vector<Hit> entries;
    std::size_t at = 0;
    for (int h = 0; h < hits && at + 3 <= buffer.size(); ++h) {
        const unsigned count = buffer[at];
        const unsigned lo = buffer[at + 1], hi = buffer[at + 2];
        if (at + 3 + count > buffer.size()) break;
        const unsigned* names = &buffer[at + 3];
        at += 3 + count;
        // [-1, placement, kind, element]
        if (count != 4) continue;
        const unsigned placement = names[1];
        const int element = static_cast<int>(names[3]);
        const int recordKind = element == 0 ? 0 : static_cast<int>(names[2]);
        const int wanted = kind == 40 ? 38 : kind;
        if (recordKind != wanted) continue;
        znElem* elem = table->Find(recordKind, element);
        if (elem == nullptr) continue;
        if (kind == 40) {
            znElem* shell = elem->Type() == 38 ? static_cast<znElem*>(static_cast<znFace*>(elem)->Shell()) : nullptr;
            if (shell == nullptr) continue;
            if (std::none_of(entries.begin(), entries.end(), [&](const Hit& e) { return e.elem == shell; }))
                entries.push_back({DepthKey(lo, hi), shell, placement});
        } else {
            entries.push_back({DepthKey(lo, hi), elem, placement});
        }
    }
    if (entries.empty()) return nullptr;
    std::stable_sort(entries.begin(), entries.end(), [](const Hit& a, const Hit& b) { return a.key < b.key; });
    // An element drawn in several placements counts once, where it lies nearest.
    std::vector<std::pair<znElem*, unsigned>> nearest;
    std::unordered_set<const znElem*> listed;
    auto* list = new znArray<znElem*>();
    for (const Hit& e : entries) {
        if (!listed.insert(e.elem).second) continue;
        nearest.emplace_back(e.elem, e.placement);
        list->Append(e.elem);
    }
    RememberPlacements(nearest);
    return list;
}

znArray<znElem*>* ktScene::Pick(int kind, int x, int y, int width, int height) {
    const ktSceneChanges::DrawingScope drawing;
    // Picking draws faces without polygon offset; the switch comes back however it ends.
    struct OffsetGuard {
        OffsetGuard() { ktScene::polygonOffset = 0; }
        ~OffsetGuard() { ktScene::polygonOffset = 1; }
    } offsetGuard;
    // A change not painted yet must not be picked from the lists of the model before it;
    // the lists of unchanged shells are replayed, so the next paint compiles nothing twice.
    if (redrawPending_ != 0) rebuild_[0] = rebuild_[1] = rebuild_[2] = 1;
    try {
        std::vector<unsigned> buffer(kBufferSize);
        int hits = 0;
        znArray<znElem*>* list = PickOnce(kind, x, y, width, height, buffer, hits);
        if (hits >= 0) return list;
        // Overflow: never walk a partial buffer; draw again into room for every name.
        buffer.assign(static_cast<std::size_t>(NamesDrawn(kind)) * 7 + 16, 0u);
        list = PickOnce(kind, x, y, width, height, buffer, hits);
        if (hits >= 0) return list;
        delete list;
    } catch (const znError&) {
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

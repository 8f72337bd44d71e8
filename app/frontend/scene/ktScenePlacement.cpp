// Placements: a shell in groups keeps its points in its group's frame, and each path of
// groups up to a root puts it somewhere in the model. The scene draws it once per path,
// under that path's matrix, and picking tells which of them was hit.
#include <GL/gl.h>

#include "ktScene.h"
#include "znElem.h"
#include "znFace.h"
#include "znGroup.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"
#include "znEdge.h"

namespace {

// Far beyond any scene a file describes; a group graph with that many paths to a shell
// would otherwise keep drawing for ever.
constexpr std::size_t kMaxPlacements = 4096;

bool SamePath(const znArray<znGroup*>& a, const znArray<znGroup*>& b) {
    if (a.Size() != b.Size()) return false;
    for (int i = 0; i < a.Size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

double Determinant(const znMatrix& m) {
    return m.Element(0, 0) * (m.Element(1, 1) * m.Element(2, 2) - m.Element(1, 2) * m.Element(2, 1)) -
           m.Element(0, 1) * (m.Element(1, 0) * m.Element(2, 2) - m.Element(1, 2) * m.Element(2, 0)) +
           m.Element(0, 2) * (m.Element(1, 0) * m.Element(2, 1) - m.Element(1, 1) * m.Element(2, 0));
}

const znShell* OwnerShell(const znElem* elem) {
    if (elem == nullptr) return nullptr;
    switch (elem->Type()) {
        case 33:
            return static_cast<const znVertex*>(elem)->Shell();
        case 36:
            return static_cast<const znEdge*>(elem)->Shell();
        case 38:
            return static_cast<const znFace*>(elem)->Shell();
        case 40:
            return static_cast<const znShell*>(elem);
        default:
            return nullptr;
    }
}

// Under a placement: its matrix multiplied in; the normals kept unit under a scale, and
// the front faces kept in front under a mirror.
class PlacedMatrix {
  public:
    explicit PlacedMatrix(const znMatrix& m) : placed_(m.IsIdentity(0.0) == 0) {
        if (!placed_) return;
        glPushMatrix();
        // Row vectors times rows: the kernel's row-major values are GL's column-major
        // matrix for column vectors.
        glMultMatrixd(m.Data());
        normalize_ = glIsEnabled(GL_NORMALIZE) == GL_FALSE;
        if (normalize_) glEnable(GL_NORMALIZE);
        mirrored_ = Determinant(m) < 0.0;
        if (mirrored_) glFrontFace(GL_CW);
    }
    ~PlacedMatrix() {
        if (!placed_) return;
        if (mirrored_) glFrontFace(GL_CCW);
        if (normalize_) glDisable(GL_NORMALIZE);
        glPopMatrix();
    }
    PlacedMatrix(const PlacedMatrix&) = delete;
    PlacedMatrix& operator=(const PlacedMatrix&) = delete;

  private:
    bool placed_;
    bool normalize_ = false;
    bool mirrored_ = false;
};

}  // namespace

std::vector<ktPlacement> ktPlacements(const znShell* shell) {
    std::vector<ktPlacement> out;
    if (shell == nullptr) return out;
    znArray<znGroup*> path;
    ktPlacement first;
    shell->GetTransform(path, &first.matrix, &first.inverse);
    out.push_back(first);
    while (path.Size() > 0 && out.size() < kMaxPlacements) {
        znArray<znGroup*> next;
        ktPlacement p;
        shell->GetPathTransform(next, path, &p.matrix, &p.inverse);
        if (next.Size() == 0 || SamePath(next, path)) break;
        out.push_back(p);
        path = next;
    }
    return out;
}

std::vector<ktPlacement> ktScene::DrawnPlacements(const znShell* shell) {
    znShell* partner = nullptr;
    if (shell != nullptr && shell->Group() == nullptr && GetPairShell(shell, &partner) != 0 && partner != nullptr)
        return ktPlacements(partner);
    return ktPlacements(shell);
}

void ktScene::DrawPlaced(const std::vector<ktPlacement>& placements, bool named,
                         const std::function<void()>& draw) const {
    for (std::size_t k = 0; k < placements.size(); ++k) {
        if (named) glPushName(static_cast<GLuint>(k));
        {
            const PlacedMatrix placed(placements[k].matrix);
            draw();
        }
        if (named) glPopName();
    }
}

void ktScene::DrawPlacedElement(const znElem* elem, const std::function<void()>& draw) const {
    DrawPlaced(ktPlacements(OwnerShell(elem)), false, draw);
}

void ktScene::RememberPlacements(const std::vector<std::pair<znElem*, unsigned>>& hits) {
    // Ids are the model's own: another model starts afresh.
    const znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model != pickedModel_) pickedPlacement_.clear();
    pickedModel_ = model;
    std::map<int, unsigned> seen;
    for (const auto& [elem, placement] : hits) {
        const znShell* shell = OwnerShell(elem);
        if (shell != nullptr && seen.count(shell->Id()) == 0) seen[shell->Id()] = placement;
    }
    for (const auto& [id, placement] : seen) pickedPlacement_[id] = placement;
}

ktPlacement ktScene::ActivePlacement(const znElem* elem) const {
    const znShell* shell = OwnerShell(elem);
    const std::vector<ktPlacement> all = ktPlacements(shell);
    if (all.empty()) return ktPlacement();
    const bool sameModel = zn_World != nullptr && zn_World->CurrentModel() == pickedModel_;
    const auto it = shell != nullptr && sameModel ? pickedPlacement_.find(shell->Id()) : pickedPlacement_.end();
    if (it != pickedPlacement_.end() && it->second < all.size()) return all[it->second];
    return all.front();
}

// Placements: a shell in groups keeps its points in its group's frame, and each path of
// groups up to a root puts it somewhere in the model. The scene draws it once per path,
// under that path's matrix, and picking tells which of them was hit.
#include <GL/gl.h>

#include <algorithm>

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
// the front faces kept in front under a mirror. The points come relative to an anchor in
// the shell's coordinates and the view is loaded relative to the scene's origin: the
// matrix GL gets moves the anchor to where the placement puts it, less the origin, in
// double, so that its translation is as small as the distance between the two.
class PlacedMatrix {
  public:
    PlacedMatrix(const znMatrix& m, const znVector& anchor, const znVector& origin)
        : placed_(m.IsIdentity(0.0) == 0) {
        const double* a = m.Data();
        double g[16];
        std::copy(a, a + 16, g);
        for (int k = 0; k < 3; ++k)
            g[12 + k] = anchor[0] * a[k] + anchor[1] * a[4 + k] + anchor[2] * a[8 + k] + a[12 + k] - origin[k];
        moved_ = placed_ || g[12] != 0.0 || g[13] != 0.0 || g[14] != 0.0;
        if (!moved_) return;
        glPushMatrix();
        if (!placed_) {
            glTranslated(g[12], g[13], g[14]);
            return;
        }
        // Row vectors times rows: the kernel's row-major values are GL's column-major
        // matrix for column vectors.
        glMultMatrixd(g);
        normalize_ = glIsEnabled(GL_NORMALIZE) == GL_FALSE;
        if (normalize_) glEnable(GL_NORMALIZE);
        mirrored_ = Determinant(m) < 0.0;
        if (mirrored_) glFrontFace(GL_CW);
    }
    ~PlacedMatrix() {
        if (!moved_) return;
        if (mirrored_) glFrontFace(GL_CCW);
        if (normalize_) glDisable(GL_NORMALIZE);
        glPopMatrix();
    }
    PlacedMatrix(const PlacedMatrix&) = delete;
    PlacedMatrix& operator=(const PlacedMatrix&) = delete;

  private:
    bool placed_;
    bool moved_ = false;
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

void ktScene::DrawPlaced(const std::vector<ktPlacement>& placements, bool named, const znVector& anchor,
                         const std::function<void()>& draw) const {
    const znVector origin = Origin();
    for (std::size_t k = 0; k < placements.size(); ++k) {
        if (named) glPushName(static_cast<GLuint>(k));
        {
            const PlacedMatrix placed(placements[k].matrix, anchor, origin);
            draw();
        }
        if (named) glPopName();
    }
}

void ktScene::DrawPlacedElement(const znElem* elem, const std::function<void(const znVector&)>& draw) const {
    // Drawn once, not compiled: relative to the origin itself, as the shell sees it in each
    // placement, so the matrix GL gets moves next to nothing.
    const znVector origin = Origin();
    for (const ktPlacement& p : ktPlacements(OwnerShell(elem))) {
        const znVector anchor = origin.IsZero(0.0) != 0 ? znVector() : origin * p.inverse;
        DrawPlaced({p}, false, anchor, [&] { draw(anchor); });
    }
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

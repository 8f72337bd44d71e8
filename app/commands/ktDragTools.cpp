#include "ktDragTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "ktCommandText.h"
#include "ktScene.h"
#include "znAtData.h"
#include "znCsOp.h"
#include "znEps.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znSurface.h"
#include "znWorld.h"

namespace {

constexpr int kShift = 0x1;
constexpr int kKeyX = 0x4;
constexpr int kKeyY = 0x8;
constexpr int kKeyZ = 0x10;

double DistTol() { return znEps::Current().DistTol(); }

znPoint* PointOf(znElem* elem) { return static_cast<znPoint*>(elem); }

}  // namespace

// ---- shared -------------------------------------------------------------------------

ktDragTool::ktDragTool(const char* className, int failure, int ready, int busy,
                       std::vector<int> kinds)
    : className_(className), failure_(failure), ready_(ready), busy_(busy), kinds_(std::move(kinds)) {
    status_ = ready;
}

int ktDragTool::SetSelection(const ktElemList* list) {
    // A rounded partner follows its polygon shell at every step; moved on its own it would
    // part from it, and a lift would remove it from under its own selected faces.
    if (kinds_.empty()) {
        const int result = ktModelingCommand::SetSelection(list);
        DropPartnerElements();
        return result;
    }
    if (list == nullptr) return 0;
    selection_.emplace();
    for (znElem* elem : *list) {
        if (elem != nullptr && std::find(kinds_.begin(), kinds_.end(), elem->Type()) != kinds_.end())
            selection_->push_back(elem);
    }
    DropPartnerElements();
    return 0;
}

int ktDragTool::Guarded(const std::function<int()>& work) {
    bool failed = true;
    const int result = RunGuarded(failure_, [&] {
        const int r = work();
        failed = false;
        return r;
    });
    if (failed) {
        // The step is gone and the pairs unlinked: the drag is over, and the shells the
        // list named may have been rebuilt by the cancel.
        targets_.reset();
        dragStat_ = 5;
    }
    return result;
}

int ktDragTool::Press(const std::function<int()>& press) {
    if (!selection_ || selection_->empty()) return 4;
    // Every press locates or makes the context current through the scene.
    if (scene_ == nullptr) return 13;
    return Guarded(press);
}

int ktDragTool::Step(const std::function<int()>& step) {
    if (dragStat_ != 3) return 9;
    if (scene_ == nullptr) return 13;
    return Guarded(step);
}

void ktDragTool::Pressing() {
    status_ = ready_;
    dragStat_ = 2;
}

void ktDragTool::OpenStep() {
    OpenHistoryStep();
    LinkPairShells();
    dragStat_ = 3;
}

int ktDragTool::Finish(int dragState) {
    const int result = Guarded([&] {
        UnlinkPairShells();
        changed_ = 1;
        CloseHistoryStep();
        return 0;
    });
    if (result != 0) return result;
    dragStat_ = dragState;
    return 0;
}

int ktDragTool::ButtonUp(int, int, int) {
    const int result = Finish(4);
    if (result == 0) status_ = ready_;
    return result;
}

int ktDragTool::Cancel() { return Finish(5); }

const char* ktDragTool::DebugString() {
    return SetDebugText(std::string(className_) + " : dragStat = " + std::to_string(dragStat_) +
                        ", scene = " + ktSceneText(scene_));
}

void ktDragTool::Rows(const znMatrix& frame, znVector& x, znVector& y, znVector& z, znVector& origin) {
    frame.GetFrame(x, y, z, origin);
}

void ktDragTool::MoveSeen(znPoint* point, const std::function<znVector(const znVector&)>& map,
                          const std::function<void()>& plain) {
    const ktPlacement placement = scene_->ActivePlacement(point->Link());
    if (placement.matrix.IsIdentity(0.0) != 0) {
        plain();
        return;
    }
    const znVector p = point->Position();
    const znVector seen = map(p * placement.matrix);
    ShapeOps().MoveVertex(point, seen * placement.inverse - p, 0);
}

const ktElemList& ktDragTool::Vertices() {
    if (!result_) CollectVertices();
    return *result_;
}

// ---- move ---------------------------------------------------------------------------

hcMCmdMoveElem::hcMCmdMoveElem() : ktDragTool("hcMCmdMoveElem", 53, 54, 55, {33, 36, 38, 40}) {}

int hcMCmdMoveElem::Init() {
    ktModelingCommand::Init();
    previous_ = znVector();
    dragStat_ = 0;
    return 0;
}

int hcMCmdMoveElem::ButtonDown(int x, int y, int) {
    return Press([&] {
        Pressing();
        znMatrix frame, inverse;
        GetFrameMatrix(frame, inverse);
        znVector ax, ay, az, origin;
        Rows(frame, ax, ay, az, origin);
        scene_->MakeCurrent(nullptr);
        scene_->LocateOnPlane(origin, az, x, y, previous_);
        OpenStep();
        return 0;
    });
}

int hcMCmdMoveElem::Drag(int x, int y, int flags) {
    return Step([&] {
        status_ = busy_;
        // Read at every step, so a frame changed during the drag takes effect at once.
        znMatrix frame, inverse;
        GetFrameMatrix(frame, inverse);
        znVector ax, ay, az, origin;
        Rows(frame, ax, ay, az, origin);
        scene_->MakeCurrent(nullptr);
        // A missed locate gives the previous point back, so the step moves nothing.
        znVector located;
        if ((flags & kKeyZ) != 0)
            scene_->LocateOnLine(previous_, az, x, y, located);
        else
            scene_->LocateOnPlane(previous_, az, x, y, located);
        if (Vertices().empty()) return 0;
        znVector d = located - previous_;
        if (d.Length() <= DistTol()) return 0;
        if ((flags & kKeyX) != 0)
            d = ax * (d * ax);
        else if ((flags & (kKeyY | kShift)) != 0)
            d = ay * (d * ay);
        for (znElem* p : Vertices())
            MoveSeen(PointOf(p), [&](const znVector& q) { return q + d; },
                     [&] { ShapeOps().MoveVertex(PointOf(p), d, 0); });
        ReroundPairShells();
        previous_ = located;
        return 0;
    });
}

// ---- rotate -------------------------------------------------------------------------

hcMCmdRotateElem::hcMCmdRotateElem() : ktDragTool("hcMCmdRotateElem", 56, 57, 58, {}) {}

int hcMCmdRotateElem::Init() {
    ktModelingCommand::Init();
    dragStat_ = 0;
    return 0;
}

int hcMCmdRotateElem::ButtonDown(int x, int, int) {
    return Press([&] {
        Pressing();
        znMatrix frame, inverse;
        GetFrameMatrix(frame, inverse);
        scene_->MakeCurrent(nullptr);
        previousX_ = x;
        Rows(frame, axisX_, axisY_, axisZ_, origin_);
        OpenStep();
        return 0;
    });
}

int hcMCmdRotateElem::Drag(int x, int, int flags) {
    return Step([&] {
        status_ = busy_;
        scene_->MakeCurrent(nullptr);
        if (Vertices().empty()) return 0;
        // Only horizontal motion turns; positive to the right.
        const double dx = previousX_ - x;
        if (std::abs(dx) <= DistTol()) return 0;
        const double angle = dx * (std::numbers::pi / 180.0) * -0.5;
        std::fill(std::begin(angles_), std::end(angles_), angle);
        const znVector& axis = (flags & (kKeyY | kShift)) != 0 ? axisY_
                               : (flags & kKeyX) != 0           ? axisX_
                                                                : axisZ_;
        for (znElem* p : Vertices())
            MoveSeen(
                PointOf(p),
                [&](const znVector& q) {
                    znVector turned = q;
                    znVector unit = axis;
                    unit.Normalize();
                    turned.RotateAbout(origin_, unit, angle);
                    return turned;
                },
                [&] { ShapeOps().RotateVertex(PointOf(p), origin_, axis, angle, 0); });
        ReroundPairShells();
        previousX_ = x;
        return 0;
    });
}

const char* hcMCmdRotateElem::DebugString() {
    return SetDebugText(std::string(className_) + " : scene = " + ktSceneText(scene_));
}

// ---- scale --------------------------------------------------------------------------

hcMCmdZoomElem::hcMCmdZoomElem() : ktDragTool("hcMCmdZoomElem", 59, 60, 61, {33, 36, 38, 40}) {}

int hcMCmdZoomElem::Init() {
    ktModelingCommand::Init();
    previousX_ = 0.0;
    dragStat_ = 0;
    return 0;
}

int hcMCmdZoomElem::ButtonDown(int x, int, int) {
    return Press([&] {
        Pressing();
        scene_->MakeCurrent(nullptr);
        previousX_ = x;
        OpenStep();
        GetFrameMatrix(frame_, inverse_);
        return 0;
    });
}

int hcMCmdZoomElem::Drag(int x, int, int flags) {
    return Step([&] {
        status_ = busy_;
        znVector ax, ay, az, origin;
        Rows(frame_, ax, ay, az, origin);
        scene_->MakeCurrent(nullptr);
        if (Vertices().empty()) return 0;
        const double factor = std::max(kMinFactor, 1.0 + (x - previousX_) / 100.0);
        const znVector* keep = (flags & kKeyX) != 0             ? &ax
                               : (flags & (kKeyY | kShift)) != 0 ? &ay
                               : (flags & kKeyZ) != 0            ? &az
                                                                 : nullptr;
        for (znElem* p : Vertices()) {
            znPoint* point = PointOf(p);
            MoveSeen(
                point,
                [&](const znVector& q) {
                    znVector scaled = q;
                    scaled.ScaleAbout(origin, factor);
                    if (keep == nullptr) return scaled;
                    const znVector v = scaled - q;
                    return q + *keep * (v * *keep);
                },
                [&] {
                    const znVector before = point->Position();
                    ShapeOps().ScaleVertex(point, origin, factor, 0);
                    if (keep == nullptr) return;
                    const znVector v = point->Position() - before;
                    ShapeOps().MoveVertex(point, *keep * (v * *keep) - v, 0);
                });
        }
        changed_ = 1;
        ReroundPairShells();
        previousX_ = x;
        return 0;
    });
}

// ---- lift face ----------------------------------------------------------------------

namespace {

// The unit normal of the face's first loop.
znVector FaceNormal(znFace* face) {
    znVector n = face->LoopRing()->Normal();
    n.Normalize();
    return n;
}

bool SameNormal(const znVector& a, const znVector& b) {
    const double tol = DistTol();
    return std::abs(a[0] - b[0]) <= tol && std::abs(a[1] - b[1]) <= tol && std::abs(a[2] - b[2]) <= tol;
}

}  // namespace

hcMCmdLiftFace::hcMCmdLiftFace() : ktDragTool("hcMCmdLiftFace", 50, 51, 52, {38}) {}

int hcMCmdLiftFace::Init() {
    ktModelingCommand::Init();
    previous_ = znVector();
    normals_.clear();
    groups_.clear();
    counter_ = 0;
    dragStat_ = 0;
    return 0;
}

int hcMCmdLiftFace::SetSelection(const ktElemList* list) {
    if (list == nullptr) return 0;
    ktDragTool::SetSelection(list);
    Group();
    return 0;
}

void hcMCmdLiftFace::Group() {
    ktElemList& faces = *selection_;
    const auto face = [&](std::size_t i) { return static_cast<znFace*>(faces[i]); };

    // Runs of equal normals, each in the order of its first face.
    std::vector<int> runs;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const znVector reference = FaceNormal(face(i));
        int count = 1;
        for (std::size_t j = i + 1; j < faces.size(); ++j) {
            if (!SameNormal(FaceNormal(face(j)), reference)) continue;
            if (j != i + 1) std::swap(faces[i + 1], faces[j]);
            ++i;
            ++count;
        }
        runs.push_back(count);
    }

    // Each run split into pieces that hold together across edges.
    ktElemList ordered;
    groups_.clear();
    std::size_t start = 0;
    for (const int run : runs) {
        const ktElemList members(faces.begin() + static_cast<std::ptrdiff_t>(start),
                                 faces.begin() + static_cast<std::ptrdiff_t>(start + run));
        std::vector<bool> placed(members.size(), false);
        for (std::size_t seed = 0; seed < members.size(); ++seed) {
            if (placed[seed]) continue;
            const std::size_t first = ordered.size();
            ordered.push_back(members[seed]);
            placed[seed] = true;
            for (std::size_t k = first; k < ordered.size(); ++k) {
                znHalfEdge* const h0 = static_cast<znFace*>(ordered[k])->OuterLoop()->FirstHalfEdge();
                znHalfEdge* h = h0;
                do {
                    znHalfEdge* mate = h->Mate();
                    znFace* across = mate != nullptr ? mate->Face() : nullptr;
                    for (std::size_t m = 0; m < members.size(); ++m) {
                        if (!placed[m] && members[m] == across) {
                            placed[m] = true;
                            ordered.push_back(members[m]);
                        }
                    }
                    h = h->Next();
                } while (h != nullptr && h != h0);
            }
            groups_.push_back(static_cast<int>(ordered.size() - first));
        }
        start += static_cast<std::size_t>(run);
    }
    faces = std::move(ordered);
}

void hcMCmdLiftFace::CopyShellAttributes(const znShell* source, znShell* target) {
    const int count = zn_World->AttrTypeCount(ZN_AT_RECORDED);
    for (int i = 0; i < count; ++i) {
        const znAtDataPtr type = zn_World->GetAttrType(i, ZN_AT_RECORDED);
        if (!type || std::strncmp(type->Name(), "S$", 2) != 0) continue;
        const znAtDataPtr value = source->GetAttr(type->Name());
        if (!value) continue;
        const znAtDataPtr copy = value->Clone();
        target->SetAttr(copy.Get(), 0);
    }
}

void hcMCmdLiftFace::Lift(std::size_t first, std::size_t count) {
    znSsOp& ops = ShapeOps();
    znArray<znSurface*> surfaces;
    for (std::size_t i = first; i < first + count; ++i)
        surfaces.Append(static_cast<znFace*>((*selection_)[i])->Surface());
    const znVector n = FaceNormal(static_cast<znFace*>((*selection_)[first]));

    // The first shape holds the cut-out faces; the others got the rest of the shell.
    znArray<znSs*> pieces = ops.SeparateFaces(surfaces, 0);
    if (pieces.Size() == 0) return;
    znShell* raised = pieces[0]->Shell();
    ops.MoveShell(pieces[0], n);
    for (int i = 1; i < pieces.Size(); ++i)
        CopyShellAttributes(raised, pieces[i]->Shell());

    // The raised piece's rims, extruded back down, are the walls.
    const znArray<znCs*> rims = zn_World->CurveShapeOps()->FaceSetToCs(pieces[0]);
    for (int i = 0; i < rims.Size(); ++i) {
        znSs* wall = ops.ExtrudeCs(rims[i], -n, 0, nullptr, nullptr);
        CopyShellAttributes(raised, wall->Shell());
        pieces.Append(wall);
    }
    ops.MergeShells(pieces, 0.0, 1);
}

void hcMCmdLiftFace::CollectWithNormals() {
    result_.emplace();
    normals_.clear();
    for (znElem* elem : *selection_) {
        auto* face = static_cast<znFace*>(elem);
        if (face->Surface() == nullptr) continue;
        znArray<znSurface*> one;
        one.Append(face->Surface());
        const znArray<znPoint*> points = ShapeOps().CollectVerticesOfFaces(one);
        const znVector n = FaceNormal(face);
        for (int i = 0; i < points.Size(); ++i) {
            if (std::find(result_->begin(), result_->end(), points[i]) != result_->end()) continue;
            result_->push_back(points[i]);
            normals_.push_back(n);
        }
    }
}

int hcMCmdLiftFace::ButtonDown(int x, int y, int) {
    return Press([&] {
        Pressing();
        OpenHistoryStep();
        LinkPairShells();
        RemovePairShells();
        std::size_t first = 0;
        for (const int size : groups_) {
            Lift(first, static_cast<std::size_t>(size));
            first += static_cast<std::size_t>(size);
        }
        if (!result_) CollectWithNormals();
        scene_->MakeCurrent(nullptr);
        previous_ = znVector(x, y, 0.0);
        // The selected faces now lie in the merged shells.
        MakePairShells(1);
        dragStat_ = 3;
        return 0;
    });
}

int hcMCmdLiftFace::Drag(int x, int y, int) {
    return Step([&] {
        status_ = busy_;
        // The first events only count; the fourth applies all motion since the press.
        if (counter_ < 3) {
            ++counter_;
            return busy_;
        }
        scene_->MakeCurrent(nullptr);
        const double dx = x - previous_[0];
        if (dx >= -0.01 && dx <= 0.01) return 0;
        const double t = dx / 60.0;
        for (std::size_t i = 0; i < result_->size(); ++i)
            ShapeOps().MoveVertex(PointOf((*result_)[i]), normals_[i] * t, 0);
        previous_ = znVector(x, y, 0.0);
        changed_ = 1;
        ReroundPairShells();
        return 0;
    });
}

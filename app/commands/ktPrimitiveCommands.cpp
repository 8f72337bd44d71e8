#include "ktPrimitiveCommands.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "ktCommandText.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPtLib.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znVertex.h"
#include "znWorld.h"

int hcMCmdPrimitive::Init() {
    ktModelingCommand::Init();
    size_ = 1.0;
    sides_ = 3;
    return 0;
}

const char* hcMCmdPrimitive::DebugString() {
    return SetDebugText("hcMCmdPrimitive : scene = " + ktSceneText(scene_));
}

int hcMCmdPrimitive::SetParams(double size, int sides) {
    size_ = size;
    sides_ = sides;
    return 0;
}

int hcMCmdPrimitive::Execute() {
    // Fewer sides would divide by zero or make faces of no area, and a size that is not
    // finite and positive a broken solid.
    if (sides_ < 3 || !std::isfinite(size_) || size_ <= 0.0) return status_ = 4;
    if (zn_World == nullptr || zn_World->Euler() == nullptr) return status_ = 48;
    return RunGuarded(48, [this] {
        znEuler& euler = *zn_World->Euler();
        znModel* model = zn_World->CurrentModel();
        if (model == nullptr) model = euler.CreateModel(1);
        if (model == nullptr) return status_ = 48;
        euler.SetCurrentModel(model);
        OpenHistoryStep();
        LinkPairShells();
        BuildPrism();
        changed_ = 1;
        UnlinkPairShells();
        CloseHistoryStep();
        return status_ = 0;
    });
}

void hcMCmdPrimitive::BuildPrism() {
    const int n = sides_;
    const double s = size_;
    const double r = std::numbers::sqrt2 * s / 2.0;
    // An even polygon starts half a side round, so that a square has its sides level.
    const double start = n % 2 == 1 ? 0.0 : std::numbers::pi / n;
    const znPtLib& points = *zn_World->PointLibrary();
    std::vector<znPoint> base;
    base.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Measured from +y towards +x.
        const double a = i * 2.0 * std::numbers::pi / n + start;
        base.push_back(points.MakePoint3(r * std::sin(a), r * std::cos(a), 0.0, 0.0));
    }

    // The base as a closed polyline: a chain from the first corner, then the closing edge.
    znEuler& euler = *zn_World->Euler();
    znHalfEdge* first = euler.MakeCs(0, &base[0]);
    znHalfEdge* last = first;
    for (int i = 1; i < n; ++i) {
        euler.Mev(last, &base[static_cast<std::size_t>(i)], nullptr);
        last = last->Prev();
    }
    euler.Mef(first, last, nullptr);

    znShell* shell = first->Vertex()->Shell();
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    ops.ExtrudeCs(shell->GetCs(), znVector(0.0, 0.0, s), 1, nullptr, nullptr);

    znMatrix frame, inverse;
    GetFrameMatrix(frame, inverse);
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        const znVector p = v->Position();
        ops.MoveVertex(v->Point(), p * frame - p, 0);
    }
}

// A headless view for the drag-tool tests: a scene whose camera runs on the CPU, the
// view's calling order at a press, and comparisons of rounded partners with a fresh
// rounding of their polygon shells.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "CommandKit.h"
#include "FrameKit.h"
#include "ktDragTools.h"
#include "ktScene.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znShape.h"
#include "znSsOp.h"
#include "znWorld.h"

namespace dragkit {

class DragTest : public cmdkit::CommandTest {
  protected:
    void SetUp() override {
        cmdkit::CommandTest::SetUp();
        scene.SetViewport(0, 0, 400, 300);
    }

    // What the view does at a press: scene, init, start, the selection, the press.
    int Press(ktModelingCommand& tool, const ktElemList& selection, int x, int y) {
        tool.SetScene(&scene);
        tool.Init();
        tool.Start();
        tool.SetSelection(&selection);
        return tool.ButtonDown(x, y, 0);
    }

    // The pixel a model point shows at.
    std::pair<int, int> PixelOf(const znVector& p) const {
        int x = 0, y = 0;
        scene.Project(p, x, y);
        return {x, y};
    }

    // Stores the frame in "M$Matrix", recorded in whatever step is open.
    static void StoreFrame(const znMatrix& m) {
        znAtDataPtr prototype(new znAtMatrix(ktModelingCommand::kFrameMatrix));
        zn_World->RegisterAttrType(prototype.Get());
        znAtDataPtr value(new znAtMatrix(ktModelingCommand::kFrameMatrix));
        value->SetValues(&m, 1);
        Model()->SetAttr(value.Get(), 0);
    }

    // A frame turned about z by the angle (degrees), at the origin given.
    static znMatrix TurnedFrame(double degrees, const znVector& origin) {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        znMatrix m;
        m.SetFrame(origin, znVector(std::cos(a), std::sin(a), 0), znVector(-std::sin(a), std::cos(a), 0),
                   znVector(0, 0, 1), -1.0, 0.0);
        return m;
    }

    ktScene scene;
};

// Whether two lists of points agree within 1e-12.
inline bool SamePoints(const std::vector<znVector>& a, const std::vector<znVector>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!framekit::Near(a[i], b[i], 1e-12)) return false;
    return true;
}

// Vertex positions of a shell and the control points of its edges' curves, in ring order.
inline std::vector<znVector> Geometry(const znShell* shell) {
    std::vector<znVector> out = framekit::PositionsOf(shell);
    for (const znEdge* e : topo::EdgesOf(shell)) {
        const znCurve* c = e->Curve();
        if (c == nullptr) continue;
        const znArray<znVector> points = c->ControlPoints();
        for (int i = 0; i < points.Size(); ++i)
            out.push_back(points[i]);
    }
    return out;
}

// The geometry a fresh rounding of the polygon shell gives, made and removed in a step
// of its own, or inside the step a drag holds open.
inline std::vector<znVector> FreshRounding(znShell* polygon) {
    std::vector<znVector> fresh;
    znModel* model = polygon->Model();
    const bool ownStep = model->History()->State() != znHistory::kOpen;
    if (ownStep) zn_World->HistoryOps()->Open(model, 0);
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    znSs* copy = ops.CopyShell(polygon->SurfaceSet());
    ops.RoundShell(copy);
    fresh = Geometry(copy->Shell());
    ops.KillShell(copy);
    if (ownStep) zn_World->HistoryOps()->Close(model);
    return fresh;
}

// Whether the polygon shell's partner matches a fresh rounding of it within 1e-9.
inline ::testing::AssertionResult PartnerIsFresh(znShell* polygon) {
    const std::vector<int> pair = cmdkit::PairOf(polygon);
    if (pair.size() != 2) return ::testing::AssertionFailure() << "no pair";
    znShell* partner = polygon->Model()->FindShell(pair[1]);
    if (partner == nullptr) return ::testing::AssertionFailure() << "no partner shell " << pair[1];
    const std::vector<znVector> kept = Geometry(partner);
    const std::vector<znVector> fresh = FreshRounding(polygon);
    if (kept.size() != fresh.size())
        return ::testing::AssertionFailure() << kept.size() << " points, fresh " << fresh.size();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if ((kept[i] - fresh[i]).Length() > 1e-9)
            return ::testing::AssertionFailure() << "point " << i << " is off by "
                                                 << (kept[i] - fresh[i]).Length();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace dragkit

// What the drawing benchmarks share: a world whose current model holds a closed torus
// control shell and its rounded partner, tied as a pair, and a scene drawing it off-screen.
#pragma once

#include <cstdint>
#include <memory>

#include "OsMesaSurface.h"
#include "RealWorld.h"
#include "RoundBenchKit.h"
#include "ktScene.h"
#include "znAtValues.h"
#include "znBasic.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znWorld.h"

namespace bench {

inline void SetPair(znShell* shell, int role, int partner) {
    const std::int32_t values[2] = {role, partner};
    znAtDataPtr value(new znAtInt("S$PairShell"));
    value->SetValues(values, 2);
    shell->SetAttr(value.Get(), 0);
}

// around x around quads, rounded, in a model with a history whose step stays open; the
// scene fitted to it on a surface of width x height, its first frame drawn.
struct TorusScene {
    TorusScene(int around, int width, int height) {
        realworld::Start();
        znAtDataPtr pair(new znAtInt("S$PairShell"));
        zn_World->RegisterAttrType(pair.Get());
        model = new znModel(zn_World);
        zn_World->SetCurrentModel(model);
        znArray<znPoint*> points;
        const znArray<znSs*> shells =
            zn_World->Basic()->BuildFromPolygonSet(TorusGrid(around, around), 0, &points, model);
        znHistory::Create(model);
        zn_World->HistoryOps()->Open(model, 0);
        znSsOp0& ops = *static_cast<znSsOp0*>(zn_World->SurfaceShapeOps());
        control = shells[0];
        rounded = ops.CopyShell(control);
        ops.RoundShell(rounded);
        SetPair(control->Shell(), 0, rounded->Shell()->Id());
        SetPair(rounded->Shell(), 1, control->Shell()->Id());

        surface = std::make_unique<OsMesaSurface>(width, height);
        scene = std::make_unique<ktScene>();
        scene->SetupPixelFormat(surface.get());
        scene->MakeCurrent(nullptr);
        scene->SetViewport(0, 0, width, height);
        scene->FitView();
        scene->Render(1, ktScene::kShade);
    }

    znModel* model = nullptr;
    znSs* control = nullptr;
    znSs* rounded = nullptr;
    std::unique_ptr<OsMesaSurface> surface;
    std::unique_ptr<ktScene> scene;
};

}  // namespace bench

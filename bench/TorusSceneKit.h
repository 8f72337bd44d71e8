// The rounded torus pair of TorusPairKit.h with a scene drawing it off-screen: what the
// drag benchmarks share.
#pragma once

#include <memory>

#include "OsMesaSurface.h"
#include "TorusPairKit.h"
#include "ktScene.h"

namespace bench {

// around x around quads, rounded, in a model with a history whose step stays open; the
// scene fitted to it on a surface of width x height, its first frame drawn.
struct TorusScene : TorusPair {
    TorusScene(int around, int width, int height) : TorusPair(RoundedTorusPair(around)) {
        surface = std::make_unique<OsMesaSurface>(width, height);
        scene = std::make_unique<ktScene>();
        scene->SetupPixelFormat(surface.get());
        scene->MakeCurrent(nullptr);
        scene->SetViewport(0, 0, width, height);
        scene->FitView();
        scene->Render(1, ktScene::kShade);
    }

    std::unique_ptr<OsMesaSurface> surface;
    std::unique_ptr<ktScene> scene;
};

}  // namespace bench

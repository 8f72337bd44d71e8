// Painting the rounded torus of 10,000 faces in the view's widget on an X display (Xvfb in
// a headless run), 800 x 600, with 100 control faces selected: the replayed frame with the
// selection, the grid, the axes and the widget's composition into its window. Compare with
// zn_bench_scene's bare frame. Times are wall clock: the rasteriser has threads of its own.
#include <GL/gl.h>
#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

#include "CQortexDoc.h"
#include "FakeRoles.h"
#include "KeyState.h"
#include "RecentFiles.h"
#include "TorusPairKit.h"
#include "ktGlWidget.h"
#include "znFace.h"

namespace {

constexpr int kAround = 100;
constexpr int kWidth = 800, kHeight = 600;
constexpr int kSelected = 100;

struct ViewStage {
    ViewStage() {
        torus = bench::RoundedTorusPair(kAround);
        widget = std::make_unique<ktGlWidget>(doc, messages, wait, keys);
        widget->resize(kWidth, kHeight);
        widget->show();
        exposed = QTest::qWaitForWindowExposed(widget.get());
        CQortexView& view = widget->View();
        view.OnSelectMode(CQortexView::kFace);
        ktElemList faces;
        for (znFace* f = torus.control->Shell()->FaceRing(); f != nullptr && faces.size() < kSelected; f = f->Next())
            faces.push_back(f);
        view.SelectCommand()->Set(&faces);
        view.OnFitView();
        // The lists are compiled once, outside the timing.
        view.Scene().RequestRedraw(1, -2);
        widget->repaint();
    }

    fakeroles::Messages messages;
    fakeroles::Wait wait;
    fakeroles::Dialogs dialogs;
    fakeroles::RecentStore store;
    platform::RecentFiles recent{store, 4};
    platform::KeyState keys;
    CQortexDoc doc{ktDocumentRoles{messages, wait, dialogs, recent}};
    bench::TorusPair torus;
    std::unique_ptr<ktGlWidget> widget;
    bool exposed = false;
};

ViewStage& TheStage() {
    static ViewStage stage;
    return stage;
}

void BM_ViewPaintFrame(benchmark::State& state) {
    ktGlWidget& widget = *TheStage().widget;
    if (!TheStage().exposed) {
        state.SkipWithError("the widget never showed");
        return;
    }
    for (auto _ : state) {
        widget.repaint();
        widget.makeCurrent();
        glFinish();
    }
    state.counters["selected"] = widget.View().SelectCommand()->Count();
}

BENCHMARK(BM_ViewPaintFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    ktSetDefaultSurfaceFormat();
    QApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

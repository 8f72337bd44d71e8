// Painting the rounded torus of 10,000 faces in the view's widget on an X display (Xvfb in
// a headless run), 800 x 600, with 100 control faces selected: the replayed frame with the
// selection, the grid, the axes and the widget's composition into its window; beside it
// zn_bench_scene's bare frame drawn in the widget's context. Times are wall clock: the
// rasteriser has threads of its own.
#include <GL/gl.h>
#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdlib>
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

// Made after the QApplication and gone before it.
std::unique_ptr<ViewStage> stage;

ViewStage& TheStage() {
    if (!stage) stage = std::make_unique<ViewStage>();
    return *stage;
}

// Argument 0: shading alone, as the bare frame draws; 1: the display at start-up, with the
// edges and the vertices over the shading.
void BM_ViewPaintFrame(benchmark::State& state) {
    ktGlWidget& widget = *TheStage().widget;
    ktViewFlags& flags = widget.View().Flags();
    flags.wireframe = flags.vertexDisplay = static_cast<int>(state.range(0));
    if (!TheStage().exposed) {
        state.SkipWithError("the widget never showed");
        return;
    }
    for (auto _ : state) {
        // The update request goes through the event loop, as a real repaint does.
        widget.update();
        QApplication::processEvents();
        widget.makeCurrent();
        glFinish();
    }
    state.counters["selected"] = widget.View().SelectCommand()->Count();
}

// The view's paint straight into the widget's frame buffer, without Qt's paint event and
// composition: what the view itself costs.
void BM_ViewDrawOnly(benchmark::State& state) {
    ktGlWidget& widget = *TheStage().widget;
    ktViewFlags& flags = widget.View().Flags();
    flags.wireframe = flags.vertexDisplay = static_cast<int>(state.range(0));
    for (auto _ : state) {
        widget.makeCurrent();
        widget.View().OnDraw();
        glFinish();
    }
}
// The scene benchmark's bare frame in the widget's own context, so both stand on the same
// driver in one run.
void BM_BareWidgetFrame(benchmark::State& state) {
    ViewStage& s = TheStage();
    s.widget->makeCurrent();
    const GLuint list = bench::BareTorusList(s.torus, true);
    for (auto _ : state) {
        s.widget->makeCurrent();
        bench::BareFrame(s.widget->Scene(), list);
    }
    glDeleteLists(list, 1);
}

BENCHMARK(BM_BareWidgetFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ViewDrawOnly)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ViewPaintFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    ktSetDefaultSurfaceFormat();
    QApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    if (const char* grab = std::getenv("QORTEX_GRAB_DIR"); grab != nullptr && stage)
        stage->widget->grabFramebuffer().save(QString::fromUtf8(grab) + QStringLiteral("/torus.png"));
    stage.reset();
    return 0;
}

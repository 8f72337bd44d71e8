// KWF3 files of the 400 x 250 quad torus (100,000 points, 100,000 quads, one shell),
// written and read through the entry points, plain and compressed, beside a baseline in
// the same binary: a bare Xerces DOM parse of the same bytes with the library's own
// settings, plus a walk that turns the XYZ and UV text and every number of the Face, Edge
// and Vtx elements into numbers. Times are the thread's processor time.
//
// BM_Kw3Torus: the polygon shell, whose edges and vertices the faces give. BM_Kw3Rounded
// Torus: the torus as a Gregory shell with an edge round factor on every edge and a
// Bezier curve on every tenth, so that every one of its 200,000 edges is written, 20,000
// of them with two tangents among the extra points.
//
// BM_Kw3TexturedTorus: the polygon shell with one texture on every face, a coordinate at
// every corner (shared where corners meet, as a mapping gives them) and two materials, one
// on each half of the faces: the face attribute pass finds every face through its
// vertices and sets every corner.
//
// BM_Kw3WireGrid: a curve shell of a square grid of points joined along its rows and
// columns (the argument points a side), from a document that lists the rows' edges and then
// the columns', as a file from elsewhere may: read, written (every edge in the order of its
// turns round the vertices) and read again. Reported: the times, and the shell's faces.
//
// Each iteration writes the torus plain and compressed, reads both files into a new model
// and runs the baseline. It reports every time, where the plain read spends its own (the
// document up to the first element pass; the pass over the shells, and in it the kernel's
// polygon-set builder, timed where the reader calls it; the kernel's calls of the edge
// reading, finding each edge between its two vertices and storing its factor, timed the
// same way; the kernel's calls of the face attribute pass, finding each face through its
// vertices and storing its references and corner coordinates, timed the same way; the
// closing of the read's step after the passes, which lets the kernel's records of the
// building go), and the ratios the format aims at: the read without the kernel's
// building (the builder and the closing step) against the baseline (aim: at most 1.5),
// the same without the edge calls or the face calls too, and the plain write against the
// plain read (aim: below 1).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "BenchSupport.h"
#include "Kw3BenchKit.h"
#include "RoundBenchKit.h"
#include "XmlEnvironment.h"
#include "XmlPlatform.h"
#include "znBasic.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znEuler0.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znFileKWF3Read.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znOp0Registry.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znSsOp0.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr int kAroundTube = 400;
constexpr int kAroundRing = 250;

using bench::NumbersOf;
using bench::Slurp;
using bench::Timed;

std::string ScratchPath(const char* what) {
    return bench::Kw3ScratchPath(what);
}

using bench::KernelClock;
using bench::TimingRegistry;

using bench::TorusKind;
using bench::TorusWorld;

// Where a read spends its time: up to its first element pass (the file, its parse, the
// new model), in the pass over the root's shells, and after the passes (rounding, the
// step closed, the new model's history).
struct ReadStages {
    double document = 0.0;
    double shells = 0.0;
    double build = 0.0;
    double edgeCalls = 0.0;
    double faceCalls = 0.0;
    double finish = 0.0;
};

// A read into a new model, deleted again outside the time.
double TimedRead(const std::string& path, znModel* current, ReadStages* stages = nullptr) {
    znModel* read = nullptr;
    double start = 0.0;
    double shellsFrom = 0.0;
    double shellsTo = 0.0;
    znFileKWF3Read::SetPassHook([&](znFileKWF3Read&, std::string_view pass) {
        if (pass == "ReadCoordSystems" && stages != nullptr)
            stages->document += bench::ThreadSeconds() - start;
        if (pass == "ReadGroup") shellsFrom = bench::ThreadSeconds();
        if (pass == "ResolveGroupRefs") shellsTo = bench::ThreadSeconds();
    });
    const double builtBefore = KernelClock::build;
    const double edgesBefore = KernelClock::edges;
    const double facesBefore = KernelClock::faces;
    start = bench::ThreadSeconds();
    read = znFileKWF3::Read(nullptr, path.c_str(), 0, nullptr, nullptr, nullptr);
    const double end = bench::ThreadSeconds();
    znFileKWF3Read::SetPassHook(nullptr);
    if (stages != nullptr) {
        stages->shells += shellsTo - shellsFrom;
        stages->build += KernelClock::build - builtBefore;
        stages->edgeCalls += KernelClock::edges - edgesBefore;
        stages->faceCalls += KernelClock::faces - facesBefore;
        stages->finish += end - shellsTo;
    }
    zn_World->Euler()->DeleteModel(read, nullptr);
    zn_World->Euler()->SetCurrentModel(current);
    return end - start;
}

using bench::TimedBaseline;

void RunTorus(benchmark::State& state, TorusKind kind) {
    TorusWorld world(kind, kAroundTube, kAroundRing);
    const XmlPlatformUse library;
    const znArray<znShell*> shells = world.Model()->GetShells();
    const std::string plain = ScratchPath("plain");
    const std::string gzip = ScratchPath("gzip");
    // Untimed first runs, so that the timed ones find the heap grown.
    znFileKWF3::Write(shells, plain.c_str(), 1, 0);
    znFileKWF3::Write(shells, gzip.c_str(), 0, 0);
    TimedRead(plain, world.Model());
    const std::string bytes = Slurp(plain);

    double writePlain = 0.0, writeGzip = 0.0, readPlain = 0.0, readGzip = 0.0;
    double baseline = 0.0;
    ReadStages stages;
    for (auto _ : state) {
        const double w = Timed([&] { znFileKWF3::Write(shells, plain.c_str(), 1, 0); });
        writePlain += w;
        writeGzip += Timed([&] { znFileKWF3::Write(shells, gzip.c_str(), 0, 0); });
        const double r = TimedRead(plain, world.Model(), &stages);
        readPlain += r;
        readGzip += TimedRead(gzip, world.Model());
        baseline += TimedBaseline(bytes);
        state.SetIterationTime(r);
    }
    const double runs = static_cast<double>(state.iterations());
    const auto ms = [runs](double seconds) { return 1e3 * seconds / runs; };
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["gzip_MB"] = static_cast<double>(Slurp(gzip).size()) / 1e6;
    state.counters["write_plain_ms"] = ms(writePlain);
    state.counters["write_gzip_ms"] = ms(writeGzip);
    state.counters["read_plain_ms"] = ms(readPlain);
    state.counters["read_gzip_ms"] = ms(readGzip);
    state.counters["read_document_ms"] = ms(stages.document);
    state.counters["read_shells_ms"] = ms(stages.shells);
    state.counters["read_shells_kernel_build_ms"] = ms(stages.build);
    state.counters["read_shells_kernel_edge_calls_ms"] = ms(stages.edgeCalls);
    state.counters["read_shells_kernel_face_calls_ms"] = ms(stages.faceCalls);
    state.counters["read_finish_step_close_ms"] = ms(stages.finish);
    state.counters["baseline_ms"] = ms(baseline);
    const double kernel = stages.build + stages.finish;
    state.counters["read_less_kernel_ms"] = ms(readPlain - kernel);
    state.counters["read_less_kernel_per_baseline"] = (readPlain - kernel) / baseline;
    state.counters["read_less_kernel_and_edge_calls_per_baseline"] =
        (readPlain - kernel - stages.edgeCalls) / baseline;
    state.counters["read_less_kernel_and_face_calls_per_baseline"] =
        (readPlain - kernel - stages.faceCalls) / baseline;
    state.counters["write_per_read_plain"] = writePlain / readPlain;
    std::remove(plain.c_str());
    std::remove(gzip.c_str());
}

void BM_Kw3Torus(benchmark::State& state) {
    RunTorus(state, TorusKind::kPolygon);
}

void BM_Kw3RoundedTorus(benchmark::State& state) {
    RunTorus(state, TorusKind::kRounded);
}

void BM_Kw3TexturedTorus(benchmark::State& state) {
    RunTorus(state, TorusKind::kTextured);
}

// The document of the wire grid of side points a side.
std::string WireGridText(int side) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<KWF3>\n<Shell "
        "Type=\"CS_POLYLN\">\n<XYZ>\n";
    for (int i = 0; i < side * side; ++i)
        text += std::to_string(i % side) + " " + std::to_string(i / side) + " 0" +
                (i + 1 < side * side ? ",\n" : "\n");
    text += "</XYZ>\n<Edges>\n";
    const auto edge = [&](int a, int b) {
        text += "<Edge ix=\"" + std::to_string(a) + " " + std::to_string(b) + "\"/>\n";
    };
    for (int row = 0; row < side; ++row)
        for (int k = 0; k + 1 < side; ++k)
            edge(row * side + k, row * side + k + 1);
    for (int column = 0; column < side; ++column)
        for (int k = 0; k + 1 < side; ++k)
            edge(k * side + column, (k + 1) * side + column);
    return text + "</Edges>\n</Shell>\n</KWF3>\n";
}

void BM_Kw3WireGrid(benchmark::State& state) {
    TorusWorld world(TorusKind::kPolygon, 4, 3);
    const XmlPlatformUse library;
    const int side = static_cast<int>(state.range(0));
    const std::string generated = ScratchPath("grid");
    const std::string written = ScratchPath("grid_written");
    {
        std::ofstream out(generated, std::ios::binary);
        out << WireGridText(side);
    }
    double readGenerated = 0.0, write = 0.0, readWritten = 0.0;
    int faces = 0;
    for (auto _ : state) {
        znModel* read = nullptr;
        readGenerated += Timed([&] {
            read = znFileKWF3::Read(nullptr, generated.c_str(), 0, nullptr, nullptr, nullptr);
        });
        write += Timed([&] { znFileKWF3::Write(read->GetShells(), written.c_str(), 1, 0); });
        faces = 0;
        for (const znFace* f = read->FirstShell()->FaceRing(); f != nullptr; f = f->Next())
            ++faces;
        zn_World->Euler()->DeleteModel(read, nullptr);
        zn_World->Euler()->SetCurrentModel(world.Model());
        const double r = TimedRead(written, world.Model());
        readWritten += r;
        state.SetIterationTime(r);
    }
    const double runs = static_cast<double>(state.iterations());
    const auto ms = [runs](double seconds) { return 1e3 * seconds / runs; };
    state.counters["edges"] = 2.0 * side * (side - 1);
    state.counters["faces"] = faces;
    state.counters["read_generated_ms"] = ms(readGenerated);
    state.counters["write_ms"] = ms(write);
    state.counters["read_written_ms"] = ms(readWritten);
    std::remove(generated.c_str());
    std::remove(written.c_str());
}

BENCHMARK(BM_Kw3Torus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Kw3RoundedTorus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Kw3TexturedTorus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Kw3WireGrid)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

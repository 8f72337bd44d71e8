// KWF3 files of the 400 x 250 quad torus with large scene tables: 20,000 named materials,
// one for every five faces, and 100 embedded images of 1 MB each, beside a baseline in the
// same binary: a bare Xerces DOM parse of the same bytes with the library's own settings,
// plus a walk that turns the XYZ text, every ix and every material's colour into numbers
// and decodes every BASE64 payload. Times are the thread's processor time.
//
// BM_Kw3Tables: each iteration writes the torus plain, reads the file into a new model,
// merges it into a model that holds the same names already (name-conflict mode 0, so
// every material and texture of the file is matched to an entry of the target and reused)
// and runs the baseline. It reports every time, the part of each read spent in the table
// passes, and the ratios the format aims at: each read against the baseline (aim: at most
// 1.5; the merge must not grow with names times entries), and the plain write against the
// plain read of a new model (aim: below 1).
#include <benchmark/benchmark.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "Kw3BenchKit.h"
#include "RoundBenchKit.h"
#include "XmlEnvironment.h"
#include "XmlPlatform.h"
#include "znBasic.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znFileKWF3Read.h"
#include "znFileKWF3Write.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znHstOp.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znSceneAttrModule.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

using bench::Timed;

constexpr int kAroundTube = 400;
constexpr int kAroundRing = 250;
constexpr int kFacesPerMaterial = 5;
constexpr int kMaterials = kAroundTube * kAroundRing / kFacesPerMaterial;
constexpr int kImages = 100;
constexpr int kImageBytes = 1 << 20;

std::string Name(const char* prefix, int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%05d", prefix, i);
    return text;
}

// The materials and images, named mtl00001 ... and img00001 ...; images of pseudo-random
// bytes unless small is set, which gives each a few bytes only.
void FillTables(znModel* model, bool small) {
    for (int i = 1; i <= kMaterials; ++i) {
        const znVector diffuse((i % 7) / 7.0, (i % 11) / 11.0, (i % 13) / 13.0);
        const znVector black(0.0, 0.0, 0.0);
        const znMaterial material(Name("mtl", i).c_str(), 0.2, &diffuse, &black, 0.2, &black, 0.0);
        Scene()->SetMaterial(model, material, 0);
    }
    std::vector<unsigned char> image(small ? 16 : kImageBytes);
    std::uint32_t state = 2463534242u;
    for (int i = 1; i <= kImages; ++i) {
        for (unsigned char& byte : image) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<unsigned char>(state);
        }
        const znTexture texture(Name("img", i).c_str(), 3, 3, image.data(),
                                static_cast<int>(image.size()), 1.0);
        Scene()->SetTexture(model, texture, 0);
    }
}

// A model with a history holding the polygons, built outside any step as if they had
// always been there.
znModel* ModelOf(const znPolygon& polygons) {
    znModel* model = zn_World->Euler()->CreateModel(1);
    zn_World->Euler()->SetCurrentModel(model);
    znArray<znPoint*> points;
    zn_World->Basic()->BuildFromPolygonSet(polygons, 0, &points, model);
    znHistory::CountersToTable(*model, model->History()->Current()->IdTable());
    return model;
}

// The start-up world (with the scene attributes and the XML environment) and the torus
// with its tables, every five faces in ring order on one material.
class TablesWorld {
  public:
    TablesWorld() {
        bench::KeepHeap();
        static bench::TimingRegistry registry;
        znWorld::Initialize(zn_LibProvider0, &registry);
        znInstallSceneAttrModule(zn_World);
        auto* environment = new XmlEnvironment();
        zn_World->RegisterModule(environment);
        environment->SetEncoding("Shift_JIS");
        model_ = ModelOf(bench::TorusGrid(kAroundTube, kAroundRing));
        FillTables(model_, false);
        zn_World->HistoryOps()->Open(model_, 0);
        int n = 0;
        for (znFace* f = model_->FirstShell()->FaceRing(); f != nullptr; f = f->Next())
            Scene()->SetMaterialIndex(f, n++ / kFacesPerMaterial + 1);
        zn_World->HistoryOps()->Close(model_);
    }
    ~TablesWorld() {
        zn_World->Euler()->SetCurrentModel(nullptr);
        zn_World->Euler()->DeleteModel(model_, nullptr);
        znWorld::Release();
    }
    TablesWorld(const TablesWorld&) = delete;
    TablesWorld& operator=(const TablesWorld&) = delete;

    znModel* Model() const { return model_; }

  private:
    znModel* model_ = nullptr;
};

// A model holding a cube and entries of every name the torus file has.
znModel* MergeTarget() {
    znPolygon cube;
    for (int i = 0; i < 8; ++i)
        cube.Points().Append(znVector(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& face : faces) {
        for (const int corner : face)
            cube.PointRuns().Append(corner);
        cube.PointRuns().Append(-1);
    }
    znModel* model = ModelOf(cube);
    FillTables(model, true);
    return model;
}

// Where a read spends its time: all of it, the table passes, the kernel's polygon-set
// builder, and what follows the passes (rounding, the step closed, which lets the
// kernel's records of the building go).
struct ReadStages {
    double total = 0.0;
    double tables = 0.0;
    double build = 0.0;
    double finish = 0.0;

    double LessKernel() const { return total - build - finish; }
};

// Reads path into target (null: a new model), deleted again outside the time.
void TimedRead(const std::string& path, znModel* target, znModel* current, ReadStages& stages) {
    double tablesFrom = 0.0;
    double tablesTo = 0.0;
    double passesTo = 0.0;
    znFileKWF3Read::SetPassHook([&](znFileKWF3Read&, std::string_view pass) {
        if (pass == "ReadMaterials") tablesFrom = bench::ThreadSeconds();
        if (pass == "ReadGroup") tablesTo = bench::ThreadSeconds();
        if (pass == "ResolveGroupRefs") passesTo = bench::ThreadSeconds();
    });
    const double builtBefore = bench::KernelClock::build;
    znModel* read = nullptr;
    const double start = bench::ThreadSeconds();
    read = znFileKWF3::Read(target, path.c_str(), 0, nullptr, nullptr, nullptr);
    const double end = bench::ThreadSeconds();
    znFileKWF3Read::SetPassHook(nullptr);
    stages.total += end - start;
    stages.tables += tablesTo - tablesFrom;
    stages.build += bench::KernelClock::build - builtBefore;
    stages.finish += end - passesTo;
    zn_World->Euler()->SetCurrentModel(current);
    zn_World->Euler()->DeleteModel(read, nullptr);
}

// ---- the baseline ---------------------------------------------------------------------

struct Walked {
    double numbers = 0.0;
    long long indices = 0;
    std::uint64_t bytes = 0;
};

// Walks the elements below node: the text of each XYZ, the ix of each Face, the colour
// of each Material and the payload of each Binary.
void Walk(const xercesc::DOMNode* node, Walked& out) {
    for (const xercesc::DOMNode* child = node->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
        if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) continue;
        const auto* element = static_cast<const xercesc::DOMElement*>(child);
        const std::u16string_view name = element->getTagName();
        if (name == u"XYZ") {
            if (const xercesc::DOMNode* text = element->getFirstChild())
                out.numbers += bench::NumbersOf<double>(text->getNodeValue());
        } else if (name == u"Face") {
            out.indices += bench::NumbersOf<long long>(element->getAttribute(u"ix"));
        } else if (name == u"Material") {
            out.numbers += bench::NumbersOf<double>(element->getAttribute(u"diffuseColor"));
        } else if (name == u"Binary") {
            if (const xercesc::DOMNode* text = element->getFirstChild())
                out.bytes += bench::Base64Of(text->getNodeValue());
        } else {
            Walk(element, out);
        }
    }
}

double TimedBaseline(const std::string& bytes) {
    Walked walked;
    const double seconds = Timed([&] {
        xercesc::XercesDOMParser parser;
        const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()),
                                                bytes.size(), "tables");
        parser.parse(source);
        Walk(parser.getDocument(), walked);
    });
    benchmark::DoNotOptimize(walked);
    return seconds;
}

void BM_Kw3Tables(benchmark::State& state) {
    TablesWorld world;
    const XmlPlatformUse library;
    const znArray<znShell*> shells = world.Model()->GetShells();
    const std::string path = bench::Kw3ScratchPath("tables");
    // Untimed first runs, so that the timed ones find the heap grown.
    znFileKWF3::Write(shells, path.c_str(), 1, 0);
    ReadStages unused;
    TimedRead(path, nullptr, world.Model(), unused);
    const std::string bytes = bench::Slurp(path);

    double write = 0.0;
    double writeTables = 0.0;
    double baseline = 0.0;
    ReadStages fresh;
    ReadStages merged;
    for (auto _ : state) {
        double tablesFrom = 0.0;
        double tablesTo = 0.0;
        znFileKWF3Write::SetPassHook([&](znFileKWF3Write&, std::string_view pass) {
            if (pass == "WriteMaterials") tablesFrom = bench::ThreadSeconds();
            if ((pass == "WriteShell" || pass == "WriteGroup") && tablesTo < tablesFrom)
                tablesTo = bench::ThreadSeconds();
        });
        write += Timed([&] { znFileKWF3::Write(shells, path.c_str(), 1, 0); });
        znFileKWF3Write::SetPassHook(nullptr);
        writeTables += tablesTo - tablesFrom;
        const double before = fresh.total;
        TimedRead(path, nullptr, world.Model(), fresh);
        znModel* target = MergeTarget();
        zn_World->Euler()->SetCurrentModel(world.Model());
        TimedRead(path, target, world.Model(), merged);
        baseline += TimedBaseline(bytes);
        state.SetIterationTime(fresh.total - before);
    }
    const double runs = static_cast<double>(state.iterations());
    const auto ms = [runs](double seconds) { return 1e3 * seconds / runs; };
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["write_plain_ms"] = ms(write);
    state.counters["write_tables_ms"] = ms(writeTables);
    state.counters["baseline_ms"] = ms(baseline);
    for (const auto& [name, stages] : {std::pair{"read_new", &fresh}, {"read_merge", &merged}}) {
        const std::string prefix = name;
        state.counters[prefix + "_ms"] = ms(stages->total);
        state.counters[prefix + "_tables_ms"] = ms(stages->tables);
        state.counters[prefix + "_kernel_build_ms"] = ms(stages->build);
        state.counters[prefix + "_finish_step_close_ms"] = ms(stages->finish);
        state.counters[prefix + "_less_kernel_ms"] = ms(stages->LessKernel());
        state.counters[prefix + "_less_kernel_per_baseline"] = stages->LessKernel() / baseline;
    }
    state.counters["write_per_read_plain"] = write / fresh.total;
    std::remove(path.c_str());
}

BENCHMARK(BM_Kw3Tables)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

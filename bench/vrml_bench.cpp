// The VRML97 reader over a generated 91.7 MB grid (1,000,000 points and 998,001 cells of
// two triangles each), beside Coin3D's whole read of the same file (SoDB::readAll) in the
// same binary. Times are the thread's processor time.
//
// BM_FirstPassAgainstCoin: each iteration runs the first pass and then Coin, and reports
// the pass's time, Coin's, their ratio and the peak memory of each; a peak is how far the
// process's resident size rose during the read, with the heap's free pages handed back
// before it. The pass's tree (tokens and the input it leaves its texts in) is reported
// apart, as is the time it takes to let the tree go.
//
// BM_RealizeAgainstCoin: from a tree read once, each iteration realizes the point list into
// an MFVec3f and the index list into an MFInt32, then runs Coin's read, and reports both
// times and their ratio.
//
// BM_WriteAgainstCoin: the grid's Shape is realized once into the library's nodes and read
// once by Coin; each iteration writes the IndexedFaceSet (VlNode::Write through a file
// stream, into a file closed before the clock stops), then Coin writes the scene it read
// (SoWriteAction with the VRML97 header), and reports both times and their ratio.
//
// BM_ReadFileAgainstCoin: each iteration reads the grid file into a partition (ReadFile:
// the first pass and the nodes with every point and index), checks the lists, then runs
// Coin's read, and reports both times, their ratio and the peak memory of each.
//
// BM_WriteVrmlAgainstCoin: the grid read once into a partition and once by Coin; each
// iteration writes the partition (WriteVrml through a file stream), then Coin writes its
// scene, and reports both times and their ratio.
//
// BM_SharedAgainstUnnamed: 100,000 nodes each defined and used once (DEF/USE pairs) beside
// 100,000 unnamed nodes, read from memory and written (the shared ones with their
// automatic names), and the ratios of the shared to the unnamed times.
//
// BM_DuplicateAgainstRead: a body of 10,000 Shapes sharing 100 indexed face sets (each with
// its coordinates), read from a file once; each iteration copies it as a PROTO instance
// is made (DuplicateFrom), then reads the same file into a new partition (ReadFile), and
// reports both times and the copy's share of the read (aim: at most a half).
#include <benchmark/benchmark.h>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <malloc.h>
#include <unistd.h>

#include <sys/stat.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "VlGeometryNodes.h"
#include "VrmlGridFile.h"
#include "VlGroupNodes.h"
#include "VlMFields.h"
#include "VlNodeFactory.h"
#include "VlPartition.h"
#include "VlStream.h"
#include "VlVrmlPass1.h"
#include "YsReadCharMemory.h"
#include "YsReadWordFile.h"

namespace {

using bench::CoinRead;

double ThreadSeconds() {
    return bench::ThreadCpuSeconds();
}
using bench::GridFile;
using bench::kGridFileBytes;

// A field of /proc/self/status in megabytes ("VmRSS:", "VmHWM:").
double StatusMegabytes(const char* field) {
    double value = 0.0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (std::strncmp(line, field, std::strlen(field)) == 0)
                value = std::atof(line + std::strlen(field)) / 1024.0;
        }
        std::fclose(f);
    }
    return value;
}

// Hands the heap's free pages back and resets the resident size's peak to the present
// size (Linux: clear_refs 5), so that the next read's peak is its own; the present size,
// which the peak is then measured from.
double StartPeak() {
    ::malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    return StatusMegabytes("VmRSS:");
}

// How far the resident size rose above start since StartPeak, in megabytes.
double PeakSince(double start) { return StatusMegabytes("VmHWM:") - start; }

// CoinRead, with the peak memory it took into peak.
double CoinReadMeasured(const std::string& path, double* peak) {
    const double start = StartPeak();
    const double seconds = CoinRead(path);
    *peak = PeakSince(start);
    return seconds;
}

void BM_FirstPassAgainstCoin(benchmark::State& state) {
    const std::string& path = GridFile();
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || status.st_size != kGridFileBytes) {
        state.SkipWithError("the grid file could not be written");
        return;
    }
    SoDB::init();
    double pass = 0.0, coin = 0.0, release = 0.0, passPeak = 0.0, coinPeak = 0.0, tree = 0.0;
    double tokens = 0.0;
    int k = 0;
    for (auto _ : state) {
        ++k;
        const double passStart = StartPeak();
        const double t0 = ThreadSeconds();
        auto reader = std::make_unique<YsReadWordFile>();
        auto first = std::make_unique<VlVrmlPass1>();
        if (reader->Open(path.c_str()) == nullptr || first->Run(*reader) != 0) {
            state.SkipWithError("the first pass failed");
            return;
        }
        reader->Close();
        const double t1 = ThreadSeconds();
        passPeak = PeakSince(passStart);
        tree = (static_cast<double>(first->Heap().Bytes()) + static_cast<double>(status.st_size)) /
               (1024.0 * 1024.0);
        tokens = first->Tree().Count();
        first.reset();
        reader.reset();
        const double t2 = ThreadSeconds();

        const double coinSeconds = CoinReadMeasured(path, &coinPeak);
        if (coinSeconds < 0.0) {
            state.SkipWithError("Coin cannot read the grid file");
            return;
        }

        pass += t1 - t0;
        release += t2 - t1;
        coin += coinSeconds;
        state.SetIterationTime(t1 - t0);
    }
    state.counters["pass_ms"] = 1e3 * pass / k;
    state.counters["coin_ms"] = 1e3 * coin / k;
    state.counters["ratio"] = coin > 0.0 ? pass / coin : 0.0;
    state.counters["release_ms"] = 1e3 * release / k;
    state.counters["pass_peak_MB"] = passPeak;
    state.counters["coin_peak_MB"] = coinPeak;
    state.counters["tree_MB"] = tree;
    state.counters["tokens"] = tokens;
}

}  // namespace

// The list after the first token named name, searched depth first.
VlToken ListAfter(VlToken first, const char* name) {
    std::vector<VlToken> after;
    for (VlToken token = first;;) {
        if (!token) {
            if (after.empty()) return VlToken();
            token = after.back();
            after.pop_back();
            continue;
        }
        if (std::strcmp(token.Text(), name) == 0 && token.Next() &&
            token.Next().Kind() == VlTokenKind::kList)
            return token.Next();
        if (token.IsGroup()) {
            after.push_back(token.Next());
            token = token.Child();
        } else {
            token = token.Next();
        }
    }
}

// The grid holds no nodes inside the lists read here.
class NoNodes : public VlRealizeContext {
  public:
    VlNode* RealizeNode(VlToken& cursor) override {
        cursor = cursor.Next();
        return nullptr;
    }
    const char* GetBasePath() const override { return ""; }
};

// The first pass over the grid file into first (the tree keeps the text); false when the
// file cannot be read.
bool ReadGridTree(VlVrmlPass1* first) {
    const std::string& path = GridFile();
    YsReadWordFile reader;
    return !path.empty() && reader.Open(path.c_str()) != nullptr && first->Run(reader) == 0;
}

void BM_RealizeAgainstCoin(benchmark::State& state) {
    const std::string& path = GridFile();
    VlVrmlPass1 first;
    if (!ReadGridTree(&first)) {
        state.SkipWithError("the grid file could not be read");
        return;
    }
    const VlToken pointList = ListAfter(first.GetRoot(), "point");
    const VlToken indexList = ListAfter(first.GetRoot(), "coordIndex");
    if (!pointList || !indexList) {
        state.SkipWithError("the grid file has no point or index list");
        return;
    }
    SoDB::init();
    NoNodes context;
    double realize = 0.0, coin = 0.0;
    int k = 0;
    for (auto _ : state) {
        ++k;
        const double t0 = ThreadSeconds();
        VlMFVec3f points;
        VlMFInt indices;
        VlToken cursor = pointList;
        points.Realize(context, cursor);
        cursor = indexList;
        indices.Realize(context, cursor);
        const double t1 = ThreadSeconds();
        if (points.GetCount() != 1000000 || indices.GetCount() != 7984008) {
            state.SkipWithError("the lists did not read whole");
            return;
        }
        const double coinSeconds = CoinRead(path);
        if (coinSeconds < 0.0) {
            state.SkipWithError("Coin cannot read the grid file");
            return;
        }
        realize += t1 - t0;
        coin += coinSeconds;
        state.SetIterationTime(t1 - t0);
    }
    state.counters["realize_ms"] = 1e3 * realize / k;
    state.counters["coin_ms"] = 1e3 * coin / k;
    state.counters["ratio"] = coin > 0.0 ? realize / coin : 0.0;
}

// The grid's nodes: its keywords made by the library, no DEF, USE or routes.
class GridNodes : public VlRealizeContext {
  public:
    VlNode* RealizeNode(VlToken& cursor) override {
        VlNode* node = VlCreateBuiltInNode(cursor.Text());
        cursor = cursor.Next();
        if (node != nullptr && cursor && cursor.Kind() == VlTokenKind::kBlock)
            node->RealizeMember(cursor, *this);
        return node;
    }
    const char* GetBasePath() const override { return ""; }
};

// A scratch file beside the grid file, removed when it goes.
struct ScratchFile {
    explicit ScratchFile(const std::string& grid) : path(grid + ".out.wrl") {}
    ~ScratchFile() { std::remove(path.c_str()); }
    std::string path;
};

// Times write (ours) and Coin's SoWriteAction of scene, each into a scratch file beside
// path, and reports both times, their ratio and the sizes written.
template <typename Write>
void WritesBesideCoin(benchmark::State& state, const std::string& path, SoSeparator* scene,
                      Write write) {
    scene->ref();
    const ScratchFile out(path);
    double ours = 0.0, coin = 0.0, bytes = 0.0, coinBytes = 0.0;
    int k = 0;
    for (auto _ : state) {
        ++k;
        const double t0 = ThreadSeconds();
        VlFileOutStream stream;
        if (stream.Open(out.path.c_str()) != 0 || write(stream) != 0 || stream.Close() != 0) {
            state.SkipWithError("the scene could not be written");
            break;
        }
        const double t1 = ThreadSeconds();
        struct stat written {};
        ::stat(out.path.c_str(), &written);
        bytes = static_cast<double>(written.st_size);

        const double t2 = ThreadSeconds();
        SoOutput output;
        if (!output.openFile(out.path.c_str())) {
            state.SkipWithError("Coin cannot open its output file");
            break;
        }
        output.setHeaderString("#VRML V2.0 utf8");
        SoWriteAction action(&output);
        action.apply(scene);
        output.closeFile();
        const double t3 = ThreadSeconds();
        ::stat(out.path.c_str(), &written);
        coinBytes = static_cast<double>(written.st_size);

        ours += t1 - t0;
        coin += t3 - t2;
        state.SetIterationTime(t1 - t0);
    }
    scene->unref();
    state.counters["write_ms"] = 1e3 * ours / k;
    state.counters["coin_ms"] = 1e3 * coin / k;
    state.counters["ratio"] = coin > 0.0 ? ours / coin : 0.0;
    state.counters["write_MB"] = bytes / (1024.0 * 1024.0);
    state.counters["coin_MB"] = coinBytes / (1024.0 * 1024.0);
}

void BM_WriteAgainstCoin(benchmark::State& state) {
    const std::string& path = GridFile();
    VlVrmlPass1 first;
    if (!ReadGridTree(&first)) {
        state.SkipWithError("the grid file could not be read");
        return;
    }
    GridNodes context;
    VlToken cursor = first.GetRoot();
    const VlNodeRef shape(context.RealizeNode(cursor));
    auto* faces = shape ? dynamic_cast<VlIndexedFaceSet*>(
                              static_cast<VlShape*>(shape.Get())->geometry.GetValue())
                        : nullptr;
    VlMFVec3f* points = faces != nullptr ? VlNode::GetMFVec3f(faces->coord.GetValue()) : nullptr;
    if (points == nullptr || points->GetCount() != 1000000 ||
        faces->coordIndex.GetCount() != 7984008) {
        state.SkipWithError("the grid's face set did not read whole");
        return;
    }
    SoDB::init();
    SoInput input;
    if (!input.openFile(path.c_str())) {
        state.SkipWithError("Coin cannot open the grid file");
        return;
    }
    SoSeparator* scene = SoDB::readAll(&input);
    if (scene == nullptr) {
        state.SkipWithError("Coin cannot read the grid file");
        return;
    }
    WritesBesideCoin(state, path, scene,
                     [faces](VlFileOutStream& stream) { return faces->Write(stream, nullptr); });
}

// The grid's face set in a partition read from the grid file, or null when the lists did
// not read whole.
VlIndexedFaceSet* GridFaces(const VlPartition& partition) {
    if (partition.GetNodeCount() != 1) return nullptr;
    auto* shape = dynamic_cast<VlShape*>(partition.GetNode(0));
    auto* faces = shape != nullptr ? dynamic_cast<VlIndexedFaceSet*>(shape->geometry.GetValue())
                                   : nullptr;
    VlMFVec3f* points = faces != nullptr ? VlNode::GetMFVec3f(faces->coord.GetValue()) : nullptr;
    if (points == nullptr || points->GetCount() != 1000000 ||
        faces->coordIndex.GetCount() != 7984008)
        return nullptr;
    // The last point and index are the ones written last.
    const VlVec3f& last = points->Values().back();
    if (last.x != 1.0f || last.y != 1.0f || faces->coordIndex.Values().back() != -1) return nullptr;
    return faces;
}

void BM_ReadFileAgainstCoin(benchmark::State& state) {
    const std::string& path = GridFile();
    SoDB::init();
    double read = 0.0, coin = 0.0, readPeak = 0.0, coinPeak = 0.0;
    int k = 0;
    for (auto _ : state) {
        ++k;
        const double readStart = StartPeak();
        const double t0 = ThreadSeconds();
        auto partition = std::make_unique<VlPartition>();
        const int result = partition->ReadFile(path.c_str());
        const double t1 = ThreadSeconds();
        readPeak = PeakSince(readStart);
        if (result != 0 || GridFaces(*partition) == nullptr) {
            state.SkipWithError("the grid did not read whole");
            return;
        }
        partition.reset();
        const double coinSeconds = CoinReadMeasured(path, &coinPeak);
        if (coinSeconds < 0.0) {
            state.SkipWithError("Coin cannot read the grid file");
            return;
        }
        read += t1 - t0;
        coin += coinSeconds;
        state.SetIterationTime(t1 - t0);
    }
    state.counters["read_ms"] = 1e3 * read / k;
    state.counters["coin_ms"] = 1e3 * coin / k;
    state.counters["ratio"] = coin > 0.0 ? read / coin : 0.0;
    state.counters["read_peak_MB"] = readPeak;
    state.counters["coin_peak_MB"] = coinPeak;
}

void BM_WriteVrmlAgainstCoin(benchmark::State& state) {
    const std::string& path = GridFile();
    VlPartition partition;
    if (partition.ReadFile(path.c_str()) != 0 || GridFaces(partition) == nullptr) {
        state.SkipWithError("the grid did not read whole");
        return;
    }
    SoDB::init();
    SoInput input;
    SoSeparator* scene = input.openFile(path.c_str()) ? SoDB::readAll(&input) : nullptr;
    if (scene == nullptr) {
        state.SkipWithError("Coin cannot read the grid file");
        return;
    }
    WritesBesideCoin(state, path, scene,
                     [&partition](VlFileOutStream& stream) { return partition.WriteVrml(stream); });
}

// A discarding stream: the writer's own time.
class NullStream : public VlOutStream {
  public:
    int Write(std::string_view text) override {
        bytes += text.size();
        return 0;
    }
    std::size_t bytes = 0;
};

// 100,000 Groups in one list: each defined and used (shared), or each once (unnamed).
std::string ManyGroups(bool shared) {
    std::string text = "#VRML V2.0 utf8\nGroup { children [\n";
    for (int i = 0; i < 100000; ++i) {
        const std::string name = "N" + std::to_string(i);
        text += shared ? "DEF " + name + " Group { } USE " + name + "\n" : std::string("Group { }\n");
    }
    return text + "] }\n";
}

void BM_SharedAgainstUnnamed(benchmark::State& state) {
    const std::string texts[2] = {ManyGroups(true), ManyGroups(false)};
    double readTime[2] = {}, writeTime[2] = {};
    int k = 0;
    for (auto _ : state) {
        ++k;
        for (int kind = 0; kind < 2; ++kind) {
            YsReadCharMemory memory(texts[kind]);
            const double t0 = ThreadSeconds();
            VlPartition partition;
            const int result = partition.ReadSource(memory, "/bench/many.wrl");
            const double t1 = ThreadSeconds();
            NullStream stream;
            const int written = partition.WriteVrml(stream);
            const double t2 = ThreadSeconds();
            if (result != 0 || written != 0) {
                state.SkipWithError("the groups did not read or write");
                return;
            }
            readTime[kind] += t1 - t0;
            writeTime[kind] += t2 - t1;
        }
        state.SetIterationTime(readTime[0] / k);
    }
    state.counters["shared_read_ms"] = 1e3 * readTime[0] / k;
    state.counters["unnamed_read_ms"] = 1e3 * readTime[1] / k;
    state.counters["read_ratio"] = readTime[0] / readTime[1];
    state.counters["shared_write_ms"] = 1e3 * writeTime[0] / k;
    state.counters["unnamed_write_ms"] = 1e3 * writeTime[1] / k;
    state.counters["write_ratio"] = writeTime[0] / writeTime[1];
}

// 10,000 Shapes in one Group, the i-th holding face set i % 100: defined at its first use,
// used after.
std::string SharedShapes() {
    std::string text = "#VRML V2.0 utf8\nGroup { children [\n";
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "G" + std::to_string(i % 100);
        text += "Shape { appearance Appearance { material Material { } } geometry ";
        if (i < 100) {
            text += "DEF " + name +
                    " IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0,"
                    " 0 0 1, 1 0 1, 1 1 1, 0 1 1 ] } coordIndex [ 0 1 2 3 -1 4 5 6 7 -1"
                    " 0 1 5 4 -1 2 3 7 6 -1 ] }";
        } else {
            text += "USE " + name;
        }
        text += " }\n";
    }
    return text + "] }\n";
}

void BM_DuplicateAgainstRead(benchmark::State& state) {
    char pattern[] = "/tmp/zn_bench_vrml_shapesXXXXXX";
    const int fd = mkstemp(pattern);
    const std::string text = SharedShapes();
    const bool written =
        fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) close(fd);
    VlPartition body;
    if (!written || body.ReadFile(pattern) != 0) {
        state.SkipWithError("the shapes did not read");
        std::remove(pattern);
        return;
    }
    double copyTime = 0.0, readTime = 0.0;
    int k = 0;
    for (auto _ : state) {
        ++k;
        const double t0 = ThreadSeconds();
        std::unique_ptr<VlPartition> copy = body.DuplicateFrom();
        const double t1 = ThreadSeconds();
        copy.reset();
        const double t2 = ThreadSeconds();
        VlPartition again;
        const int result = again.ReadFile(pattern);
        const double t3 = ThreadSeconds();
        if (result != 0) {
            state.SkipWithError("the shapes did not read again");
            break;
        }
        copyTime += t1 - t0;
        readTime += t3 - t2;
        state.SetIterationTime(t1 - t0);
    }
    std::remove(pattern);
    if (k == 0) return;
    state.counters["copy_ms"] = 1e3 * copyTime / k;
    state.counters["read_ms"] = 1e3 * readTime / k;
    state.counters["copy_to_read"] = readTime > 0.0 ? copyTime / readTime : 0.0;
}

BENCHMARK(BM_FirstPassAgainstCoin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_RealizeAgainstCoin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_WriteAgainstCoin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ReadFileAgainstCoin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_WriteVrmlAgainstCoin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SharedAgainstUnnamed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_DuplicateAgainstRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

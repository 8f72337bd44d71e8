// The quadric reducer on the bumpy sphere (100,820 triangles, 50,412 vertices) down to
// 5,000 vertices with angle pi: the time of Run alone (processor time of the kernel's
// thread), the vertices left, the time of the one undo that gives the sphere back, and the
// error: 20,000 area-weighted samples of the original surface, their distances to the
// nearest triangle of the reduced one, mean and largest over the bounding-box diagonal.
// The FNV-1a hash of the reduced model's dump is printed and kept as a counter, so that a
// faster reducer can be checked to give the very same mesh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "BumpySphere.h"
#include "ModelDump.h"
#include "RealWorld.h"
#include "SphereModel.h"
#include "znBasic.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znModel.h"
#include "znQEMReduce.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using Triangle = std::array<znVector, 3>;

// Ericson's closest point on a triangle.
znVector ClosestOnTriangle(const znVector& p, const Triangle& t) {
    const znVector &a = t[0], &b = t[1], &c = t[2];
    const znVector ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab * ap, d2 = ac * ap;
    if (d1 <= 0 && d2 <= 0) return a;
    const znVector bp = p - b;
    const double d3 = ab * bp, d4 = ac * bp;
    if (d3 >= 0 && d4 <= d3) return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const znVector cp = p - c;
    const double d5 = ab * cp, d6 = ac * cp;
    if (d6 >= 0 && d5 <= d6) return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double denom = 1.0 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// The triangles of a set binned on a uniform grid, for nearest-triangle queries.
class TriangleGrid {
  public:
    TriangleGrid(std::vector<Triangle> tris, const znVector& lo, const znVector& hi, int n)
        : tris_(std::move(tris)), lo_(lo), n_(n), cells_(static_cast<std::size_t>(n * n * n)) {
        size_ = std::max({hi.GetX() - lo.GetX(), hi.GetY() - lo.GetY(), hi.GetZ() - lo.GetZ()}) / n;
        for (std::size_t k = 0; k < tris_.size(); ++k) {
            int a[3], b[3];
            for (int d = 0; d < 3; ++d) {
                const double mn = std::min({tris_[k][0][d], tris_[k][1][d], tris_[k][2][d]});
                const double mx = std::max({tris_[k][0][d], tris_[k][1][d], tris_[k][2][d]});
                a[d] = Cell(mn, d);
                b[d] = Cell(mx, d);
            }
            for (int x = a[0]; x <= b[0]; ++x)
                for (int y = a[1]; y <= b[1]; ++y)
                    for (int z = a[2]; z <= b[2]; ++z)
                        cells_[static_cast<std::size_t>((z * n_ + y) * n_ + x)].push_back(static_cast<int>(k));
        }
    }
    double Distance(const znVector& p) const {
        int c[3];
        for (int d = 0; d < 3; ++d)
            c[d] = Cell(p[d], d);
        double best = HUGE_VAL;
        for (int r = 0; r < n_; ++r) {
            // Every triangle nearer than r cells has been seen once shell r is done.
            for (int x = c[0] - r; x <= c[0] + r; ++x)
                for (int y = c[1] - r; y <= c[1] + r; ++y)
                    for (int z = c[2] - r; z <= c[2] + r; ++z) {
                        if (std::max({std::abs(x - c[0]), std::abs(y - c[1]), std::abs(z - c[2])}) != r)
                            continue;
                        if (x < 0 || y < 0 || z < 0 || x >= n_ || y >= n_ || z >= n_) continue;
                        for (const int k : cells_[static_cast<std::size_t>((z * n_ + y) * n_ + x)])
                            best = std::min(best, (ClosestOnTriangle(p, tris_[static_cast<std::size_t>(k)]) - p).Length());
                    }
            if (best <= r * size_) break;
        }
        return best;
    }

  private:
    int Cell(double v, int d) const {
        const int c = static_cast<int>((v - lo_[d]) / size_);
        return std::clamp(c, 0, n_ - 1);
    }
    std::vector<Triangle> tris_;
    znVector lo_;
    int n_;
    double size_ = 1.0;
    std::vector<std::vector<int>> cells_;
};

std::uint64_t DumpHash(const znModel& model) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : topo::DumpModel(model)) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::vector<Triangle> TrianglesOf(const znPolygon& mesh) {
    std::vector<Triangle> out;
    std::vector<int> run;
    const znArray<std::int32_t>& runs = mesh.PointRuns();
    for (std::int32_t i = 0; i < runs.Size(); ++i) {
        if (runs[i] >= 0) {
            run.push_back(runs[i]);
            continue;
        }
        for (std::size_t k = 1; k + 1 < run.size(); ++k)
            out.push_back({mesh.Points()[run[0]], mesh.Points()[run[k]], mesh.Points()[run[k + 1]]});
        run.clear();
    }
    return out;
}

// The real faces of the shell, as fans.
std::vector<Triangle> TrianglesOf(const znShell* shell) {
    std::vector<Triangle> out;
    for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() == nullptr) continue;
        const znHalfEdge* h0 = f->OuterLoop()->FirstHalfEdge();
        for (const znHalfEdge* h = h0->Next(); h->Next() != h0; h = h->Next())
            out.push_back({h0->Vertex()->Position(), h->Vertex()->Position(), h->Next()->Vertex()->Position()});
    }
    return out;
}

// Mean and largest distance of area-weighted samples of the original to the reduced
// surface, over the original's bounding-box diagonal.
std::array<double, 2> SurfaceError(const std::vector<Triangle>& original, const znShell* reduced) {
    znVector lo(HUGE_VAL, HUGE_VAL, HUGE_VAL), hi(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
    std::vector<double> cumulative;
    double area = 0.0;
    for (const Triangle& t : original) {
        for (const znVector& p : t)
            for (int d = 0; d < 3; ++d) {
                lo[d] = std::min(lo[d], p[d]);
                hi[d] = std::max(hi[d], p[d]);
            }
        area += 0.5 * znVector::Cross(t[1] - t[0], t[2] - t[0]).Length();
        cumulative.push_back(area);
    }
    const double diagonal = (hi - lo).Length();
    const TriangleGrid grid(TrianglesOf(reduced), lo - znVector(0.01, 0.01, 0.01),
                            hi + znVector(0.01, 0.01, 0.01), 48);
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    double sum = 0.0, largest = 0.0;
    const int samples = 20000;
    for (int i = 0; i < samples; ++i) {
        const double pick = uniform(rng) * area;
        const std::size_t k = static_cast<std::size_t>(
            std::lower_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin());
        const Triangle& t = original[std::min(k, original.size() - 1)];
        double s = uniform(rng), r = uniform(rng);
        if (s + r > 1.0) {
            s = 1.0 - s;
            r = 1.0 - r;
        }
        const znVector p = t[0] + (t[1] - t[0]) * s + (t[2] - t[0]) * r;
        const double d = grid.Distance(p);
        sum += d;
        largest = std::max(largest, d);
    }
    return {sum / samples / diagonal, largest / diagonal};
}

void BM_ReduceBumpySphere(benchmark::State& state) {
    bench::KeepHeap();
    realworld::Start();
    const znPolygon sphere = bench::BumpySphere();
    const std::vector<Triangle> original = TrianglesOf(sphere);
    const double vertices = static_cast<double>(sphere.Points().Size());
    double left = 0.0, undo = 0.0, mean = 0.0, largest = 0.0;
    std::uint64_t dump = 0;
    for (auto _ : state) {
        znModel* model = nullptr;
        znShell* shell = bench::OpenSphereModel(sphere, model);
        if (shell == nullptr) {
            state.SkipWithError("the sphere was not built into one shell");
            break;
        }
        const int shellId = shell->Id();
        {
            znQEMReduce reducer(shell, nullptr);
            const double t0 = bench::ThreadSeconds();
            reducer.Run(5000.0 / vertices, M_PI);
            state.SetIterationTime(bench::ThreadSeconds() - t0);
        }
        zn_World->HistoryOps()->Close(model);
        shell = static_cast<znShell*>(model->ElementTable()->Find(ZN_KIND_SHELL, shellId));
        if (shell == nullptr) {
            state.SkipWithError("the sphere vanished");
            break;
        }
        dump = DumpHash(*model);
        left = 0.0;
        for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
            left += 1.0;
        const std::array<double, 2> error = SurfaceError(original, shell);
        mean = error[0];
        largest = error[1];
        const double t1 = bench::ThreadSeconds();
        zn_World->HistoryOps()->Undo(model);
        undo = bench::ThreadSeconds() - t1;
        shell = static_cast<znShell*>(model->ElementTable()->Find(ZN_KIND_SHELL, shellId));
        int back = 0;
        for (const znVertex* v = shell != nullptr ? shell->VertexRing() : nullptr; v != nullptr;
             v = v->Next())
            ++back;
        if (back != sphere.Points().Size()) {
            state.SkipWithError("the undo did not give the sphere back");
            break;
        }
        zn_World->Basic()->DeleteModel(model);
        zn_World->SetCurrentModel(nullptr);
    }
    state.counters["vertices_left"] = left;
    state.counters["undo_ms"] = undo * 1e3;
    state.counters["mean_err"] = mean;
    state.counters["max_err"] = largest;
    state.counters["dump_hash_low"] = static_cast<double>(dump & 0xFFFFFFFFu);
    std::fprintf(stderr, "reduced dump hash %016llx\n", static_cast<unsigned long long>(dump));
    znWorld::Release();
}

BENCHMARK(BM_ReduceBumpySphere)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

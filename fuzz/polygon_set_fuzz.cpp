// libFuzzer target for the polygon-set and polyline-set builders. The input's first byte
// sets the point count (up to 32), then each point takes three bytes (small coordinates, a
// few of them not finite), and every later byte is one index entry (values above 200 are
// markers, others indices that may lie beyond the points). Each mesh goes to a fresh
// model: it must throw a kernel error, be refused with the model left empty, or give
// shells whose half-edges all close up around their loops, edges and vertices.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "FuzzSupport.h"
#include "znArray.h"
#include "znBasic.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLibProvider0.h"
#include "znLoop.h"
#include "znModel.h"
#include "znOp0Registry.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znPolyline.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

double Coordinate(uint8_t b) {
    if (b == 255) return std::numeric_limits<double>::quiet_NaN();
    if (b == 254) return std::numeric_limits<double>::infinity();
    return static_cast<double>(b % 16);
}

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "polygon_set_fuzz: %s\n", what);
    std::abort();
}

// Every half-edge's loop walk closes, its mate is the other half of its edge and starts
// where it ends, and its vertex belongs to its shell.
void CheckShell(const znShell* s) {
    for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
        for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
            znHalfEdge* h = l->FirstHalfEdge();
            if (h == nullptr) Broken("loop without half-edge");
            do {
                if (h->Loop() != l || h->Next()->Prev() != h) Broken("loop walk");
                znEdge* e = h->Edge();
                if (e == nullptr) Broken("half-edge without edge");
                znHalfEdge* m = h->Mate();
                if (m == nullptr || m->Edge() != e || m->Next()->Vertex() != h->Vertex())
                    Broken("mate");
                if (h->Vertex()->Shell() != s) Broken("vertex of another shell");
                h = h->Next();
            } while (h != l->FirstHalfEdge());
        }
    }
}

template <class Shape>
void CheckResult(const znArray<Shape*>& result, znModel* model) {
    if (result.Size() == 0 && model->FirstShell() != nullptr) Broken("refusal left shells");
    for (int i = 0; i < result.Size(); ++i)
        CheckShell(result[i]->Shell());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartWorld("polygon_set_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::size_t points = data[0] % 33;
    if (size < 1 + 3 * points) return 0;
    znPolygon mesh;
    znPolyline lines;
    for (std::size_t i = 0; i < points; ++i) {
        const uint8_t* p = data + 1 + 3 * i;
        const znVector v(Coordinate(p[0]), Coordinate(p[1]), Coordinate(p[2]));
        mesh.Points().Append(v);
        lines.Points().Append(v);
    }
    for (std::size_t i = 1 + 3 * points; i < size; ++i) {
        const std::int32_t entry = data[i] > 200 ? -1 : data[i] % 40;
        mesh.PointRuns().Append(entry);
        lines.Runs().Append(entry);
    }
    znBasic* basic = zn_World->Basic();
    for (int pass = 0; pass < 2; ++pass) {
        auto* model = new znModel(zn_World);
        znArray<znPoint*> out;
        try {
            if (pass == 0)
                CheckResult(basic->BuildFromPolygonSet(mesh, 0, &out, model), model);
            else
                CheckResult(basic->BuildFromPolylineSet(lines, 0, &out, model), model);
        } catch (const znError&) {
            if (model->FirstShell() != nullptr) Broken("an error left shells");
        }
        basic->DeleteModel(model);
    }
    return 0;
}

// Shells from an indexed polygon set: one lamina a polygon, the laminas then sewn along
// the edges they share, by position within a tolerance or by the input points they were
// made from.
#include <cmath>
#include <cstdint>
#include <vector>

#include "znAtData.h"
#include "znError.h"
#include "znEps.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znPtData.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znSsOp0Gen";
// Malformed sets: they come from files, so they are refused before anything is made.
constexpr int kLineIndexRange = 2201;
constexpr int kLineTexRunsShort = 2202;
constexpr int kLineNotFinite = 2203;

bool IsFinite(const znVector& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

void CheckPolygons(const znPolygon& polygons) {
    const std::int32_t points = polygons.Points().Size();
    const znArray<std::int32_t>& runs = polygons.PointRuns();
    for (std::int32_t d = 0; d < runs.Size(); ++d) {
        if (runs[d] >= points) throw znErrInvPolygon(kUnit, kLineIndexRange);
    }
    const std::int32_t texRuns = polygons.TexRuns().Size();
    if (texRuns != 0 && texRuns < runs.Size()) throw znErrInvPolygon(kUnit, kLineTexRunsShort);
    // Every point counts, used or not: a relative tolerance takes the box of them all.
    for (std::int32_t i = 0; i < points; ++i) {
        if (!IsFinite(polygons.Points()[i])) throw znErrInvPolygon(kUnit, kLineNotFinite);
    }
}

double Diagonal(const znArray<znVector>& points) {
    znVector low = points[0];
    znVector high = points[0];
    for (std::int32_t i = 1; i < points.Size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            low[k] = std::fmin(low[k], points[i][k]);
            high[k] = std::fmax(high[k], points[i][k]);
        }
    }
    return (high - low).Length();
}

int VertexCount(const znShell* shell) {
    int n = 0;
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        ++n;
    return n;
}

// The registered point that alone shares the temporary's data, or null when none or
// several do (the input point stayed split over several vertices).
znPoint* LoneHolder(const znPoint& temporary) {
    const znPtData* data = temporary.Data();
    if (data == nullptr || data->Ring() == nullptr) return nullptr;
    auto* head = static_cast<znPoint*>(data->Ring());
    const znGeomElem* next = head->DataNext();
    return next == nullptr || next == head ? head : nullptr;
}

}  // namespace

znArray<znShell*> znSsOp0::BuildShellsFromPolygons(const znPolygon& polygons, double tolerance,
                                                   int kind, int indexMode,
                                                   std::vector<znPoint>& temporaries) {
    const znArray<znVector>& points = polygons.Points();
    temporaries.clear();
    temporaries.resize(static_cast<std::size_t>(points.Size()));
    const auto temporary = [&](std::int32_t i) -> znPoint& {
        znPoint& p = temporaries[static_cast<std::size_t>(i)];
        if (p.Data() == nullptr) p.SetPosition(points[i], 0.0);
        return p;
    };

    const znArray<znVector>& tex = polygons.TexCoords();
    const znAtDataPtr type = tex.Size() > 0 ? zn_World->FindAttrType("H@TxtCrd") : znAtDataPtr();
    const bool textured = type.Get() != nullptr;
    const znArray<std::int32_t>& index = polygons.PointRuns();
    const znArray<std::int32_t>& texIndex =
        polygons.TexRuns().Size() > 0 ? polygons.TexRuns() : index;

    znEuler& euler = Euler();
    znArray<znShell*> result;
    const std::int32_t n = index.Size();
    std::int32_t s = 0;
    while (s < n) {
        if (index[s] < 0) {
            ++s;
            continue;
        }
        std::int32_t end = s;
        while (end < n && index[end] >= 0)
            ++end;

        znHalfEdge* first = nullptr;
        znHalfEdge* current = nullptr;
        std::int32_t firstPosition = s;
        znVector corner(0.0, 0.0, 0.0);
        for (std::int32_t d = s; d < end; ++d) {
            std::int32_t next = 0;
            if (d + 1 < end) {
                next = index[d + 1];
            } else {
                // One or two entries make no closing edge.
                if (d == s || d == s + 1) break;
                next = index[firstPosition];
            }
            znPoint& from = temporary(index[d]);
            znPoint& to = temporary(next);
            if (indexMode == 0 && (from.Position() - to.Position()).IsZero(tolerance) != 0)
                continue;
            const std::int32_t t = texIndex[d];
            if (textured && t >= 0 && t < tex.Size()) corner = tex[t];
            if (first == nullptr) {
                first = current = euler.MakeSs(kind, &from, nullptr);
                firstPosition = d;
                result.Append(first->Vertex()->Shell());
            }
            euler.Mev(current, &to, nullptr);
            current = current->Prev();
            if (textured) {
                const znAtDataPtr value = type->Clone();
                value->SetValues(&corner, 1);
                current->Prev()->SetAttr(value.Get(), 0);
            }
        }
        s = end;
        if (first == nullptr) continue;

        znShell* shell = first->Vertex()->Shell();
        if (first->Next() == current || first->Next()->Next() == current) {
            result.Remove(1, result.Size() - 1);
            euler.KillShell(shell);
            continue;
        }
        znVertex* last = current->Vertex();
        if (indexMode == 0 &&
            (last->Position() - first->Vertex()->Position()).IsZero(zn_Eps->DistTol()) == 0) {
            znPoint onFirst = *first->Vertex()->Point();
            euler.TiePoint(last, &onFirst);
        }
        // A closing edge from the first vertex to the last, taken away again: the last
        // vertex merges into the first and the loop closes without an edge of its own.
        euler.Mef(first, current, nullptr);
        euler.Jvke(first->Prev(), current->Prev());
        znSurface empty;
        euler.TieSurface(first->Face(), &empty);
    }
    return result;
}

znArray<znSs*> znSsOp0::GenerateSsFromPolygons(const znPolygon& polygons, double tolerance,
                                               int kind, znIndexOut indexOut) {
    if (polygons.Points().Size() == 0) return {};
    CheckPolygons(polygons);

    const double dist = zn_Eps->DistTol();
    double tol = tolerance;
    if (indexOut.GetMode() != znIndexOut::kNone) {
        tol = dist;
    } else if (tol < 0.0) {
        tol = Diagonal(polygons.Points()) * -tol;
    }
    if (!(tol >= dist)) tol = dist;
    const int indexMode = indexOut.GetMode() == znIndexOut::kArray ? 1 : 0;

    std::vector<znPoint> temporaries;
    const znArray<znShell*> built =
        BuildShellsFromPolygons(polygons, tol, kind, indexMode, temporaries);

    bool sew = built.Size() >= 2;
    if (built.Size() == 1) {
        // A lone shell is sewn when some input point became more than one vertex.
        int set = 0;
        for (const znPoint& p : temporaries)
            set += p.Data() != nullptr ? 1 : 0;
        sew = set < VertexCount(built[0]);
    }
    int reversed = 0;
    znArray<znShell*> shells = built;
    if (sew) {
        int ambiguous = 0;
        shells = SewShells(built, tol, 0, indexMode, &reversed, &ambiguous);
        if (ambiguous != 0) {
            // What is certain within each shell is sewn all the same.
            for (std::int32_t i = 0; i < shells.Size(); ++i) {
                znArray<znShell*> one;
                one.Append(shells[i]);
                SewShells(one, tol, 0, 0, nullptr, nullptr);
            }
        }
        if (indexOut.GetMode() == znIndexOut::kNone)
            shells = SewShells(shells, tol, 1, 0, nullptr, nullptr);
    }

    if (indexMode != 0) {
        znArray<znPoint*> out;
        for (const znPoint& p : temporaries)
            out.Append(LoneHolder(p));
        *indexOut.Array() = out;
    }

    if (reversed == 0 && (polygons.Flags() & znPolygon::kOrientation) == 0) {
        for (std::int32_t i = 0; i < shells.Size(); ++i)
            Euler().NegateShell(shells[i]);
    }

    znArray<znSs*> result;
    for (std::int32_t i = 0; i < shells.Size(); ++i)
        result.Append(shells[i]->SurfaceSet());
    return result;
}

znArray<znSs*> znSsOp0::GenerateSsFromPolygonsMode(const znPolygon& polygons, double tolerance,
                                                   int kind, int plain) {
    znSsOp& module = *this;
    return module.GenerateSsFromPolygons(
        polygons, tolerance, kind, plain != 0 ? znIndexOut::None() : znIndexOut::FixedTolerance());
}

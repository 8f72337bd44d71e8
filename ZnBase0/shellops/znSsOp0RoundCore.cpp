// The rounding core: from the control mesh around one vertex, its rounded position and the
// tangent vector of every half-edge leaving it. It reads positions and factors and writes
// only temporary attributes; degenerate neighbourhoods fall back to simpler shapes rather
// than fail, since a half-finished rounding is worse than a slightly flatter one.
#include <algorithm>
#include <cmath>

#include "znAtData.h"
#include "znAtValues.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0Link.h"
#include "znSsOp0Round.h"
#include "znVertex.h"

namespace {

// Factors at or below this make an edge or vertex sharp.
constexpr double kFactorZero = 1e-9;
// Distance tolerance of the vector zero tests.
constexpr double kDist = 1e-6;
// Directions shorter than this are no directions at all.
constexpr double kNumericZero = 1e-15;

znVector Mean(const std::vector<znVector>& points) {
    znVector sum;
    for (const znVector& p : points)
        sum += p;
    return sum / static_cast<double>(points.size());
}

// The unit Newell normal of a closed point list, zero when it is degenerate.
znVector UnitNormal(const std::vector<znVector>& points, double* area = nullptr) {
    return znVector::NewellNormal(points.data(), static_cast<int>(points.size()), area, kDist);
}

// Removes from t its component along the unit direction r.
znVector Flatten(const znVector& t, const znVector& r) {
    return t - (t * r) * r;
}

// The outward normal of the loop scaled by half the square root of its vector area; zero
// for a loop whose face is an opening.
znVector ScaledFaceNormal(znHalfEdge* he) {
    if (he == nullptr || he->Face() == nullptr || he->Face()->Surface() == nullptr) {
        return znVector();
    }
    double area = 0.0;
    const znVector n = he->Loop()->Normal(&area);
    return n * (0.5 * std::sqrt(area));
}

// The normal of one sector between two sharp edges (H first, then the sector's edge
// points), turned within the sector's plane when its rim is straight.
znVector SectorNormal(const std::vector<znVector>& sector) {
    znVector L = UnitNormal(sector);
    const znVector& first = sector.front();
    const znVector& second = sector[1];
    const znVector& last = sector.back();
    if (first.IsCollinear(second, last, kDist)) {
        znVector D = last - second;
        D.Normalize(kDist);
        if (!L.IsZero(kDist) && !D.IsZero(kDist) && !L.IsEqual(D, kFactorZero) &&
            !L.IsEqual(-D, kFactorZero)) {
            L = L - (D * L) * D;
            L.Normalize(kDist);
        }
        return L;
    }
    znVector T = first.TriangleNormal(second, last, nullptr, kDist);
    if (T * L < 0.0) T = -T;
    return T;
}

// The working lists of one vertex, kept from call to call: a shell's vertices are rounded
// one after another, and fresh lists for each cost more than the arithmetic on them.
struct VertexScratch {
    std::vector<znHalfEdge*> ratioFan;
    std::vector<double> ratioFactors;
    std::vector<znHalfEdge*> fan;
    std::vector<znVector> corners;
    std::vector<unsigned char> interior;
    std::vector<double> factors;
    std::vector<znVector> edgePoints;
    std::vector<znVector> moved;
    std::vector<znVector> normals;
    std::vector<znVector> sector;
};

VertexScratch& Scratch() {
    thread_local VertexScratch scratch;
    return scratch;
}

}  // namespace

namespace znround {

void Fan(const znVertex* vertex, std::vector<znHalfEdge*>& out) {
    out.clear();
    znHalfEdge* const start = vertex->HalfEdge();
    if (start == nullptr || start->Edge() == nullptr) return;
    // Most vertices have no more than eight edges: one allocation instead of a doubling
    // series for a fresh list.
    out.reserve(8);
    znHalfEdge* he = start;
    do {
        out.push_back(he);
        he = he->Mate()->Next();
    } while (he != start);
}

bool IsInterior(const znEdge* edge) {
    const znFace* a = edge->FirstHalfEdge()->Face();
    const znFace* b = edge->SecondHalfEdge()->Face();
    return a != nullptr && a->Surface() != nullptr && b != nullptr && b->Surface() != nullptr;
}

double ShellMultiplier(const znShell* shell) {
    const double m = 1.0 - znSsOp0::ShellRoundFactor(shell, nullptr, nullptr);
    return std::clamp(m, 0.5, 1.5);
}

double FactorScale(const znShell* shell) {
    return (ShellMultiplier(shell) - 1.0) * 2.0 / 3.0 + 1.0;
}

RoundedAt PositionRule(int valence, int sharpCount, int sharpVertex) {
    if (valence == 0) return RoundedAt::kStays;
    if (sharpCount <= 1) return RoundedAt::kCornerMean;
    if (sharpCount == 2 && sharpVertex == 0) return RoundedAt::kCreaseMid;
    return RoundedAt::kStays;
}

void FrameNormals(const std::vector<znHalfEdge*>& fan, const std::vector<znVector>& corners,
                  znVector& g0, znVector& n1, znVector& n2) {
    double area = 0.0;
    const znVector unit = UnitNormal(corners, &area);
    g0 = unit * area;
    n1 = znVector();
    n2 = znVector();
    if (fan.size() == 2) {
        n1 = ScaledFaceNormal(fan[0]);
        n2 = ScaledFaceNormal(fan[0]->Mate());
    }
}

znVector LoopCentre(const znLoop* loop) {
    const znAtDataPtr value = loop->GetAttr(kLoopCentre);
    if (value && value->ValueType() == 3 && value->Count() >= 1) {
        return static_cast<const znVector*>(value->Data())[0];
    }
    return loop->Center();
}

void SetVector(znElem* elem, const char* name, const znVector& v) {
    znAtDataPtr value(new znAtVector(name));
    value->SetValues(&v, 1);
    elem->SetAttr(value.Get(), 0);
}

}  // namespace znround

znArray<znSurface*> znSsOp0::RoundLoopPoints(znShell* shell, int mode) {
    if (mode == 1) return znroundlink::MarkedLoopPoints(shell);
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        znLoop* const first = f->LoopRing();
        if (first == nullptr) continue;
        znLoop* l = first;
        do {
            znround::SetVector(l, znround::kLoopCentre, l->Center());
            l = static_cast<znLoop*>(l->RingNext());
        } while (l != first);
    }
    return {};
}

int znSsOp0::CornerRatios(znVertex* vertex, int* sharpVertex, std::vector<int>& sharp,
                          std::vector<double>& ratios) {
    VertexScratch& scratch = Scratch();
    std::vector<znHalfEdge*>& fan = scratch.ratioFan;
    znround::Fan(vertex, fan);
    const int n = static_cast<int>(fan.size());
    double vf = VertexRoundFactor(vertex, nullptr);
    const bool vertexSharp = vf <= kFactorZero;
    if (sharpVertex != nullptr) *sharpVertex = vertexSharp ? 1 : 0;

    std::vector<double>& ef = scratch.ratioFactors;
    ef.assign(static_cast<std::size_t>(n), 0.0);
    sharp.assign(static_cast<std::size_t>(n), 0);
    ratios.assign(static_cast<std::size_t>(n), 0.0);
    int j = 0;
    for (int k = 0; k < n; ++k) {
        const znEdge* e = fan[static_cast<std::size_t>(k)]->Edge();
        ef[static_cast<std::size_t>(k)] = znround::IsInterior(e) ? EdgeRoundFactor(e, nullptr) : 0.0;
        const bool s = vertexSharp || ef[static_cast<std::size_t>(k)] <= kFactorZero;
        sharp[static_cast<std::size_t>(k)] = s ? 1 : 0;
        j += s ? 1 : 0;
    }
    if (vertexSharp) vf = 1.0;
    if (n == 3 && j == 0) vf *= kRoundK2;
    const double m = znround::ShellMultiplier(vertex->Shell());

    for (int k = 0; k < n; ++k) {
        const auto before = static_cast<std::size_t>((k + n - 1) % n);
        const auto after = static_cast<std::size_t>((k + 1) % n);
        const bool sb = sharp[before] != 0;
        const bool sa = sharp[after] != 0;
        double r = 0.0;
        if (!sb && !sa) {
            r = vf * kRoundK1 * (ef[before] + ef[after]) / 2.0;
        } else if (sb != sa) {
            r = vf * kRoundK1 * (sb ? ef[after] : ef[before]);
        } else {
            r = n > 2 ? vf * 0.5 : vf * kRoundK1;
        }
        ratios[static_cast<std::size_t>(k)] = std::clamp(r, 0.25, 0.75) * m;
    }
    return j;
}

int znSsOp0::EdgeFrame(const znVector& position, const znVector& normal, const znVector& n1,
                       const znVector& n2, const std::vector<znVector>& corners,
                       const std::vector<znVector>& edgePoints, int k, znVector& b, znVector& c,
                       znVector& d) {
    const int n = static_cast<int>(corners.size());
    const auto at = [&](int i) -> const znVector& {
        return corners[static_cast<std::size_t>(((i % n) + n) % n)];
    };
    const znVector& Fk = edgePoints[static_cast<std::size_t>(k)];
    znVector bv, cv, dv;
    double g = 0.0;
    if (n >= 3) {
        const znVector M0 = (at(k) + at(k - 1)) / 2.0;
        const znVector M1 = (at(k + 1) + at(k + 2)) / 2.0;
        bv = (M1 - M0) / 2.0;
        cv = (at(k) + at(k + 1)) / 2.0 - position;
        dv = normal;
        g = normal.Length();
    } else {
        bv = (at(k + 1) - at(k)) / 2.0;
        cv = Fk - position;
        if (bv.IsZero(kDist)) {
            const bool z1 = n1.IsZero(kDist) != 0;
            const bool z2 = n2.IsZero(kDist) != 0;
            if (z1 == z2) return 0;
            bv = z2 ? -n1 : -n2;
            dv = znVector::Cross(bv, cv);
            g = dv.Length();
        } else {
            const znVector& F1 = edgePoints[static_cast<std::size_t>(n > 1 ? 1 : 0)];
            double area = 0.0;
            const znVector unit = at(0).QuadNormal(edgePoints[0], at(1), F1, &area, kDist);
            dv = unit * area;
            g = area;
        }
    }
    if (bv.IsZero(kDist) || cv.IsZero(kDist) || std::fabs(g) <= kDist) return 0;
    dv = dv / std::sqrt(g);

    const znVector u = Fk - position;
    if ((u - cv).IsZero(kDist)) {
        b = bv;
        c = cv;
        d = dv;
        return 1;
    }
    const double lc = cv.Length();
    const double lu = u.Length();
    if (lc <= kDist || lu <= kDist) return 0;
    const znVector cu = cv / lc;
    const znVector uu = u / lu;
    znVector axis = znVector::Cross(cu, uu);
    axis.Normalize(kDist);
    if (!axis.IsZero(kDist)) {
        const double angle = cu.Angle(uu);
        bv.Rotate(axis, angle);
        cv.Rotate(axis, angle);
        dv.Rotate(axis, angle);
    }
    const double scale = lu / lc;
    b = bv * scale;
    c = cv * scale;
    d = dv * scale;
    return 1;
}

double znSsOp0::ChainFactor(const znHalfEdge* he, int n) {
    if (n <= 2) return 1.0;
    int i = 0;
    const znHalfEdge* cur = he;
    for (;;) {
        ++i;
        const znHalfEdge* next = cur->Next();
        // The far end joins exactly two edges when the edge after it turns straight back
        // into the one before it.
        const bool twoEdges = next->Edge() != nullptr && next->Mate() == cur->Mate()->Prev();
        if (!twoEdges || next == he) break;
        cur = next;
    }
    return i > 1 ? 4.0 / (3.0 * i) : 1.0;
}

std::vector<znVector> znSsOp0::RoundVertex(znVertex* vertex, int sharpCount, int sharpVertex,
                                           std::vector<int> sharp,
                                           const std::vector<double>& ratios, znVector& position,
                                           std::vector<znVector>* corners,
                                           std::vector<znVector>* edgePoints) {
    const znVector P = vertex->Position();
    position = P;
    VertexScratch& scratch = Scratch();
    std::vector<znHalfEdge*>& fan = scratch.fan;
    znround::Fan(vertex, fan);
    const int n = static_cast<int>(fan.size());
    if (n == 0) return {};
    const auto idx = [n](int i) { return static_cast<std::size_t>(((i % n) + n) % n); };
    const auto t = [&](int i) { return ratios[idx(i)]; };
    const auto far = [&](int i) { return fan[idx(i)]->Next()->Vertex()->Position(); };
    const auto before = [&](int i) { return fan[idx(i)]->Prev()->Vertex()->Position(); };

    // Corner points, one in each face around the vertex.
    std::vector<znVector>& Q = scratch.corners;
    Q.assign(static_cast<std::size_t>(n), znVector());
    for (int k = 0; k < n; ++k) {
        const double a = t(k);
        const double b = t(k - 1);
        const znVector Mo = (P + far(k)) / 2.0;
        const znVector Mi = (P + before(k)) / 2.0;
        const znVector Cn = znround::LoopCentre(fan[idx(k)]->Loop());
        const znround::CornerWeights w = znround::CornerPointWeights(a, b);
        Q[idx(k)] = w.own * P + w.out * Mo + w.centre * Cn + w.in * Mi;
    }

    // Edges that are creases by themselves, whatever the vertex factor says.
    int creases = 0;
    bool boundary = false;
    std::vector<unsigned char>& interior = scratch.interior;
    interior.assign(static_cast<std::size_t>(n), 0);
    std::vector<double>& ef = scratch.factors;
    ef.assign(static_cast<std::size_t>(n), 0.0);
    for (int k = 0; k < n; ++k) {
        const znEdge* e = fan[idx(k)]->Edge();
        interior[idx(k)] = znround::IsInterior(e) ? 1 : 0;
        ef[idx(k)] = EdgeRoundFactor(e, nullptr);
        if (interior[idx(k)] == 0 || ef[idx(k)] <= kFactorZero) ++creases;
        if (interior[idx(k)] == 0) boundary = true;
    }

    // Edge points.
    std::vector<znVector>& F = scratch.edgePoints;
    F.assign(static_cast<std::size_t>(n), znVector());
    for (int k = 0; k < n; ++k) {
        if (sharp[idx(k)] != 0) {
            F[idx(k)] = P + znround::CreaseShare(t(k)) * (far(k) - P);
        } else {
            F[idx(k)] = (Q[idx(k)] + Q[idx(k + 1)]) / 2.0;
            if (n == 2) F[idx(k)] += ((P + far(k)) / 2.0 - (P + before(k)) / 2.0) / 6.0;
        }
    }

    // The rounded position.
    znVector H = P;
    switch (znround::PositionRule(n, sharpCount, sharpVertex)) {
        case znround::RoundedAt::kCornerMean:
            H = Mean(Q);
            break;
        case znround::RoundedAt::kCreaseMid: {
            znVector sum;
            for (int k = 0; k < n; ++k)
                if (sharp[idx(k)] != 0) sum += F[idx(k)];
            H = sum / 2.0;
            break;
        }
        case znround::RoundedAt::kStays:
            break;
    }
    position = H;
    if (corners != nullptr && edgePoints != nullptr) {
        *corners = Q;
        *edgePoints = F;
        return {};
    }

    // Edge points moved by the half-edge factors, in each edge's local frame.
    const double K = znround::FactorScale(vertex->Shell());
    znVector G0, N1, N2;
    znround::FrameNormals(fan, Q, G0, N1, N2);
    std::vector<znVector>& Fa = scratch.moved;
    Fa = F;
    for (int k = 0; k < n; ++k) {
        znVector b, c, d;
        if (EdgeFrame(H, G0, N1, N2, Q, F, k, b, c, d) != 0) {
            const znVector f = HalfEdgeRoundFactor(fan[idx(k)], nullptr);
            Fa[idx(k)] = H + (f.GetX() / K) * b + (f.GetY() / K) * c + (f.GetZ() / K) * d;
        }
    }

    // Sector normals: the plane each run of smooth edges between two creases lies in.
    int j = sharpCount;
    std::vector<znVector>& R = scratch.normals;
    R.clear();
    if (j <= 1) {
        const znVector L = -UnitNormal(Fa);
        R.assign(static_cast<std::size_t>(j + 1), L);
    } else {
        if (j == 2 && sharpVertex == 0) {
            int y = -1, z = -1;
            for (int k = 0; k < n; ++k) {
                if (sharp[idx(k)] == 0) continue;
                (y < 0 ? y : z) = k;
            }
            const znVector d1 = Fa[idx(y)] - H;
            const znVector d2 = Fa[idx(z)] - H;
            znVector D = d2 - d1;
            D.Normalize(kDist);
            if (!D.IsZero(kNumericZero)) {
                Fa[idx(y)] = H + (D * d1) * D;
                Fa[idx(z)] = H + (D * d2) * D;
            }
        } else if (sharpVertex != 0 && boundary && creases == 2) {
            // A sharp corner on an open border with one crease pair: the interior edges
            // round as smooth edges of the border's two sectors.
            for (int k = 0; k < n; ++k) {
                if (interior[idx(k)] != 0 && ef[idx(k)] > kFactorZero && sharp[idx(k)] != 0) {
                    sharp[idx(k)] = 0;
                    --j;
                }
            }
        }
        int last = n - 1;
        while (last >= 0 && sharp[idx(last)] == 0)
            --last;
        std::vector<znVector>& sector = scratch.sector;
        sector.clear();
        for (int step = 0; last >= 0 && step < n; ++step) {
            const int k = last + step;
            if (sharp[idx(k)] != 0) sector.assign(1, H);
            sector.push_back(Fa[idx(k)]);
            if (sharp[idx(k + 1)] != 0) {
                sector.push_back(Fa[idx(k + 1)]);
                R.push_back(-SectorNormal(sector));
            }
        }
        if (R.empty()) R.emplace_back();
        R.push_back(R.front());
    }

    // Tangents: four times the edge point's offset, scaled along chains of two-edge
    // vertices, with the component off the sector's plane removed.
    std::vector<znVector> T(static_cast<std::size_t>(n));
    std::size_t i = 0;
    for (int k = 0; k < n; ++k) {
        znVector v = 4.0 * (Fa[idx(k)] - H) * ChainFactor(fan[idx(k)], n);
        const std::size_t r = std::min(i, R.size() - 1);
        if (sharp[idx(k)] == 0) {
            v = Flatten(v, R[r]);
        } else {
            if (j <= 1) v = Flatten(v, R[r]);
            ++i;
        }
        T[idx(k)] = v;
    }
    return T;
}

void znSsOp0::MakeRoundPositions(znShell* shell, int mode) {
    znround::RoundResults results;
    std::vector<int> sharp;
    std::vector<double> ratios;
    std::vector<znHalfEdge*> fan;
    const auto round = [&](znVertex* v, znVector& H) {
        int sharpVertex = 0;
        const int j = CornerRatios(v, &sharpVertex, sharp, ratios);
        znround::Fan(v, fan);
        return RoundVertex(v, j, sharpVertex, sharp, ratios, H, nullptr, nullptr);
    };
    if (mode == 1) {
        // A neighbourhood pass leaves its results on the elements for the curve builder,
        // which pairs them with the partner's.
        znroundlink::ForEachMarked(shell, [&](znVertex* v) {
            znVector H;
            const std::vector<znVector> T = round(v, H);
            znround::SetVector(v, znroundlink::kRoundPosition, H);
            for (std::size_t k = 0; k < T.size(); ++k)
                znround::SetVector(fan[k], znroundlink::kRoundTangent, T[k]);
        });
        return;
    }
    std::size_t vertices = 0;
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        ++vertices;
    // Four half-edges a vertex is the common case; the tables grow past it.
    results.positions.reserve(vertices);
    results.tangents.Reserve(4 * vertices);
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        znVector H;
        const std::vector<znVector> T = round(v, H);
        results.positions.push_back(H);
        for (std::size_t k = 0; k < T.size(); ++k)
            results.tangents.Put(fan[k], T[k]);
    }
    if (mode == 0) znround::BuildRoundedShell(shell, results);
}

// The grid recognition of the triangle-to-quad pass: the edges that run on straight
// through a vertex.
#include <cmath>
#include <vector>

#include "znEps.h"
#include "znMeshFeature.h"
#include "znQEMImpl.h"

void znMeshFeature::FindStraightPartners(znVertex* v) {
    znHalfEdge* const first = v->HalfEdge();
    if (first == nullptr) return;
    if (first->Edge() == nullptr) {
        SetTag(first, 0);
        return;
    }
    std::vector<znHalfEdge*> spokes;
    std::vector<znVector> ends;
    qem::ForOutgoing(v, [&](znHalfEdge* h) {
        if (h->Edge() == nullptr) return;
        spokes.push_back(h);
        ends.push_back(h->Mate()->Vertex()->Position());
    });
    const int m = static_cast<int>(spokes.size());
    const double d = zn_Eps->DistTol();
    const znVector nv = -znVector::NewellNormal(ends.data(), m, nullptr, d);
    const znVector p0 = v->Position();
    std::vector<znVector> dir(static_cast<std::size_t>(m));
    std::vector<bool> zero(static_cast<std::size_t>(m));
    for (std::size_t i = 0; i < dir.size(); ++i) {
        znVector t = ends[i] - p0;
        t = t - nv * (nv * t);
        t.Normalize(d);
        dir[i] = t;
        zero[i] = t.Length2() == 0.0;
    }
    // -cos(pi/4): nothing nearer than 135 degrees counts as running on.
    const double open = -0.7071067811865476;
    std::vector<int> partner(static_cast<std::size_t>(m), -1);
    for (int i = 0; i < m; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        if (zero[ui]) continue;
        int best = -1;
        double c1 = 10.0;
        for (int j = 0; j < m; ++j) {
            const auto uj = static_cast<std::size_t>(j);
            if (j == i || zero[uj]) continue;
            const double c = dir[ui] * dir[uj];
            if (c < c1) {
                c1 = c;
                best = j;
            }
        }
        if (best < 0 || c1 >= open) continue;
        int second = -1;
        double c2 = 10.0;
        for (int j = 0; j < m; ++j) {
            const auto uj = static_cast<std::size_t>(j);
            if (j == i || j == best || zero[uj]) continue;
            const double c = dir[ui] * dir[uj];
            if (c < c2) {
                c2 = c;
                second = j;
            }
        }
        if (second < 0) {
            partner[ui] = best;
            continue;
        }
        const double a1 = std::acos(std::fmax(c1, -1.0));
        const double a2 = std::acos(std::fmax(c2, -1.0));
        // Within 5 degrees of straight, or 10 degrees clearer than the runner-up.
        if (a1 >= M_PI - M_PI / 36.0 || a1 - a2 > M_PI / 18.0) partner[ui] = best;
    }
    for (int i = 0; i < m; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        const int p = partner[ui];
        if (p >= 0 && partner[static_cast<std::size_t>(p)] != i) partner[ui] = -1;
    }
    for (int i = 0; i < m; ++i) {
        const int p = partner[static_cast<std::size_t>(i)];
        SetTag(spokes[static_cast<std::size_t>(i)], p >= 0 ? spokes[static_cast<std::size_t>(p)]->Id() : 0);
    }
}

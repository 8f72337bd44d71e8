// Vertex classes of the grid recognition: the fan of triangles round a vertex is matched
// against the ways a triangulated quadrilateral grid can look there, and a match tells
// which spokes are diagonals to go (+1) and which are quad sides to keep (-1).
#include <cmath>

#include "znEps.h"
#include "znMeshFeature.h"
#include "znQEMImpl.h"

namespace {

int LoopSides(const znHalfEdge* h0) {
    int n = 0;
    const znHalfEdge* h = h0;
    do {
        if (++n > 3) return n;
        h = h->Next();
    } while (h != h0);
    return n;
}

// A face with a single loop of three half-edges, surface or not.
bool SingleLoopTriangle(const znFace* f) {
    if (f == nullptr || f->LoopRing() == nullptr || f->LoopRing()->Next() != nullptr) return false;
    const znHalfEdge* h0 = f->OuterLoop()->FirstHalfEdge();
    return h0 != nullptr && LoopSides(h0) == 3;
}

int Valence(znVertex* v) {
    int n = 0;
    qem::ForOutgoing(v, [&](znHalfEdge*) { ++n; });
    return n;
}

// The neighbourhood of one classified vertex, with the index arithmetic the patterns share.
class Fan {
  public:
    Fan(const znMeshFeature& pass, znHalfEdge* const* spokes, int n)
        : pass_(pass), p_(spokes), n_(n) {}

    znHalfEdge* P(int i) const { return p_[Mod(i)]; }
    znVertex* W(int i) const { return P(i)->Mate()->Vertex(); }
    znHalfEdge* O(int i) const { return P(i)->Next(); }
    // Leaving w_i inside the face across o_i, and inside the face across o_(i+1).
    znHalfEdge* OutMinus(int i) const { return O(i)->Mate()->Next(); }
    znHalfEdge* OutPlus(int i) const { return O(i + 1)->Mate()->Prev()->Mate(); }
    bool AcrossIsTriangle(int i) const { return SingleLoopTriangle(O(i)->Mate()->Face()); }

    bool Partner(const znHalfEdge* x, const znHalfEdge* y) const {
        return x != nullptr && y != nullptr && pass_.HasTag(x) && pass_.GetTag(x) == y->Id();
    }
    bool RingStraight(int i) const { return Partner(O(i), O(i + 1)->Mate()); }
    static znHalfEdge* Back3(znHalfEdge* x) {
        for (int s = 0; s < 3; ++s) x = x->Prev()->Mate();
        return x;
    }
    int Label(int i) const { return std::abs(pass_.GetLabel(P(i))); }
    // At least one side chose spoke i and neither chose differently.
    bool Agree(int i) const {
        const int a = pass_.GetLabel(P(i)->Prev());
        const int b = pass_.GetLabel(P(i + 1)->Next());
        return (a == 2 && (b == 2 || b == 0)) || (a == 0 && b == 2);
    }
    int Mod(int i) const { return ((i % n_) + n_) % n_; }
    void Set(std::int32_t values[], int i, std::int32_t v) const { values[Mod(i)] = v; }
    // Writes the pattern v[0..n-1] from spoke k on.
    void SetFrom(std::int32_t values[], int k, std::initializer_list<std::int32_t> v) const {
        int i = k;
        for (const std::int32_t x : v) Set(values, i++, x);
    }

  private:
    const znMeshFeature& pass_;
    znHalfEdge* const* p_;
    int n_;
};

}  // namespace

int znMeshFeature::ClassifyVertex(znVertex* v, std::int32_t* valence, znHalfEdge* spokes[8],
                                  std::int32_t values[8]) {
    znHalfEdge* const first = v->HalfEdge();
    if (first == nullptr || first->Edge() == nullptr) return 0;
    int n = 0;
    znHalfEdge* h = first;
    do {
        if (n == 8 || !SingleLoopTriangle(h->Face())) return 0;
        spokes[n] = h;
        values[n] = 0;
        ++n;
        h = h->Mate()->Next();
    } while (h != first && h->Edge() != nullptr);
    if (n < 3) return 0;
    const auto found = [&](int c) {
        *valence = n;
        return c;
    };
    switch (n) {
        case 3:
            if (MatchLabels(v, spokes, n, 0, values)) return found(20);
            break;
        case 4:
            for (int k = 0; k < 4; ++k)
                if (MatchLabels(v, spokes, n, k, values)) return found(20);
            if (MatchCross(v, spokes, n, 0, values)) return found(16);
            break;
        case 5:
            for (int k = 0; k < 5; ++k)
                if (MatchLabels(v, spokes, n, k, values)) return found(20);
            for (int k = 0; k < 5; ++k)
                if (MatchValence5(v, spokes, n, k, values)) return found(17);
            break;
        case 6: {
            for (int k = 0; k < 2; ++k)
                if (MatchLabels(v, spokes, n, k, values)) return found(20);
            int confirmed = 0;
            for (int k = 0; k < 6; ++k)
                if (MatchValence6Pair(v, spokes, n, k, values, &confirmed))
                    return found(confirmed ? 32 : 33);
            int matched = 0, any = 0;
            for (int k = 0; k < 3; ++k) {
                confirmed = 0;
                matched += MatchValence6Lines(v, spokes, n, k, values, &confirmed);
                any |= confirmed;
            }
            return found(matched == 0 ? 128 : any ? 64 : 65);
        }
        case 7:
            for (int k = 0; k < 7; ++k)
                if (MatchValence7(v, spokes, n, k, values)) return found(18);
            break;
        default:
            for (int k = 0; k < 2; ++k)
                if (MatchValence8(v, spokes, n, k, values)) return found(19);
            break;
    }
    return 0;
}

int znMeshFeature::MatchLabels(znVertex*, znHalfEdge* const* spokes, int n, int k,
                               std::int32_t values[]) const {
    const Fan f(*this, spokes, n);
    switch (n) {
        case 3:
            if (f.Label(0) != 2 || f.Label(1) != 2 || f.Label(2) != 2) return 0;
            f.SetFrom(values, 0, {-1, -1, -1});
            return 1;
        case 4:
            if (f.Label(k) > 1 || f.Label(k + 1) > 1 || f.Label(k + 2) != 2 || f.Label(k + 3) != 2 ||
                !f.Agree(k))
                return 0;
            f.SetFrom(values, k, {1, -1, -1, -1});
            return 1;
        case 5:
            if (f.Label(k) != 2) return 0;
            for (int i = 1; i < 5; ++i)
                if (f.Label(k + i) > 1) return 0;
            if (!f.Agree(k + 1) || !f.Agree(k + 3)) return 0;
            f.SetFrom(values, k, {-1, 1, -1, 1, -1});
            return 1;
        case 6: {
            bool low = true;
            for (int i = 0; i < 6; ++i) low = low && f.Label(i) <= 1;
            if (low && f.Agree(k) && f.Agree(k + 2) && f.Agree(k + 4)) {
                f.SetFrom(values, k, {1, -1, 1, -1, 1, -1});
                return 1;
            }
            if (!f.Partner(f.P(0), f.P(3)) || !f.Partner(f.P(1), f.P(4)) || !f.Partner(f.P(2), f.P(5)))
                return 0;
            int even = 0, odd = 0;
            for (int i = 0; i < 6; ++i)
                if (f.RingStraight(k + i)) ++(i % 2 == 0 ? even : odd);
            if (even < 2 || odd != 0) return 0;
            f.SetFrom(values, k, {-1, 1, -1, 1, -1, 1});
            return 1;
        }
        default:
            return 0;
    }
}

int znMeshFeature::MatchCross(znVertex*, znHalfEdge* const* spokes, int n, int,
                              std::int32_t values[]) const {
    const Fan f(*this, spokes, n);
    if (!f.Partner(f.P(0), f.P(2)) || !f.Partner(f.P(1), f.P(3))) return 0;
    for (int i = 0; i < 4; ++i)
        if (!f.Partner(f.OutMinus(i), f.OutPlus(i)) || !f.AcrossIsTriangle(i)) return 0;
    f.SetFrom(values, 0, {-1, -1, -1, -1});
    return 1;
}

int znMeshFeature::MatchValence5(znVertex*, znHalfEdge* const* spokes, int n, int k,
                                 std::int32_t values[]) const {
    const Fan f(*this, spokes, n);
    if (!f.Partner(f.P(k + 1), f.P(k + 3)) || !f.Partner(f.P(k + 2), f.P(k + 4))) return 0;
    const bool straight = f.Partner(f.O(k + 1), f.OutPlus(k + 1)) &&
                          f.Partner(f.OutMinus(k + 2), f.OutPlus(k + 2)) &&
                          f.Partner(f.OutMinus(k + 3), f.OutPlus(k + 3)) &&
                          f.Partner(f.OutMinus(k + 4), f.O(k)->Mate());
    const bool shape = !f.RingStraight(k) && f.AcrossIsTriangle(k + 2) && f.AcrossIsTriangle(k + 3) &&
                       f.AcrossIsTriangle(k + 4);
    if (!straight || !shape) return 0;
    f.SetFrom(values, k, {1, -1, -1, -1, -1});
    return 1;
}

int znMeshFeature::MatchValence7(znVertex*, znHalfEdge* const* spokes, int n, int k,
                                 std::int32_t values[]) const {
    const Fan f(*this, spokes, n);
    for (int i = 0; i < 3; ++i)
        if (!f.Partner(f.P(k + i), f.P(k + i + 4))) return 0;
    const bool straight = f.Partner(f.OutMinus(k), f.O(k + 1)->Mate()) && f.RingStraight(k + 2) &&
                          f.RingStraight(k + 4) && f.Partner(f.O(k + 6), f.OutPlus(k + 6));
    const bool shape = f.AcrossIsTriangle(k) && !f.RingStraight(k + 1) && !f.RingStraight(k + 3) &&
                       !f.RingStraight(k + 5);
    if (!straight || !shape) return 0;
    f.SetFrom(values, k, {-1, 1, -1, 1, -1, 1, -1});
    return 1;
}

int znMeshFeature::MatchValence8(znVertex*, znHalfEdge* const* spokes, int n, int k,
                                 std::int32_t values[]) const {
    const Fan f(*this, spokes, n);
    for (int i = 0; i < 4; ++i)
        if (!f.Partner(f.P(k + i), f.P(k + i + 4))) return 0;
    for (int i = 0; i < 8; ++i)
        if (f.RingStraight(k + i) != (i % 2 == 0)) return 0;
    f.SetFrom(values, k, {-1, 1, -1, 1, -1, 1, -1, 1});
    return 1;
}

int znMeshFeature::MatchValence6Pair(znVertex*, znHalfEdge* const* spokes, int n, int k,
                                     std::int32_t values[], int* confirmed) const {
    const Fan f(*this, spokes, n);
    *confirmed = 0;
    if (!f.Partner(f.P(k), f.P(k + 4))) return 0;
    const int a = (f.Partner(f.OutMinus(k + 5), f.OutPlus(k + 5)) ? 1 : 0) + (f.RingStraight(k + 2) ? 1 : 0);
    if (a < 1) return 0;
    // A valence-6 neighbour on the line must carry the line on through itself.
    const auto onLine = [&](int i, const znHalfEdge* across1, const znHalfEdge* across2) {
        if (Valence(f.W(i)) != 6 || across1->Face()->Surface() == nullptr ||
            across2->Face()->Surface() == nullptr)
            return 1;
        return f.Partner(f.P(i)->Mate(), f.OutMinus(i)->Mate()->Next()) ? 1 : 0;
    };
    const int b = onLine(k, f.O(k + 1)->Mate(), f.OutMinus(k)->Mate()) +
                  onLine(k + 4, f.O(k + 4)->Mate(), f.OutPlus(k + 4));
    if (b < 1) return 0;
    const int q = (f.Partner(f.O(k + 4), f.OutPlus(k + 4)) ? 1 : 0) +
                  (f.Partner(f.O(k + 1)->Mate(), f.OutMinus(k)) ? 1 : 0);
    if (q < 1) return 0;
    if (f.RingStraight(k + 3) || f.RingStraight(k + 1) || !f.AcrossIsTriangle(k) ||
        !f.AcrossIsTriangle(k + 5))
        return 0;
    f.SetFrom(values, k, {-1, 1, -1, 1, -1, -1});
    if (f.Partner(f.P(k + 2), f.P(k + 5)) && a + q > 2 && b > 1) *confirmed = 1;
    return 1;
}

int znMeshFeature::MatchValence6Lines(znVertex* v, znHalfEdge* const* spokes, int n, int k,
                                      std::int32_t values[], int* confirmed) const {
    const Fan f(*this, spokes, n);
    *confirmed = 0;
    if (!f.Partner(f.P(k), f.P(k + 3)) || !f.Partner(f.P(k + 1), f.P(k + 4))) return 0;
    const int m = f.Partner(f.P(k + 2), f.P(k + 5)) ? 3 : 2;
    const auto runsOn = [&](znHalfEdge* x) { return f.Partner(x, Fan::Back3(x)) ? 1 : 0; };
    const int s = runsOn(f.O(k)) + runsOn(f.OutMinus(k + 1)) + runsOn(f.O(k + 3)) +
                  runsOn(f.OutMinus(k + 4));
    const int d = (f.RingStraight(k - 1) ? 0 : 1) + (f.AcrossIsTriangle(k + 1) ? 1 : 0) +
                  (f.RingStraight(k + 2) ? 0 : 1) + (f.AcrossIsTriangle(k + 4) ? 1 : 0);
    if (s < 3 || d != 4) return 0;
    f.Set(values, k + 2, 2);
    f.Set(values, k + 5, 2);
    if (m != 3 || s != 4) return 1;
    const double tol = zn_Eps->DistTol();
    double len[6];
    znVector dir[6];
    for (int i = 0; i < 6; ++i) {
        dir[i] = f.W(k + i)->Position() - v->Position();
        len[i] = dir[i].Length();
        if (len[i] <= tol) return 1;
        dir[i] = dir[i] * (1.0 / len[i]);
    }
    for (const int diag : {2, 5})
        for (const int side : {0, 1, 3, 4})
            if (!(len[diag] > len[side] + tol)) return 1;
    const auto sq = [](double x) { return x * x; };
    // 4 cos^2(75 degrees): the four sides pairwise within 15 degrees of square.
    if (sq(dir[0] * dir[1]) + sq(dir[1] * dir[3]) + sq(dir[3] * dir[4]) + sq(dir[0] * dir[4]) <
        0.26794919243112264) {
        f.Set(values, k + 2, 1);
        f.Set(values, k + 5, 1);
        *confirmed = 1;
    }
    return 1;
}

// What the rounding's source files share inside the module: the names of the rounding
// temporaries, the walks around a vertex and the builder that turns the position pass's
// results into the Gregory shell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "znVector.h"

class znEdge;
class znElem;
class znHalfEdge;
class znLoop;
class znShell;
class znVertex;

namespace znround {

// The loop-centre temporary: never recorded, gone at the end of the history step at the
// latest.
inline constexpr const char* kLoopCentre = "L%RndCen";

// The tangent of each half-edge of a shell, put once and taken once. A shell holds tens of
// thousands of them: open addressing on the half-edge's address keeps them in one block
// instead of one allocation per entry.
class TangentTable {
  public:
    // Room for n entries without growing.
    void Reserve(std::size_t n) {
        if (2 * n > slots_.size()) Grow(2 * n);
    }
    // Keeps the first tangent put for a half-edge.
    void Put(const znHalfEdge* he, const znVector& t) {
        if (2 * (used_ + 1) > slots_.size()) Grow(2 * (used_ + 1));
        Slot& slot = Find(he);
        if (slot.key != nullptr) return;
        slot = {he, false, t};
        ++used_;
    }
    // Takes a half-edge's tangent out; false when there is none or it was taken before.
    bool Take(const znHalfEdge* he, znVector& out) {
        if (slots_.empty()) return false;
        Slot& slot = Find(he);
        if (slot.key == nullptr || slot.taken) return false;
        slot.taken = true;
        out = slot.value;
        return true;
    }

  private:
    struct Slot {
        const znHalfEdge* key = nullptr;
        bool taken = false;
        znVector value;
    };
    Slot& Find(const znHalfEdge* he) {
        const std::size_t mask = slots_.size() - 1;
        // Elements come from pools in address order: the multiplier spreads neighbours.
        std::size_t i = static_cast<std::size_t>(
                            (reinterpret_cast<std::uintptr_t>(he) >> 4) * 0x9E3779B97F4A7C15ull >> 32) &
                        mask;
        while (slots_[i].key != nullptr && slots_[i].key != he)
            i = (i + 1) & mask;
        return slots_[i];
    }
    void Grow(std::size_t atLeast) {
        std::size_t size = 16;
        while (size < atLeast)
            size *= 2;
        std::vector<Slot> old(size);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.key != nullptr) Find(slot.key) = slot;
        }
    }
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// The position pass's results for a whole shell, kept beside the elements for the length
// of one call rather than in attribute tables: the rounded position of every vertex in
// ring order, and the tangent vector of every half-edge leaving one.
struct RoundResults {
    std::vector<znVector> positions;
    TangentTable tangents;
};

// The half-edges leaving the vertex in rotation order from its own half-edge; none for a
// vertex without edges.
void Fan(const znVertex* vertex, std::vector<znHalfEdge*>& out);
// Both faces of the edge carry a surface.
bool IsInterior(const znEdge* edge);
// m = 1 - shell factor, held to [0.5, 1.5].
double ShellMultiplier(const znShell* shell);
// K = (m - 1) 2/3 + 1: the half-edge factors are stored times K, so that the default
// (0, 1, 0) leaves an edge point where the ratios put it whatever the shell factor.
double FactorScale(const znShell* shell);

// The weights of one corner point Q = own P + out Mo + centre Cn + in Mi, from the
// ratios a of the edge leaving the corner and b of the edge arriving at it; the forward
// rounding and the reverse rounding's matrix rows both take them from here.
struct CornerWeights {
    double own;
    double out;
    double centre;
    double in;
};
inline CornerWeights CornerPointWeights(double a, double b) {
    return {(1 - a) * (1 - b), a * (1 - b), a * b, (1 - a) * b};
}
// How far along its edge a crease edge point lies, as a share of the edge.
inline double CreaseShare(double ratio) {
    return ratio / 2.0;
}
// Where a vertex's rounded position comes from.
enum class RoundedAt {
    kCornerMean,  // the mean of its corner points
    kCreaseMid,   // the midpoint of its two crease edge points
    kStays,       // its own position
};
RoundedAt PositionRule(int valence, int sharpCount, int sharpVertex);

// The corner polygon's Newell normal scaled by its area (G0), and for a vertex of two
// edges the normals of the faces on either side scaled by half the square root of their
// areas (N1, N2; zero otherwise or for an opening).
void FrameNormals(const std::vector<znHalfEdge*>& fan, const std::vector<znVector>& corners,
                  znVector& g0, znVector& n1, znVector& n2);
// Whether the shell's positions and half-edge factors let the rounding's arithmetic stay
// finite. The rounding takes squared lengths of Newell normals, fourth powers of the
// coordinates and of the offsets the factors scale; the largest coordinate times the
// largest factor (at least 1) is held to kRoundReach, whose fourth power leaves room for
// the constants and for sums over many corners below the largest double.
inline constexpr double kRoundReach = 1e64;
bool WithinRoundReach(const znShell* shell);
// Removes every stored loop centre of the shell, so that the core takes the centres from
// the loops' present vertices.
void DropLoopCentres(znShell* shell);
// The loop's stored centre, or the mean of its vertices when it has none.
znVector LoopCentre(const znLoop* loop);
// Stores one vector under a temporary name.
void SetVector(znElem* elem, const char* name, const znVector& v);

// Moves every vertex of the shell to its rounded position and gives every edge the Bezier
// of its two half-edges' tangents (or leaves it straight).
void BuildRoundedShell(znShell* shell, RoundResults& results);

}  // namespace znround

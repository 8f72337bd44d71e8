// The adaptive grid of the Gregory patch: starting from the corners, whole grid lines
// (a column of constant u or a row of constant v across the patch) are bisected in where
// the triangles between two neighbouring lines stray from the patch. Since every split
// adds a complete line, the result is a full nu x nv grid with irregular spacing, written
// out like every other grid.
//
// The grid lives in node chains: every grid point has a node in its row and one in its
// column, partners of each other. The bottom row doubles as the list of columns (its node
// at u is the partner of the first node of the column at u), the left column as the list
// of rows.
#include <cstdint>
#include <memory>

#include "znEps.h"
#include "znPlnDeque.h"
#include "znPlnNode.h"
#include "znPolyln.h"
#include "znSfGreg3.h"

namespace {

enum Dir { kU = 0, kV = 1 };

void DeleteChain(znPlnNode* n) {
    while (n != nullptr) {
        znPlnNode* next = n->next;
        delete n;
        n = next;
    }
}

// Owns every node of the grid and frees them however the refinement ends.
class Grid {
  public:
    Grid() = default;
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;
    ~Grid() {
        if (bottom == nullptr) return;
        // The bottom row is left to its owner by the helper.
        znPolyln::FreeChains(bottom, left);
        DeleteChain(bottom);
    }

    znPlnNode* bottom = nullptr;  // the row v = 0, the list of columns
    znPlnNode* left = nullptr;    // the column u = 0, the list of rows
};

class Refiner {
  public:
    Refiner(const znSfGreg3& g, double tol, int diagonalA)
        : P_(g.Points()),
          twinsEqual_(g.TwinsEqual() != 0),
          tol_(tol),
          dist_(znEps::Current().DistTol()),
          diagonalA_(diagonalA) {}

    znVector Position(double u, double v) const {
        znVector p;
        znSfGreg3::Evaluate(P_, twinsEqual_, u, v, &p, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr);
        return p;
    }
    znVector Normal(double u, double v) const {
        znVector n;
        znSfGreg3::Evaluate(P_, twinsEqual_, u, v, nullptr, nullptr, nullptr, &n, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr);
        return n;
    }

    // Inserts the line halfway between the lines at the list nodes a and b (bottom-row
    // nodes for columns, left-column nodes for rows), with the patch points where it
    // crosses every line of the other family. With a queue, the queue's front pair (a, b)
    // is replaced by its two halves.
    void Split(Dir dir, znPlnNode* a, znPlnNode* b, znPlnDeque* queue) const {
        const double t = (a->param + b->param) * 0.5;
        znArray<znVector> points;
        std::int32_t count = 0;
        for (const znPlnNode* N = a->partner; N != nullptr; N = N->next)
            ++count;
        points.SetSize(count);
        std::int32_t k = 0;
        for (const znPlnNode* N = a->partner; N != nullptr; N = N->next, ++k)
            points[k] = dir == kU ? Position(t, N->param) : Position(N->param, t);
        znPolyln::InsertChain(points, t, queue, a, b);
    }

    // Whether every triangle of the strip between the lines at a and b (a the lower)
    // stays within the tolerance of the patch.
    bool StripFlat(Dir dir, const znPlnNode* a, const znPlnNode* b) const {
        const znPlnNode* line1 = a->partner;
        const znPlnNode* line2 = b->partner;
        for (; line1 != nullptr && line2 != nullptr && line1->next != nullptr &&
               line2->next != nullptr;
             line1 = line1->next, line2 = line2->next) {
            const znPlnNode* s = line1;
            const znPlnNode* r = line2;
            const znPlnNode* q = line1->next;
            const znPlnNode* p = line2->next;
            const znPlnNode* tri[2][3] = {{s, p, q}, {s, r, p}};
            if (!diagonalA_) {
                tri[0][0] = s, tri[0][1] = r, tri[0][2] = q;
                tri[1][0] = r, tri[1][1] = p, tri[1][2] = q;
            }
            for (const auto& t : tri) {
                if (!TriangleFlat(dir, t[0], t[1], t[2])) return false;
            }
        }
        return true;
    }

  private:
    // A node's (u, v): a column node holds v and its row partner u, a row node the other
    // way round.
    static void ParamsOf(Dir dir, const znPlnNode* n, double& u, double& v) {
        const double other = n->partner != nullptr ? n->partner->param : 0.0;
        u = dir == kU ? other : n->param;
        v = dir == kU ? n->param : other;
    }

    bool TriangleFlat(Dir dir, const znPlnNode* na, const znPlnNode* nb,
                      const znPlnNode* nc) const {
        const znVector& a = na->point;
        const znVector& b = nb->point;
        const znVector& c = nc->point;
        znVector n = znVector::Cross(b - a, c - a);
        n.Normalize();
        double u[3];
        double v[3];
        ParamsOf(dir, na, u[0], v[0]);
        ParamsOf(dir, nb, u[1], v[1]);
        ParamsOf(dir, nc, u[2], v[2]);
        const double uc = (u[0] + u[1] + u[2]) * 0.3333333333333333;
        const double vc = (v[0] + v[1] + v[2]) * 0.3333333333333333;
        const znVector X = Position(uc, vc);
        // The foot on the triangle's plane; a degenerate triangle (zero normal) never holds
        // it, and then the distance to its centroid stands in.
        const double s = (X - a) * n;
        const znVector F = X - s * n;
        double d = s < 0.0 ? -s : s;
        if (!znPolyln::IsInTriangle(F, a, b, c, n)) d = (X - (a + b + c) / 3.0).Length();
        return !(d - tol_ > dist_);
    }

    const znVector* P_;
    bool twinsEqual_;
    double tol_;
    double dist_;
    bool diagonalA_;
};

// Queues every neighbouring pair of the chain at first, the last pair once more as the
// end-of-pass marker.
void FillQueue(znPlnDeque& queue, znPlnNode* first) {
    for (znPlnNode* n = first; n != nullptr && n->next != nullptr; n = n->next) {
        queue.PushBack(n);
        queue.PushBack(n->next);
    }
    znPlnNode* a = nullptr;
    znPlnNode* b = nullptr;
    queue.BackPair(a, b);
    if (a == nullptr) return;
    queue.PushBack(a);
    queue.PushBack(b);
}

}  // namespace

void znSfGreg3::TessellateAdaptive(int* nuOut, int* nvOut, znArray<znVector>* params,
                                   znArray<znVector>* points, znArray<znVector>* normals,
                                   double tol, int count, int directionCode) const {
    if (count < 0) count = 0;
    const Refiner probe(*this, tol, 1);
    const znVector P00 = probe.Position(0.0, 0.0);
    const znVector P10 = probe.Position(1.0, 0.0);
    const znVector P01 = probe.Position(0.0, 1.0);
    const znVector P11 = probe.Position(1.0, 1.0);
    // Ties cut from (1, 0) to (0, 1).
    const bool diagonalA = (P00 - P11).Length2() < (P10 - P01).Length2();
    const Refiner R(*this, tol, diagonalA ? 1 : 0);

    // The corners: row nodes 0 to 3 (bottom row, top row), column nodes 4 to 7 (left
    // column, right column). Held here until all exist, so that a failed allocation
    // leaves nothing behind.
    Grid grid;
    {
        const znVector corner[4] = {P00, P10, P01, P11};
        std::unique_ptr<znPlnNode> rows[4];
        std::unique_ptr<znPlnNode> cols[4];
        for (int k = 0; k < 4; ++k) {
            rows[k].reset(znPlnNode::Create(k % 2, corner[k], nullptr));
            // Columns list their points bottom to top: (0,0), (0,1), (1,0), (1,1).
            const int c = (k % 2) * 2 + k / 2;
            cols[c].reset(znPlnNode::Create(k / 2, corner[k], nullptr));
        }
        rows[0]->InsertAfter(rows[1].get());
        rows[2]->InsertAfter(rows[3].get());
        cols[0]->InsertAfter(cols[1].get());
        cols[2]->InsertAfter(cols[3].get());
        for (int k = 0; k < 4; ++k)
            znPlnNode::Pair(rows[k].get(), cols[(k % 2) * 2 + k / 2].get());
        grid.bottom = rows[0].get();
        grid.left = cols[0].get();
        for (int k = 0; k < 4; ++k) {
            rows[k].release();
            cols[k].release();
        }
    }

    if (count >= 2) {
        R.Split(kU, grid.bottom, grid.bottom->next, nullptr);
        R.Split(kV, grid.left, grid.left->next, nullptr);
    }

    znPlnDeque queues[2];
    FillQueue(queues[kU], grid.bottom);
    FillQueue(queues[kV], grid.left);

    // Split counters and budget; 64 bits so that no count can overflow them.
    std::int64_t su = count > 0 ? 1 : 0;
    std::int64_t sv = su;
    const std::int64_t budget = directionCode == 1 || directionCode == 3
                                    ? 3 * std::int64_t{count} - 2
                                    : 2 * std::int64_t{count} - 2;
    Dir dir = directionCode == 1 ? kV : kU;
    int pass = 0;
    znPlnNode* prevA = nullptr;
    znPlnNode* prevB = nullptr;
    for (;;) {
        znPlnDeque& queue = queues[dir];
        znPlnNode* a = nullptr;
        znPlnNode* b = nullptr;
        queue.FrontPair(a, b);
        if (a == nullptr) break;
        if (a == prevA && b == prevB) {
            // The marker: this pass is over.
            queue.PopFrontPair();
            if (queue.Count() > 0) {
                znPlnNode* x = nullptr;
                znPlnNode* y = nullptr;
                queue.BackPair(x, y);
                queue.PushBack(x);
                queue.PushBack(y);
            }
            // Lines across a straight direction get one pass in three.
            Dir next = dir == kU ? kV : kU;
            if (directionCode == 1) next = pass % 3 == 0 ? kU : kV;
            if (directionCode == 3) next = pass % 3 == 0 ? kV : kU;
            ++pass;
            const std::int64_t waiting = (queues[next].Count() - 2) / 2;
            if (su + sv + waiting > budget) break;
            dir = next;
            prevA = prevB = nullptr;
            continue;
        }
        if (R.StripFlat(dir, a, b)) {
            queue.PopFrontPair();
        } else {
            R.Split(dir, a, b, &queue);
            ++(dir == kU ? su : sv);
        }
        prevA = a;
        prevB = b;
    }

    // Normals go into the column nodes' point fields; the row nodes keep the positions.
    if (normals != nullptr) {
        for (znPlnNode* c = grid.left; c != nullptr; c = c->next) {
            for (znPlnNode* n = c->partner; n != nullptr; n = n->next)
                n->partner->point = R.Normal(n->param, n->partner->param);
        }
    }

    // Fresh arrays: the caller's may share their blocks with other holders.
    znArray<znVector> par;
    znArray<znVector> pts;
    znArray<znVector> nrm;
    std::int32_t nu = 0;
    std::int32_t nv = 0;
    znPolyln::ChainToArrays(grid.bottom, grid.left, &nu, &nv, params != nullptr ? &par : nullptr,
                            points != nullptr ? &pts : nullptr,
                            normals != nullptr ? &nrm : nullptr);
    if (nuOut != nullptr) *nuOut = nu;
    if (nvOut != nullptr) *nvOut = nv;
    if (params != nullptr) *params = par;
    if (points != nullptr) *points = pts;
    if (normals != nullptr) *normals = nrm;
}

// Sampling of the cubic Bezier curve into parameters and points, and its display
// polyline.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <vector>

#include "znCvBez3.h"
#include "znCvLine.h"
#include "znEps.h"
#include "znError.h"

namespace {

constexpr const char* kUnitInt = "znCvBez3Int";
constexpr int kLineFirstEnd = 608;
constexpr int kLineSecondEnd = 612;
constexpr int kLineMiddleA = 633;
constexpr int kLineMiddleB = 637;
constexpr int kLineQueue = 660;
constexpr const char* kUnitPolyln = "znPolyln";
constexpr int kLineRefine = 650;

// Bernstein weights at the sixths, as decimal constants.
constexpr double kSixth1[4] = {0.5787037037037, 0.3472222222222, 0.06944444444444,
                               0.00462962962963};
constexpr double kSixth2[4] = {0.2962962962963, 0.4444444444444, 0.2222222222222, 0.03703703703704};

znVector Weighted(const double* w, const znVector& a, const znVector& b, const znVector& c,
                  const znVector& d) {
    return w[0] * a + w[1] * b + w[2] * c + w[3] * d;
}

// The n + 1 points P(i / n) into out. The ends are the stored points; the common counts
// take fixed weights, the others forward differences.
void Uniform(const znVector* p, int n, znVector* out) {
    out[0] = p[0];
    switch (n) {
        case 1:
            break;
        case 2:
            out[1] = ((p[0] + 3.0 * p[1]) + 3.0 * p[2] + p[3]) * 0.125;
            break;
        case 4:
            out[1] = (27.0 / 64.0) * (p[0] + p[1]) + (9.0 / 64.0) * p[2] + (1.0 / 64.0) * p[3];
            out[2] = 0.125 * (p[0] + p[3]) + 0.375 * (p[1] + p[2]);
            out[3] = (27.0 / 64.0) * (p[3] + p[2]) + (9.0 / 64.0) * p[1] + (1.0 / 64.0) * p[0];
            break;
        case 6:
            out[1] = Weighted(kSixth1, p[0], p[1], p[2], p[3]);
            out[2] = Weighted(kSixth2, p[0], p[1], p[2], p[3]);
            out[3] = 0.125 * (p[0] + p[3]) + 0.375 * (p[1] + p[2]);
            out[4] = Weighted(kSixth2, p[3], p[2], p[1], p[0]);
            out[5] = Weighted(kSixth1, p[3], p[2], p[1], p[0]);
            break;
        case 8:
            for (int k = 1; k < 8; ++k) {
                const double a = 8 - k;
                const double b = k;
                const double w[4] = {a * a * a / 512.0, 3.0 * b * a * a / 512.0,
                                     3.0 * b * b * a / 512.0, b * b * b / 512.0};
                out[k] = Weighted(w, p[0], p[1], p[2], p[3]);
            }
            break;
        default: {
            const double h = 1.0 / n;
            const znVector q3 = p[3] - 3.0 * p[2] + 3.0 * p[1] - p[0];
            const znVector q2 = 3.0 * p[0] - 6.0 * p[1] + 3.0 * p[2];
            const znVector q1 = 3.0 * p[1] - 3.0 * p[0];
            znVector f = q3 * (h * h) + q2 * h + q1;
            znVector e = 6.0 * q3 * h + 2.0 * q2;
            const znVector g = 6.0 * q3;
            znVector point = p[0];
            for (int i = 1; i <= n; ++i) {
                point += h * f;
                f += h * e;
                e += h * g;
                out[i] = point;
            }
            break;
        }
    }
    // The accumulated end differs from P3 by rounding; neighbouring curves meet at the
    // stored point, and so must their samples.
    out[n] = p[3];
}

// A node of the refinement chain.
struct Node {
    double t;
    znVector p;
    Node* next;
};

// Owns the nodes of up to two chains and frees them however the sampling ends.
struct Chains {
    Node* heads[2] = {nullptr, nullptr};
    Chains() = default;
    Chains(const Chains&) = delete;
    Chains& operator=(const Chains&) = delete;
    ~Chains() {
        for (Node* n : heads) {
            while (n != nullptr) {
                Node* next = n->next;
                delete n;
                n = next;
            }
        }
    }
};

Node* NewNode(double t, const znVector& p, Node* next, const char* unit, int line) {
    Node* n = new (std::nothrow) Node{t, p, next};
    if (n == nullptr) throw znErrNoMemory(unit, line);
    return n;
}

// Pairs of neighbouring nodes waiting for the chord test, first in first out.
class PairQueue {
  public:
    bool Empty() const { return head_ >= items_.size(); }
    Node* Left() const { return items_[head_]; }
    Node* Right() const { return items_[head_ + 1]; }
    void Pop() { head_ += 2; }
    void Push(Node* a, Node* b) {
        try {
            items_.push_back(a);
            items_.push_back(b);
        } catch (const std::bad_alloc&) {
            throw znErrNoMemory(kUnitInt, kLineQueue);
        }
    }

  private:
    std::vector<Node*> items_;
    std::size_t head_ = 0;
};

}  // namespace

void znCvBez3::Sample(int mode, int count, znArray<double>* params, znArray<znVector>* points,
                      double tol) const {
    const double alpha = znEps::Current().AngleTol();
    const std::int64_t n = count < 0 ? -static_cast<std::int64_t>(count) : count;
    if (mode == 0 && IsStraight(nullptr, nullptr, alpha)) {
        if (params != nullptr) {
            const double t[2] = {0.0, 1.0};
            *params = znArray<double>(t, 2);
        }
        if (points != nullptr) {
            const znVector p[2] = {p_[0], p_[3]};
            *points = znArray<znVector>(p, 2);
        }
        return;
    }
    if (mode != 0 && mode != 1 && tol > 0.0) {
        std::int64_t c = count;
        if (n > 1 && IsCircularArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0)) {
            c *= 2;
        }
        SampleAdaptive(c, std::max(tol, alpha), params, points);
        return;
    }
    // N + 1 points must fit an array; a larger count fails as the array would.
    if (n >= INT32_MAX) throw znErrNoMemory("znArray", 298);
    // No count at all still gives the two ends rather than parameters 0 / 0.
    SampleByCount(n < 1 ? 1 : static_cast<int>(n), tol, params, points);
}

void znCvBez3::SampleByCount(int count, double tol, znArray<double>* params,
                             znArray<znVector>* points) const {
    const double alpha = znEps::Current().AngleTol();
    const bool progressive = tol > alpha;
    if (!progressive && points == nullptr) {
        if (params != nullptr) {
            znArray<double> t(count + 1);
            for (int i = 0; i <= count; ++i)
                t[i] = static_cast<double>(i) / count;
            *params = t;
        }
        return;
    }

    znArray<znVector> buffer(count + 1);
    znVector* buf = buffer.Data();
    int n = progressive ? 1 : count;
    // Segments of the left and right half; a half is tested again only while its counter
    // keeps up with the current half size.
    int u = 1;
    int v = 1;
    for (;;) {
        Uniform(p_, n, buf);
        if (n >= count) break;
        if (n == 1) {
            bool flat = true;
            for (const double s : {0.5, 0.25, 0.75}) {
                if (!PointAt(s).OnLine(buf[0], buf[1], tol)) {
                    flat = false;
                    break;
                }
            }
            if (flat) break;
        } else {
            const int k = n / 2;
            if (u >= k) {
                for (int j = 0; j < k; ++j) {
                    if (!PointAt((j + 0.5) / n).OnLine(buf[j], buf[j + 1], tol)) {
                        ++u;
                        break;
                    }
                }
            }
            if (v >= k) {
                for (int j = k; j < n; ++j) {
                    if (!PointAt((j + 0.5) / n).OnLine(buf[j], buf[j + 1], tol)) {
                        ++v;
                        break;
                    }
                }
            }
            if (u <= k && v <= k) break;
        }
        const int next = n == 1 ? 2 : n + 2;
        if (next > count) {
            u = v = next / 2;
            n = count;
        } else {
            n = next;
        }
    }

    if (u == v) {
        if (params != nullptr) {
            znArray<double> t(n + 1);
            for (int i = 0; i <= n; ++i)
                t[i] = static_cast<double>(i) / n;
            *params = t;
        }
        if (points != nullptr) {
            buffer.SetSize(n + 1);
            *points = buffer;
        }
        return;
    }

    // The halves ended at different counts: the half tested last has the buffer's n / 2
    // segments, the other fewer, evaluated where they fall.
    const int k = n / 2;
    const int total = u + v + 1;
    znArray<double> t(total);
    for (int i = 0; i < u; ++i)
        t[i] = static_cast<double>(i) / u * 0.5;
    for (int i = 0; i <= v; ++i)
        t[u + i] = (static_cast<double>(i) / v + 1.0) * 0.5;
    if (points != nullptr) {
        znArray<znVector> pts(total);
        for (int i = 0; i < u; ++i)
            pts[i] = u == k ? buf[i] : PointAt(t[i]);
        pts[u] = buf[k];
        for (int i = 1; i <= v; ++i)
            pts[u + i] = v == k ? buf[k + i] : PointAt(t[u + i]);
        *points = pts;
    }
    if (params != nullptr) *params = t;
}

void znCvBez3::SampleAdaptive(std::int64_t count, double tol, znArray<double>* params,
                              znArray<znVector>* points) const {
    const double eps = znEps::Current().DistTol();
    Chains chains;
    Node* a0 = NewNode(0.0, PointAt(0.0), nullptr, kUnitInt, kLineFirstEnd);
    chains.heads[0] = a0;
    Node* a1 = NewNode(1.0, PointAt(1.0), nullptr, kUnitInt, kLineSecondEnd);
    chains.heads[1] = a1;

    PairQueue queues[2];
    std::int64_t budget = 0;
    Node* ma = nullptr;
    Node* mb = nullptr;
    if (count < 2) {
        a0->next = a1;
        chains.heads[1] = nullptr;
        queues[0].Push(a0, a1);
        budget = count < 0 ? -count - 1 : count - 1;
    } else {
        const znVector mid = PointAt(0.5);
        ma = NewNode(0.5, mid, nullptr, kUnitInt, kLineMiddleA);
        a0->next = ma;
        mb = NewNode(0.5, mid, a1, kUnitInt, kLineMiddleB);
        chains.heads[1] = mb;
        queues[0].Push(a0, ma);
        queues[1].Push(mb, a1);
        budget = (count - 1) / 2;
    }

    // Breadth first: a pair whose chord strays from the curve's middle by more than the
    // tolerance is halved and its halves queued behind the pairs already waiting.
    for (PairQueue& queue : queues) {
        for (std::int64_t step = 0; step < budget && !queue.Empty(); ++step) {
            Node* l = queue.Left();
            Node* r = queue.Right();
            const double m = l->t + (r->t - l->t) * 0.5;
            const znVector mp = PointAt(m);
            const znCvLine chord(l->p, r->p, SpaceType());
            double s = 0.0;
            double d = 0.0;
            const int found = chord.ProjectPoint(mp, nullptr, &s, &d, 0, 0.0, 0, 0.0);
            if (!found || !(s > eps && s < 1.0 - eps)) d = (mp - (l->p + r->p) * 0.5).Length();
            queue.Pop();
            if (d - tol > eps) {
                Node* node = NewNode(m, mp, r, kUnitPolyln, kLineRefine);
                l->next = node;
                queue.Push(l, node);
                queue.Push(node, r);
            }
        }
    }

    if (mb != nullptr) {
        ma->next = mb->next;
        chains.heads[1] = nullptr;
        delete mb;
    }

    int size = 0;
    for (const Node* n = a0; n != nullptr; n = n->next)
        ++size;
    znArray<double> t(params != nullptr ? size : 0);
    znArray<znVector> pts(points != nullptr ? size : 0);
    int i = 0;
    for (const Node* n = a0; n != nullptr; n = n->next, ++i) {
        if (params != nullptr) t[i] = n->t;
        if (points != nullptr) pts[i] = n->p;
    }
    if (params != nullptr) *params = t;
    if (points != nullptr) *points = pts;
}

znPolyline znCvBez3::Polyline(int mode, int count, double tol) const {
    znPolyline pl;
    znArray<znVector> points;
    Sample(mode, count, nullptr, &points, tol);
    const int n = points.Size();
    znArray<std::int32_t> runs(n + 1);
    for (int i = 0; i < n; ++i)
        runs[i] = i;
    runs[n] = -1;
    pl.Points() = points;
    pl.Runs() = runs;
    return pl;
}

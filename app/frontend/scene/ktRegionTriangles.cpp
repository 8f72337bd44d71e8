// Ear clipping of a region with holes. The holes are first joined to the boundary, each
// by a cut from one of its points to the nearest boundary point it sees, which leaves one
// ring that touches itself only along the cuts; that ring is then clipped ear by ear.
#include "ktRegionTriangles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

struct Node {
    int point;  // the caller's index
    double x, y;
    int prev, next;
};

class Region {
  public:
    Region(const std::vector<ktPoint2>& points, const std::vector<std::vector<int>>& rings);
    std::vector<ktTriangle> Triangles();

  private:
    Node& N(int i) { return nodes_[static_cast<std::size_t>(i)]; }
    const Node& N(int i) const { return nodes_[static_cast<std::size_t>(i)]; }
    // Left turn from a through b to c: positive, within eps_ of 0 counted as none.
    double Turn(int a, int b, int c) const {
        const Node& p = N(a);
        const Node& q = N(b);
        const Node& r = N(c);
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    }
    bool Same(int a, int b) const {
        return std::fabs(N(a).x - N(b).x) <= near_ && std::fabs(N(a).y - N(b).y) <= near_;
    }
    // c on the segment ab, given that it lies on its line.
    bool Within(int a, int b, int c) const {
        const Node& p = N(a);
        const Node& q = N(b);
        const Node& r = N(c);
        return r.x >= std::min(p.x, q.x) - near_ && r.x <= std::max(p.x, q.x) + near_ &&
               r.y >= std::min(p.y, q.y) - near_ && r.y <= std::max(p.y, q.y) + near_;
    }
    // The segments ab and pq cross or touch; their ends are apart.
    bool Meet(int a, int b, int p, int q) const;
    // The direction from a towards b leaves a into the region (left of a's ring).
    bool Inward(int a, int b) const;
    // The open segment ab meets no side of the ring through start.
    bool Clear(int a, int b, int start) const;

    int Ring(const std::vector<int>& ring, bool outer);
    void Join(int hole);
    // b's corner can be cut off: convex, nothing of the ring in it or across its diagonal.
    bool Ear(int b, bool strict) const;
    // Twice the signed area of the ring through start.
    double Area(int start) const;
    void Unlink(int n);
    // Takes out points that repeat their successor or turn by nothing; false when none went.
    bool DropFlat(int& at, int& count);

    const std::vector<ktPoint2>& points_;
    std::vector<Node> nodes_;
    std::vector<int> holes_;  // first node of each hole not joined yet
    int outer_ = -1;
    double near_ = 0.0;
    double eps_ = 0.0;
};

Region::Region(const std::vector<ktPoint2>& points, const std::vector<std::vector<int>>& rings)
    : points_(points) {
    double lo[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    double hi[2] = {-lo[0], -lo[1]};
    for (const auto& ring : rings)
        for (int i : ring) {
            if (i < 0 || i >= static_cast<int>(points.size())) continue;
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], points[i][k]);
                hi[k] = std::max(hi[k], points[i][k]);
            }
        }
    const double size = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    if (!(size > 0.0) || !std::isfinite(size)) return;
    near_ = size * 1e-12;
    eps_ = size * size * 1e-12;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const int start = Ring(rings[r], r == 0);
        if (r == 0 && start < 0) return;
        if (r == 0)
            outer_ = start;
        else if (start >= 0)
            holes_.push_back(start);
    }
}

int Region::Ring(const std::vector<int>& ring, bool outer) {
    const int first = static_cast<int>(nodes_.size());
    for (int i : ring) {
        if (i < 0 || i >= static_cast<int>(points_.size())) continue;
        const ktPoint2& p = points_[i];
        const int n = static_cast<int>(nodes_.size());
        nodes_.push_back({i, p[0], p[1], n - 1, n + 1});
        if (n > first && Same(n - 1, n)) nodes_.pop_back();
    }
    int last = static_cast<int>(nodes_.size()) - 1;
    while (last > first && Same(first, last)) {
        nodes_.pop_back();
        --last;
    }
    if (last - first < 2) {
        nodes_.resize(first);
        return -1;
    }
    N(first).prev = last;
    N(last).next = first;
    const double area = Area(first);
    if (std::fabs(area) <= eps_) {
        nodes_.resize(first);
        return -1;
    }
    // The region lies left of every ring: the outer one counter-clockwise, holes clockwise.
    if ((area > 0.0) != outer)
        for (int n = first; n <= last; ++n)
            std::swap(N(n).prev, N(n).next);
    return first;
}

bool Region::Meet(int a, int b, int p, int q) const {
    const double o1 = Turn(a, b, p), o2 = Turn(a, b, q);
    const double o3 = Turn(p, q, a), o4 = Turn(p, q, b);
    if (((o1 > eps_ && o2 < -eps_) || (o1 < -eps_ && o2 > eps_)) &&
        ((o3 > eps_ && o4 < -eps_) || (o3 < -eps_ && o4 > eps_)))
        return true;
    return (std::fabs(o1) <= eps_ && Within(a, b, p)) ||
           (std::fabs(o2) <= eps_ && Within(a, b, q)) ||
           (std::fabs(o3) <= eps_ && Within(p, q, a)) || (std::fabs(o4) <= eps_ && Within(p, q, b));
}

bool Region::Inward(int a, int b) const {
    const Node& n = N(a);
    const double toNext = Turn(a, n.next, b);  // b left of the side leaving a
    const double toPrev = Turn(a, b, n.prev);  // the side arriving at a left of b
    if (Turn(n.prev, a, n.next) >= 0.0) return toNext > eps_ && toPrev > eps_;
    return toNext > eps_ || toPrev > eps_;
}

bool Region::Clear(int a, int b, int start) const {
    int p = start;
    do {
        const int q = N(p).next;
        if (!Same(p, a) && !Same(p, b) && !Same(q, a) && !Same(q, b) && Meet(a, b, p, q))
            return false;
        p = q;
    } while (p != start);
    return true;
}

void Region::Join(int hole) {
    // The hole's rightmost point: taken from right to left, each hole sees, along the
    // line to its right, only the boundary the holes before it have joined.
    int m = hole;
    for (int p = N(hole).next; p != hole; p = N(p).next)
        if (N(p).x > N(m).x) m = p;
    std::vector<std::pair<double, int>> candidates;
    int p = outer_;
    do {
        const double dx = N(p).x - N(m).x;
        const double dy = N(p).y - N(m).y;
        candidates.emplace_back(dx * dx + dy * dy, p);
        p = N(p).next;
    } while (p != outer_);
    std::sort(candidates.begin(), candidates.end());
    int to = candidates.front().second;  // a region that admits no clean cut still gets one
    for (const auto& [distance, r] : candidates) {
        if (Same(m, r)) {
            to = r;
            break;
        }
        if (!Inward(r, m) || !Inward(m, r) || !Clear(m, r, outer_) || !Clear(m, r, hole)) continue;
        bool clear = true;
        for (int h : holes_)
            clear = clear && Clear(m, r, h);
        if (clear) {
            to = r;
            break;
        }
    }
    // Out along the cut into the hole, round it and back: both ends of the cut twice.
    const int m2 = static_cast<int>(nodes_.size());
    nodes_.push_back(N(m));
    const int to2 = static_cast<int>(nodes_.size());
    nodes_.push_back(N(to));
    const int after = N(to).next;
    const int before = N(m).prev;
    N(to).next = m;
    N(m).prev = to;
    N(before).next = m2;
    N(m2).prev = before;
    N(m2).next = to2;
    N(to2).prev = m2;
    N(to2).next = after;
    N(after).prev = to2;
}

bool Region::Ear(int b, bool strict) const {
    const int a = N(b).prev;
    const int c = N(b).next;
    if (Turn(a, b, c) <= eps_) return false;
    for (int p = N(c).next; p != a; p = N(p).next) {
        if (Same(p, a) || Same(p, b) || Same(p, c)) {
            // Where the ring comes back to a corner (the ends of a cut) the sides leaving
            // it stay out of a sound ear; one that turns the other way there wraps round
            // the corner, so the ear waits unless nothing else can be cut.
            if (strict && Turn(N(p).prev, p, N(p).next) <= eps_) return false;
            continue;
        }
        if (Turn(a, b, p) >= -eps_ && Turn(b, c, p) >= -eps_ && Turn(c, a, p) >= -eps_)
            return false;
    }
    return Clear(a, c, c);
}

double Region::Area(int start) const {
    double area = 0.0;
    int p = start;
    do {
        const int q = N(p).next;
        area += N(p).x * N(q).y - N(q).x * N(p).y;
        p = q;
    } while (p != start);
    return area;
}

void Region::Unlink(int n) {
    const Node& node = N(n);
    N(node.prev).next = node.next;
    N(node.next).prev = node.prev;
}

bool Region::DropFlat(int& at, int& count) {
    bool dropped = false;
    int p = at;
    for (int steps = count; steps > 0 && count > 3; --steps) {
        const Node& n = N(p);
        const int next = n.next;
        if (Same(p, next) || std::fabs(Turn(n.prev, p, next)) <= eps_) {
            Unlink(p);
            --count;
            dropped = true;
            at = next;
        }
        p = next;
    }
    return dropped;
}

std::vector<ktTriangle> Region::Triangles() {
    std::vector<ktTriangle> out;
    if (outer_ < 0) return out;
    std::vector<std::pair<double, int>> order;
    for (int h : holes_) {
        double x = N(h).x;
        for (int p = N(h).next; p != h; p = N(p).next)
            x = std::max(x, N(p).x);
        order.emplace_back(-x, h);
    }
    std::sort(order.begin(), order.end());
    holes_.clear();
    for (const auto& entry : order)
        holes_.push_back(entry.second);
    while (!holes_.empty()) {
        const int hole = holes_.front();
        holes_.erase(holes_.begin());
        Join(hole);
    }

    int count = 1;
    for (int p = N(outer_).next; p != outer_; p = N(p).next)
        ++count;
    const auto emit = [&](int b) {
        const int a = N(b).prev;
        const int c = N(b).next;
        if (Turn(a, b, c) > eps_) out.push_back({N(a).point, N(b).point, N(c).point});
    };
    int ear = outer_;
    int stop = ear;
    bool strict = true;
    while (count > 3) {
        const int next = N(ear).next;
        if (Ear(ear, strict)) {
            emit(ear);
            Unlink(ear);
            --count;
            ear = stop = next;
            strict = true;
            continue;
        }
        ear = next;
        if (ear != stop) continue;
        // A whole round without an ear: points that bound nothing go first, then the
        // corners where the ring comes back may be cut; what is left of no area is done.
        if (DropFlat(ear, count)) {
            stop = ear;
            continue;
        }
        if (strict) {
            strict = false;
            continue;
        }
        if (std::fabs(Area(ear)) <= eps_) return out;
        // A ring that crosses itself: its first convex corner is cut anyway.
        int cut = ear;
        for (int p = N(ear).next; p != ear; p = N(p).next)
            if (Turn(N(p).prev, p, N(p).next) > eps_) {
                cut = p;
                break;
            }
        const int after = N(cut).next;
        emit(cut);
        Unlink(cut);
        --count;
        ear = stop = after;
        strict = true;
    }
    if (count == 3) emit(ear);
    return out;
}

}  // namespace

std::vector<ktTriangle> ktTriangulateRegion(const std::vector<ktPoint2>& points,
                                            const std::vector<std::vector<int>>& rings) {
    return Region(points, rings).Triangles();
}

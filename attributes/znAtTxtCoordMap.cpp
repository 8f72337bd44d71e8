// The repair of corner texture coordinates when a step closes.
//
// A corner's third coordinate tells where it comes from: 0 final (a user or a file gave
// it), -1 fitted (computed here), anything else open. Each texture region of a changed
// shell that has a corner other than final is flattened onto a disc (its outer boundary on
// a circle in proportion to side lengths, the inner vertices where springs on the edges
// balance), the disc is mapped affinely and warped with radial terms onto the final
// corners, and the open and fitted corners take the result. Every change is recorded in
// the step still open, so undo takes it back with the edit.
//
// The per-fit scratch data (targets, layout, springs, bridges) lives in side tables of
// one fit; nothing outside it sees them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "znArray.h"
#include "znAtSceneElem.h"
#include "znBound.h"
#include "znCurve.h"
#include "znEdSeq.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znFace.h"
#include "znFcSet.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModuleAccess.h"
#include "znSceneAttrModule.h"
#include "znShell.h"
#include "znSparMat.h"
#include "znVector.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr std::uint32_t kWaiting = 0x800000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kNearWeight = 10.0;
constexpr double kWarpScale = 1.0;

double Tol() {
    return zn_Eps->DistTol();
}

bool IsFinal(const znVector& c) {
    return c[2] == 0.0;
}
bool IsFitted(const znVector& c) {
    return c[2] == -1.0;
}

template <class F>
void ForCorners(const znFace* f, F&& visit) {
    for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
        znHalfEdge* first = l->FirstHalfEdge();
        if (first == nullptr) continue;
        znHalfEdge* h = first;
        do {
            visit(h);
            h = h->Next();
        } while (h != first);
    }
}

// The half-edges leaving v, turning round it.
template <class F>
void ForLeaving(const znVertex* v, F&& visit) {
    znHalfEdge* first = v->HalfEdge();
    znHalfEdge* h = first;
    while (h != nullptr) {
        visit(h);
        znHalfEdge* m = h->Edge() != nullptr ? h->Mate() : nullptr;
        if (m == nullptr) return;
        h = m->Next();
        if (h == first) return;
    }
}

// The least-squares affine map (u, v) = (B0 x + B1 y + B2, B3 x + B4 y + B5); the identity
// with fewer than three points or when they lie on a line.
struct Affine {
    double b[6] = {1, 0, 0, 0, 1, 0};

    void Fit(const std::vector<double>& x, const std::vector<double>& y,
             const std::vector<double>& u, const std::vector<double>& v) {
        const std::size_t n = x.size();
        if (n < 3) return;
        double sxx = 0, sxy = 0, sx = 0, syy = 0, sy = 0;
        double su[3] = {0, 0, 0}, sv[3] = {0, 0, 0};
        for (std::size_t i = 0; i < n; ++i) {
            sxx += x[i] * x[i];
            sxy += x[i] * y[i];
            sx += x[i];
            syy += y[i] * y[i];
            sy += y[i];
            su[0] += x[i] * u[i];
            su[1] += y[i] * u[i];
            su[2] += u[i];
            sv[0] += x[i] * v[i];
            sv[1] += y[i] * v[i];
            sv[2] += v[i];
        }
        double m[9] = {sxx, sxy, sx, sxy, syy, sy, sx, sy, static_cast<double>(n)};
        const std::unique_ptr<double[]> inv = zn_Eps->Invert(m, 3, -1.0);
        if (!inv) return;
        for (int r = 0; r < 3; ++r) {
            b[r] = inv[r * 3] * su[0] + inv[r * 3 + 1] * su[1] + inv[r * 3 + 2] * su[2];
            b[3 + r] = inv[r * 3] * sv[0] + inv[r * 3 + 1] * sv[1] + inv[r * 3 + 2] * sv[2];
        }
    }
    double U(double x, double y) const { return b[0] * x + b[1] * y + b[2]; }
    double V(double x, double y) const { return b[3] * x + b[4] * y + b[5]; }
};

// The balance of the springs on the free vertices, one row per vertex: its weights to free
// neighbours off the diagonal, negated, and the sum of all its weights on it. The matrix is
// symmetric, and positive definite as long as every part of the region is tied to a placed
// vertex, so conjugate gradients work on it directly, with the diagonal as preconditioner.
class SpringSystem {
  public:
    explicit SpringSystem(int n) : diag_(static_cast<std::size_t>(n), 0.0) {
        start_.reserve(static_cast<std::size_t>(n) + 1);
        start_.push_back(0);
    }
    // The spring of weight w from the row being filled to free vertex j; repeated springs
    // to one neighbour add up.
    void Link(int j, double w) {
        for (std::size_t k = static_cast<std::size_t>(start_.back()); k < col_.size(); ++k) {
            if (col_[k] == j) {
                val_[k] -= w;
                return;
            }
        }
        col_.push_back(j);
        val_.push_back(-w);
    }
    void EndRow(double diag) {
        diag_[start_.size() - 1] = diag;
        start_.push_back(static_cast<int>(col_.size()));
    }

    // Solves for x from the x given; znErrInvMatrix when the system turns out singular or
    // does not settle.
    void Solve(const std::vector<double>& b, std::vector<double>& x) const {
        const std::size_t n = diag_.size();
        const znEps& eps = znEps::Current();
        const double t = std::max(static_cast<double>(n) * eps.RelTol() * eps.RelTol(), eps.e0);
        std::vector<double> r(n), z(n), p(n), q(n);
        Multiply(x, r);
        double rr = 0.0, rz = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            if (!(diag_[i] > 0.0)) throw znErrInvMatrix("znAtTxtCoordMap", 2);
            r[i] = b[i] - r[i];
            z[i] = r[i] / diag_[i];
            p[i] = z[i];
            rr += r[i] * r[i];
            rz += r[i] * z[i];
        }
        const std::size_t limit = 10 * n + 10;
        for (std::size_t step = 0; rr > t; ++step) {
            if (step == limit) throw znErrInvMatrix("znAtTxtCoordMap", 3);
            Multiply(p, q);
            double pq = 0.0;
            for (std::size_t i = 0; i < n; ++i)
                pq += p[i] * q[i];
            if (!(pq > 0.0)) throw znErrInvMatrix("znAtTxtCoordMap", 4);
            const double alpha = rz / pq;
            double rz1 = 0.0;
            rr = 0.0;
            for (std::size_t i = 0; i < n; ++i) {
                x[i] += alpha * p[i];
                r[i] -= alpha * q[i];
                z[i] = r[i] / diag_[i];
                rr += r[i] * r[i];
                rz1 += r[i] * z[i];
            }
            const double beta = rz1 / rz;
            rz = rz1;
            for (std::size_t i = 0; i < n; ++i)
                p[i] = z[i] + beta * p[i];
        }
    }

  private:
    void Multiply(const std::vector<double>& x, std::vector<double>& y) const {
        for (std::size_t i = 0; i < diag_.size(); ++i) {
            double sum = diag_[i] * x[i];
            for (int k = start_[i]; k < start_[i + 1]; ++k)
                sum += val_[static_cast<std::size_t>(k)] *
                       x[static_cast<std::size_t>(col_[static_cast<std::size_t>(k)])];
            y[i] = sum;
        }
    }

    std::vector<int> start_;
    std::vector<int> col_;
    std::vector<double> val_;
    std::vector<double> diag_;
};

// The faces of one region and what a fit of them needs.
class RegionFit {
  public:
    RegionFit(znSceneAttrModule& module, const std::vector<znFace*>& faces)
        : module_(module), faces_(faces) {}

    void Run() {
        Sets();
        Targets();
        if (AllTargeted()) return;
        for (znFace* f : faces_)
            BridgeFace(f);
        Springs();
        LayoutBoundary();
        LayoutFree();
        Warp();
    }

  private:
    znVector Coord(const znHalfEdge* h) const {
        znVector c;
        module_.GetTexCoord(c, h);
        return c;
    }
    void SetIfDiffers(znHalfEdge* h, const znVector& c) {
        if ((Coord(h) - c).Length() > Tol() || !h->GetAttr("H@TxtCrd")) module_.SetTexCoord(h, c);
    }

    void Sets() {
        znFcSet set;
        for (znFace* f : faces_)
            set.Append(f);
        znArray<znVertex*> pinched, boundary, inner;
        znArray<znEdge*> bEdges, iEdges;
        set.Process(&pinched, &boundary, &inner, &bEdges, &iEdges);
        znArray<znEdSeq> loops;
        set.BoundaryLoops(loops, 0);
        double best = -1.0;
        for (int i = 0; i < loops.Size(); ++i) {
            const znBound b = loops[i].ToBound();
            znVector n;
            double area = 0.0;
            b.AreaNormal(n, &area);
            if (area > best) {
                best = area;
                outer_ = loops[i];
                outerBound_ = b;
                normal_ = n;
            }
        }
        if (best < 0.0) throw znErrInvMatrix("znAtTxtCoordMap", 1);
        for (int i = 0; i < outer_.Size(); ++i) {
            znVertex* v = outer_[i]->Vertex();
            if (index_.emplace(v, -1).second) placed_.push_back(v);
            outerEdges_.emplace(outer_[i]->Edge(), true);
        }
        const auto addFree = [&](const znArray<znVertex*>& vs) {
            for (int i = 0; i < vs.Size(); ++i) {
                if (index_.emplace(vs[i], static_cast<int>(free_.size())).second)
                    free_.push_back(vs[i]);
            }
        };
        addFree(inner);
        addFree(boundary);
        addFree(pinched);
        for (const znArray<znEdge*>* es : {&bEdges, &iEdges}) {
            for (int i = 0; i < es->Size(); ++i) {
                if (outerEdges_.count((*es)[i]) == 0) interior_.push_back((*es)[i]);
            }
        }
    }

    void Targets() {
        for (znFace* f : faces_) {
            ForCorners(f, [&](znHalfEdge* h) {
                const znVector c = Coord(h);
                if (IsFinal(c)) target_.emplace(h->Vertex(), c);
            });
        }
        for (znFace* f : faces_) {
            ForCorners(f, [&](znHalfEdge* h) {
                const auto t = target_.find(h->Vertex());
                if (t == target_.end()) return;
                const znVector c = Coord(h);
                if (!IsFinal(c) || (c - t->second).Length() > Tol())
                    module_.SetTexCoord(h, t->second);
            });
        }
    }

    bool AllTargeted() const {
        for (const auto& [v, i] : index_) {
            (void)i;
            if (target_.count(v) == 0) return false;
        }
        return true;
    }

    // Links the vertices of the face's holes to vertices of its outer loop (or of another
    // hole), so that a face with holes holds the system together.
    void BridgeFace(znFace* f) {
        std::vector<std::vector<znVertex*>> holes;
        std::vector<znVertex*> outer;
        for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
            std::vector<znVertex*> vs;
            znHalfEdge* first = l->FirstHalfEdge();
            znHalfEdge* h = first;
            do {
                vs.push_back(h->Vertex());
                h = h->Next();
            } while (h != first);
            if (l == f->OuterLoop())
                outer = vs;
            else
                holes.push_back(vs);
        }
        if (holes.empty() || outer.empty()) return;
        znVector n = f->OuterLoop()->Normal();
        znVector a = std::fabs(n[0]) < 0.9 ? znVector(1, 0, 0) : znVector(0, 1, 0);
        znVector ax = znVector::Cross(n, a);
        ax.Normalize();
        const znVector ay = znVector::Cross(n, ax);
        const auto flat = [&](const znVertex* v) {
            return std::pair<double, double>{v->Position() * ax, v->Position() * ay};
        };
        std::vector<std::pair<znVertex*, znVertex*>> segments;
        for (const auto& hole : holes) {
            for (std::size_t i = 0; i < hole.size(); ++i)
                segments.emplace_back(hole[i], hole[(i + 1) % hole.size()]);
        }
        std::vector<std::pair<znVertex*, znVertex*>> bridges;
        const auto crosses = [&](znVertex* p, znVertex* q) {
            const auto blocked = [&](const std::pair<znVertex*, znVertex*>& s) {
                if (s.first == p || s.first == q || s.second == p || s.second == q) return false;
                return Crosses(flat(p), flat(q), flat(s.first), flat(s.second));
            };
            return std::any_of(segments.begin(), segments.end(), blocked) ||
                   std::any_of(bridges.begin(), bridges.end(), blocked);
        };
        const auto byDistance = [&](znVertex* v, std::vector<znVertex*> cs) {
            std::stable_sort(cs.begin(), cs.end(), [&](znVertex* x, znVertex* y) {
                return (x->Position() - v->Position()).Length2() <
                       (y->Position() - v->Position()).Length2();
            });
            return cs;
        };
        for (std::size_t k = 0; k < holes.size(); ++k) {
            for (znVertex* v : holes[k]) {
                znVertex* partner = nullptr;
                const std::vector<znVertex*> cs = byDistance(v, outer);
                for (znVertex* c : cs) {
                    if (!crosses(v, c)) {
                        partner = c;
                        break;
                    }
                }
                for (std::size_t o = 0; partner == nullptr && o < holes.size(); ++o) {
                    if (o == k) continue;
                    for (znVertex* c : byDistance(v, holes[o])) {
                        if (!crosses(v, c)) {
                            partner = c;
                            break;
                        }
                    }
                }
                if (partner == nullptr) partner = cs.front();
                bridges.emplace_back(v, partner);
                virtual_[v].push_back(partner);
                virtual_[partner].push_back(v);
            }
        }
    }

    // Whether the segments p-q and r-s cross inside both, as seen in the plane.
    static bool Crosses(std::pair<double, double> p, std::pair<double, double> q,
                        std::pair<double, double> r, std::pair<double, double> s) {
        const auto side = [](std::pair<double, double> a, std::pair<double, double> b,
                             std::pair<double, double> c) {
            const double d = (b.first - a.first) * (c.second - a.second) -
                             (b.second - a.second) * (c.first - a.first);
            const double len = std::hypot(b.first - a.first, b.second - a.second);
            if (std::fabs(d) <= Tol() * std::max(len, 1.0)) return 0;
            return d > 0 ? 1 : -1;
        };
        const int a = side(p, q, r), b = side(p, q, s), c = side(r, s, p), d = side(r, s, q);
        return a * b < 0 && c * d < 0;
    }

    void Springs() {
        for (znEdge* e : interior_) {
            const znVector d = e->SecondHalfEdge()->Vertex()->Position() -
                               e->FirstHalfEdge()->Vertex()->Position();
            const double l = (d - normal_ * (d * normal_)).Length();
            spring_[e] = l > Tol() ? 1.0 / l : kNearWeight;
        }
    }

    void LayoutBoundary() {
        const int n = static_cast<int>(outer_.Size());
        std::vector<double> lengths(static_cast<std::size_t>(n), 0.0);
        const znArray<znCurve>& curves = outerBound_.Curves();
        double total = 0.0;
        for (int k = 0; k < n; ++k) {
            double l = 0.0;
            if (curves.Size() == n) {
                l = curves[k].ArcLength(0.0, 1.0);
            } else {
                l = (outer_[k]->Next()->Vertex()->Position() - outer_[k]->Vertex()->Position())
                        .Length();
            }
            lengths[static_cast<std::size_t>(k)] = l;
            total += l;
        }
        std::vector<double> px, py;
        znVector r(0.5, 0, 0);
        std::unordered_map<znVertex*, std::pair<double, double>> circle;
        for (int i = 0; i < n; ++i) {
            if (i > 0 && total > 0.0) {
                const double angle = 2.0 * kPi * lengths[static_cast<std::size_t>(i - 1)] / total;
                const double c = std::cos(angle), s = std::sin(angle);
                r = znVector(c * r[0] - s * r[1], s * r[0] + c * r[1], 0);
            }
            circle.emplace(outer_[i]->Vertex(), std::pair<double, double>{0.5 + r[0], 0.5 + r[1]});
        }
        std::vector<double> x, y, u, v;
        for (znVertex* p : placed_) {
            const auto t = target_.find(p);
            if (t == target_.end()) continue;
            x.push_back(circle[p].first);
            y.push_back(circle[p].second);
            u.push_back(t->second[0]);
            v.push_back(t->second[1]);
        }
        Affine a;
        a.Fit(x, y, u, v);
        for (znVertex* p : placed_) {
            const auto [cx, cy] = circle[p];
            layout_[p] = znVector(a.U(cx, cy), a.V(cx, cy), target_.count(p) ? 0.0 : -1.0);
        }
    }

    void LayoutFree() {
        const int f = static_cast<int>(free_.size());
        if (f == 0) return;
        SpringSystem m(f);
        std::vector<double> bu(static_cast<std::size_t>(f), 0.0), bv(bu);
        for (int i = 0; i < f; ++i) {
            znVertex* v = free_[static_cast<std::size_t>(i)];
            double diag = 0.0;
            const auto link = [&](znVertex* j, double w) {
                diag += w;
                const auto placed = layout_.find(j);
                const auto idx = index_.find(j);
                if (placed != layout_.end()) {
                    bu[static_cast<std::size_t>(i)] += w * placed->second[0];
                    bv[static_cast<std::size_t>(i)] += w * placed->second[1];
                } else if (idx != index_.end() && idx->second >= 0) {
                    m.Link(idx->second, w);
                }
            };
            ForLeaving(v, [&](znHalfEdge* h) {
                if (h->Edge() == nullptr) return;
                const auto s = spring_.find(h->Edge());
                if (s == spring_.end()) return;
                link(h->Mate()->Vertex(), s->second);
            });
            const auto vs = virtual_.find(v);
            if (vs != virtual_.end()) {
                for (znVertex* j : vs->second) {
                    const double d = (v->Position() - j->Position()).Length();
                    link(j, d > Tol() ? 1.0 / d : kNearWeight);
                }
            }
            m.EndRow(diag);
        }
        // The disc's centre is a fair first guess for every inner vertex.
        std::vector<double> x(static_cast<std::size_t>(f), 0.5), y(x);
        m.Solve(bu, x);
        m.Solve(bv, y);
        for (int i = 0; i < f; ++i) {
            znVertex* v = free_[static_cast<std::size_t>(i)];
            layout_[v] = znVector(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)],
                                  target_.count(v) ? 0.0 : -1.0);
        }
    }

    void Warp() {
        std::vector<double> x, y, u, v;
        const auto add = [&](znVertex* p) {
            const auto t = target_.find(p);
            if (t == target_.end()) return;
            const znVector& l = layout_[p];
            x.push_back(l[0]);
            y.push_back(l[1]);
            u.push_back(t->second[0]);
            v.push_back(t->second[1]);
        };
        for (znVertex* p : placed_)
            add(p);
        for (znVertex* p : free_)
            add(p);
        Affine b;
        b.Fit(x, y, u, v);
        const std::size_t n = x.size();
        std::vector<double> cu(n, 0.0), cv(n, 0.0);
        const auto kernel = [&](double ax, double ay, std::size_t j) {
            return std::exp(-std::hypot(ax - x[j], ay - y[j]) / kWarpScale);
        };
        if (n > 0) {
            std::vector<double> ru(n), rv(n);
            for (std::size_t i = 0; i < n; ++i) {
                ru[i] = u[i] - b.U(x[i], y[i]);
                rv[i] = v[i] - b.V(x[i], y[i]);
            }
            if (n == 1) {
                cu[0] = ru[0] / kernel(x[0], y[0], 0);
                cv[0] = rv[0] / kernel(x[0], y[0], 0);
            } else {
                znSparMat k(static_cast<int>(n));
                for (std::size_t i = 0; i < n; ++i) {
                    for (std::size_t j = 0; j < n; ++j)
                        k.Set(static_cast<int>(i), static_cast<int>(j), kernel(x[i], y[i], j));
                }
                std::fill(cu.begin(), cu.end(), 1.0);
                std::fill(cv.begin(), cv.end(), 1.0);
                k.Solve(ru.data(), cu.data(), nullptr);
                k.Solve(rv.data(), cv.data(), nullptr);
            }
        }
        for (znFace* f : faces_) {
            ForCorners(f, [&](znHalfEdge* h) {
                if (IsFinal(Coord(h))) return;
                const znVector& l = layout_[h->Vertex()];
                double su = b.U(l[0], l[1]), sv = b.V(l[0], l[1]);
                for (std::size_t i = 0; i < n; ++i) {
                    const double k = kernel(l[0], l[1], i);
                    su += k * cu[i];
                    sv += k * cv[i];
                }
                SetIfDiffers(h, znVector(su, sv, l[2]));
            });
        }
    }

    znSceneAttrModule& module_;
    std::vector<znFace*> faces_;
    znEdSeq outer_;
    znBound outerBound_;
    znVector normal_;
    std::vector<znVertex*> placed_;
    std::vector<znVertex*> free_;
    // -1 for a placed vertex, else the free vertex's number.
    std::unordered_map<znVertex*, int> index_;
    std::unordered_map<znEdge*, bool> outerEdges_;
    std::vector<znEdge*> interior_;
    std::unordered_map<znVertex*, znVector> target_;
    std::unordered_map<znVertex*, znVector> layout_;
    std::unordered_map<znEdge*, double> spring_;
    std::unordered_map<znVertex*, std::vector<znVertex*>> virtual_;
};

// Every texture datum of the face goes.
void Strip(znSceneAttrModule& m, znFace* f) {
    int flag = 0;
    m.RemoveTextureIndex(f, &flag);
    znMatrix scratch;
    m.RemoveTextureProjection(scratch, f);
    m.RemoveTextureTransform(scratch, f, nullptr);
    znVector c;
    ForCorners(f, [&](znHalfEdge* h) { m.RemoveTexCoord(c, h); });
}

// What a failed fit leaves: the open and fitted corners go, the given ones stay.
void DropComputed(znSceneAttrModule& m, const std::vector<znFace*>& faces) {
    for (znFace* f : faces) {
        ForCorners(f, [&](znHalfEdge* h) {
            if (!h->GetAttr("H@TxtCrd")) return;
            znVector c;
            m.GetTexCoord(c, h);
            if (!IsFinal(c)) m.RemoveTexCoord(c, h);
        });
    }
}

// The corners of the face cut out of a closed region copy the first final or fitted
// corner around their vertex; false when a corner has none or sits on a spur.
bool CopyIntoCutOut(znSceneAttrModule& m, znFace* z) {
    bool ok = true;
    ForCorners(z, [&](znHalfEdge* h) {
        if (!ok) return;
        if (h->Edge() == nullptr || h->Prev() == h->Mate()) {
            ok = false;
            return;
        }
        znHalfEdge* g = h->Mate()->Next();
        znVector c;
        for (;;) {
            if (g == h) {
                ok = false;
                return;
            }
            m.GetTexCoord(c, g);
            if (IsFinal(c) || IsFitted(c)) break;
            if (g->Edge() == nullptr || g->Mate() == nullptr) {
                ok = false;
                return;
            }
            g = g->Mate()->Next();
        }
        znVector own;
        m.GetTexCoord(own, h);
        if ((own - c).Length() > Tol() || !h->GetAttr("H@TxtCrd")) m.SetTexCoord(h, c);
    });
    return ok;
}

double OuterArea(const znFace* f) {
    znVector n;
    double area = 0.0;
    f->OuterLoop()->GetPolygon(0, 0).AreaNormal(n, &area);
    return area;
}

void RepairRegion(znSceneAttrModule& m, std::vector<znFace*> region, int shellFaces) {
    znFace* cut = nullptr;
    bool closed = static_cast<int>(region.size()) >= shellFaces;
    if (!closed) {
        znFcSet set;
        for (znFace* f : region)
            set.Append(f);
        znArray<znEdSeq> loops;
        set.BoundaryLoops(loops, 0);
        closed = loops.Size() == 0;
    }
    if (closed) {
        std::size_t best = 0;
        double bestArea = -1.0;
        for (std::size_t i = 0; i < region.size(); ++i) {
            const double a = OuterArea(region[i]);
            if (a > bestArea) {
                bestArea = a;
                best = i;
            }
        }
        cut = region[best];
        region.erase(region.begin() + static_cast<std::ptrdiff_t>(best));
    }
    std::vector<znFace*> all = region;
    if (cut != nullptr) all.push_back(cut);
    try {
        if (!region.empty()) RegionFit(m, region).Run();
    } catch (const znError&) {
        DropComputed(m, all);
        return;
    }
    if (cut != nullptr && !CopyIntoCutOut(m, cut)) DropComputed(m, all);
}

}  // namespace

void znAtTxtCoordMap::Update(znShell* shell) {
    znSceneAttrModule* module = Scene();
    if (shell == nullptr || module == nullptr) return;
    // Everything the walk below changes is texture data: it strips what faces and corners
    // carry, and sets corners only in regions of faces with a texture index. Without a
    // texture value on any element there is nothing to strip and no region, and the walk
    // would only set and clear its own bit; on a large shell that walk is the whole cost
    // of closing a small step. The element tables keep the count themselves, so it holds
    // whatever put the values there or took them away: steps, undo and redo, files.
    if (znElem::TextureValueCount() == 0) return;
    int count = 0;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        f->OrFlags(kWaiting);
        ++count;
    }
    // The wait bit goes from every face, also when an error passes through.
    struct ClearWaiting {
        znShell* shell;
        ~ClearWaiting() {
            for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
                f->ClearFlags(kWaiting);
        }
    } clear{shell};
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if ((f->Flags() & kWaiting) == 0) continue;
        f->ClearFlags(kWaiting);
        int each = 0;
        if (f->Surface() == nullptr || module->GetTextureIndex(f, &each) <= 0) {
            Strip(*module, f);
            continue;
        }
        znMatrix projection;
        module->GetTextureProjection(projection, f);
        if (projection.Kind() != 0) {
            znVector c;
            ForCorners(f, [&](znHalfEdge* h) { module->RemoveTexCoord(c, h); });
            continue;
        }
        znArray<znFace*> found;
        module->GetTextureRegion(found, f);
        std::vector<znFace*> region;
        for (int i = 0; i < found.Size(); ++i) {
            found[i]->ClearFlags(kWaiting);
            region.push_back(found[i]);
        }
        bool open = false;
        for (znFace* g : region) {
            ForCorners(g, [&](znHalfEdge* h) {
                if (open) return;
                znVector c;
                module->GetTexCoord(c, h);
                open = !IsFinal(c);
            });
            if (open) break;
        }
        if (open) RepairRegion(*module, region, count);
    }
}

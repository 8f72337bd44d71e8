// Edge sequences: validation, chain extraction, reversal, boundaries and joint parameters.
#include "znEdSeq.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "znAtValues.h"
#include "znBound.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znHalfEdge.h"
#include "znScratchMarks.h"
#include "znVertex.h"

namespace {

constexpr const char* kUnit = "znEdSeq";

znVertex* EndVertex(const znHalfEdge* h) {
    return h->Next() != nullptr ? h->Next()->Vertex() : nullptr;
}

// A mark: a temporary int attribute; empty, or holding one number.
void SetMark(znElem* e, const char* name, const std::int32_t* value) {
    znAtDataPtr v(new znAtInt(name));
    if (value != nullptr) v->SetValues(value, 1);
    e->SetAttr(v.Get(), 0);
}

// The mark's number, or -1 for an empty mark, or -2 when there is none.
std::int32_t MarkOf(const znElem* e, const char* name) {
    const znAtDataPtr v = e->GetAttr(name);
    if (!v) return -2;
    if (v->Count() == 0) return -1;
    return *static_cast<const std::int32_t*>(v->Data());
}

znCurve CurveAlong(const znHalfEdge* h) {
    znCurve c;
    if (h != nullptr) h->GetCurve(c);
    return c;
}

}  // namespace

int znEdSeq::CheckChain(znArray<znVertex*>& ends, znArray<znVertex*>& branches,
                        znArray<znVertex*>& inner) const {
    ends = znArray<znVertex*>();
    branches = znArray<znVertex*>();
    inner = znArray<znVertex*>();
    const std::int32_t n = Size();
    for (std::int32_t i = 0; i < n; ++i) {
        const znHalfEdge* h = (*this)[i];
        if (h == nullptr || h->Edge() == nullptr) throw znErrInvEdSeq(kUnit, 148);
        for (std::int32_t j = i + 1; j < n; ++j) {
            if ((*this)[j] == h) throw znErrInvEdSeq(kUnit, 151);
        }
    }
    for (std::int32_t i = 0; i + 1 < n; ++i) {
        if (EndVertex((*this)[i]) != (*this)[i + 1]->Vertex()) return -1;
    }

    znScratchMarks marks("_%");
    const char* name = marks.Name();
    for (std::int32_t i = 0; i < n; ++i) {
        znEdge* e = (*this)[i]->Edge();
        if (e->GetAttr(name)) continue;
        marks.Watch(e);
        SetMark(e, name, nullptr);
        for (znHalfEdge* s : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
            znVertex* v = s != nullptr ? s->Vertex() : nullptr;
            if (v == nullptr) continue;
            const std::int32_t had = MarkOf(v, name);
            if (had == -2) marks.Watch(v);
            const std::int32_t count = std::max(had, std::int32_t{0}) + 1;
            SetMark(v, name, &count);
        }
    }
    for (std::int32_t i = 0; i < n; ++i) {
        znEdge* e = (*this)[i]->Edge();
        e->RemoveAttr(name, 0);
        for (znHalfEdge* s : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
            znVertex* v = s != nullptr ? s->Vertex() : nullptr;
            if (v == nullptr) continue;
            const std::int32_t count = MarkOf(v, name);
            if (count == -2) continue;
            v->RemoveAttr(name, 0);
            if (count == 1) {
                ends.Append(v);
            } else if (count == 2) {
                inner.Append(v);
            } else {
                branches.Append(v);
            }
        }
    }
    if (branches.Size() > 0) return 2;
    if (n == 0) return 1;
    return EndVertex((*this)[n - 1]) != (*this)[0]->Vertex() ? 1 : 0;
}

int znEdSeq::NumberChain(znHalfEdge* h, const char* name, std::int32_t k) {
    // Walked, not recursed: a chain may be far longer than the machine stack is deep. A
    // continuation that carries the mark always ends the search around the vertex, so
    // the walk never has to come back.
    for (;;) {
        const std::int32_t mark = h != nullptr ? MarkOf(h, name) : -2;
        if (mark == -2) return 0;
        if (mark >= 0) return 1;
        SetMark(h, name, &k);
        znHalfEdge* const first = h->Next();
        znHalfEdge* c = first;
        znHalfEdge* found = nullptr;
        while (c != nullptr) {
            if (MarkOf(c, name) != -2) {
                found = c;
                break;
            }
            const znHalfEdge* m = c->Mate();
            c = m != nullptr ? m->Next() : nullptr;
            if (c == first) break;
        }
        if (found == nullptr) return 1;
        h = found;
        k += 1;
    }
}

znEdSeq& znEdSeq::SortChains(znEdSeq& out, std::int32_t start) {
    // The numbering only marks entries again: the entries are all the guard has to watch.
    znScratchMarks marks("H%");
    const char* name = marks.Name();
    const std::int32_t n = Size();
    marks.Reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        znHalfEdge* h = (*this)[i];
        if (h == nullptr || h->Edge() == nullptr) throw znErrInvEdSeq(kUnit, 252);
        if (h->GetAttr(name)) throw znErrInvEdSeq(kUnit, 255);
        marks.Watch(h);
        SetMark(h, name, nullptr);
    }
    if (0 <= start && start < n) NumberChain((*this)[start], name, 0);

    std::vector<znHalfEdge*> chain;
    znEdSeq rest;
    for (std::int32_t i = 0; i < n; ++i) {
        znHalfEdge* h = (*this)[i];
        const std::int32_t j = MarkOf(h, name);
        if (j >= 0) {
            if (static_cast<std::size_t>(j) >= chain.size()) chain.resize(j + 1, nullptr);
            chain[j] = h;
        } else {
            rest.Append(h);
        }
    }
    out = znEdSeq(chain.data(), static_cast<std::int32_t>(chain.size()));
    static_cast<znArray<znHalfEdge*>&>(*this) = rest;
    return out;
}

znEdSeq& znEdSeq::Reverse() {
    const std::int32_t n = Size();
    for (std::int32_t i = 0; i < n; ++i) {
        znHalfEdge*& h = (*this)[i];
        if (h != nullptr) h = h->Mate();
    }
    if (n > 1) std::reverse(Data(), Data() + n);
    return *this;
}

znBound znEdSeq::ToBound() const {
    znBound bound;
    for (std::int32_t i = 0; i < Size(); ++i)
        bound.Insert(CurveAlong((*this)[i]), -1);
    return bound;
}

znArray<double> znEdSeq::JointParameters() const {
    return JointParameters(Data(), Size());
}

// The shares solve, joint by joint, |start tangent of piece k| x(k-1) = |end tangent of
// piece k-1| x(k) with the shares summing to 1; that system is bidiagonal, so the shares
// follow as running products instead of through an inverse.
znArray<double> znEdSeq::JointParameters(const znHalfEdge* const* chain, std::int32_t n) {
    if (n <= 0) return {};
    znArray<double> t(n + 1);
    std::vector<double> w(static_cast<std::size_t>(n), 1.0);
    bool even = false;
    for (std::int32_t k = 1; k < n && !even; ++k) {
        znVector end;
        znVector start;
        CurveAlong(chain[k - 1]).EndTangent(&end);
        CurveAlong(chain[k]).StartTangent(&start);
        const double before = end.Length();
        const double after = start.Length();
        if (!(before > 0.0 && after > 0.0) || !std::isfinite(before) || !std::isfinite(after)) {
            even = true;
        } else {
            w[k] = w[k - 1] * after / before;
        }
    }
    if (even || !std::isfinite(w.back())) std::fill(w.begin(), w.end(), 1.0);
    double sum = 0.0;
    for (const double x : w)
        sum += x;
    t[0] = 0.0;
    for (std::int32_t k = 1; k < n; ++k)
        t[k] = t[k - 1] + w[k - 1] / sum;
    t[n] = 1.0;
    return t;
}

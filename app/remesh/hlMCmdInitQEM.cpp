#include "hlMCmdInitQEM.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Roles.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

using At = hlAttrAccessor;

// Face ids below this index the planes directly; a larger one, which only a file can
// give, has its plane computed for each of its edges.
constexpr int kDirectFaceIds = 1 << 24;

// The plane n . x + d = 0 as a quadric of weight w: A = w n n^T, b = w d n, c = w d^2.
hlQuadric PlaneQuadric(const znVector& n, double d, double w) {
    hlQuadric q;
    q.a[0] = w * n[0] * n[0];
    q.a[1] = w * n[0] * n[1];
    q.a[2] = w * n[0] * n[2];
    q.a[3] = w * n[1] * n[1];
    q.a[4] = w * n[1] * n[2];
    q.a[5] = w * n[2] * n[2];
    for (int i = 0; i < 3; ++i) q.b[i] = w * d * n[i];
    q.c = w * d * d;
    return q;
}

// The loop's unit normal; the zero vector for a loop without area.
znVector UnitNormal(znLoop* loop) {
    // With an area to fill the normal is not cached on the face: the initialisation
    // leaves nothing on the model but its parameters.
    double area = 0.0;
    znVector n = loop->Normal(&area);
    n.Normalize();
    return n;
}

void Show(platform::MessageSink& messages, const char* text) { messages.Show(text, platform::MessageIcon::Stop); }

}  // namespace

hlMCmdInitQEM::hlMCmdInitQEM(platform::MessageSink& messages) : hlMCmdInitQEM("hlMCmdInitQEM", messages) {}

hlMCmdInitQEM::hlMCmdInitQEM(const char* className, platform::MessageSink& messages)
    : ktMeshCommand(className), messages_(messages), geometry_(messages) {}

int hlMCmdInitQEM::Execute() { return Run(false); }

int hlMCmdInitQEM::Run(bool precision) {
    return RunGuarded(kFailure, [&] {
        try {
            return status_ = Initialise(precision);
        } catch (const hlErrParam& e) {
            Show(messages_, e.Text());
            throw;
        }
    });
}

int hlMCmdInitQEM::Initialise(bool precision) {
    const ktElemList selection = selection_.value_or(ktElemList{});
    if (selection.empty()) {
        Show(messages_, "要素が選択されていません");
        return kFailure;
    }
    for (const znElem* elem : selection) {
        if (elem == nullptr || elem->Type() != ZN_KIND_SHELL) return kFailure;
    }
    const znShell* region = nullptr;
    std::vector<znShell*> work;
    for (znElem* elem : selection) {
        auto* shell = static_cast<znShell*>(elem);
        if (!at_.HasAttr(shell, At::kSPrecision)) {
            work.push_back(shell);
        } else if (region == nullptr || region == shell) {
            region = shell;
        } else {
            Show(messages_, "領域設定用のシェルは１つまでです");
            return kFailure;
        }
    }
    SetRegion(region);
    for (znShell* shell : work) {
        if (!CheckModel(shell)) {
            Show(messages_, "Format Error !");
            return kFailure;
        }
        InitVertices(shell);
        InitEdges(shell, precision);
        InitTypes(shell);
    }
    return 0;
}

void hlMCmdInitQEM::SetRegion(const znShell* region) {
    if (region == nullptr) {
        regionMin_ = regionMax_ = znVector();
        regionPrecision_ = 1.0;
        return;
    }
    regionMin_.Set(1e10, 1e10, 1e10);
    regionMax_.Set(-1e10, -1e10, -1e10);
    for (const znVertex* v = region->VertexRing(); v != nullptr; v = v->Next()) {
        const znVector& p = v->Position();
        for (int i = 0; i < 3; ++i) {
            if (p[i] < regionMin_[i]) regionMin_[i] = p[i];
            if (p[i] > regionMax_[i]) regionMax_[i] = p[i];
        }
    }
    regionPrecision_ = at_.GetRealAttr(region, At::kSPrecision);
}

bool hlMCmdInitQEM::InRegion(const znVector& p) const {
    for (int i = 0; i < 3; ++i) {
        if (!(regionMin_[i] < p[i] && p[i] < regionMax_[i])) return false;
    }
    return true;
}

bool hlMCmdInitQEM::CheckModel(const znShell* shell) const {
    for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        // Holes may have any number of edges.
        if (f->Surface() == nullptr) continue;
        const znLoop* first = f->LoopRing();
        if (first != nullptr && first->Next() != nullptr) Show(messages_, "A Face has C Loop!");
        if (hlRefTopology::GetAllEOnL(first).size() != 3) {
            Show(messages_, "Model has error Polygon!");
            return false;
        }
    }
    for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        if (hlRefTopology::GetEdgeClass(e) == hlRefTopology::kNoRealFace) {
            Show(messages_, "Model has Undifined Edge!");
            return false;
        }
    }
    return true;
}

void hlMCmdInitQEM::InitVertices(znShell* shell) const {
    const hlQuadric zero;
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        at_.SetVertexParams(v, zero);
        at_.SetIntAttr(v, At::kVType, At::kFree);
    }
}

void hlMCmdInitQEM::InitEdges(znShell* shell, bool precision) {
    // Each triangle's plane serves its three edges: computed once, by face id.
    std::vector<std::pair<bool, hlQuadric>> planes;
    const auto plane = [&](znLoop* loop) {
        const znFace* face = loop->Face();
        const int id = face != nullptr ? face->Id() : -1;
        if (id < 0 || id >= kDirectFaceIds) return FaceQuadric(loop);
        const auto at = static_cast<std::size_t>(id);
        if (at >= planes.size()) planes.resize(std::max(at + 1, 2 * planes.size()));
        if (!planes[at].first) planes[at] = {true, FaceQuadric(loop)};
        return planes[at].second;
    };
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        znHalfEdge* h1 = e->FirstHalfEdge();
        znHalfEdge* h2 = e->SecondHalfEdge();
        hlQuadric q;
        // Only the real faces must be triangles: the hole of an open mesh is as large as
        // its border, and a border edge beside it still collapses along the border.
        const bool triangles = hlRefTopology::BesideTriangles(e);
        if (!triangles) {
            // Never queued nor costed; its quadric still enters the rings of the
            // collapses round it, as nothing.
            at_.SetIntAttr(e, At::kEType, At::kUnqueued);
        } else if (hlRefTopology::GetEdgeClass(e) == hlRefTopology::kInterior) {
            q = plane(h2->Loop());
            q.AddParams(plane(h1->Loop()));
            at_.SetIntAttr(e, At::kEType, At::kInterior);
        } else {
            znLoop* loop = hlRefTopology::IsReal(h2) ? h2->Loop() : h1->Loop();
            q = plane(loop);
            q.AddParams(BorderQuadric(e, loop));
            at_.SetIntAttr(h1->Vertex(), At::kVType, At::kFixedVertex);
            at_.SetIntAttr(h2->Vertex(), At::kVType, At::kFixedVertex);
            at_.SetIntAttr(e, At::kEType, geometry_.IsSharpBorder(e) ? At::kFixed : At::kBorder);
        }
        if (triangles) {
            if (precision && at_.HasAttr(e, At::kEPrecision)) {
                const double p = at_.GetRealAttr(e, At::kEPrecision);
                // It stays the region's precision for the edges after it in this run.
                regionPrecision_ = p;
                q.Scale(p);
            }
            if (InRegion((h1->Vertex()->Position() + h2->Vertex()->Position()) / 2.0)) q.Scale(regionPrecision_);
        }
        at_.SetEdgeParams(e, q);
        at_.SetVectorAttr(e, At::kEMinV, znVector());
        at_.SetIntAttr(e, At::kEId, 0);
    }
}

void hlMCmdInitQEM::InitTypes(znShell* shell) const {
    const hlRefTopology& topology = geometry_.Topology();
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        znVertex* ends[2] = {e->FirstHalfEdge()->Vertex(), e->SecondHalfEdge()->Vertex()};
        const int type = at_.GetEType(e, At::kEType);
        if (type == At::kInterior && at_.GetVType(ends[0], At::kVType) == At::kFixedVertex &&
            at_.GetVType(ends[1], At::kVType) == At::kFixedVertex) {
            at_.SetIntAttr(e, At::kEType, At::kFixed);
        } else if (type == At::kUnqueued) {
            // Edges after this one in the ring that become unqueued spread it in turn.
            for (znVertex* v : ends) {
                for (znEdge* round : topology.GetAllEOnV(v)) at_.SetIntAttr(round, At::kEType, At::kUnqueued);
            }
        }
    }
}

hlQuadric hlMCmdInitQEM::FaceQuadric(znLoop* loop) const {
    const double w = geometry_.TriangleArea(loop);
    const znVector n = UnitNormal(loop);
    const double d = -(n * loop->FirstHalfEdge()->Vertex()->Position());
    return PlaneQuadric(n, d, w);
}

hlQuadric hlMCmdInitQEM::BorderQuadric(const znEdge* edge, znLoop* loop) const {
    const znVector& start2 = edge->SecondHalfEdge()->Vertex()->Position();
    znVector e = edge->FirstHalfEdge()->Vertex()->Position() - start2;
    e.Normalize();
    const double length = EdgeLength(edge);
    const znVector m = znVector::Cross(UnitNormal(loop), e);
    const double d = -(m * start2);
    return PlaneQuadric(m, d, kBorderWeight * length);
}

awMCmdInitQEM::awMCmdInitQEM(platform::MessageSink& messages) : hlMCmdInitQEM("awMCmdInitQEM", messages) {}

int awMCmdInitQEM::Execute() { return Run(true); }

#include "ModelDump.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

#include "TopologyBuilder.h"
#include "znAtData.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znGeomData.h"
#include "znFace.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

namespace topo {

namespace {

// Bits 16 and up hold the world's change stamps and cached-geometry flags: they record
// what happened to an element, not what it is, and undo does not clear them.
constexpr std::uint32_t kDescriptiveFlags = 0xFFFF;

std::string Num(long long v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Real(double v) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest exact form
    return std::string(buf, r.ptr);
}

std::string Hex(const char* bytes, int length) {
    static const char digits[] = "0123456789abcdef";
    // Sized once and written in place: long test runs dump models many thousand times.
    std::string out(static_cast<std::size_t>(length) * 2, '0');
    char* at = out.data();
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        *at++ = digits[b >> 4];
        *at++ = digits[b & 15];
    }
    return out;
}

std::string Id(const znElem* e) {
    return e != nullptr ? Num(e->Id()) : std::string("-");
}

std::string Flags(const znElem& e) {
    return " flags=" + Num(e.Flags() & kDescriptiveFlags);
}

// The members of a ring, from its head. A ring that does not come back to its head within
// any plausible length is cut there and flagged.
struct RingList {
    std::vector<const znRingNode*> members;
    bool broken = false;
    auto begin() const { return members.begin(); }
    auto end() const { return members.end(); }
};

RingList Ring(const znRingNode* head) {
    constexpr std::size_t kLongest = 1u << 24;
    RingList out;
    if (head == nullptr) return out;
    const znRingNode* n = head;
    do {
        out.members.push_back(n);
        n = n->RingNext();
    } while (n != nullptr && n != head && out.members.size() < kLongest);
    out.broken = n != head;
    return out;
}

std::string Ids(const RingList& ring) {
    std::string out = "[";
    for (std::size_t i = 0; i < ring.members.size(); ++i)
        out += (i ? " " : "") + Id(ring.members[i]);
    return out + (ring.broken ? " broken]" : "]");
}

template <class T>
std::string SortedIds(const znGrpHash* set) {
    if (set == nullptr) return "[]";
    std::vector<int> ids;
    const znArray<T*> members = set->ToArray<T>();
    for (int i = 0; i < members.Size(); ++i)
        ids.push_back(members[i]->Id());
    std::sort(ids.begin(), ids.end());
    std::string out = "[";
    for (std::size_t i = 0; i < ids.size(); ++i)
        out += (i ? " " : "") + Num(ids[i]);
    return out + "]";
}

// The element's attributes by name, each with the bytes of its binary record. The table's
// own order depends on its history of insertions and removals, so names are sorted.
std::string Attributes(const znElem& e, const std::string& indent) {
    const znArray<znAtDataPtr> list = e.GetAttrList();
    std::vector<std::string> lines;
    for (int i = 0; i < list.Size(); ++i) {
        const znAtData* v = list[i].Get();
        int length = 0;
        const std::unique_ptr<char[]> bytes = v->Write(0, length);
        lines.push_back(indent + "attr " + v->Name() + " " + Hex(bytes.get(), length) + "\n");
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines)
        out += l;
    return out;
}

std::string Element(const char* kind, const znElem& e) {
    return std::string(kind) + " " + Num(e.Id()) + Flags(e);
}

std::string HalfEdges(const znLoop& loop) {
    std::string out;
    const znHalfEdge* first = loop.FirstHalfEdge();
    if (first == nullptr) return out;
    const znHalfEdge* h = first;
    std::size_t left = std::size_t{1} << 24;
    do {
        if (--left == 0) return out + "      broken half-edge ring\n";
        out += "      he " + Num(h->Id()) + Flags(*h) + " loop=" + Id(h->Loop()) +
               " edge=" + Id(h->Edge()) + " vertex=" + Id(h->Vertex()) + " prev=" + Id(h->Prev()) +
               "\n";
        out += Attributes(*h, "        ");
        h = h->Next();
    } while (h != nullptr && h != first);
    return out;
}

std::string Shell(const znShell& s) {
    std::string out = "shell " + Num(s.Id()) + Flags(s) + " group=" + Id(s.Group()) +
                      " shape=" + Id(s.Shape()) + " faces=" + Ids(Ring(s.FaceRing())) +
                      " edges=" + Ids(Ring(s.EdgeRing())) +
                      " vertices=" + Ids(Ring(s.VertexRing())) + "\n";
    out += Attributes(s, "  ");
    for (const znRingNode* n : Ring(s.FaceRing())) {
        const auto& f = static_cast<const znFace&>(*n);
        out += "  " + Element("face", f) + " outer=" + Id(f.OuterLoop()) +
               " loops=" + Ids(Ring(f.LoopRing())) + (f.Surface() != nullptr ? " surface" : "") +
               "\n";
        out += Attributes(f, "    ");
        out += DumpGeometry(f);
        for (const znRingNode* m : Ring(f.LoopRing())) {
            const auto& l = static_cast<const znLoop&>(*m);
            out += "    " + Element("loop", l) + " face=" + Id(l.Face()) + "\n";
            out += Attributes(l, "      ");
            out += HalfEdges(l);
        }
    }
    for (const znRingNode* n : Ring(s.EdgeRing())) {
        const auto& e = static_cast<const znEdge&>(*n);
        out += "  " + Element("edge", e) + " first=" + Id(e.FirstHalfEdge()) +
               " second=" + Id(e.SecondHalfEdge()) + "\n";
        out += Attributes(e, "    ");
        out += DumpGeometry(e);
    }
    for (const znRingNode* n : Ring(s.VertexRing())) {
        const auto& v = static_cast<const znVertex&>(*n);
        out += "  " + Element("vertex", v) + " he=" + Id(v.HalfEdge()) + "\n";
        out += Attributes(v, "    ");
        out += DumpGeometry(v);
    }
    return out;
}

// The ids of the elements sharing one data object, from the head the data names.
std::string DataRing(const znGeomElem& g) {
    std::vector<const znRingNode*> members;
    const znRingNode* head = g.GeomData()->Ring();
    if (head == nullptr) return "[]";
    const auto* m = static_cast<const znGeomElem*>(head);
    do {
        members.push_back(m);
        m = m->DataNext();
    } while (m != nullptr && m != head && members.size() < (1u << 20));
    RingList ring;
    ring.members = members;
    ring.broken = m != head;
    return Ids(ring);
}

std::string Geometry(const znGeomElem& g) {
    std::string out = Num(g.Id()) + Flags(g) + " link=" + Id(g.Link());
    // An owned element's data only caches the geometry of its edge or face.
    if (g.IsOwned()) return out + " owned";
    if (g.GeomData() == nullptr) return out;
    out += " data=" + Num(g.GeomData()->Id()) + " sharing=" + DataRing(g);
    if (g.Type() != ZN_KIND_SURFACE) {
        const double tol = g.Type() == ZN_KIND_CURVE ? static_cast<const znCurve&>(g).Tolerance()
                                                     : static_cast<const znPoint&>(g).Tolerance();
        out += " tol=" + Real(tol);
    }
    int length = 0;
    std::unique_ptr<char[]> bytes;
    if (g.Type() == ZN_KIND_CURVE) bytes = static_cast<const znCurve&>(g).Write(0, length);
    if (g.Type() == ZN_KIND_POINT) bytes = static_cast<const znPoint&>(g).Write(0, length);
    if (g.Type() == ZN_KIND_SURFACE) bytes = static_cast<const znSurface&>(g).Write(0, length);
    return bytes ? out + " record=" + Hex(bytes.get(), length) : out;
}

}  // namespace

// ---- the geometry of vertices, edges and faces ----------------------------------------------

std::string DumpGeometry(const znElem& owner) {
    switch (owner.Type()) {
        case ZN_KIND_VERTEX:
            if (const znPoint* p = static_cast<const znVertex&>(owner).Point()) {
                return "    point " + Geometry(*p) + "\n";
            }
            return {};
        case ZN_KIND_EDGE:
            if (const znCurve* c = static_cast<const znEdge&>(owner).Curve()) {
                return "    curve " + Geometry(*c) + "\n";
            }
            return {};
        case ZN_KIND_FACE:
            if (const znSurface* f = static_cast<const znFace&>(owner).Surface()) {
                // Tests of the topology alone mark a face as having a surface with a token
                // that is no element.
                if (f == TopologyBuilder::StandInSurface()) return "    surface stand-in\n";
                return "    surface " + Geometry(*f) + "\n";
            }
            return {};
        default:
            return {};
    }
}

namespace {

std::string Dump(const znModel& model, bool counters) {
    static constexpr int kCounterKinds[znModel::kIdCounters] = {
        ZN_KIND_GROUP,     ZN_KIND_SHELL,  ZN_KIND_FACE,    ZN_KIND_LOOP,    ZN_KIND_EDGE,
        ZN_KIND_HALF_EDGE, ZN_KIND_VERTEX, ZN_KIND_SS,      ZN_KIND_CS,      ZN_KIND_SURFACE,
        ZN_KIND_CURVE,     ZN_KIND_POINT,  ZN_KIND_SF_DATA, ZN_KIND_CV_DATA, ZN_KIND_PT_DATA,
    };
    std::string out = "model" + Flags(model) + " tolerance=" + Real(model.Tolerance()) +
                      " scale=" + Real(model.Scale());
    if (counters) {
        out += " counters=";
        for (int i = 0; i < znModel::kIdCounters; ++i)
            out += (i ? "," : "") + Num(model.IdCounter(kCounterKinds[i]));
    }
    out += "\n" + Attributes(model, "  ");

    auto& m = const_cast<znModel&>(model);  // the ring-head accessors are not const
    for (const znRingNode* n : Ring(*m.GroupRingAddress())) {
        const auto& g = static_cast<const znGroup&>(*n);
        out += Element("group", g) + " parents=" + SortedIds<znGroup>(g.Parents()) +
               " children=" + SortedIds<znGroup>(g.Children()) +
               " shells=" + SortedIds<znShell>(g.Shells()) +
               (g.Transform() != nullptr ? " placed" : "") + "\n";
        out += Attributes(g, "  ");
    }
    for (int kind : {ZN_KIND_SS, ZN_KIND_CS}) {
        for (const znRingNode* n : Ring(*m.RingHeadForKind(kind))) {
            const auto& s = static_cast<const znShapeElem&>(*n);
            out += Element(kind == ZN_KIND_SS ? "ss" : "cs", s) + " shell=" + Id(s.Shell()) + "\n";
            out += Attributes(s, "  ");
        }
    }
    out += "shells " + Ids(Ring(*m.ShellRingAddress())) + "\n";
    for (const znRingNode* n : Ring(*m.ShellRingAddress()))
        out += Shell(static_cast<const znShell&>(*n));
    // Surfaces, curves and points of the model's lists, tied or free.
    for (const znRingNode* n : Ring(*m.RingHeadForKind(ZN_KIND_SURFACE)))
        out += "surface " + Geometry(static_cast<const znGeomElem&>(*n)) + "\n";
    for (const znRingNode* n : Ring(*m.RingHeadForKind(ZN_KIND_CURVE)))
        out += "curve " + Geometry(static_cast<const znGeomElem&>(*n)) + "\n";
    for (const znRingNode* n : Ring(*m.RingHeadForKind(ZN_KIND_POINT))) {
        if (n->Type() == ZN_KIND_POINT) {
            out += "point " + Geometry(static_cast<const znGeomElem&>(*n)) + "\n";
        }
    }
    out += "table " + Num(model.ElementTable()->LiveCount()) + "\n";
    return out;
}

}  // namespace

std::string DumpModel(const znModel& model) {
    return Dump(model, true);
}

std::string DumpStructure(const znModel& model) {
    return Dump(model, false);
}

}  // namespace topo

namespace topo {

namespace {

class Checker {
  public:
    explicit Checker(const znModel& model) : model_(model) {}

    std::string Run() {
        auto& m = const_cast<znModel&>(model_);
        const RingList shells = Ring(*m.ShellRingAddress());
        Expect(!shells.broken, "the shell ring does not close");
        for (const znRingNode* n : shells)
            Shell(static_cast<const znShell&>(*n));
        // Every shell, face, loop, half-edge, edge and vertex of the table is reached.
        const znElHash& table = *model_.ElementTable();
        int topological = 0;
        for (int slot = 1; slot < table.Size(); ++slot) {
            const znElem* e = table.SlotAt(slot);
            if (e == nullptr) continue;
            const int k = e->Type();
            topological += k == ZN_KIND_SHELL || k == ZN_KIND_FACE || k == ZN_KIND_LOOP ||
                           k == ZN_KIND_HALF_EDGE || k == ZN_KIND_EDGE || k == ZN_KIND_VERTEX;
        }
        if (reached_ != topological) {
            Fault("the element table holds " + Num(topological) +
                  " topological elements, the rings " + Num(reached_));
        }
        return faults_;
    }

  private:
    void Fault(const std::string& what) {
        if (++faultCount_ <= 20) faults_ += what + "\n";
    }
    void Expect(bool ok, const std::string& what) {
        if (!ok) Fault(what);
    }
    std::string Name(const char* kind, const znElem& e) {
        return std::string(kind) + " " + Num(e.Id());
    }

    // A registered element reached through the rings.
    void Reached(const char* kind, const znElem& e) {
        ++reached_;
        Expect(e.Id() > 0 && model_.ElementTable()->Find(e.Type(), e.Id()) == &e,
               Name(kind, e) + " is not in the element table under its id");
    }

    void RingLinks(const RingList& ring, const znElem* owner, const char* what) {
        Expect(!ring.broken, std::string(what) + " ring does not close");
        for (const znRingNode* n : ring) {
            Expect(n->RingNext()->RingPrev() == n, std::string(what) + " ring back link broken");
            Expect(n->Parent() == owner,
                   std::string(what) + " " + Num(n->Id()) + " has another owner");
        }
    }

    void Shell(const znShell& s) {
        Reached("shell", s);
        const RingList faces = Ring(s.FaceRing());
        const RingList edges = Ring(s.EdgeRing());
        const RingList vertices = Ring(s.VertexRing());
        RingLinks(faces, &s, "face");
        RingLinks(edges, &s, "edge");
        RingLinks(vertices, &s, "vertex");
        long long halfEdgesWithEdge = 0;
        for (const znRingNode* n : faces) {
            const auto& f = static_cast<const znFace&>(*n);
            Reached("face", f);
            const RingList loops = Ring(f.LoopRing());
            RingLinks(loops, &f, "loop");
            bool outerFound = false;
            for (const znRingNode* m : loops) {
                const auto& l = static_cast<const znLoop&>(*m);
                Reached("loop", l);
                outerFound = outerFound || &l == f.OuterLoop();
                halfEdgesWithEdge += Loop(l, s);
            }
            Expect(outerFound, Name("face", f) + ": the outer loop is not one of its loops");
        }
        for (const znRingNode* n : edges) {
            const auto& e = static_cast<const znEdge&>(*n);
            Reached("edge", e);
            const znHalfEdge* a = e.FirstHalfEdge();
            const znHalfEdge* b = e.SecondHalfEdge();
            Expect(a != nullptr && b != nullptr && a != b && a->Edge() == &e && b->Edge() == &e,
                   Name("edge", e) + ": its half-edges do not name it");
        }
        Expect(halfEdgesWithEdge == 2 * static_cast<long long>(edges.members.size()),
               "shell " + Num(s.Id()) + ": the loops hold " + Num(halfEdgesWithEdge) +
                   " half-edges of edges for " + Num(static_cast<long long>(edges.members.size())) +
                   " edges");
        for (const znRingNode* n : vertices) {
            const auto& v = static_cast<const znVertex&>(*n);
            Reached("vertex", v);
            const znHalfEdge* h = v.HalfEdge();
            Expect(h != nullptr && h->Vertex() == &v,
                   Name("vertex", v) + ": its half-edge does not leave it");
        }
    }

    // The half-edges of the loop that have an edge.
    long long Loop(const znLoop& l, const znShell& s) {
        long long withEdge = 0;
        const znHalfEdge* first = l.FirstHalfEdge();
        if (first == nullptr) {
            Fault(Name("loop", l) + " has no half-edge");
            return 0;
        }
        const znHalfEdge* h = first;
        std::size_t left = std::size_t{1} << 24;
        do {
            Reached("half-edge", *h);
            Expect(h->Loop() == &l, Name("half-edge", *h) + " names another loop");
            if (h->Next() == nullptr) {
                Fault(Name("half-edge", *h) + " has no successor");
                return withEdge;
            }
            Expect(h->Next()->Prev() == h, Name("half-edge", *h) + ": back link broken");
            Expect(h->Vertex() != nullptr && h->Vertex()->Shell() == &s,
                   Name("half-edge", *h) + ": its vertex is not of its shell");
            if (const znEdge* e = h->Edge()) {
                ++withEdge;
                Expect(e->Shell() == &s, Name("half-edge", *h) + ": its edge is of another shell");
                const znHalfEdge* mate = h->Mate();
                Expect(mate != nullptr && mate != h && mate->Vertex() == h->Next()->Vertex(),
                       Name("half-edge", *h) + ": its mate does not start where it ends");
            } else {
                Expect(h->Next() == h, Name("half-edge", *h) + ": no edge outside a vertex loop");
            }
            h = h->Next();
        } while (h != nullptr && h != first && --left > 0);
        Expect(h == first, Name("loop", l) + ": its half-edges do not close");
        return withEdge;
    }

    const znModel& model_;
    std::string faults_;
    int faultCount_ = 0;
    int reached_ = 0;
};

}  // namespace

std::string CheckStructure(const znModel& model) {
    return Checker(model).Run();
}

}  // namespace topo

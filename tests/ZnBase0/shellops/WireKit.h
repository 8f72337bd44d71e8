// Curve-set shells in tests: wires built through the Euler module, the result of a
// curve-shape operation as counts per shell, the vertices standing at a place, and the
// check that no temporary attribute is left on the model.
#pragma once

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "LaminaKit.h"
#include "znShape.h"

namespace shellops {

class WireTest : public LaminaTest {
  protected:
    // A curve-set shell of the kind through the points, closed back to the first when
    // asked; piece k along curves[k] when given.
    static znShell* CsWire(const std::vector<znVector>& points, bool closed = false,
                           int kind = 0, const std::vector<znCurve>& curves = {}) {
        return Wire(kind, points, closed, false, curves)->Vertex()->Shell();
    }
    static znArray<znCs*> CsOf(const std::vector<znShell*>& shells) {
        znArray<znCs*> out;
        for (const znShell* s : shells)
            out.Append(s->GetCs());
        return out;
    }
    // "V E F L" of the shell of each element, in order.
    static std::vector<std::string> CountsOf(const znArray<znCs*>& shapes) {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < shapes.Size(); ++i)
            out.push_back(shapes[i] != nullptr ? Counts(shapes[i]->Shell()) : "null");
        return out;
    }
    // The vertices of the model at the position, in shell and ring order.
    std::vector<znVertex*> VerticesAt(const znVector& at) const {
        std::vector<znVertex*> out;
        for (const znShell* s : topo::ShellsOf(model_)) {
            for (znVertex* v : topo::VerticesOf(s)) {
                if (Near(v->Position(), at)) out.push_back(v);
            }
        }
        return out;
    }
    static int EdgeCount(const znVertex* v) {
        int n = 0;
        const znHalfEdge* h = v->HalfEdge();
        if (h == nullptr || h->Edge() == nullptr) return 0;
        do {
            ++n;
            h = h->Mate()->Next();
        } while (h != v->HalfEdge());
        return n;
    }
    // The type name of the kernel error the operation throws, "" when it throws none. A
    // refusal must leave the model and the open step as they were.
    std::string ErrorOf(const std::function<void()>& operation) {
        const std::string before = Dump();
        const int records = RecordCount();
        std::string thrown;
        try {
            operation();
        } catch (const znError& e) {
            thrown = typeid(e).name();
        }
        if (!thrown.empty()) {
            EXPECT_EQ(Dump(), before);
            EXPECT_EQ(RecordCount(), records);
        }
        return thrown;
    }
    // Whether any element of the model carries a temporary ('%') attribute.
    bool AnyScratch() const { return Dump().find('%') != std::string::npos; }
    int ShellCount() const { return static_cast<int>(topo::ShellsOf(model_).size()); }
    void KillAll() {
        for (znShell* s : topo::ShellsOf(model_))
            E().KillShell(s);
    }
};

}  // namespace shellops

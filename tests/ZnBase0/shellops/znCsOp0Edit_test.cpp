// Detaching edges of curve-set shells: which shells come out of a cut, in which order,
// where the other edges end up at a shared vertex, and the curves refused before any
// change.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "WireKit.h"
#include "znCvLine.h"
#include "znEdge.h"

namespace {

using shellops::Near;
using shellops::PointAt;
using shellops::WireTest;

using Counted = std::vector<std::string>;

const std::vector<znVector> kRow = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
const std::vector<znVector> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const znVector kCentre(5, 5, 0);

class EditCsTest : public WireTest {
  protected:
    // The curve of the shell's edge between the two points.
    static znCurve* EdgeBetween(const znShell* shell, const znVector& a, const znVector& b) {
        for (const znEdge* e : topo::EdgesOf(shell)) {
            const znVector p = e->FirstHalfEdge()->Vertex()->Position();
            const znVector q = e->SecondHalfEdge()->Vertex()->Position();
            if ((Near(p, a) && Near(q, b)) || (Near(p, b) && Near(q, a))) return e->Curve();
        }
        ADD_FAILURE() << "no such edge";
        return nullptr;
    }
    // A curve-set shell of edges from kCentre out to each point.
    static znShell* Star(const std::vector<znVector>& arms) {
        znPoint centre = PointAt(kCentre);
        znHalfEdge* h0 = E().MakeCs(0, &centre);
        for (const znVector& p : arms) {
            const znPoint at = PointAt(p);
            E().Mev(h0, &at, nullptr);
        }
        return h0->Vertex()->Shell();
    }
    // The numbers of edges at the vertices standing at the place, ascending.
    std::vector<int> EdgeCountsAt(const znVector& at) const {
        std::vector<int> out;
        for (const znVertex* v : VerticesAt(at))
            out.push_back(EdgeCount(v));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(EditCsTest, GivenEdgesKeepTheirVerticesAndTheRestFallsOff) {
    const std::vector<znVector> arms = {{6, 5, 0}, {5, 6, 0}, {4, 5, 0}, {5, 4, 0}};
    const struct Case {
        const char* label;
        std::function<znShell*()> build;
        std::vector<std::pair<znVector, znVector>> given;
        Counted after;  // "V E F L" of each shell of the result, in order
        znVector at;    // a shared place to look at afterwards
        std::vector<int> edgesAt;
    } cases[] = {
        {"the middle edge of an open wire of three", [] { return CsWire(kRow); },
         {{kRow[1], kRow[2]}}, {"2 1 1 1", "2 1 1 1", "2 1 1 1"}, kRow[1], {1, 1}},
        {"an end edge of an open wire of three", [] { return CsWire(kRow); },
         {{kRow[0], kRow[1]}}, {"2 1 1 1", "3 2 1 1"}, kRow[1], {1, 1}},
        {"one edge of a closed wire", [] { return CsWire(kSquare, true); },
         {{kSquare[0], kSquare[1]}}, {"2 1 1 1", "4 3 1 1"}, kSquare[0], {1, 1}},
        {"one given edge meeting three others", [&] { return Star(arms); },
         {{kCentre, arms[0]}}, {"2 1 1 1", "4 3 1 1"}, kCentre, {1, 3}},
        {"two given edges between two others: the others gather on one vertex",
         [&] { return Star(arms); }, {{kCentre, arms[0]}, {kCentre, arms[2]}},
         {"3 2 1 1", "3 2 1 1"}, kCentre, {2, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znShell* shell = k.build();
        znArray<znCurve*> curves;
        for (const auto& [a, b] : k.given)
            curves.Append(EdgeBetween(shell, a, b));
        const znEdge* first = static_cast<const znEdge*>(curves[0]->Link());
        UndoneAfter([&] {
            const znArray<znCs*> out = C().EditCs(curves);
            EXPECT_EQ(CountsOf(out), k.after);
            ASSERT_GT(out.Size(), 0);
            // The given edges stay in the shell they were in, which leads the result.
            EXPECT_EQ(out[0], shell->GetCs());
            EXPECT_EQ(first->Shell(), shell);
            EXPECT_EQ(EdgeCountsAt(k.at), k.edgesAt);
            EXPECT_FALSE(AnyScratch());
        });
        KillAll();
    }
}

TEST_F(EditCsTest, AllEdgesOfAWireChangeNothing) {
    znShell* shell = CsWire(kRow);
    znArray<znCurve*> curves;
    for (std::size_t i = 0; i + 1 < kRow.size(); ++i)
        curves.Append(EdgeBetween(shell, kRow[i + 1], kRow[i]));
    const std::string before = Dump();
    const int records = RecordCount();
    const znArray<znCs*> out = C().EditCs(curves);
    ASSERT_EQ(out.Size(), 1);
    EXPECT_EQ(out[0], shell->GetCs());
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(RecordCount(), records);
    EXPECT_EQ(C().EditCs(znArray<znCurve*>()).Size(), 0);
}

TEST_F(EditCsTest, CurvesAreCheckedBeforeAnyChange) {
    znShell* wire = CsWire(kRow);
    znShell* bezier = CsWire({{0, 5, 0}, {1, 5, 0}}, false, 1);
    znShell* composite = CsWire({{0, 6, 0}, {1, 6, 0}}, false, 2);
    znShell* surfaceShell = Wire(0, {{0, 7, 0}, {1, 7, 0}}, false, true)->Vertex()->Shell();
    znCurve* middle = EdgeBetween(wire, kRow[1], kRow[2]);
    const auto freeCurve = std::make_unique<znCurve>(new znCvLine(kRow[1], kRow[2]), 0.0);
    const auto uvCurve = std::make_unique<znCurve>(
        new znCvLine(znVector(0, 0, 0), znVector(1, 1, 0), znGeomData::kSpaceSurface), nullptr);
    auto* loose = new znCurve;
    B().Mcv(loose, model_);
    const znCurve* ofBezier = bezier->EdgeRing()->Curve();
    const znCurve* ofComposite = composite->EdgeRing()->Curve();

    const struct Row {
        const char* label;
        const znCurve* curve;
        int mode;
        const std::type_info* error;  // null: the check answers `kind`
        int kind;
    } rows[] = {
        {"polyline edge, polylines only", middle, 0, nullptr, 0},
        {"Bezier edge, polylines only", ofBezier, 0, &typeid(znErrInvCurve), 0},
        {"Bezier edge, polylines or Bezier", ofBezier, 1, nullptr, 1},
        {"composite edge, polylines or Bezier", ofComposite, 1, &typeid(znErrInvCurve), 0},
        {"composite edge, every kind", ofComposite, 2, nullptr, 2},
        {"null curve", nullptr, 2, &typeid(znErrTempElem), 0},
        {"unregistered curve", freeCurve.get(), 2, &typeid(znErrTempElem), 0},
        {"surface-parameter curve", uvCurve.get(), 2, &typeid(znErrInvSpType), 0},
        {"curve of no edge", loose, 2, &typeid(znErrIndElem), 0},
        {"edge of a surface shell", surfaceShell->EdgeRing()->Curve(), 2, &typeid(znErrInvCurve),
         0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        if (r.error == nullptr) {
            EXPECT_EQ(znCsOp0::CheckCurve(r.curve, r.mode), r.kind);
            continue;
        }
        try {
            znCsOp0::CheckCurve(r.curve, r.mode);
            ADD_FAILURE() << "accepted";
        } catch (const znError& e) {
            EXPECT_TRUE(typeid(e) == *r.error) << "threw " << e.Name();
            EXPECT_STREQ(e.File(), "znCsOp0");
        }
        if (r.mode != 2) continue;
        // The cut refuses the curve before it touches the good one given first.
        znArray<znCurve*> curves;
        curves.Append(middle);
        curves.Append(const_cast<znCurve*>(r.curve));
        EXPECT_EQ(ErrorOf([&] { C().EditCs(curves); }), r.error->name());
    }
    {
        SCOPED_TRACE("a curve given twice");
        znArray<znCurve*> twice;
        twice.Append(middle);
        twice.Append(EdgeBetween(wire, kRow[0], kRow[1]));
        twice.Append(middle);
        EXPECT_EQ(ErrorOf([&] { C().EditCs(twice); }), typeid(znErrInvEdSeq).name());
    }
}

}  // namespace

// The parameter accessors of the quadric reduction: each kind written, overwritten and
// read back; reads of values that are missing or not of the form written, which throw
// instead of ending the process; and the sums of two parameter sets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "RemeshMeshes.h"
#include "hlQemParams.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znModel.h"
#include "znEdge.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

using At = hlAttrAccessor;

class QemParamsTest : public cmdkit::CommandTest {
  protected:
    // The text of the error the read throws; empty when it throws none.
    static std::string Thrown(const std::function<void()>& read) {
        try {
            read();
        } catch (const hlErrParam& e) {
            EXPECT_STREQ(e.Name(), "znErrInvAttr");
            return e.Text();
        }
        return "";
    }

    At at_;
};

TEST_F(QemParamsTest, EachKindIsWrittenOverwrittenAndRead) {
    znShell* shell = Build(remeshkit::Octahedron());
    znEdge* edge = shell->EdgeRing();
    const double six[] = {1, 2, 3, 4, 5, 6};
    const double three[] = {7, 8, 9};
    const struct {
        const char* kind;
        std::function<void()> first;
        std::function<void()> second;
        std::function<std::string()> read;
        const char* expected;
    } cases[] = {
        {"int", [&] { at_.SetIntAttr(edge, At::kEType, 1); }, [&] { at_.SetIntAttr(edge, At::kEType, 3); },
         [&] { return std::to_string(at_.GetIntAttr(edge, At::kEType)); }, "3"},
        {"real", [&] { at_.SetRealAttr(edge, At::kEPrecision, 2.5); },
         [&] { at_.SetRealAttr(edge, At::kEPrecision, 0.25); },
         [&] { return std::to_string(at_.GetRealAttr(edge, At::kEPrecision)); }, "0.250000"},
        {"reals", [&] { at_.SetRealsAttr(edge, At::kEParaA, six, 6); },
         [&] { at_.SetRealsAttr(edge, At::kEParaA, three, 3); },
         [&] {
             std::string out;
             for (int i = 0; i < 6; ++i) out += std::to_string(static_cast<int>(at_.GetRealAt(edge, At::kEParaA, i)));
             return out;
         },
         // Overwritten from the first value on; the rest stay.
         "789456"},
        {"vector", [&] { at_.SetVectorAttr(edge, At::kEMinV, {1, 2, 3}); },
         [&] { at_.SetVectorAttr(edge, At::kEMinV, {-1, 0, 0.5}); },
         [&] {
             const znVector v = at_.GetVectorAttr(edge, At::kEMinV);
             return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]);
         },
         "-1.000000 0.000000 0.500000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.first();
        c.second();
        EXPECT_EQ(c.read(), c.expected);
    }
    // The history records none of them.
    EXPECT_EQ(Model()->History()->Current()->RecordCount(), 0);
}

TEST_F(QemParamsTest, ReadsOfMissingOrForeignValuesThrowInsteadOfEndingTheProcess) {
    znShell* shell = Build(remeshkit::Octahedron());
    znEdge* edge = shell->EdgeRing();
    znVertex* vertex = shell->VertexRing();
    // A value of another kind under the name, and one too short.
    at_.SetIntAttr(edge, At::kEParaC, 1);
    at_.SetRealsAttr(edge, At::kEParaA, std::vector<double>{1, 2}.data(), 2);
    at_.SetIntAttr(edge, At::kEType, 5);
    at_.SetIntAttr(vertex, At::kVType, 2);
    const struct {
        const char* read;
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {"a type never written", [&] { at_.GetEType(shell->EdgeRing()->Next(), At::kEType); }, hlErrParam::kUndefined},
        {"a real stored as an int", [&] { at_.GetRealAttr(edge, At::kEParaC); }, hlErrParam::kUndefined},
        {"past the stored reals", [&] { at_.GetRealAt(edge, At::kEParaA, 2); }, hlErrParam::kUndefined},
        {"a vector never written", [&] { at_.GetVectorAttr(edge, At::kEMinV); }, hlErrParam::kUndefined},
        {"an edge type out of range", [&] { at_.GetEType(edge, At::kEType); }, hlErrParam::kImpossible},
        {"a vertex type out of range", [&] { at_.GetVType(vertex, At::kVType); }, hlErrParam::kImpossible},
        {"a parameter set never written", [&] { at_.VertexParams(shell->VertexRing()->Next()); }, hlErrParam::kUndefined},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(Thrown(c.call), c.text);
    }
    EXPECT_TRUE(at_.HasAttr(edge, At::kEParaC));
    EXPECT_FALSE(at_.HasAttr(edge, At::kEMinV));
    // A writer replaces a value of another kind.
    at_.SetRealAttr(edge, At::kEParaC, 0.5);
    EXPECT_EQ(at_.GetRealAttr(edge, At::kEParaC), 0.5);
}

TEST_F(QemParamsTest, SumsOfParameterSetsTakeTheLargerType) {
    znShell* shell = Build(remeshkit::Octahedron());
    znEdge* e = shell->EdgeRing();
    znEdge* f = e->Next();
    znVertex* v = shell->VertexRing();
    znVertex* w = v->Next();
    hlQuadric q;
    for (int i = 0; i < 6; ++i) q.a[i] = i + 1;
    q.b[0] = 10;
    q.c = 100;
    at_.SetEdgeParams(e, q);
    at_.SetEdgeParams(f, q);
    at_.SetVertexParams(v, q);
    at_.SetVertexParams(w, q);
    at_.SetIntAttr(e, At::kEType, At::kBorder);
    at_.SetIntAttr(f, At::kEType, At::kInterior);
    at_.SetIntAttr(v, At::kVType, At::kFree);
    at_.SetIntAttr(w, At::kVType, At::kFixedVertex);

    at_.AddEdgeParams(e, f);
    EXPECT_EQ(at_.GetEType(e, At::kEType), At::kBorder);
    EXPECT_EQ(at_.GetRealAt(e, At::kEParaA, 5), 12.0);
    EXPECT_EQ(at_.GetRealAt(e, At::kEParaB, 0), 20.0);
    EXPECT_EQ(at_.GetRealAttr(e, At::kEParaC), 200.0);
    at_.AddEdgeParams(f, e);
    EXPECT_EQ(at_.GetEType(f, At::kEType), At::kBorder);

    at_.AddVertexParams(v, w);
    EXPECT_EQ(at_.GetVType(v, At::kVType), At::kFixedVertex);
    EXPECT_EQ(at_.GetRealAttr(v, At::kVParaC), 200.0);
    at_.AddEdgeToVertexParams(w, e);
    EXPECT_EQ(at_.GetRealAttr(w, At::kVParaC), 300.0);
    EXPECT_EQ(at_.GetVType(w, At::kVType), At::kFixedVertex);

    hlQuadric sum;
    at_.AccumEdgeParams(sum, e);
    at_.AccumVertexParams(sum, v);
    EXPECT_EQ(sum.c, 400.0);
    EXPECT_EQ(sum.maxEType, At::kBorder);
    EXPECT_EQ(sum.maxVType, At::kFixedVertex);
    // x^T A x + 2 b^T x + c at (1, 0, 0): a00 + 2 b0 + c.
    EXPECT_EQ(sum.Evaluate({1, 0, 0}), 4.0 + 80.0 + 400.0);
}

}  // namespace

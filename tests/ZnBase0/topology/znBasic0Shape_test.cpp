// The shape-element primitives: their records, their replay, their refusals, and that a
// closed history leaves the model untouched.
#include <functional>

#include "ShapeKit.h"
#include "znError.h"
#include "znOpShape.h"

namespace {

using shapetest::ShapeTest;
using topotest::Strings;

class ShapePrimitiveTest : public ShapeTest {
  protected:
    znShell* NewShell() { return topo::MakeShell(model_)->Vertex()->Shell(); }
};

// Each operation on the state it needs; the state is built before the history closes.
struct ClosedCase {
    const char* name;
    std::function<std::function<void()>(znModel*, znShell*)> prepare;
};

TEST_F(ShapePrimitiveTest, ClosedHistoryRefusesBeforeAnyChange) {
    znBasic0& b = B();
    const ClosedCase cases[] = {
        {"MSS", [&](znModel* m, znShell*) { return [&b, m] { b.Mss(m); }; }},
        {"MCS", [&](znModel* m, znShell*) { return [&b, m] { b.Mcs(m); }; }},
        {"KSS",
         [&](znModel* m, znShell*) {
             znSs* ss = b.Mss(m);
             return [&b, ss] { b.Kss(ss); };
         }},
        {"TSS",
         [&](znModel* m, znShell* s) {
             znSs* ss = b.Mss(m);
             return [&b, s, ss] { b.Tss(s, ss); };
         }},
        {"TCS",
         [&](znModel* m, znShell* s) {
             znCs* cs = b.Mcs(m);
             return [&b, s, cs] { b.Tcs(s, cs); };
         }},
        {"DSS",
         [&](znModel* m, znShell* s) {
             znSs* ss = b.Mss(m);
             b.Tss(s, ss);
             return [&b, ss] { b.Dss(ss); };
         }},
        {"TTYSS",
         [&](znModel* m, znShell* s) {
             znSs* ss = b.Mss(m);
             b.Tss(s, ss);
             return [&b, ss] { b.Ttyss(ss, 1); };
         }},
        {"TTYCS",
         [&](znModel* m, znShell*) {
             znCs* cs = b.Mcs(m);
             return [&b, cs] { b.Ttycs(cs, 2); };
         }},
        {"DTYSS",
         [&](znModel* m, znShell* s) {
             znSs* ss = b.Mss(m);
             b.Ttyss(ss, 2);
             b.Tss(s, ss);
             return [&b, ss] { b.Dtyss(ss); };
         }},
    };
    for (const ClosedCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartRecording();
        znShell* shell = NewShell();
        const std::function<void()> op = c.prepare(model_, shell);
        topo::CloseStep(model_);
        const std::string before = Dump();
        const int ssCounter = model_->IdCounter(ZN_KIND_SS);
        const int csCounter = model_->IdCounter(ZN_KIND_CS);
        EXPECT_THROW(op(), znErrHstClosed);
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(model_->IdCounter(ZN_KIND_SS), ssCounter);
        EXPECT_EQ(model_->IdCounter(ZN_KIND_CS), csCounter);
        shapetest::DropShapes(model_);
        topo::DeleteShells(model_);
    }
}

TEST_F(ShapePrimitiveTest, RecordsUndoAndRedoToEqualModels) {
    StartRecording();
    znShell* shell = NewShell();
    znShell* other = NewShell();
    topo::CloseStep(model_);
    const std::string start = Dump();

    topo::OpenStep(model_);
    znSs* ss = B().Mss(model_);
    B().Ttyss(ss, 1);
    B().Tss(shell, ss);
    znCs* cs = B().Mcs(model_);
    B().Ttycs(cs, 2);
    B().Tcs(other, cs);
    EXPECT_EQ(Tags(), (Strings{"MSS", "TTYSS", "TSS", "MCS", "TTYCS", "TCS"}));
    EXPECT_EQ(Fields(1), std::to_string(ss->Id()) + " 1");
    EXPECT_EQ(Fields(2), std::to_string(shell->Id()) + " " + std::to_string(ss->Id()));
    EXPECT_EQ(shell->Shape(), ss);
    EXPECT_EQ(ss->ShapeKind(), 1);
    topo::CloseStep(model_);
    const std::string made = Dump();

    topo::OpenStep(model_);
    EXPECT_EQ(B().Dcs(cs), other);
    EXPECT_EQ(B().Dtycs(cs), 2);
    B().Mrkcs(cs);
    B().Kcs(cs);
    EXPECT_EQ(B().Dss(ss), shell);
    EXPECT_EQ(B().Dtyss(ss), 1);
    // The element heads its ring already: the mark changes and records nothing.
    EXPECT_EQ(Tags(), (Strings{"DCS", "DTYCS", "KCS", "DSS", "DTYSS"}));
    topo::CloseStep(model_);
    const std::string killed = Dump();

    for (int round = 0; round < 2; ++round) {
        topo::UndoStep(model_);
        EXPECT_EQ(Dump(), made);
        topo::UndoStep(model_);
        EXPECT_EQ(Dump(), start);
        topo::RedoStep(model_);
        EXPECT_EQ(Dump(), made);
        topo::RedoStep(model_);
        EXPECT_EQ(Dump(), killed);
    }
    EXPECT_EQ(Check(), "");
}

TEST_F(ShapePrimitiveTest, KindsWithoutChangeRecordNothing) {
    StartRecording();
    znSs* ss = B().Mss(model_);
    znCs* cs = B().Mcs(model_);
    const int before = RecordCount();
    B().Ttyss(ss, 0);
    B().Ttycs(cs, 8);  // only the low three bits are kept: no kind at all
    EXPECT_EQ(B().Dtyss(ss), 0);
    EXPECT_EQ(B().Dtycs(cs), 0);
    EXPECT_EQ(RecordCount(), before);
    EXPECT_EQ(ss->ShapeKind(), 0);
    EXPECT_EQ(cs->ShapeKind(), 0);
    B().Ttyss(ss, 9);
    EXPECT_EQ(ss->ShapeKind(), 1);
    EXPECT_EQ(Fields(RecordCount() - 1), std::to_string(ss->Id()) + " 1");
}

TEST_F(ShapePrimitiveTest, RefusalsChangeNothing) {
    StartRecording();
    znShell* shell = NewShell();
    znSs* tied = B().Mss(model_);
    B().Tss(shell, tied);
    znSs* loose = B().Mss(model_);  // now the ring head
    B().Ttyss(loose, 2);
    znShell* spare = NewShell();
    struct Refusal {
        const char* name;
        std::function<void()> op;
    };
    const Refusal refusals[] = {
        {"kill a tied element", [&] { B().Kss(tied); }},
        {"tie to a shell that has a shape", [&] { B().Tss(shell, loose); }},
        {"tie a tied element", [&] { B().Tss(spare, tied); }},
        {"set the kind twice", [&] { B().Ttyss(loose, 1); }},
        {"detach an untied element", [&] { B().Dss(loose); }},
        {"make without a model", [&] { B().Mss(nullptr); }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const std::string before = Dump();
        const int records = RecordCount();
        EXPECT_THROW(r.op(), znErrInvBasic);
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(RecordCount(), records);
    }
    B().Dss(tied);
    EXPECT_THROW(B().Kss(tied), znErrInvBasic) << "not the head of the model's ring";
}

}  // namespace

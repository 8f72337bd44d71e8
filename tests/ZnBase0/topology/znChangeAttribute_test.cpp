// The validating attribute change with a count change: every such change undoes to the
// exact old value and redoes to the new one, through undo and redo, through cancelling its
// step and through a saved history read back; a change whose count cannot be reached or
// whose items do not fit is refused before anything happens.
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ShapeKit.h"
#include "znAtValues.h"
#include "znError.h"
#include "znHstOp.h"
#include "znModelFile.h"

namespace {

using shapetest::EulerTest;

constexpr const char* kName = "V$Weights";

znAtDataPtr Ints(const std::vector<int>& values) {
    znAtDataPtr v(new znAtInt(kName));
    v->SetValues(values.data(), static_cast<int>(values.size()));
    return v;
}

std::vector<int> ValuesOf(const znElem& elem) {
    const znAtDataPtr v = elem.GetAttr(kName);
    if (!v) return {-1};
    const auto* p = static_cast<const std::int32_t*>(v->Data());
    return p != nullptr ? std::vector<int>(p, p + v->Count()) : std::vector<int>{};
}

class ChangeAttributeTest : public EulerTest {
  protected:
    void SetUp() override {
        EulerTest::SetUp();
        zn_World->RegisterAttrType(znAtDataPtr(new znAtInt(kName)).Get());
        znHistory::Create(model_);
    }
    void TearDown() override {
        for (const std::string& p : paths_)
            std::remove(p.c_str());
        EulerTest::TearDown();
    }

    // A vertex carrying the values, made in a closed step of its own.
    znVertex* VertexWith(const std::vector<int>& values) {
        topo::OpenStep(model_);
        znVertex* v = topo::MakeShell(model_)->Vertex();
        E().SetAttribute(v, Ints(values).Get());
        topo::CloseStep(model_);
        return v;
    }

    std::string NewPath() {
        paths_.push_back("/tmp/qortex_chgat_" + std::to_string(getpid()) + "_" +
                         std::to_string(paths_.size()) + ".dmd");
        return paths_.back();
    }

    std::vector<std::string> paths_;
};

struct CountChange {
    const char* what;
    std::vector<int> old;
    std::vector<int> items;  // written at index; none: only the count changes
    int index;
    int extra;
    std::vector<int> now;
};

const CountChange kCountChanges[] = {
    {"grow and write into the grown part", {1, 2, 3}, {7, 8}, 2, 2, {1, 2, 7, 8, 0}},
    {"grow and write past the old end", {1, 2, 3}, {4}, 4, 3, {1, 2, 3, 0, 4, 0}},
    {"grow without writing", {1, 2, 3}, {}, 0, 2, {1, 2, 3, 0, 0}},
    {"grow from one item", {5}, {6}, 1, 1, {5, 6}},
    {"shrink and write", {1, 2, 3, 4, 5}, {9}, 0, -3, {9, 2}},
    {"shrink without writing", {1, 2, 3, 4, 5}, {}, 1, -2, {1, 2, 3}},
    {"shrink to nothing", {1, 2, 3}, {}, 0, -3, {}},
    {"same count", {1, 2, 3}, {5}, 1, 0, {1, 5, 3}},
};

TEST_F(ChangeAttributeTest, CountChangesUndoAndRedoExactly) {
    for (const CountChange& c : kCountChanges) {
        SCOPED_TRACE(c.what);
        znVertex* v = VertexWith(c.old);
        const std::string before = Dump();

        topo::OpenStep(model_);
        v->ReplaceAttr(Ints(c.items).Get(), c.index, c.extra);
        topo::CloseStep(model_);
        EXPECT_EQ(ValuesOf(*v), c.now);
        const std::string after = Dump();

        topo::UndoStep(model_);
        EXPECT_EQ(ValuesOf(*v), c.old);
        EXPECT_EQ(Dump(), before);
        topo::RedoStep(model_);
        EXPECT_EQ(ValuesOf(*v), c.now);
        EXPECT_EQ(Dump(), after);
        topo::UndoStep(model_);

        // A cancelled step takes the change back the same way.
        zn_World->HistoryOps()->Open(model_, 1);
        v->ReplaceAttr(Ints(c.items).Get(), c.index, c.extra);
        zn_World->HistoryOps()->Cancel(model_);
        EXPECT_EQ(Dump(), before);
        topo::RedoStep(model_);
        ASSERT_EQ(Dump(), after);

        // The records carry what they need through a file, in both encodings.
        for (int text : {1, 0}) {
            SCOPED_TRACE(text);
            const std::string path = NewPath();
            znModelFile::WriteModelFile(model_, path.c_str(), text, 1, 1);
            znModel* read = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
            B().SetCurrentModel(read);
            EXPECT_EQ(topo::DumpModel(*read), after);
            topo::UndoStep(read);
            EXPECT_EQ(topo::DumpModel(*read), before);
            topo::RedoStep(read);
            EXPECT_EQ(topo::DumpModel(*read), after);
            B().SetCurrentModel(model_);
            B().DeleteModel(read);
        }
    }
}

struct Refusal {
    const char* what;
    std::vector<int> items;
    int index;
    int extra;
    bool countError;    // znErrInvNumber for the count, else znErrInvAttr for the range
    bool recordedOnly;  // a direct change (a replay) still makes it, as it always did
};

const Refusal kRefusals[] = {
    {"a count that overflows", {}, 0, INT_MAX, true, false},
    {"items with a count that overflows", {1}, 0, INT_MAX, true, false},
    {"a count below zero", {}, 0, -4, true, true},
    {"items past the new end", {1, 2}, 2, 0, false, false},
    {"items past the end after a shrink", {1}, 2, -1, false, false},
    {"a negative index", {1}, -1, 1, false, false},
};

TEST_F(ChangeAttributeTest, UnreachableCountsAndRangesAreRefusedBeforeAnyChange) {
    znVertex* v = VertexWith({1, 2, 3});
    topo::OpenStep(model_);
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.what);
        const std::string before = Dump();
        const int records = RecordCount();
        const znAtDataPtr items = Ints(r.items);
        const auto change = [&](int flags) {
            v->ReplaceAttr(items.Get(), r.index, r.extra, flags);
        };
        if (r.countError) {
            EXPECT_THROW(change(0), znErrInvNumber);
            if (!r.recordedOnly) {
                EXPECT_THROW(change(znElem::kAttrDirect), znErrInvNumber);
            }
        } else {
            EXPECT_THROW(change(0), znErrInvAttr);
            EXPECT_THROW(change(znElem::kAttrDirect), znErrInvAttr);
        }
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(RecordCount(), records);
        EXPECT_EQ(ValuesOf(*v), (std::vector<int>{1, 2, 3}));
    }
    topo::CloseStep(model_);
}

}  // namespace

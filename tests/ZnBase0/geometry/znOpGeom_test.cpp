// The point and curve records: their codes and tags, the element copies they own, their
// encodings, relocating reads and the recorders that make them.
#include "znOpGeom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeomLibWorld.h"
#include "GeomTestWorld.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znError.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znModel.h"
#include "znStr.h"

namespace {

using geomtest::LibWorld;

struct Mode {
    const char* name;
    int text;
    int swap;
};
const Mode kModes[] = {{"text", 1, 1}, {"binaryLE", 0, 1}, {"binaryBE", 0, 0}};

std::string Bytes(const znOpData& rec, int text, int inverse = 0) {
    int length = 0;
    const std::unique_ptr<char[]> buf = rec.Write(text, inverse, length);
    return std::string(buf.get(), static_cast<std::size_t>(length));
}

// Reads bytes back through a prototype of the record's class; a separator follows the
// record as in a file.
znRefPtr ReadBack(const znOpData& proto, int text, int relocate, const std::string& bytes,
                  int& consumed) {
    const std::string input = bytes + (text ? "\n" : "");
    return proto.Read(text, relocate, input.data(), static_cast<int>(input.size()), consumed);
}

// ---- the records of ids ----------------------------------------------------------------------

class IdRecordTest : public LibWorld {};

TEST_F(IdRecordTest, CodesTagsAndRelocation) {
    model_->SetIdCounter(ZN_KIND_CURVE, 10);
    model_->SetIdCounter(ZN_KIND_POINT, 50);
    model_->SetIdCounter(ZN_KIND_EDGE, 20);
    model_->SetIdCounter(ZN_KIND_VERTEX, 100);
    const struct Case {
        std::function<znRefPtr()> make;
        const char* tag;
        int code;
        const char* inverseTag;
        int inverseCode;
        const char* text;
        std::vector<int> relocated;
    } cases[] = {
        {[] { return znRefPtr(new znOpCcv(2, 3, 1)); },
         "CCV    ",
         0x2104,
         "UCV    ",
         0x2204,
         "CCV    \t2\t3\t1",
         {12, 13, 1}},
        {[] { return znRefPtr(new znOpUcv(2, 3, 0)); },
         "UCV    ",
         0x2204,
         "CCV    ",
         0x2104,
         "UCV    \t2\t3\t0",
         {12, 13, 0}},
        {[] { return znRefPtr(new znOpCpt(2, 3)); },
         "CPT    ",
         0x2105,
         "UPT    ",
         0x2205,
         "CPT    \t2\t3",
         {52, 53}},
        {[] { return znRefPtr(new znOpUpt(2, 3)); },
         "UPT    ",
         0x2205,
         "CPT    ",
         0x2105,
         "UPT    \t2\t3",
         {52, 53}},
        {[] { return znRefPtr(new znOpTcv3(12, 40)); },
         "TCV3   ",
         0x2109,
         "DCV3   ",
         0x2209,
         "TCV3   \t12\t40",
         {32, 50}},
        {[] { return znRefPtr(new znOpDcv3(12, 40)); },
         "DCV3   ",
         0x2209,
         "TCV3   ",
         0x2109,
         "DCV3   \t12\t40",
         {32, 50}},
        {[] { return znRefPtr(new znOpTpt3(4, 9)); },
         "TPT3   ",
         0x210B,
         "DPT3   ",
         0x220B,
         "TPT3   \t4\t9",
         {104, 59}},
        {[] { return znRefPtr(new znOpDpt3(4, 9)); },
         "DPT3   ",
         0x220B,
         "TPT3   ",
         0x210B,
         "DPT3   \t4\t9",
         {104, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const znRefPtr rec = c.make();
        EXPECT_STREQ(rec->Name(0), c.tag);
        EXPECT_EQ(rec->Code(0), c.code);
        EXPECT_STREQ(rec->Name(1), c.inverseTag);
        EXPECT_EQ(rec->Code(1), c.inverseCode);
        EXPECT_EQ(Bytes(*rec, 1), c.text);
        // The inverse form is the partner's tag with the same fields.
        EXPECT_EQ(Bytes(*rec, 1, 1), c.inverseTag + std::string(c.text).substr(7));
        const int ints = static_cast<int>(c.relocated.size());
        EXPECT_EQ(Bytes(*rec, 0).size(), static_cast<std::size_t>(8 + 4 * ints));

        for (int relocate : {0, 1}) {
            int consumed = 0;
            const znRefPtr back = ReadBack(*rec, 0, relocate, Bytes(*rec, 0), consumed);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->Index(), rec->Index());
            const std::string again = Bytes(*back, 1);
            if (relocate == 0) {
                EXPECT_EQ(again, c.text);
            } else {
                std::string expected = c.tag;
                for (int v : c.relocated)
                    expected += "\t" + std::to_string(v);
                EXPECT_EQ(again, expected);
            }
        }
    }
}

// ---- the records that own an element copy --------------------------------------------------

const znVector kBez[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, -1, 0}};

// What a record of the four element classes holds.
struct Seen {
    int id = 0;
    int dataId = 0;
    const znGeomElem* elem = nullptr;
    double tolerance = 0.0;
};

template <class R>
Seen SeenIn(const znOpData& rec) {
    const auto& r = static_cast<const R&>(rec);
    return {r.ElemId(), r.DataId(), r.Element(),
            r.Element() != nullptr ? r.Element()->Tolerance() : 0.0};
}

Seen Inspect(const znOpData& rec) {
    switch (rec.Index()) {
        case ZN_OP_MCV:
            return SeenIn<znOpMcv>(rec);
        case ZN_OP_KCV:
            return SeenIn<znOpKcv>(rec);
        case ZN_OP_MPT:
            return SeenIn<znOpMpt>(rec);
        case ZN_OP_KPT:
            return SeenIn<znOpKpt>(rec);
        default:
            ADD_FAILURE() << "not an element record: " << rec.Name(0);
            return {};
    }
}

class ElemRecordTest : public LibWorld, public ::testing::WithParamInterface<Mode> {
  protected:
    int Text() const { return GetParam().text; }
};

TEST_P(ElemRecordTest, EachRecordOwnsItsCopy) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    znCurve curve(new znCvBez3(kBez[0], kBez[1], kBez[2], kBez[3]), 2e-3);
    curve.OrFlags(znGeomElem::kReversed);
    znPoint point(new znPtData(znVector(1.0 / 3.0, 2, 3)), 5e-4);
    const znOpMcv mcv(7, 8, &curve);
    const znOpKpt kpt(9, 0, &point);
    EXPECT_EQ(curve.Data()->RefCount(), 1u);
    EXPECT_EQ(point.Data()->RefCount(), 1u);

    ASSERT_NE(mcv.Element(), nullptr);
    EXPECT_EQ(mcv.Element()->Id(), 0);
    EXPECT_NE(mcv.Element()->Data(), curve.Data());
    EXPECT_EQ(mcv.Element()->Data()->RefCount(), 1u);
    EXPECT_EQ(mcv.Element()->IsReversed(), 1);
    EXPECT_EQ(mcv.Element()->Tolerance(), 2e-3);
    ASSERT_NE(kpt.Element(), nullptr);
    EXPECT_NE(kpt.Element()->Data(), point.Data());
    EXPECT_TRUE(SameBits(kpt.Element()->Position(), point.Position()));

    // Changing the element afterwards leaves the record as it was.
    curve.Translate(znVector(0, 0, 5));
    znVector start;
    mcv.Element()->StartPoint(&start);
    EXPECT_TRUE(SameBits(start, kBez[3]));

    const znCvData* copied = mcv.Element()->Data();
    for (const znOpData* rec :
         {static_cast<const znOpData*>(&mcv), static_cast<const znOpData*>(&kpt)}) {
        SCOPED_TRACE(rec->Name(0));
        const std::string bytes = Bytes(*rec, Text());
        int elemLength = 0;
        const std::unique_ptr<char[]> elem = rec == &mcv ? mcv.Element()->Write(Text(), elemLength)
                                                         : kpt.Element()->Write(Text(), elemLength);
        const std::string elemBytes(elem.get(), static_cast<std::size_t>(elemLength));
        if (Text()) {
            // The record's own line feed stands between the ids and the element.
            const std::string head =
                std::string(rec->Name(0)) + (rec == &mcv ? "\t7\t8\n" : "\t9\t0\n");
            EXPECT_EQ(bytes, head + elemBytes);
        } else {
            EXPECT_EQ(bytes.size(), 16 + elemBytes.size());
            EXPECT_EQ(bytes.substr(16), elemBytes);
        }
        int consumed = 0;
        const znRefPtr back = ReadBack(*rec, Text(), 0, bytes, consumed);
        ASSERT_TRUE(back);
        EXPECT_EQ(consumed, static_cast<int>(bytes.size()));
        EXPECT_EQ(Bytes(*back, Text()), bytes);
        EXPECT_EQ(Bytes(*back, Text(), 1).substr(0, 7), rec->Name(1));
    }
    EXPECT_EQ(copied->RefCount(), 1u);
}

// A mesh made face by face records a blank curve for every edge and a blank surface for
// every face: those records share one copy, which writes and reads back as a copy of each
// would, and outlives every record that goes.
TEST_P(ElemRecordTest, RecordsOfBlankElementsShareOneCopy) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    const znCurve curve, otherCurve;
    znCurve reversed;
    reversed.OrFlags(znGeomElem::kReversed);
    const znSurface surface, otherSurface;
    const znOpMcv kept(2, 0, &otherCurve);
    const znOpMsf keptSurface(4, 0, &otherSurface);
    std::string before[2];
    {
        const znOpMcv gone(1, 0, &curve);
        const znOpMsf goneSurface(3, 0, &surface);
        EXPECT_EQ(gone.Element(), kept.Element());
        EXPECT_EQ(goneSurface.Element(), keptSurface.Element());
        before[0] = Bytes(kept, Text());
        before[1] = Bytes(keptSurface, Text());
    }
    const znOpMcv turned(5, 0, &reversed);
    ASSERT_NE(turned.Element(), nullptr);
    EXPECT_NE(turned.Element(), kept.Element());
    EXPECT_EQ(turned.Element()->IsReversed(), 1);
    int i = 0;
    for (const znOpData* rec :
         {static_cast<const znOpData*>(&kept), static_cast<const znOpData*>(&keptSurface)}) {
        SCOPED_TRACE(rec->Name(0));
        const std::string bytes = Bytes(*rec, Text());
        EXPECT_EQ(bytes, before[i++]);
        // Read back, the record owns a copy of its own and writes the same (this world
        // reads no surface records).
        if (rec != &kept) continue;
        int consumed = 0;
        const znRefPtr back = ReadBack(*rec, Text(), 0, bytes, consumed);
        ASSERT_TRUE(back);
        EXPECT_EQ(Bytes(*back, Text()), bytes);
    }
}

TEST_P(ElemRecordTest, AnOwnedCurveIsRecordedAsItsLine) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    znCurve* owned = OwnedEdgeCurve(znVector(0, 0, 0), znVector(2, 0, 0));
    const znOpKcv kcv(owned->Id(), 0, owned);
    const znCurve* copy = kcv.Element();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->IsOwned(), 0);
    ASSERT_NE(copy->Data(), nullptr);
    EXPECT_EQ(copy->DataClass(), znCvLine::kClassCode);
    EXPECT_EQ(copy->Data()->RefCount(), 1u);
    EXPECT_EQ(owned->Data(), nullptr);
    znVector end;
    copy->EndPoint(&end);
    EXPECT_TRUE(SameBits(end, znVector(2, 0, 0)));
}

TEST_P(ElemRecordTest, RelocatingReads) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    model_->SetIdCounter(ZN_KIND_CURVE, 30);
    model_->SetIdCounter(ZN_KIND_CV_DATA, 7);
    model_->SetIdCounter(ZN_KIND_POINT, 40);
    model_->SetIdCounter(ZN_KIND_PT_DATA, 3);
    const znCurve line(new znCvLine(znVector(), znVector(1, 1, 1)), 0.0);
    const znPoint point(new znPtData(znVector(1, 2, 3)), 0.0);
    znCurve ownedHeader;
    ownedHeader.OrFlags(znGeomElem::kOwned);
    const struct Case {
        const char* label;
        std::function<znRefPtr()> make;
        double modelTol;
        int relocate;
        int id, dataId;
        double tolerance;  // of the copy read back
    } cases[] = {
        {"MCV kept", [&] { return znRefPtr(new znOpMcv(5, 2, &line)); }, 0.0, 1, 35, 9, 1e-6},
        {"MCV raised", [&] { return znRefPtr(new znOpMcv(5, 2, &line)); }, 1e-3, 1, 35, 9, 1e-3},
        {"KCV raised", [&] { return znRefPtr(new znOpKcv(5, 0, &line)); }, 1e-3, 1, 35, 0, 1e-3},
        {"MCV not relocated", [&] { return znRefPtr(new znOpMcv(5, 2, &line)); }, 1e-3, 0, 5, 2,
         1e-6},
        {"KCV of an owned header", [&] { return znRefPtr(new znOpKcv(5, 0, &ownedHeader)); }, 1e-3,
         1, 35, 0, 1e-3},
        {"MPT raised", [&] { return znRefPtr(new znOpMpt(5, 2, &point)); }, 1e-3, 1, 45, 5, 1e-3},
        {"KPT kept", [&] { return znRefPtr(new znOpKpt(5, 0, &point)); }, 0.0, 1, 45, 0, 1e-6},
        {"MPT not relocated", [&] { return znRefPtr(new znOpMpt(5, 2, &point)); }, 1e-3, 0, 5, 2,
         1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        model_->SetTolerance(c.modelTol);
        const znRefPtr rec = c.make();
        int consumed = 0;
        const znRefPtr back = ReadBack(*rec, Text(), c.relocate, Bytes(*rec, Text()), consumed);
        ASSERT_TRUE(back);
        const Seen seen = Inspect(*back);
        EXPECT_EQ(seen.id, c.id);
        EXPECT_EQ(seen.dataId, c.dataId);
        ASSERT_NE(seen.elem, nullptr);
        if (seen.elem->IsOwned()) {
            // The header stays as read: owned and without data.
            EXPECT_EQ(seen.elem->GeomData(), nullptr);
            continue;
        }
        EXPECT_EQ(seen.tolerance, c.tolerance);
    }
}

TEST_P(ElemRecordTest, ShortAndForeignElements) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    const znCurve bezier(new znCvBez3(kBez[0], kBez[1], kBez[2], kBez[3]), 0.0);
    const znPoint point(new znPtData(znVector(1, 2, 3)), 0.0);
    const znOpMcv mcv(1, 1, &bezier);
    const znOpMpt mpt(1, 1, &point);
    for (const znOpData* rec :
         {static_cast<const znOpData*>(&mcv), static_cast<const znOpData*>(&mpt)}) {
        SCOPED_TRACE(rec->Name(0));
        const std::string bytes = Bytes(*rec, Text());
        // Cut anywhere inside: no record, nothing left allocated.
        for (std::size_t cut = 8; cut < bytes.size(); cut += Text() ? 3 : 4) {
            int consumed = -1;
            const std::string part = bytes.substr(0, cut);
            EXPECT_FALSE(rec->Read(Text(), 0, part.data(), static_cast<int>(part.size()), consumed))
                << cut;
            EXPECT_EQ(consumed, 0) << cut;
        }
    }
    // An element record of a data class that no library provides passes its error on.
    std::string unknown = Bytes(mcv, 1);
    const std::size_t classAt = unknown.find("\t2\n");
    ASSERT_NE(classAt, std::string::npos);
    unknown[classAt + 1] = '3';
    int consumed = 0;
    EXPECT_TRUE(
        ThrowsAt<znErrNoModule>([&] { ReadBack(mcv, 1, 0, unknown, consumed); }, "znCvLib0", 174));
    std::string foreign = Bytes(mpt, 1);
    foreign.replace(foreign.find("point"), 5, "pont ");
    EXPECT_TRUE(
        ThrowsAt<znErrInvFormat>([&] { ReadBack(mpt, 1, 0, foreign, consumed); }, "znPtLib0", 50));
}

TEST_P(ElemRecordTest, APrototypeWritesAnEmptyElement) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    const znOpKcv kcv;
    const znOpMpt mpt;
    EXPECT_EQ(kcv.Element(), nullptr);
    for (const znOpData* rec :
         {static_cast<const znOpData*>(&kcv), static_cast<const znOpData*>(&mpt)}) {
        SCOPED_TRACE(rec->Name(0));
        const std::string bytes = Bytes(*rec, Text());
        int consumed = 0;
        const znRefPtr back = ReadBack(*rec, Text(), 0, bytes, consumed);
        ASSERT_TRUE(back);
        EXPECT_EQ(consumed, static_cast<int>(bytes.size()));
        EXPECT_EQ(Bytes(*back, Text()), bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ElemRecordTest, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- recorders -------------------------------------------------------------------------------

class RecorderTest : public LibWorld {
  protected:
    void TearDown() override {
        znHistory::Delete(model_);
        LibWorld::TearDown();
    }
};

TEST_F(RecorderTest, RecordersAppendToTheOpenStep) {
    znCurve curve(new znCvLine(znVector(), znVector(1, 0, 0)), 0.0);
    znPoint point(new znPtData(znVector(1, 2, 3)), 0.0);
    znHistory* history = znHistory::Create(model_);
    EXPECT_THROW(history->AddMcv(1, 1, &curve), znErrHstClosed);
    history->Open(0);
    history->AddMcv(1, 2, &curve);
    history->AddKcv(1, 2, &curve);
    history->AddMpt(3, 4, &point);
    history->AddKpt(3, 4, &point);
    history->AddCcv(1, 5, 1);
    history->AddUcv(1, 5, 0);
    history->AddCpt(3, 6);
    history->AddUpt(3, 6);
    history->AddTcv3(7, 1);
    history->AddDcv3(7, 1);
    history->AddTpt3(8, 3);
    history->AddDpt3(8, 3);
    const znHistoryNode* node = history->Current();
    ASSERT_EQ(node->RecordCount(), 12);
    const char* tags[] = {"MCV    \t1\t2",    "KCV    \t1\t2",    "MPT    \t3\t4", "KPT    \t3\t4",
                          "CCV    \t1\t5\t1", "UCV    \t1\t5\t0", "CPT    \t3\t6", "UPT    \t3\t6",
                          "TCV3   \t7\t1",    "DCV3   \t7\t1",    "TPT3   \t8\t3", "DPT3   \t8\t3"};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(tags[i]);
        const std::string head = Bytes(*node->Record(i), 1).substr(0, std::string(tags[i]).size());
        EXPECT_EQ(head, tags[i]);
    }
    // The element records hold copies: the elements' data are not shared with them.
    EXPECT_EQ(curve.Data()->RefCount(), 1u);
    EXPECT_EQ(point.Data()->RefCount(), 1u);
    // No executor replays these records yet.
    EXPECT_THROW(node->Record(0)->Undo(), znErrNoModule);
    history->Close();
}

}  // namespace

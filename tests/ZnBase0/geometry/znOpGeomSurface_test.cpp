// The surface records: codes and tags, the surface copies they own, their encodings,
// relocating reads, the prototype table and the recorders.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GeomTestWorld.h"
#include "SurfaceWorld.h"
#include "znError.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znModel.h"
#include "znOpGeom.h"
#include "znOpProto.h"
#include "znSfPlane.h"
#include "znStr.h"

namespace {

using geomtest::SurfaceWorld;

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

znSurface Plane() {
    znSurface s;
    s.SetPlane(1, 1, znVector(1.0 / 3.0, 2, 5), znVector(0, 1, 0), znVector(0, 0, 1),
               znVector(1, 0, 0), -1, 0.5, 3, 2.5);
    return s;
}

template <class R>
const znSurface* CopyIn(const znOpData& rec) {
    return static_cast<const R&>(rec).Element();
}

const znSurface* SurfaceIn(const znOpData& rec) {
    return rec.Index() == ZN_OP_MSF ? CopyIn<znOpMsf>(rec) : CopyIn<znOpKsf>(rec);
}

// The surface id and the data id of an MSF or KSF record.
std::pair<int, int> IdsIn(const znOpData& rec) {
    if (rec.Index() == ZN_OP_MSF) {
        const auto& r = static_cast<const znOpMsf&>(rec);
        return {r.ElemId(), r.DataId()};
    }
    const auto& r = static_cast<const znOpKsf&>(rec);
    return {r.ElemId(), r.DataId()};
}

class SurfaceIdRecordTest : public SurfaceWorld {};

TEST_F(SurfaceIdRecordTest, CodesTagsAndRelocation) {
    model_->SetIdCounter(ZN_KIND_SURFACE, 10);
    model_->SetIdCounter(ZN_KIND_FACE, 20);
    const struct Case {
        std::function<znRefPtr()> make;
        const char* tag;
        int code;
        const char* inverseTag;
        int inverseCode;
        const char* text;
        std::vector<int> relocated;
    } cases[] = {
        {[] { return znRefPtr(new znOpCsf(2, 3, 1)); },
         "CSF    ",
         0x2103,
         "USF    ",
         0x2203,
         "CSF    \t2\t3\t1",
         {12, 13, 1}},
        {[] { return znRefPtr(new znOpUsf(2, 3, 0)); },
         "USF    ",
         0x2203,
         "CSF    ",
         0x2103,
         "USF    \t2\t3\t0",
         {12, 13, 0}},
        {[] { return znRefPtr(new znOpTsf3(4, 9)); },
         "TSF3   ",
         0x2108,
         "DSF3   ",
         0x2208,
         "TSF3   \t4\t9",
         {24, 19}},
        {[] { return znRefPtr(new znOpDsf3(4, 9)); },
         "DSF3   ",
         0x2208,
         "TSF3   ",
         0x2108,
         "DSF3   \t4\t9",
         {24, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const znRefPtr rec = c.make();
        EXPECT_STREQ(rec->Name(0), c.tag);
        EXPECT_EQ(rec->Code(0), c.code);
        EXPECT_STREQ(rec->Name(1), c.inverseTag);
        EXPECT_EQ(rec->Code(1), c.inverseCode);
        EXPECT_EQ(Bytes(*rec, 1), c.text);
        EXPECT_EQ(Bytes(*rec, 1, 1), c.inverseTag + std::string(c.text).substr(7));
        EXPECT_EQ(Bytes(*rec, 0).size(), 8 + 4 * c.relocated.size());
        for (int relocate : {0, 1}) {
            int consumed = 0;
            const znRefPtr back = ReadBack(*rec, 0, relocate, Bytes(*rec, 0), consumed);
            ASSERT_TRUE(back);
            std::string expected = c.tag;
            if (relocate == 0) {
                EXPECT_EQ(Bytes(*back, 1), c.text);
            } else {
                for (int v : c.relocated)
                    expected += "\t" + std::to_string(v);
                EXPECT_EQ(Bytes(*back, 1), expected);
            }
        }
        // Replay is not there yet: the executors say so with lines of their own.
        EXPECT_THROW(rec->Redo(), znErrNoModule);
    }
}

class SurfaceElemRecordTest : public SurfaceWorld, public ::testing::WithParamInterface<Mode> {
  protected:
    int Text() const { return GetParam().text; }
};

TEST_P(SurfaceElemRecordTest, EachRecordOwnsItsCopy) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    znSurface plane;
    Plane().ReversedCopy(plane);
    const znOpMsf msf(7, 8, &plane);
    const znOpKsf ksf(7, 8, &plane);
    EXPECT_EQ(msf.Code(0), 0x2100);
    EXPECT_EQ(msf.Code(1), 0x2200);
    EXPECT_STREQ(ksf.Name(1), "MSF    ");
    EXPECT_EQ(plane.Data()->RefCount(), 1u);
    ASSERT_NE(msf.Element(), nullptr);
    EXPECT_NE(msf.Element()->Data(), plane.Data());
    EXPECT_EQ(msf.Element()->IsReversed(), 1);
    EXPECT_EQ(msf.Element()->IsSame(plane, 0), 1);

    // Changing the surface afterwards leaves the record as it was.
    plane.Reverse();
    EXPECT_EQ(msf.Element()->IsSame(plane, 0), 0);

    for (const znOpData* rec :
         {static_cast<const znOpData*>(&msf), static_cast<const znOpData*>(&ksf)}) {
        SCOPED_TRACE(rec->Name(0));
        const std::string bytes = Bytes(*rec, Text());
        int elemLength = 0;
        const std::unique_ptr<char[]> elem = SurfaceIn(*rec)->Write(Text(), elemLength);
        const std::string elemBytes(elem.get(), static_cast<std::size_t>(elemLength));
        if (Text()) {
            EXPECT_EQ(bytes, std::string(rec->Name(0)) + "\t7\t8\n" + elemBytes);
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
        EXPECT_EQ(SurfaceIn(*back)->IsSame(*SurfaceIn(*rec), 0), 1);
        EXPECT_EQ(SurfaceIn(*back)->IsReversed(), 1);

        // Cut anywhere inside: no record.
        for (std::size_t cut = 8; cut < bytes.size(); cut += Text() ? 7 : 5) {
            consumed = -1;
            const std::string part = bytes.substr(0, cut);
            EXPECT_FALSE(rec->Read(Text(), 0, part.data(), static_cast<int>(part.size()), consumed))
                << cut;
            EXPECT_EQ(consumed, 0) << cut;
        }
    }
}

TEST_P(SurfaceElemRecordTest, AFaceSurfaceIsRecordedAsItsOwnedHeader) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    // A face that cannot be filled: its record is made all the same.
    const std::vector<znVector> at = {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 0}};
    for (bool reversed : {false, true}) {
        znSurface* owned = FaceThrough(NewShell(0), at)->Surface();
        if (reversed) owned->OrFlags(znGeomElem::kReversed);
        const znOpKsf ksf(owned->Id(), 0, owned);
        const znSurface* copy = ksf.Element();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->IsOwned(), 1);
        EXPECT_EQ(copy->IsReversed(), reversed ? 1 : 0);
        EXPECT_EQ(copy->Data(), nullptr);
        EXPECT_EQ(copy->Link(), nullptr);
        EXPECT_EQ(owned->Data(), nullptr);

        int consumed = 0;
        const znRefPtr back = ReadBack(ksf, Text(), 1, Bytes(ksf, Text()), consumed);
        ASSERT_TRUE(back);
        const znSurface* read = SurfaceIn(*back);
        EXPECT_EQ(read->IsOwned(), 1);
        EXPECT_EQ(read->IsReversed(), reversed ? 1 : 0);
        EXPECT_EQ(read->Data(), nullptr);
    }
}

TEST_P(SurfaceElemRecordTest, RelocatingReads) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    model_->SetIdCounter(ZN_KIND_SURFACE, 30);
    model_->SetIdCounter(ZN_KIND_SF_DATA, 7);
    model_->SetTolerance(1e-3);
    const znSurface plane = Plane();
    const struct Case {
        const char* label;
        std::function<znRefPtr()> make;
        int relocate;
        int id, dataId;
    } cases[] = {
        {"MSF", [&] { return znRefPtr(new znOpMsf(5, 2, &plane)); }, 1, 35, 9},
        {"MSF without data", [&] { return znRefPtr(new znOpMsf(5, 0, &plane)); }, 1, 35, 0},
        {"KSF", [&] { return znRefPtr(new znOpKsf(5, 2, &plane)); }, 1, 35, 9},
        {"MSF not relocated", [&] { return znRefPtr(new znOpMsf(5, 2, &plane)); }, 0, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const znRefPtr rec = c.make();
        int consumed = 0;
        const znRefPtr back = ReadBack(*rec, Text(), c.relocate, Bytes(*rec, Text()), consumed);
        ASSERT_TRUE(back);
        const std::pair<int, int> ids = IdsIn(*back);
        EXPECT_EQ(ids.first, c.id);
        EXPECT_EQ(ids.second, c.dataId);
        // A surface has no tolerance to raise: the copy stays as read.
        ASSERT_NE(SurfaceIn(*back), nullptr);
        EXPECT_EQ(SurfaceIn(*back)->IsSame(plane, 0), 1);
    }
}

TEST_P(SurfaceElemRecordTest, APrototypeWritesAnEmptySurface) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    const znOpMsf msf;
    EXPECT_EQ(msf.Element(), nullptr);
    const std::string bytes = Bytes(msf, Text());
    int consumed = 0;
    const znRefPtr back = ReadBack(msf, Text(), 0, bytes, consumed);
    ASSERT_TRUE(back);
    EXPECT_EQ(consumed, static_cast<int>(bytes.size()));
    EXPECT_EQ(Bytes(*back, Text()), bytes);
}

INSTANTIATE_TEST_SUITE_P(Modes, SurfaceElemRecordTest, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfaceIdRecordTest, ThePrototypeTableFindsTheSurfaceTags) {
    znOpProtoTable table;
    table.Build();
    const znSurface plane = Plane();
    for (const znRefPtr& rec :
         {znRefPtr(new znOpMsf(1, 1, &plane)), znRefPtr(new znOpKsf(1, 0, &plane)),
          znRefPtr(new znOpCsf(1, 2, 1)), znRefPtr(new znOpUsf(1, 2, 0)),
          znRefPtr(new znOpTsf3(3, 1)), znRefPtr(new znOpDsf3(3, 1))}) {
        SCOPED_TRACE(rec->Name(0));
        const std::string bytes = Bytes(*rec, 1) + "\n";
        int consumed = 0;
        const znRefPtr back =
            table.Lookup(1, 0, bytes.data(), static_cast<int>(bytes.size()), consumed);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Index(), rec->Index());
        EXPECT_EQ(consumed, static_cast<int>(bytes.size()) - 1);
    }
}

class SurfaceRecorderTest : public SurfaceWorld {
  protected:
    void TearDown() override {
        znHistory::Delete(model_);
        SurfaceWorld::TearDown();
    }
};

TEST_F(SurfaceRecorderTest, RecordersAppendToTheOpenStep) {
    const znSurface plane = Plane();
    znHistory* history = znHistory::Create(model_);
    EXPECT_THROW(history->AddMsf(1, 1, &plane), znErrHstClosed);
    history->Open(0);
    history->AddMsf(1, 2, &plane);
    history->AddKsf(1, 2, &plane);
    history->AddCsf(1, 5, 1);
    history->AddUsf(1, 5, 0);
    history->AddTsf3(7, 1);
    history->AddDsf3(7, 1);
    const znHistoryNode* node = history->Current();
    const char* heads[] = {"MSF    \t1\t2",    "KSF    \t1\t2", "CSF    \t1\t5\t1",
                           "USF    \t1\t5\t0", "TSF3   \t7\t1", "DSF3   \t7\t1"};
    ASSERT_EQ(node->RecordCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(heads[i]);
        EXPECT_EQ(Bytes(*node->Record(i), 1).substr(0, std::string(heads[i]).size()), heads[i]);
    }
    EXPECT_EQ(plane.Data()->RefCount(), 1u);
    // No executor replays these records yet.
    EXPECT_THROW(node->Record(0)->Undo(), znErrNoModule);
    history->Close();
}

}  // namespace

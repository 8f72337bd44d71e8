// The whole-table attribute services that copies of geometric elements, the topology and
// the history use: cloning, clearing by class and flags, and transforming.
#include "znElemAttrs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "FakeModules.h"
#include "znAtValues.h"
#include "znMatrix.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znWorld.h"

namespace {

// A value that copies of its element do not take along.
class NotInherited : public znAtInt {
  public:
    explicit NotInherited(const char* name) : znAtInt(name) {}
    int IsInherited() const override { return 0; }
};

const std::vector<const char*> kNames = {"P#Note", "P%Scr",    "P#Handler",
                                         "P$User", "P@Kernel", "P^Temp"};

class ElemAttrsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(znWorld::Open(nullptr), 0);
        // Recorded classes are removed through the Euler module, which the fake applies.
        ASSERT_EQ(zn_World->InstallOperationProvider(&ops_), 1);
        const znAtDataPtr handler(new fakes::HandlerType("P#Handler"));
        ASSERT_EQ(zn_World->RegisterAttrType(handler.Get()), 1);
        fakes::Log().clear();
    }
    void TearDown() override { znWorld::Release(); }

    static void Fill(znElem& e) {
        for (const char* name : kNames)
            e.znElem::SetAttr(new znAtInt(name), znElem::kAttrDirect | znElem::kAttrNoHook);
    }
    static std::set<std::string> Names(const znElem& e) {
        std::set<std::string> names;
        const znArray<znAtDataPtr> all = e.znElem::GetAttrList();
        for (int i = 0; i < all.Size(); ++i)
            names.insert(all[i]->Name());
        return names;
    }

    fakes::OperationProvider ops_;
};

TEST_F(ElemAttrsTest, ClearingBySelectorAndFlags) {
    const struct Case {
        const char* label;
        int selector;
        int flags;
        std::set<std::string> left;
    } cases[] = {
        {"everything", ZN_ATTR_ALL, 0, {}},
        {"unrecorded", ZN_ATTR_UNRECORDED, 0, {"P$User", "P@Kernel", "P^Temp"}},
        {"recorded", ZN_ATTR_RECORDED, 0, {"P#Note", "P%Scr", "P#Handler"}},
        {"temporaries",
         ZN_ATTR_ALL,
         ZN_ATTR_TEMPORARIES_ONLY,
         {"P#Note", "P#Handler", "P$User", "P@Kernel"}},
        {"all but handlers", ZN_ATTR_ALL, ZN_ATTR_KEEP_HANDLERS, {"P#Handler"}},
        {"unrecorded temporaries, handlers kept",
         ZN_ATTR_UNRECORDED,
         ZN_ATTR_TEMPORARIES_ONLY | ZN_ATTR_KEEP_HANDLERS,
         {"P#Note", "P#Handler", "P$User", "P@Kernel", "P^Temp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        znPoint p(new znPtData(znVector()), 0.0);
        Fill(p);
        fakes::Log().clear();
        znClearAttributes(p, c.selector, c.flags);
        EXPECT_EQ(Names(p), c.left);
        // The recorded classes went through the Euler module, the others did not.
        for (const std::string& entry : fakes::Log()) {
            const std::string name = entry.substr(entry.find(' ') + 1);
            EXPECT_TRUE(name == "P$User" || name == "P@Kernel" || name == "P^Temp") << entry;
        }
    }
    // Temporaries only: nothing happens on a table that never held one.
    znPoint plain(new znPtData(znVector()), 0.0);
    plain.znElem::SetAttr(new znAtInt("P$User"), znElem::kAttrDirect);
    znClearAttributes(plain, ZN_ATTR_ALL, ZN_ATTR_TEMPORARIES_ONLY);
    EXPECT_EQ(Names(plain), std::set<std::string>{"P$User"});
}

TEST_F(ElemAttrsTest, CloningBySelector) {
    znPoint from(new znPtData(znVector()), 0.0);
    Fill(from);
    from.znElem::SetAttr(new NotInherited("P#Local"), znElem::kAttrDirect);
    const struct Case {
        const char* label;
        int selector;
        int flags;
        std::set<std::string> got;
    } cases[] = {
        {"unrecorded", ZN_ATTR_UNRECORDED, 0, {"P#Note", "P%Scr", "P#Handler", "P#Local"}},
        {"recorded", ZN_ATTR_RECORDED, 0, {"P$User", "P@Kernel", "P^Temp"}},
        {"inherited only",
         ZN_ATTR_UNRECORDED,
         ZN_ATTR_INHERITED_ONLY,
         {"P#Note", "P%Scr", "P#Handler"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        znPoint to(new znPtData(znVector()), 0.0);
        znCloneAttributes(to, from, c.selector, c.flags);
        EXPECT_EQ(Names(to), c.got);
        for (const std::string& name : c.got) {
            // Independent values, so that a change in place on one leaves the other.
            EXPECT_NE(to.znElem::GetAttr(name.c_str()).Get(),
                      from.znElem::GetAttr(name.c_str()).Get());
        }
        EXPECT_EQ(to.AttrTable() != nullptr && to.AttrTable()->HasTemporaries(),
                  c.got.count("P%Scr") + c.got.count("P^Temp") > 0);
    }
}

TEST_F(ElemAttrsTest, TransformingMovesGeometricValuesOnly) {
    znPoint p(new znPtData(znVector()), 0.0);
    const znVector at(1, 2, 3);
    znAtDataPtr pos(new znAtPoints("P#Pos"));
    pos->SetValues(&at, 1);
    p.znElem::SetAttr(pos.Get(), znElem::kAttrDirect);
    const znAtDataPtr note(new znAtInt("P#Note"));
    p.znElem::SetAttr(note.Get(), znElem::kAttrDirect);

    znMatrix shift;
    shift.Translate(znVector(10, 0, 0));
    znTransformAttributes(p, shift, ZN_ATTR_RECORDED);  // selects neither
    EXPECT_EQ(p.znElem::GetAttr("P#Pos").Get(), pos.Get());

    znTransformAttributes(p, shift, ZN_ATTR_ALL);
    const znAtDataPtr moved = p.znElem::GetAttr("P#Pos");
    ASSERT_TRUE(moved);
    EXPECT_NE(moved.Get(), pos.Get());
    EXPECT_TRUE(static_cast<const znVector*>(moved->Data())->IsEqual(znVector(11, 2, 3)));
    EXPECT_TRUE(static_cast<const znVector*>(pos->Data())->IsEqual(at));  // the old value kept
    EXPECT_EQ(p.znElem::GetAttr("P#Note").Get(), note.Get());
}

TEST_F(ElemAttrsTest, TheStateByte) {
    znPoint p(new znPtData(znVector()), 0.0);
    p.SetFlags(0x12345600u | znGeomElem::kOwned);
    znSetStateByte(p, 0x1AB);
    EXPECT_EQ(znStateByte(p), 0xAB);
    EXPECT_EQ(p.Flags(), 0x123456ABu | znGeomElem::kOwned);
}

}  // namespace

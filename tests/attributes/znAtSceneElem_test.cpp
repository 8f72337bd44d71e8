// The value side of the element scene attribute classes: handler types whose copies, new
// values and values read back keep their class.
#include "znAtSceneElem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "SceneKit.h"
#include "znMatrix.h"
#include "znVector.h"

namespace {

// The dynamic class of a value reached through a counted pointer.
const std::type_info& TypeOf(const znAtData& value) { return typeid(value); }

using scenekit::CodecScope;
using scenekit::Encode;

struct ElemCase {
    const char* name;
    std::function<znAtData*(const char*)> make;
    int inherited;
    int transforms;  // 1 when Transform gives a value
};

template <class T>
znAtData* Make(const char* name) {
    return new T(name);
}

// One value of each class holding two sample values of its base kind.
void Fill(znAtData& v) {
    if (dynamic_cast<znAtVector*>(&v)) {
        const znVector p[] = {{1, 2, 3}, {-1, 0.5, 0}};
        v.SetValues(p, 2);
    } else if (dynamic_cast<znAtMatrix*>(&v)) {
        znMatrix m[2];
        m[0].Element(3, 0) = 5;
        m[1].SetKind(2);
        v.SetValues(m, 2);
    } else if (dynamic_cast<znAtReal*>(&v)) {
        const double d[] = {0.5, 2};
        v.SetValues(d, 2);
    } else if (dynamic_cast<znAtBytes*>(&v)) {
        v.SetValues("id", 3);
    } else {
        const int i[] = {7, -1};
        v.SetValues(i, 2);
    }
}

TEST(SceneElemValueTest, EveryClassKeepsItsClass) {
    CodecScope codec;
    const ElemCase cases[] = {
        {"H@TxtCrd", Make<znAtTxtCrd>, 1, 0}, {"S@TsMode", Make<znAtTsMode>, 1, 0},
        {"S@CrsAng", Make<znAtCrsAng>, 1, 0}, {"_@UserID", Make<znAtUserID>, 0, 0},
        {"F@TxtPrj", Make<znAtTxtPrj>, 1, 1}, {"F@TxtTrs", Make<znAtTxtTrs>, 1, 0},
        {"_@LnkPos", Make<znAtLnkPos>, 1, 1}, {"_@MtlIdx", Make<znAtIndex>, 1, 0},
    };
    znMatrix shift;
    shift.Element(3, 1) = 10;
    for (const ElemCase& c : cases) {
        SCOPED_TRACE(c.name);
        const znAtDataPtr v(c.make(c.name));
        EXPECT_EQ(v->ValueType(), -1);
        EXPECT_EQ(v->IsInherited(), c.inherited);
        EXPECT_FALSE(v->Transform(shift));  // empty
        Fill(*v);
        const std::type_info& cls = TypeOf(*v);
        EXPECT_EQ(TypeOf(*v->NewSame()), cls);
        EXPECT_EQ(v->NewSame()->Count(), 0);
        const znAtDataPtr clone = v->Clone();
        EXPECT_EQ(TypeOf(*clone), cls);
        EXPECT_EQ(v->IsEqual(*clone), 1);
        EXPECT_EQ(static_cast<bool>(v->Transform(shift)), c.transforms == 1);
        for (const int text : {1, 0}) {
            const std::string bytes = Encode(*v, text) + "\n";
            int consumed = 0;
            const znAtDataPtr back = v->Read(text, bytes.data(), static_cast<int>(bytes.size()), consumed);
            ASSERT_TRUE(back);
            EXPECT_EQ(TypeOf(*back), cls);
            EXPECT_EQ(v->IsEqual(*back), 1);
        }
    }
}

TEST(SceneElemValueTest, PositionsAndProjectionsFollowATransformation) {
    znMatrix shift;
    shift.Element(3, 1) = 10;
    znAtLnkPos pos("_@LnkPos");
    const znVector p(1, 2, 3);
    pos.SetValues(&p, 1);
    const znAtDataPtr moved = pos.Transform(shift);
    const auto* q = static_cast<const znVector*>(moved->Data());
    EXPECT_EQ(q->GetY(), 12);
    EXPECT_EQ(static_cast<const znVector*>(pos.Data())->GetY(), 2);

    znAtTxtPrj prj("F@TxtPrj");
    znMatrix frame;
    frame.Element(3, 0) = 1;
    frame.SetKind(3);
    prj.SetValues(&frame, 1);
    const znAtDataPtr turned = prj.Transform(shift);
    const auto* m = static_cast<const znMatrix*>(turned->Data());
    EXPECT_EQ(m->Element(3, 0), 1);
    EXPECT_EQ(m->Element(3, 1), 10);
    EXPECT_EQ(m->Kind(), 3);
}

}  // namespace

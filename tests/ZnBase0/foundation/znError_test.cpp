#include "znError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

enum class Group { Fatal, Prog, Norm };

struct LeafCase {
    const char* name;
    Group group;
    std::function<void()> raise;
};

template <class Leaf>
LeafCase Case(const char* name, Group group) {
    return {name, group, [] { throw Leaf("znTest", 42); }};
}

// Every leaf: thrown by value, caught by its own grouping (and not by the others),
// naming itself and carrying the unit and line of the throw.
TEST(znError, EveryLeafIsCaughtByItsGroupingAndNamesItself) {
    const LeafCase cases[] = {
        Case<znErrNoMemory>("znErrNoMemory", Group::Fatal),
        Case<znErrOverflow>("znErrOverflow", Group::Prog),
        Case<znErrDestroyed>("znErrDestroyed", Group::Prog),
        Case<znErrInvResult>("znErrInvResult", Group::Prog),
        Case<znErrInvBasic>("znErrInvBasic", Group::Prog),
        Case<znErrNoModule>("znErrNoModule", Group::Norm),
        Case<znErrNoSupport>("znErrNoSupport", Group::Norm),
        Case<znErrFileNoOpen>("znErrFileNoOpen", Group::Norm),
        Case<znErrFileNoRead>("znErrFileNoRead", Group::Norm),
        Case<znErrFileNoWrite>("znErrFileNoWrite", Group::Norm),
        Case<znErrFileInvAttr>("znErrFileInvAttr", Group::Norm),
        Case<znErrInvFormat>("znErrInvFormat", Group::Norm),
        Case<znErrInvMode>("znErrInvMode", Group::Norm),
        Case<znErrInvString>("znErrInvString", Group::Norm),
        Case<znErrInvVersion>("znErrInvVersion", Group::Norm),
        Case<znErrInvNumber>("znErrInvNumber", Group::Norm),
        Case<znErrInvAngle>("znErrInvAngle", Group::Norm),
        Case<znErrInvEps>("znErrInvEps", Group::Norm),
        Case<znErrInvVector>("znErrInvVector", Group::Norm),
        Case<znErrInvMatrix>("znErrInvMatrix", Group::Norm),
        Case<znErrInvPolygon>("znErrInvPolygon", Group::Norm),
        Case<znErrInvSpType>("znErrInvSpType", Group::Norm),
        Case<znErrInvCvType>("znErrInvCvType", Group::Norm),
        Case<znErrInvSfType>("znErrInvSfType", Group::Norm),
        Case<znErrInvCsType>("znErrInvCsType", Group::Norm),
        Case<znErrInvSsType>("znErrInvSsType", Group::Norm),
        Case<znErrInvCvData>("znErrInvCvData", Group::Norm),
        Case<znErrInvSfData>("znErrInvSfData", Group::Norm),
        Case<znErrInvPoint>("znErrInvPoint", Group::Norm),
        Case<znErrInvCurve>("znErrInvCurve", Group::Norm),
        Case<znErrInvSurface>("znErrInvSurface", Group::Norm),
        Case<znErrInvCvSeq>("znErrInvCvSeq", Group::Norm),
        Case<znErrInvSfSet>("znErrInvSfSet", Group::Norm),
        Case<znErrInvBound>("znErrInvBound", Group::Norm),
        Case<znErrInvAttr>("znErrInvAttr", Group::Norm),
        Case<znErrPermElem>("znErrPermElem", Group::Norm),
        Case<znErrTempElem>("znErrTempElem", Group::Norm),
        Case<znErrIndElem>("znErrIndElem", Group::Norm),
        Case<znErrInvWorld>("znErrInvWorld", Group::Norm),
        Case<znErrInvModel>("znErrInvModel", Group::Norm),
        Case<znErrInvShell>("znErrInvShell", Group::Norm),
        Case<znErrInvFace>("znErrInvFace", Group::Norm),
        Case<znErrInvLoop>("znErrInvLoop", Group::Norm),
        Case<znErrInvEdge>("znErrInvEdge", Group::Norm),
        Case<znErrInvFcSet>("znErrInvFcSet", Group::Norm),
        Case<znErrInvEdSeq>("znErrInvEdSeq", Group::Norm),
        Case<znErrNoIntpl>("znErrNoIntpl", Group::Norm),
        Case<znErrInvEuler>("znErrInvEuler", Group::Norm),
        Case<znErrInvHistory>("znErrInvHistory", Group::Norm),
        Case<znErrNoHistory>("znErrNoHistory", Group::Norm),
        Case<znErrHstClosed>("znErrHstClosed", Group::Norm),
        Case<znErrHstOpened>("znErrHstOpened", Group::Norm),
        Case<znErrHstLocked>("znErrHstLocked", Group::Norm),
        Case<znErrHstRootNode>("znErrHstRootNode", Group::Norm),
        Case<znErrHstLeafNode>("znErrHstLeafNode", Group::Norm),
    };
    ASSERT_EQ(std::size(cases), 55u);

    for (const LeafCase& c : cases) {
        SCOPED_TRACE(c.name);
        Group caughtBy{};
        const znError* seen = nullptr;
        std::string name, file;
        int line = 0;
        try {
            try {
                c.raise();
            } catch (const znErrFatal& e) {
                caughtBy = Group::Fatal;
                seen = &e;
                name = e.Name() ? e.Name() : "";
                file = e.File();
                line = e.Line();
            } catch (const znErrProg& e) {
                caughtBy = Group::Prog;
                seen = &e;
                name = e.Name() ? e.Name() : "";
                file = e.File();
                line = e.Line();
            } catch (const znErrNorm& e) {
                caughtBy = Group::Norm;
                seen = &e;
                name = e.Name() ? e.Name() : "";
                file = e.File();
                line = e.Line();
            }
        } catch (...) {
            ADD_FAILURE() << "not caught by any grouping";
            continue;
        }
        EXPECT_NE(seen, nullptr);
        EXPECT_EQ(caughtBy, c.group);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(file, "znTest");
        EXPECT_EQ(line, 42);
    }
}

TEST(znError, RootAndGroupingsHaveNoName) {
    EXPECT_EQ(znError("a", 1).Name(), nullptr);
    EXPECT_EQ(znErrFatal("a", 1).Name(), nullptr);
    EXPECT_EQ(znErrProg("a", 1).Name(), nullptr);
    EXPECT_EQ(znErrNorm("a", 1).Name(), nullptr);

    // Through a reference to the root, a grouping's dynamic type still answers null.
    try {
        throw znErrProg("znTest", 7);
    } catch (const znError& e) {
        EXPECT_EQ(e.Name(), nullptr);
        EXPECT_EQ(e.Line(), 7);
    }
}

TEST(znError, CopyKeepsUnitAndLine) {
    try {
        throw znErrInvEps("znEps", 187);
    } catch (const znError& e) {
        const znErrInvEps copy(dynamic_cast<const znErrInvEps&>(e));
        EXPECT_STREQ(copy.File(), "znEps");
        EXPECT_EQ(copy.Line(), 187);
        EXPECT_STREQ(copy.Name(), "znErrInvEps");
    }
}

}  // namespace

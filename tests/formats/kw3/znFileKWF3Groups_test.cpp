// KWF3 groups and transforms: the transform attributes read in every form (a whole
// matrix first, else scale, rotation and translation in that order, else a frame) and
// written in the shortest form that gives the matrix back; the coordinate system; group
// trees read from Group elements, with instances (Ref) linked to the first group of
// their Id and the ones that name nothing usable skipped; the documents whose groups
// cannot be read (a short matrix, a cycle, nesting deeper than the reader goes), refused
// with everything as it was; and group trees written, a shared group once in full and as
// instances elsewhere, groups without a written shell left out.
#include <gtest/gtest.h>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "ExchangeDump.h"
#include "FileBytes.h"
#include "GzipKit.h"
#include "Kwf3Kit.h"
#include "Kwf3OutKit.h"
#include "Kwf3ShellKit.h"
#include "znEuler.h"
#include "znFileKWF3.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znGrpOp.h"
#include "znKWF3Printer.h"
#include "znMatrix.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znTextCodec.h"

namespace {

using kw3kit::ArrayOf;
using kw3kit::AttributesOf;
using kw3kit::Kwf3Test;
using testfiles::Slurp;
using testfiles::Spit;

constexpr double kPi = std::numbers::pi;

// The matrix of an element with the transform attributes (name="value" text).
znMatrix ReadTransformOf(const std::string& attributes, bool withProjection) {
    const auto document = znKWF3::Document::Parse("<T " + attributes + "/>");
    znMatrix m;
    znFileKWF3Read reader;
    reader.ReadTransform(document->Dom()->getDocumentElement(), m, withProjection);
    return m;
}

// A matrix by its frame: the images of the axes and of the origin.
znMatrix Frame(const znVector& x, const znVector& y, const znVector& z, const znVector& origin) {
    znMatrix m;
    m.SetFrame(origin, x, y, z, 0.0, 0.0);
    return m;
}

std::string MatrixText(const znMatrix& m) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double v = m.Element(i, j);
            out += (i + j > 0 ? " " : "") + std::to_string(v == 0.0 ? 0.0 : v);
        }
    }
    return out + " kind " + std::to_string(m.Kind());
}

void ExpectMatrix(const znMatrix& actual, const znMatrix& expected, double tolerance) {
    EXPECT_TRUE(actual.IsEqual(expected, tolerance)) << MatrixText(actual) << "\nwanted\n"
                                                     << MatrixText(expected);
    EXPECT_EQ(actual.Kind(), expected.Kind());
}

// The current model's coordinate system, of the given model for a moment.
znMatrix CoordSystemOf(znModel* model) {
    znModel* previous = zn_World->CurrentModel();
    zn_World->Euler()->SetCurrentModel(model);
    znMatrix m;
    Scene()->GetCoordSystem(m, 0);
    zn_World->Euler()->SetCurrentModel(previous);
    return m;
}

// The groups of a model as a forest: each group by its user id, its child groups in
// brackets; trees and children sorted. A group with two parents shows under both.
std::string TreeOf(const znGroup* group) {
    const char* name = Scene()->GetUserID(group);
    std::string out = name != nullptr ? name : "?";
    const znArray<znGroup*> children = group->GetChildGroups();
    std::vector<std::string> parts;
    for (int i = 0; i < children.Size(); ++i)
        parts.push_back(TreeOf(children[i]));
    std::sort(parts.begin(), parts.end());
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "[" : " ") + parts[i] + (i + 1 == parts.size() ? "]" : "");
    return out;
}

std::string ForestOf(const znModel* model) {
    std::vector<std::string> trees;
    for (const znGroup* g = model->FirstGroup(); g != nullptr; g = g->Next()) {
        if (g->Parents() == nullptr || g->Parents()->Count() == 0) trees.push_back(TreeOf(g));
    }
    std::sort(trees.begin(), trees.end());
    std::string out;
    for (const std::string& tree : trees)
        out += (out.empty() ? "" : " ") + tree;
    return out;
}

int GroupCount(const znModel* model) {
    int n = 0;
    for (const znGroup* g = model->FirstGroup(); g != nullptr; g = g->Next())
        ++n;
    return n;
}

// The first group of the model with the user id.
znGroup* GroupNamed(const znModel* model, const std::string& name) {
    for (znGroup* g = model->FirstGroup(); g != nullptr; g = g->Next()) {
        const char* id = Scene()->GetUserID(g);
        if (id != nullptr && name == id) return g;
    }
    return nullptr;
}

// The group "A" of the model, with a check that its parents are "P1" and "P2".
znGroup* SharedA(const znModel* model) {
    znGroup* a = GroupNamed(model, "A");
    EXPECT_NE(a, nullptr);
    if (a == nullptr) return nullptr;
    EXPECT_NE(a->Parents(), nullptr);
    EXPECT_EQ(a->Parents() != nullptr ? a->Parents()->Count() : 0, 2);
    EXPECT_EQ(a->TestSetA(GroupNamed(model, "P1")), 1);
    EXPECT_EQ(a->TestSetA(GroupNamed(model, "P2")), 1);
    return a;
}

// Groups nested depth deep, the innermost empty.
std::string Nested(int depth) {
    std::string text = "<KWF3>";
    for (int i = 0; i < depth; ++i)
        text += "<Group>";
    for (int i = 0; i < depth; ++i)
        text += "</Group>";
    return text + "</KWF3>";
}

class KWF3GroupsTest : public Kwf3Test {
  protected:
    std::string Document(const std::string& name, const std::string& bytes) {
        const std::string path = File(name);
        Spit(path, bytes);
        return path;
    }
    // The model read from the text, made by the read; deleted with the world.
    znModel* ReadText(const std::string& text) {
        const std::string path = Document("read.kw3", text);
        return znFileKWF3::Read(nullptr, path.c_str(), 0, nullptr, nullptr, nullptr);
    }
    static void DeleteModel(znModel* model) {
        if (model != nullptr) zn_World->Euler()->DeleteModel(model, nullptr);
    }
};

// The matrix an element's transform attributes give, by form. Points are row vectors:
// the rows of the matrix are the images of the axes and of the origin.
TEST_F(KWF3GroupsTest, TransformAttributesRead) {
    const znVector ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1), zero;
    auto translation = [](const znVector& t) {
        znMatrix m;
        m.Translate(t);
        return m;
    };
    auto withKind = [](znMatrix m, int kind) {
        m.SetKind(kind);
        return m;
    };
    struct Case {
        const char* name;
        const char* attributes;
        bool projection;
        znMatrix expected;
    };
    const Case cases[] = {
        {"none", "", false, znMatrix()},
        {"translation", "translation=\"1 2 3\"", false, translation(znVector(1, 2, 3))},
        {"a rotation axis of length 2 normalises", "rotation=\"0 0 2 1.5707963267948966\"", false,
         Frame(ey, -ex, ez, zero)},
        {"an axis of 1e-7 is none", "rotation=\"0 0 1e-7 1\"", false, znMatrix()},
        {"an axis of zero is none", "rotation=\"0 0 0 1\"", false, znMatrix()},
        {"scale 2 then translation (1 0 0)", "translation=\"1 0 0\" scale=\"2 2 2\"", false,
         Frame(2 * ex, 2 * ey, 2 * ez, ex)},
        {"scaled, then rotated, then moved",
         "translation=\"0 0 5\" rotation=\"0 0 1 1.5707963267948966\" scale=\"2 1 1\"", false,
         Frame(2 * ey, -ex, ez, 5 * ez)},
        {"a missing number reads 0", "translation=\"1 2\"", false, translation(znVector(1, 2, 0))},
        {"the matrix wins", "matrix=\"0 1 0, -1 0 0, 0 0 1, 5 0 0\" translation=\"1 0 0\"", false,
         Frame(ey, -ex, ez, 5 * ex)},
        {"a matrix over lines", "matrix=\"2 0 0,\n0 2 0,\n0 0 2,\n1 1 1\"", false,
         Frame(2 * ex, 2 * ey, 2 * ez, znVector(1, 1, 1))},
        {"a short triple of the matrix reads 0", "matrix=\"1 0, 0 1 0, 0 0 1, 0 0 3\"", false,
         translation(znVector(0, 0, 3))},
        {"a frame", "origin=\"1 1 1\" x-axis=\"0 1 0\" y-axis=\"-1 0 0\" z-axis=\"0 0 1\"", false,
         Frame(ey, -ex, ez, znVector(1, 1, 1))},
        {"a sheared frame", "x-axis=\"1 0 0\" y-axis=\"0.5 1 0\" z-axis=\"0 0 1\"", false,
         Frame(ex, znVector(0.5, 1, 0), ez, zero)},
        {"a sheared frame of near-unit axes keeps them",
         "x-axis=\"1.0004 0 0\" y-axis=\"0.002 0.99935 0\" z-axis=\"0 0 0.99998\"", false,
         Frame(znVector(1.0004, 0, 0), znVector(0.002, 0.99935, 0), znVector(0, 0, 0.99998),
               zero)},
        {"a near-unit frame that is nearly a rotation is made one",
         "x-axis=\"1.0004 0 0\" y-axis=\"0.00002 0.99935 0\" z-axis=\"0 0 0.99998\"", false,
         Frame(ex, ey, ez, zero)},
        {"a frame beside a translation is not read",
         "translation=\"0 1 0\" origin=\"5 5 5\" x-axis=\"2 0 0\"", false, translation(ey)},
        {"prjType without the projection flag", "prjType=\"sphere\"", false, znMatrix()},
        {"sphere with a translation", "prjType=\"sphere\" translation=\"1 2 3\"", true,
         withKind(translation(znVector(1, 2, 3)), 2)},
        {"cylinder alone", "prjType=\"cylinder\"", true, withKind(znMatrix(), 3)},
        {"plane", "prjType=\"plane\"", true, withKind(znMatrix(), 1)},
        {"an unknown projection", "prjType=\"cone\"", true, znMatrix()},
        {"a projection given by its matrix keeps its type",
         "prjType=\"sphere\" matrix=\"1 0 0, 0 1 0, 0 0 1, 0 0 1\"", true,
         withKind(translation(ez), 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMatrix(ReadTransformOf(c.attributes, c.projection), c.expected, 1e-12);
    }
}

// Transform attributes that give no matrix refuse the element.
TEST_F(KWF3GroupsTest, TransformAttributesThatGiveNoMatrixAreRefused) {
    struct Case {
        const char* name;
        const char* attributes;
        const std::type_info& error;
    };
    const Case cases[] = {
        {"a matrix of three triples", "matrix=\"1 0 0, 0 1 0, 0 0 1\"", typeid(znErrInvFormat)},
        {"a blank triple", "matrix=\"1 0 0, , 0 1 0, 0 0 1\"", typeid(znErrInvFormat)},
        {"a matrix of twelve numbers without commas", "matrix=\"1 0 0 0 1 0 0 0 1 0 0 0\"",
         typeid(znErrInvFormat)},
        {"an empty matrix", "matrix=\"\"", typeid(znErrInvFormat)},
        {"a singular matrix", "matrix=\"1 0 0, 1 0 0, 0 0 1, 0 0 0\"", typeid(znErrInvMatrix)},
        {"a scale of 0", "scale=\"0 1 1\"", typeid(znErrInvMatrix)},
        {"an origin alone", "origin=\"1 2 3\"", typeid(znErrInvMatrix)},
        {"an angle of nan", "rotation=\"0 0 1 nan\"", typeid(znErrInvFormat)},
        {"a translation of 1e999", "translation=\"1e999 0 0\"", typeid(znErrInvFormat)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadTransformOf(c.attributes, false);
            ADD_FAILURE() << "no error";
        } catch (const znError& e) {
            EXPECT_EQ(typeid(e), c.error) << e.Name();
        }
    }
}

// The identity writes nothing; a matrix that splits into scale, rotation and translation
// writes those that are not the identity, any other one its frame (rows that are zero
// left out). Each reads back as the matrix written: single precision to its six digits,
// double precision all but exactly. The coordinate system carries them here.
TEST_F(KWF3GroupsTest, TransformAttributesWrittenAndReadBack) {
    const znVector ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1), zero;
    znMatrix quarter;
    quarter.Rotate(ez, kPi / 2);
    znMatrix backwards;
    backwards.Rotate(ez, -kPi / 2);
    znMatrix scaledTurn;
    scaledTurn.Scale3(2, 1, 1);
    scaledTurn.Rotate(ez, kPi / 2);
    scaledTurn.Translate(znVector(0, 0, 5));
    znMatrix oblique;
    oblique.Rotate(znVector(1, 1, 1) / std::sqrt(3.0), 0.5);
    znMatrix mirror;
    mirror.Scale3(-1, 1, 1);
    struct Case {
        const char* name;
        znMatrix matrix;
        const char* single;
        const char* twice;  // in double precision; null: as single
    };
    const Case cases[] = {
        {"translation", Frame(ex, ey, ez, znVector(1, 2, 3)), "translation=\"1 2 3\"", nullptr},
        {"a quarter turn", quarter, "rotation=\"0 0 1 1.5708\"",
         "rotation=\"0 0 1 1.5707963267948963\""},
        {"a turn backwards", backwards, "rotation=\"0 0 -1 1.5708\"",
         "rotation=\"0 0 -1 1.5707963267948963\""},
        {"scale 2 and a translation", Frame(2 * ex, 2 * ey, 2 * ez, ex),
         "scale=\"2 2 2\" translation=\"1 0 0\"", nullptr},
        {"scaled, turned and moved", scaledTurn,
         "rotation=\"0 0 1 1.5708\" scale=\"2 1 1\" translation=\"0 0 5\"",
         "rotation=\"0 0 1 1.5707963267948963\" scale=\"2 1 1\" translation=\"0 0 5\""},
        // In double precision a turn whose matrix, as read, decomposes to it again: the
        // decomposition's own (0.5773502691896257 three times, 0.5000000000000003) reads
        // back as one of other digits, its fifteen digits as themselves.
        {"an oblique turn", oblique, "rotation=\"0.57735 0.57735 0.57735 0.5\"",
         "rotation=\"0.577350269189626 0.577350269189626 0.577350269189626 0.5\""},
        {"a mirror", mirror, "scale=\"-1 1 1\"", nullptr},
        {"a shear", Frame(ex, znVector(0.5, 1, 0), ez, 2 * ez),
         "origin=\"0 0 2\" x-axis=\"1 0 0\" y-axis=\"0.5 1 0\" z-axis=\"0 0 1\"", nullptr},
        {"a shear in place", Frame(ex, znVector(0.5, 1, 0), ez, zero),
         "x-axis=\"1 0 0\" y-axis=\"0.5 1 0\" z-axis=\"0 0 1\"", nullptr},
    };
    znShell* cube = Build(roundtest::Cube());
    const std::string path = File("crdsys.kw3");
    for (const Case& c : cases) {
        for (const int precision : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (precision ? " (double)" : ""));
            InStep([&] { Scene()->SetCoordSystem(c.matrix, 0); });
            znFileKWF3::Write(ArrayOf({cube}), path.c_str(), 1, precision);
            const auto document = znKWF3::Document::Parse(Slurp(path));
            const xercesc::DOMElement* element =
                znKWF3::FirstChildElement(document->Root(), znKWF3::kCrdSysElement);
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(AttributesOf(element),
                      std::string(precision && c.twice != nullptr ? c.twice : c.single));
            znModel* read = znFileKWF3::Read(nullptr, path.c_str(), 0, nullptr, nullptr, nullptr);
            ExpectMatrix(CoordSystemOf(read), c.matrix, precision ? 1e-12 : 1e-5);
            DeleteModel(read);
        }
    }
    // The identity, which no coordinate system writes.
    znFileKWF3Write writer;
    znKWF3::OutDocument document;
    znKWF3::OutElement* element = document.Root(u"T");
    znMatrix nearly;
    nearly.Element(3, 0) = 1e-10;
    writer.WriteTransform(element, nearly);
    EXPECT_EQ(kw3kit::PrintedAttributesOf(element), "");
}

// The root's CrdSys children are read in order, the last holding; one elsewhere is not a
// coordinate system, and a merge keeps the model's own.
TEST_F(KWF3GroupsTest, TheLastCoordinateSystemHolds) {
    znModel* read = ReadText(
        "<KWF3><CrdSys translation=\"1 0 0\"/><Group><CrdSys translation=\"0 0 9\"/></Group>"
        "<CrdSys translation=\"0 2 0\"/></KWF3>");
    znMatrix second;
    second.Translate(znVector(0, 2, 0));
    ExpectMatrix(CoordSystemOf(read), second, 0.0);
    DeleteModel(read);

    Build(roundtest::Cube());
    const std::string path = Document("merge.kw3", "<KWF3><CrdSys translation=\"1 0 0\"/></KWF3>");
    ASSERT_EQ(znFileKWF3::Read(Model(), path.c_str(), 0, nullptr, nullptr, nullptr), Model());
    ExpectMatrix(CoordSystemOf(Model()), znMatrix(), 0.0);
}

// A Group without Ref is a group, with its Id as user id unless generated, its transform
// and its visibility; a Group with Ref becomes one more parent of the group of that Id.
TEST_F(KWF3GroupsTest, GroupsAndTheirInstancesRead) {
    znModel* read = ReadText(
        "<KWF3>"
        "<Group Id=\"P1\"><Group Id=\"A\" translation=\"1 0 0\" visibility=\"false\"/></Group>"
        "<Group Id=\"P2\" visibility=\"true\"><Group Ref=\"A\"/></Group>"
        "<Group Id=\"_G7\"/>"
        "</KWF3>");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(GroupCount(read), 4);
    EXPECT_EQ(ForestOf(read), "? P1[A] P2[A]");
    znGroup* a = SharedA(read);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->Transform(), nullptr);
    znMatrix moved;
    moved.Translate(znVector(1, 0, 0));
    ExpectMatrix(*a->Transform(), moved, 0.0);
    EXPECT_EQ(GroupNamed(read, "P1")->Transform(), nullptr);
    EXPECT_EQ(Scene()->GetVisibilityOff(a), 1);
    EXPECT_EQ(Scene()->GetVisibilityOff(GroupNamed(read, "P2")), 0);
    DeleteModel(read);
}

// Instances that name no group read, stand where no group is read, or repeat a link the
// parent has are left out; the first Group of an Id is the one named; what an instance
// holds is not read.
TEST_F(KWF3GroupsTest, InstancesThatLinkNothingNewAreSkipped) {
    struct Case {
        const char* name;
        const char* groups;
        const char* forest;
        int count;
    };
    const Case cases[] = {
        {"an Id no group has", "<Group Id=\"P\"><Group Ref=\"X\"/></Group>", "P", 1},
        {"directly under the root", "<Group Id=\"A\"/><Group Ref=\"A\"/>", "A", 1},
        {"a link the parent has", "<Group Id=\"P\"><Group Id=\"A\"/><Group Ref=\"A\"/></Group>",
         "P[A]", 2},
        {"twice under one parent",
         "<Group Id=\"P\"><Group Ref=\"A\"/><Group Ref=\"A\"/></Group><Group Id=\"A\"/>", "P[A]",
         2},
        {"inside an instance",
         "<Group Id=\"A\"/><Group Id=\"P\"><Group Ref=\"A\"><Group Ref=\"A\"/>"
         "<Group Id=\"B\"/></Group></Group>",
         "P[A]", 2},
        {"the first of an Id",
         "<Group Id=\"A\"><Group Id=\"B\"/></Group><Group Id=\"A\"/>"
         "<Group Id=\"P\"><Group Ref=\"A\"/></Group>",
         "A P[A[B]]", 4},
        {"a Group inside another element",
         "<Group Id=\"A\"/><Materials><Group Ref=\"A\"/></Materials>", "A", 1},
        {"a diamond",
         "<Group Id=\"P\"><Group Id=\"L\"><Group Id=\"A\"/></Group>"
         "<Group Id=\"R\"><Group Ref=\"A\"/></Group></Group>",
         "P[L[A] R[A]]", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znModel* read = ReadText(std::string("<KWF3>") + c.groups + "</KWF3>");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(ForestOf(read), c.forest);
        EXPECT_EQ(GroupCount(read), c.count);
        DeleteModel(read);
    }
}

// Groups nest as deep as the reader goes (the refusal of deeper nesting is below).
TEST_F(KWF3GroupsTest, GroupsNestAThousandDeep) {
    znModel* read = ReadText(Nested(znFileKWF3Read::kMaxGroupDepth));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(GroupCount(read), znFileKWF3Read::kMaxGroupDepth);
    DeleteModel(read);
}

// Groups that cannot be read refuse the document, and the read takes back what it made.
TEST_F(KWF3GroupsTest, GroupsThatCannotBeReadAreRefusedWithoutHarm) {
    Build(roundtest::Cube());
    struct Case {
        const char* name;
        std::string text;
        const std::type_info& error;
    };
    const Case cases[] = {
        {"a matrix of three triples",
         "<KWF3><Group Id=\"P\"/><Group matrix=\"1 0 0, 0 1 0, 0 0 1\"/></KWF3>",
         typeid(znErrInvFormat)},
        {"an instance of itself", "<KWF3><Group Id=\"A\"><Group Ref=\"A\"/></Group></KWF3>",
         typeid(znErrInvFormat)},
        {"an instance of an ancestor",
         "<KWF3><Group Id=\"A\"><Group Id=\"B\"><Group Ref=\"A\"/></Group></Group></KWF3>",
         typeid(znErrInvFormat)},
        {"two instances of each other",
         "<KWF3><Group Id=\"A\"><Group Ref=\"B\"/></Group><Group Id=\"B\"><Group Ref=\"A\"/>"
         "</Group></KWF3>",
         typeid(znErrInvFormat)},
        {"100,000 nested Groups", Nested(100000), typeid(znErrInvFormat)},
        {"a singular transform", "<KWF3><Group scale=\"1 0 1\"/></KWF3>", typeid(znErrInvMatrix)},
    };
    for (znModel* target : {Model(), static_cast<znModel*>(nullptr)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (target == nullptr ? " (no target)" : ""));
            ExpectReadRefused(target, Document("bad.kw3", c.text), c.error);
        }
    }
}

// ---- groups written ----------------------------------------------------------------------

// The Group children of an element.
std::vector<const xercesc::DOMElement*> GroupsIn(const xercesc::DOMElement* element) {
    std::vector<const xercesc::DOMElement*> groups;
    for (const xercesc::DOMElement* g = znKWF3::FirstChildElement(element, znKWF3::kGroupElement);
         g != nullptr; g = znKWF3::NextSiblingElement(g, znKWF3::kGroupElement))
        groups.push_back(g);
    return groups;
}

int ShellsIn(const xercesc::DOMElement* element) {
    int n = 0;
    for (const xercesc::DOMElement* s = znKWF3::FirstChildElement(element, znKWF3::kShellElement);
         s != nullptr; s = znKWF3::NextSiblingElement(s, znKWF3::kShellElement))
        ++n;
    return n;
}

// P1 holds A, A holds a cube, and P2 holds A too; P2 moved, A turned, all three named.
struct SharedTree {
    znGroup* p1 = nullptr;
    znGroup* p2 = nullptr;
    znGroup* a = nullptr;
    znShell* cube = nullptr;
};

SharedTree MakeSharedTree(znShell* cube) {
    SharedTree t;
    t.cube = cube;
    znGrpOp& groups = *zn_World->GroupOps();
    t.p1 = groups.CreateGroup();
    t.p2 = groups.CreateGroup();
    t.a = groups.CreateGroup();
    groups.AddShell(t.a, cube);
    groups.AddGroup(t.p1, t.a);
    groups.AddGroup(t.p2, t.a);
    znMatrix moved;
    moved.Translate(znVector(0, 0, 3));
    groups.TransformGroup(t.p2, moved);
    znMatrix turned;
    turned.Rotate(znVector(0, 0, 1), 0.5);
    groups.TransformGroup(t.a, turned);
    Scene()->SetUserID(t.p1, "P1");
    Scene()->SetUserID(t.p2, "P2");
    Scene()->SetUserID(t.a, "A");
    return t;
}

// A group of two parents is written in full under one of them, with its Id, transform
// and shell, and as an instance naming that Id and nothing more under the other; read
// back it is one group with both parents again, and the model dumps as it was, in either
// precision, plain or compressed.
TEST_F(KWF3GroupsTest, AGroupOfTwoParentsIsWrittenOnceAndReadBackShared) {
    SharedTree tree;
    InStep([&] { tree = MakeSharedTree(Build(roundtest::Cube())); });
    const std::string path = File("tree.kw3");
    for (const int precision : {0, 1}) {
        for (const int plain : {1, 0}) {
            SCOPED_TRACE(std::string(precision ? "double" : "single") + (plain ? ", plain" : ""));
            znFileKWF3::Write(ArrayOf({tree.cube}), path.c_str(), plain, precision);

            const std::optional<std::string> text =
                plain != 0 ? std::optional<std::string>(Slurp(path)) : gzipkit::InflatedFile(path);
            ASSERT_TRUE(text.has_value());
            const auto document = znKWF3::Document::Parse(*text);
            const auto parents = GroupsIn(document->Root());
            ASSERT_EQ(parents.size(), 2u);
            std::vector<std::string> seen;
            for (const xercesc::DOMElement* parent : parents) {
                EXPECT_EQ(ShellsIn(parent), 0);
                const auto children = GroupsIn(parent);
                ASSERT_EQ(children.size(), 1u);
                const xercesc::DOMElement* child = children[0];
                seen.push_back(znKWF3::AttributeUtf8(parent, znKWF3::kIdAttr) + ": " +
                               AttributesOf(child) + " shells " + std::to_string(ShellsIn(child)) +
                               (znKWF3::FirstChildElement(child) == nullptr ? " empty" : ""));
            }
            std::sort(seen.begin(), seen.end());
            // Double precision writes an angle whose turn, as read, gives it again: the
            // decomposition's own, 0.5000000000000003, reads back as 0.5000000000000009,
            // its fifteen digits as themselves.
            const std::string full = std::string("Id=\"A\" rotation=\"0 0 1 0.5\" shells 1");
            const std::string instance = "Ref=\"A\" shells 0 empty";
            EXPECT_TRUE(seen == std::vector<std::string>({"P1: " + full, "P2: " + instance}) ||
                        seen == std::vector<std::string>({"P1: " + instance, "P2: " + full}))
                << seen[0] << "\n"
                << seen[1];

            znModel* read = znFileKWF3::Read(nullptr, path.c_str(), 0, nullptr, nullptr, nullptr);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(GroupCount(read), 3);
            EXPECT_EQ(ForestOf(read), "P1[A] P2[A]");
            znGroup* a = SharedA(read);
            ASSERT_NE(a, nullptr);
            ASSERT_EQ(a->GetShells().Size(), 1);
            const exchange::DumpOptions options =
                precision ? exchange::DoublePrecision() : exchange::SinglePrecision();
            EXPECT_EQ(exchange::Dump(*read, options), exchange::Dump(*Model(), options));
            DeleteModel(read);
        }
    }
}

// Only groups above a written shell are written: a group above shells outside the list,
// an empty group, a group whose only shell the shell writer leaves out (the rounded
// partner of a linked pair), a parent holding nothing but such a group, and an instance
// of it are all left out; a parent that holds a written shell beside it stays.
TEST_F(KWF3GroupsTest, GroupsWithoutAWrittenShellAreLeftOut) {
    znShell* kept = Build(roundtest::Cube());
    znShell* outside = Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
    znShell* polygon = Build(roundtest::Moved(roundtest::Cube(), znVector(8, 0, 0)));
    znShell* beside = Build(roundtest::Moved(roundtest::Cube(), znVector(12, 0, 0)));
    znShell* rounded = nullptr;
    InStep([&] {
        znSsOp& ops = *zn_World->SurfaceShapeOps();
        znSs* copy = ops.CopyShell(polygon->SurfaceSet());
        ops.RoundShell(copy);
        ops.LinkRoundShell(polygon->SurfaceSet(), copy);
        rounded = copy->Shell();
        znGrpOp& groups = *zn_World->GroupOps();
        auto named = [&](const char* name) {
            znGroup* g = groups.CreateGroup();
            Scene()->SetUserID(g, name);
            return g;
        };
        znGroup* holder = named("holder");
        groups.AddShell(holder, kept);
        groups.AddGroup(holder, named("empty"));
        znGroup* other = named("other");
        groups.AddShell(other, outside);
        groups.AddGroup(holder, other);
        znGroup* partner = named("partner");
        groups.AddShell(partner, rounded);
        groups.AddGroup(named("only"), partner);
        znGroup* mixed = named("mixed");
        groups.AddShell(mixed, beside);
        groups.AddGroup(mixed, partner);
    });
    ASSERT_NE(zn_World->SurfaceShapeOps()->GetRoundLinkShell(polygon->SurfaceSet()), nullptr);
    const std::string path = File("some.kw3");
    znFileKWF3::Write(ArrayOf({kept, polygon, rounded, beside}), path.c_str(), 1, 0);

    const auto document = znKWF3::Document::Parse(Slurp(path));
    EXPECT_EQ(ShellsIn(document->Root()), 1);  // the polygon shell of the pair
    std::vector<std::string> written;
    std::vector<const xercesc::DOMElement*> open = GroupsIn(document->Root());
    while (!open.empty()) {
        const xercesc::DOMElement* g = open.back();
        open.pop_back();
        written.push_back(znKWF3::AttributeUtf8(g, znKWF3::kIdAttr) + "/" +
                          znKWF3::AttributeUtf8(g, znKWF3::kRefAttr) + " shells " +
                          std::to_string(ShellsIn(g)));
        for (const xercesc::DOMElement* child : GroupsIn(g))
            open.push_back(child);
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"holder/ shells 1", "mixed/ shells 1"}));
}

}  // namespace

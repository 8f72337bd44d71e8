// The exchange dump that the format tests compare models by: blind to ids, ring orders
// and where a loop starts, and to differences below its grid; not blind to a moved
// vertex, a setting, a hole, a group tree or the shape of a Bezier edge.
#include "ExchangeDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "Kwf3Kit.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znGroup.h"
#include "znGrpOp.h"
#include "znHalfEdge.h"
#include "znMatrix.h"
#include "znModuleAccess.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

using kw3kit::Kwf3Test;
using roundtest::Mesh;

// The same cube with its corners renumbered and its faces listed and started elsewhere.
Mesh Shuffled(const Mesh& m) {
    Mesh out;
    const int n = static_cast<int>(m.points.size());
    auto index = [n](int i) { return (i * 5 + 3) % n; };  // a permutation for n = 8
    out.points.resize(m.points.size());
    for (int i = 0; i < n; ++i)
        out.points[static_cast<std::size_t>(index(i))] = m.points[static_cast<std::size_t>(i)];
    for (auto it = m.faces.rbegin(); it != m.faces.rend(); ++it) {
        std::vector<int> face;
        for (const int corner : *it)
            face.push_back(index(corner));
        std::rotate(face.begin(), face.begin() + 1, face.end());
        out.faces.push_back(face);
    }
    return out;
}

class ExchangeDumpTest : public Kwf3Test {
  protected:
    // A model of its own, current, with the shells of the meshes.
    static znModel* ModelOf(const std::vector<Mesh>& meshes) {
        znModel* model = zn_World->Euler()->CreateModel(1);
        zn_World->Euler()->SetCurrentModel(model);
        for (const Mesh& m : meshes)
            Build(m);
        return model;
    }
};

TEST_F(ExchangeDumpTest, IdsRingOrdersAndLoopStartsDoNotShow) {
    const Mesh cube = roundtest::Cube();
    const Mesh moved = roundtest::Moved(cube, znVector(4, 0, 0));
    znModel* a = ModelOf({cube, moved});
    // Other ids: a shell made and deleted first.
    znModel* b = ModelOf({cube});
    InStep([&] { zn_World->Euler()->KillShell(b->FirstShell()); });
    Build(Shuffled(moved));
    Build(Shuffled(cube));
    EXPECT_EQ(exchange::Dump(*a), exchange::Dump(*b));
    EXPECT_EQ(exchange::Dump(*a).find("id"), std::string::npos);
}

TEST_F(ExchangeDumpTest, WhatAFileCarriesShows) {
    const Mesh cube = roundtest::Cube();
    Mesh moved = cube;
    moved.points[0] = znVector(-1, -1, -1.5);
    znModel* a = ModelOf({cube});
    const std::string plain = exchange::Dump(*a);
    EXPECT_NE(exchange::Dump(*ModelOf({moved})), plain);

    zn_World->Euler()->SetCurrentModel(a);
    znShell* shell = a->FirstShell();
    InStep([&] { Scene()->SetCreaseAngle(shell, 0.5); });
    const std::string creased = exchange::Dump(*a);
    EXPECT_NE(creased, plain);
    InStep([&] { Scene()->SetUserID(shell, "cube"); });
    EXPECT_NE(exchange::Dump(*a), creased);
    a->SetScale(2.0);
    EXPECT_NE(exchange::Dump(*a).find("scale 2\n"), std::string::npos);
}

TEST_F(ExchangeDumpTest, GroupsShowAsTreesWithSharedGroupsUnderEveryParent) {
    znModel* model = ModelOf({roundtest::Cube()});
    znShell* shell = model->FirstShell();
    InStep([&] {
        znGrpOp& groups = *zn_World->GroupOps();
        znGroup* p1 = groups.CreateGroup();
        znGroup* p2 = groups.CreateGroup();
        znGroup* shared = groups.CreateGroup();
        groups.AddShell(shared, shell);
        groups.AddGroup(p1, shared);
        groups.AddGroup(p2, shared);
        znMatrix m;
        m.Element(3, 0) = 1.0;
        groups.TransformGroup(p2, m);
    });
    const std::string dump = exchange::Dump(*model);
    EXPECT_NE(dump.find("group\n  group\n    shell #0\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("group transform [1 0 0 0 0 1 0 0 0 0 1 0 1 0 0 1 kind 0]\n  group\n"
                        "    shell #0\n"),
              std::string::npos)
        << dump;
}

TEST_F(ExchangeDumpTest, TheGridHidesWhatASinglePrecisionFileRounds) {
    Mesh a = roundtest::Cube();
    Mesh b = a;
    a.points[0] = znVector(0.1234567, -1, -1);
    b.points[0] = znVector(0.1234571, -1, -1);
    znModel* first = ModelOf({a});
    znModel* second = ModelOf({b});
    EXPECT_EQ(exchange::Dump(*first, exchange::SinglePrecision()),
              exchange::Dump(*second, exchange::SinglePrecision()));
    EXPECT_NE(exchange::Dump(*first, exchange::DoublePrecision()),
              exchange::Dump(*second, exchange::DoublePrecision()));
}

// Values kept by the scene attributes' own types show, not only that they are there; and
// the bytes of embedded images and link strings show beyond a zero.
TEST_F(ExchangeDumpTest, SceneValuesShowInFull) {
    znModel* model = ModelOf({roundtest::Cube()});
    znShell* shell = model->FirstShell();
    auto changed = [&](const std::function<void()>& change) {
        const std::string before = exchange::Dump(*model);
        change();
        return exchange::Dump(*model) != before;
    };
    InStep([&] { Scene()->SetLinkIndex(shell, 1); });
    EXPECT_TRUE(changed([&] { InStep([&] { Scene()->SetLinkIndex(shell, 2); }); }));
    InStep([&] { Scene()->SetCreaseAngle(shell, 0.5); });
    EXPECT_TRUE(changed([&] { InStep([&] { Scene()->SetCreaseAngle(shell, 0.25); }); }));
    InStep([&] { Scene()->SetUserID(shell, "a"); });
    EXPECT_TRUE(changed([&] { InStep([&] { Scene()->SetUserID(shell, "b"); }); }));

    const unsigned char image[] = {1, 0, 2};
    const unsigned char other[] = {1, 0, 3};
    Scene()->SetTexture(model, znTexture("t", 3, 0, image, 3, 1.0), 0);
    EXPECT_TRUE(changed([&] { Scene()->SetTexture(model, znTexture("t", 3, 0, other, 3, 1.0), 1); }));
    Scene()->SetLink(model, znXmlLink("l", 0, nullptr, image, 0, 3), 0);
    EXPECT_TRUE(changed([&] { Scene()->SetLink(model, znXmlLink("l", 0, nullptr, other, 0, 3), 1); }));
}

// A Bezier edge shows by its shape: stored the other way round it dumps the same, moved
// it does not; within the grid two shells differ by their geometry distance.
TEST_F(ExchangeDumpTest, BezierEdgesShowByTheirShape) {
    znModel* model = ModelOf({roundtest::Cube()});
    znShell* shell = model->FirstShell();
    znEdge* edge = shell->EdgeRing();
    const znVector s = edge->FirstHalfEdge()->Vertex()->Position();
    const znVector e = edge->SecondHalfEdge()->Vertex()->Position();
    const znVector up(0.125, 0.25, 0.5);
    const znVector controls[4] = {s, s + up, e + up, e};
    const znVector backwards[4] = {e, e + up, s + up, s};
    const auto tie = [&](const znVector* points, bool reversed) {
        znCurve curve;
        curve.SetBezier(points, model->Tolerance());
        if (reversed) curve = curve.ReversedCopy();
        InStep([&] { zn_World->Euler()->TieCurve(edge, &curve); });
    };
    InStep([&] { zn_World->Euler()->SetShellShape(shell, -1, 2); });
    tie(controls, false);
    const std::string bezier = exchange::Dump(*model);
    EXPECT_NE(bezier.find(" bezier "), std::string::npos) << bezier;
    tie(backwards, true);
    EXPECT_EQ(exchange::Dump(*model), bezier);

    znModel* other = ModelOf({roundtest::Cube()});
    znShell* moved = other->FirstShell();
    edge = moved->EdgeRing();
    InStep([&] { zn_World->Euler()->SetShellShape(moved, -1, 2); });
    const znVector higher[4] = {s, s + up * 2.0, e + up, e};
    tie(higher, false);
    EXPECT_NE(exchange::Dump(*other), bezier);
    EXPECT_NEAR(exchange::GeometryDistance(*shell, *moved), up.Length(), 1e-12);
}

}  // namespace

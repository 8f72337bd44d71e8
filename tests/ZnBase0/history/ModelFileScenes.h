// Models for the native model file tests: a fixture whose world knows the attribute types
// the models use, the contents a file must carry, and a history of three steps.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../topology/GeomKit.h"
#include "EulerSteps.h"
#include "HoledCube.h"
#include "RealWorld.h"
#include "TopologyWorld.h"
#include "znAtValues.h"
#include "znBasic0.h"
#include "znEdge.h"
#include "znEuler0.h"
#include "znFace.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace filescenes {

inline znAtDataPtr IntValue(const char* name, int value) {
    znAtDataPtr v(new znAtInt(name));
    v->SetValues(&value, 1);
    return v;
}

inline znAtDataPtr RealValue(const char* name, double value) {
    znAtDataPtr v(new znAtReal(name));
    v->SetValues(&value, 1);
    return v;
}

// Models and scratch files made by a test go at tear-down.
class ModelFileTest : public RealWorldTest {
  protected:
    void SetUp() override {
        RealWorldTest::SetUp();
        // One type per recorded class and value class; '#' ones travel as REGATTR records.
        zn_World->RegisterAttrType(znAtDataPtr(new znAtInt("F@Name")).Get());
        zn_World->RegisterAttrType(znAtDataPtr(new znAtInt("V$Colour")).Get());
        zn_World->RegisterAttrType(znAtDataPtr(new znAtInt("H@Side")).Get());
        zn_World->RegisterAttrType(znAtDataPtr(new znAtInt("E$Weight")).Get());
        zn_World->RegisterAttrType(znAtDataPtr(new znAtInt("M$Name")).Get());
        zn_World->RegisterAttrType(znAtDataPtr(new znAtInt("S$Name")).Get());
        zn_World->RegisterAttrType(znAtDataPtr(new znAtReal("F#Note")).Get());
        zn_World->RegisterAttrType(znAtDataPtr(new znAtInt("G$Name")).Get());
    }
    void TearDown() override {
        for (znModel* m : made_)
            topo::Basic0().DeleteModel(m);
        zn_World->SetCurrentModel(model_);
        for (const std::string& p : paths_)
            std::remove(p.c_str());
        RealWorldTest::TearDown();
    }

    std::string NewPath() {
        std::string path = "/tmp/h15c_roundtrip_" + std::to_string(getpid()) + "_" +
                           std::to_string(paths_.size()) + ".dmd";
        paths_.push_back(path);
        return path;
    }

    // A model of the kernel's own, current, deleted at tear-down.
    znModel* NewModel(int history) {
        znModel* m = topo::Basic0().CreateModel(history);
        made_.push_back(m);
        topo::Basic0().SetCurrentModel(m);
        return m;
    }

    std::vector<znModel*> made_;
    std::vector<std::string> paths_;
};

struct Scene {
    const char* what;
    std::function<void(znModel*)> build;
};

inline znMatrix Placement(double x) {
    znMatrix m;
    m.Rotate(znVector(0, 0, 1), 0.5);
    m.Translate(znVector(x, 2, 3));
    return m;
}

inline void NestedGroups(znModel* m) {
    const topo::Cube c = topo::MakeCube(m);
    const topo::HoledCube h = topo::MakeHoledCube(m);
    znGroup* outer = topo::Basic0().Gengrp(m);
    znGroup* inner = topo::Basic0().Gengrp(m);
    znGroup* side = topo::Basic0().Gengrp(m);
    topo::Basic0().Addgrp(outer, inner);
    topo::Basic0().Addgrp(outer, side);
    topo::Basic0().Addshl(inner, c.shell);
    topo::Basic0().Addshl(side, h.shell);
    topo::Basic0().Trsgrp(inner, Placement(1));
    topo::Basic0().Trsgrp(outer, Placement(-4));
    topo::Basic0().Setat(inner, IntValue("G$Name", 3).Get());
}

inline void Geometry(znModel* m) {
    const topo::HoledCube h = topo::MakeHoledCube(m);
    topo::Basic0().Mpt(geomtest::NewPoint(true, 4.0), m);
    znPoint* shared = geomtest::NewPoint(true, 5.0);
    znPoint* sharing = geomtest::NewPoint(false);
    topo::Basic0().Mpt(shared, m);
    topo::Basic0().Mpt(sharing, m);
    topo::Basic0().Cpt(shared, sharing);

    znCurve* a = geomtest::NewCurve(true);
    znCurve* b = geomtest::NewCurve(false);
    topo::Basic0().Mcv(a, m);
    topo::Basic0().Mcv(b, m);
    topo::Basic0().Mrkcd(a);
    topo::Basic0().Ccv(a, b, 1);  // reversed
    const std::vector<znEdge*> edges = topo::EdgesOf(h.shell);
    topo::Basic0().Tcv3(edges[0], a);
    topo::Basic0().Tcv3(edges[1], b);

    // Unowned surface data is of the free-form class, which only the free-form surfaces'
    // library reads back; this world has the level-0 library alone, so the surfaces here
    // carry no data.
    znSurface* s = geomtest::NewSurface(false);
    znSurface* t = geomtest::NewSurface(false);
    znSurface* free = geomtest::NewSurface(false);
    topo::Basic0().Msf(s, m);
    topo::Basic0().Msf(t, m);
    topo::Basic0().Msf(free, m);
    topo::Basic0().Tsf3(h.top, s);
    topo::Basic0().Tsf3(h.bottom, t);
}

// What the Euler operators give every shell they shape, for a shell built raw: a point at
// each vertex and a straight curve on each edge. A read refuses a shaped shell without.
inline void GiveGeometry(znShell* shell) {
    int i = 0;
    for (znVertex* v : topo::VerticesOf(shell)) {
        ++i;
        const znPoint p(new znPtData(znVector(i % 2, (i / 2) % 2, i / 4)), 0.0);
        topo::Basic0().Tpt3(v, znEuler0::NewPointLike(&p));
    }
    for (znEdge* e : topo::EdgesOf(shell))
        topo::Basic0().Tcv3(e, znEuler0::NewCurveLike(nullptr));
}

inline void Attributes(znModel* m) {
    const topo::HoledCube h = topo::MakeHoledCube(m);
    topo::Basic0().Setat(m, IntValue("M$Name", 1).Get());
    topo::Basic0().Setat(h.shell, IntValue("S$Name", 2).Get());
    topo::Basic0().Setat(h.top, IntValue("F@Name", 3).Get());
    topo::Basic0().Setat(h.bottom, RealValue("F#Note", 0.25).Get());
    for (znVertex* v : topo::VerticesOf(h.shell))
        topo::Basic0().Setat(v, IntValue("V$Colour", v->Id()).Get());
    for (znEdge* e : topo::EdgesOf(h.shell))
        topo::Basic0().Setat(e->SecondHalfEdge(), IntValue("H@Side", e->Id()).Get());
    topo::Basic0().Setat(topo::EdgesOf(h.shell)[5], IntValue("E$Weight", 5).Get());
}

inline const std::vector<Scene>& Scenes() {
    static const std::vector<Scene> scenes = {
        {"an empty model", [](znModel*) {}},
        {"a cube", [](znModel* m) { topo::MakeCube(m); }},
        {"two shells, one with a hole through it",
         [](znModel* m) {
             topo::MakeCube(m);
             topo::MakeHoledCube(m);
         }},
        {"nested groups with matrices", NestedGroups},
        {"free, shared and reversed geometry", Geometry},
        {"attributes of every recorded class", Attributes},
        {"a tolerance and a scale",
         [](znModel* m) {
             m->SetTolerance(2.5e-4);
             m->SetScale(2.0);
             topo::MakeHoledCube(m);
         }},
    };
    return scenes;
}

// Three steps: a cube, a shell with a hole, then a group holding the first shell, which
// gets a name.
inline void BuildSteps(znModel* m) {
    const std::vector<std::function<void()>> steps = {
        [&] { topo::MakeCube(m); },
        [&] { topo::MakeHoledCube(m); },
        [&] {
            znGroup* g = topo::Basic0().Gengrp(m);
            topo::Basic0().Addshl(g, m->FirstShell());
            topo::Basic0().Setat(m->FirstShell(), IntValue("S$Name", 9).Get());
        },
    };
    for (const auto& step : steps) {
        topo::OpenStep(m);
        step();
        topo::CloseStep(m);
    }
}

}  // namespace filescenes

// A world whose point and curve libraries are the level-0 ones (the other groups are the
// stand-ins of FakeModules), with one current model, and a hand-built edge with an owned
// curve between two vertices whose points are real.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeModules.h"
#include "TopologyBuilder.h"
#include "znCurve.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znWorld.h"

namespace geomtest {

class Libraries : public fakes::LibraryProvider {
  public:
    znPtLib* PointLibrary(int l) override { return zn_LibProvider0->PointLibrary(l); }
    znCvLib* CurveLibrary(int l) override { return zn_LibProvider0->CurveLibrary(l); }
};

class LibWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(znWorld::Open(nullptr), 0);
        ASSERT_EQ(zn_World->InstallLibraryProvider(&libs_), 1);
        model_ = new znModel(zn_World);
        zn_World->SetCurrentModel(model_);
    }
    void TearDown() override {
        owned_.clear();
        build_.reset();
        zn_World->SetCurrentModel(nullptr);
        delete model_;
        znWorld::Release();
    }

    // Keeps an element of the test until the fixture ends, before the topology goes.
    template <class T>
    T* Keep(T* elem) {
        owned_.emplace_back(elem);
        return elem;
    }

    // An edge from a to b of a two-sided triangle in a new shell, whose vertices carry registered
    // points tied to them, and an owned registered curve tied to the edge.
    znCurve* OwnedEdgeCurve(const znVector& a, const znVector& b) {
        build_ = std::make_unique<topo::TopologyBuilder>(model_);
        znShell* shell = build_->Shell();
        const std::vector<znVector> at = {a, b, znVector(0, 0, 9)};
        const std::vector<znVertex*> vs = build_->Vertices(shell, at);
        build_->Face(shell, vs);
        build_->Face(shell, {vs[0], vs[2], vs[1]});
        edge_ = build_->EdgeBetween(vs[0], vs[1]);
        // The edge's first half-edge starts at a.
        if (edge_->FirstHalfEdge()->Vertex() != vs[0]) {
            edge_->SetHalfEdges(edge_->SecondHalfEdge(), edge_->FirstHalfEdge());
        }
        auto* c = Keep(new znCurve);
        c->OrFlags(znGeomElem::kOwned);
        c->SetId(model_->NextId(ZN_KIND_CURVE));
        c->AttachToOwner(model_);
        c->SetLink(edge_);
        edge_->SetCurve(c);
        return c;
    }

    Libraries libs_;
    znModel* model_ = nullptr;
    std::unique_ptr<topo::TopologyBuilder> build_;
    znEdge* edge_ = nullptr;
    std::vector<std::unique_ptr<znElem>> owned_;
};

}  // namespace geomtest

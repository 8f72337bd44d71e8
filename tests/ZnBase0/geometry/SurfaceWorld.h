// A world whose point, curve and surface libraries are the level-0 ones (the cross library
// too once the provider has one; the other groups are the stand-ins of FakeModules), with
// one current model, and faces built by hand whose edges carry registered curves and whose
// surface is a registered owned surface, as the topology ties them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeModules.h"
#include "TopologyBuilder.h"
#include "znCurve.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znSurface.h"
#include "znWorld.h"

namespace geomtest {

class SurfaceLibraries : public fakes::LibraryProvider {
  public:
    znPtLib* PointLibrary(int l) override { return zn_LibProvider0->PointLibrary(l); }
    znCvLib* CurveLibrary(int l) override { return zn_LibProvider0->CurveLibrary(l); }
    znSfLib* SurfaceLibrary(int l) override { return zn_LibProvider0->SurfaceLibrary(l); }
    znCross* CrossLibrary(int l) override {
        znCross* cross = zn_LibProvider0->CrossLibrary(l);
        return cross != nullptr ? cross : fakes::LibraryProvider::CrossLibrary(l);
    }
};

class SurfaceWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(znWorld::Open(nullptr), 0);
        ASSERT_EQ(zn_World->InstallLibraryProvider(&libs_), 1);
        model_ = new znModel(zn_World);
        zn_World->SetCurrentModel(model_);
        build_ = std::make_unique<topo::TopologyBuilder>(model_);
    }
    void TearDown() override {
        // Geometry goes before the topology that holds it.
        owned_.clear();
        build_.reset();
        zn_World->SetCurrentModel(nullptr);
        delete model_;
        znWorld::Release();
    }

    template <class T>
    T* Keep(T* elem) {
        owned_.emplace_back(elem);
        return elem;
    }

    // A new shell whose surface-shape element has that kind.
    znShell* NewShell(int kind) {
        znShell* shell = build_->Shell();
        build_->Ss(shell, kind);
        return shell;
    }

    // Registers the curve, ties it to the edge and gives the edge to it.
    znCurve* TieCurve(znEdge* edge, znCurve* curve) {
        Keep(curve);
        curve->SetId(model_->NextId(ZN_KIND_CURVE));
        curve->AttachToOwner(model_);
        curve->SetLink(edge);
        edge->SetCurve(curve);
        return curve;
    }

    // Every edge of the loop without curve gets an owned curve (its straight line).
    void TieOwnedCurves(const znLoop* loop) {
        const znHalfEdge* first = loop->FirstHalfEdge();
        for (const znHalfEdge* h = first; h != nullptr;) {
            znEdge* e = h->Edge();
            if (e != nullptr && e->Curve() == nullptr) {
                auto* c = new znCurve;
                c->OrFlags(znGeomElem::kOwned);
                TieCurve(e, c);
            }
            h = h->Next();
            if (h == first) break;
        }
    }

    // An owned registered surface tied to the face.
    znSurface* TieOwnedSurface(znFace* face) {
        auto* s = Keep(new znSurface);
        s->OrFlags(znGeomElem::kOwned);
        s->SetId(model_->NextId(ZN_KIND_SURFACE));
        s->AttachToOwner(model_);
        s->SetLink(face);
        face->SetSurface(s);
        return s;
    }

    // A face of the shell through the positions, with owned curves and an owned surface.
    // With closed set a back face without surface runs the other way, so that every edge
    // has both half-edges (which the lines of owned curves need); the face is made last and
    // so heads the shell's face ring.
    znFace* FaceThrough(znShell* shell, const std::vector<znVector>& at, bool closed = true) {
        const std::vector<znVertex*> vs = build_->Vertices(shell, at);
        if (closed) build_->Face(shell, {vs.rbegin(), vs.rend()});
        znFace* face = build_->Face(shell, vs);
        TieOwnedCurves(face->OuterLoop());
        TieOwnedSurface(face);
        return face;
    }

    // A face made of one edge closed on itself at the vertex: the face's half-edge runs
    // along the edge, its mate lies in no face.
    znFace* OneEdgeFace(znShell* shell, const znVector& at) {
        znVertex* v = build_->Vertex(shell, at);
        znFace* face = build_->Face(shell);
        auto* loop = Keep(new znLoop(face));
        face->SetOuterLoop(loop);
        auto* edge = Keep(new znEdge(shell));
        auto* he = Keep(new znHalfEdge);
        auto* mate = Keep(new znHalfEdge);
        for (znHalfEdge* h : {he, mate}) {
            h->SetVertex(v);
            h->SetEdge(edge);
            h->SetNext(h);
            h->SetPrev(h);
        }
        he->SetLoop(loop);
        loop->SetFirstHalfEdge(he);
        v->SetHalfEdge(he);
        edge->SetHalfEdges(he, mate);
        TieOwnedCurves(loop);
        TieOwnedSurface(face);
        return face;
    }

    // A hole of the face through the positions, its edges with owned curves; a plug face
    // of the same shell holds their other half-edges.
    znLoop* HoleThrough(znFace* face, const std::vector<znVector>& at) {
        const std::vector<znVertex*> vs = build_->Vertices(face->Shell(), at);
        znLoop* loop = build_->Loop(face, vs);
        build_->Face(face->Shell(), {vs.rbegin(), vs.rend()});
        TieOwnedCurves(loop);
        return loop;
    }

    SurfaceLibraries libs_;
    znModel* model_ = nullptr;
    std::unique_ptr<topo::TopologyBuilder> build_;
    std::vector<std::unique_ptr<znElem>> owned_;
};

}  // namespace geomtest

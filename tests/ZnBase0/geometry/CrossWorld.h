// A test world whose point, curve and cross libraries are the level-0 ones, with helpers
// that tie real geometry to hand-built topology: owned curves on edges, a plane surface
// on a face.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "GeomLibWorld.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLibProvider0.h"
#include "znLoop.h"
#include "znSfPlane.h"
#include "znSurface.h"

namespace geomtest {

class CrossLibraries : public Libraries {
  public:
    znCross* CrossLibrary(int l) override { return zn_LibProvider0->CrossLibrary(l); }
};

class CrossWorld : public LibWorld {
  protected:
    void SetUp() override {
        ASSERT_EQ(znWorld::Open(nullptr), 0);
        ASSERT_EQ(zn_World->InstallLibraryProvider(&crossLibs_), 1);
        model_ = new znModel(zn_World);
        zn_World->SetCurrentModel(model_);
        build_ = std::make_unique<topo::TopologyBuilder>(model_);
    }

    // Registers a curve of the model and ties it to the edge.
    znCurve* TieCurve(znEdge* edge, znCurve* c) {
        Keep(c);
        c->SetId(model_->NextId(ZN_KIND_CURVE));
        c->AttachToOwner(model_);
        c->SetLink(edge);
        edge->SetCurve(c);
        return c;
    }

    // Every edge of the face's loops without a curve gets an owned curve.
    void OwnedCurves(znFace* face) {
        for (znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
            znHalfEdge* he = loop->FirstHalfEdge();
            do {
                if (he->Edge() != nullptr && he->Edge()->Curve() == nullptr) {
                    auto* c = new znCurve;
                    c->OrFlags(znGeomElem::kOwned);
                    TieCurve(he->Edge(), c);
                }
                he = he->Next();
            } while (he != loop->FirstHalfEdge());
        }
    }

    // A registered surface on the plane z = 0 whose unit square of parameters spans
    // [x0, x1] x [y0, y1], tied to the face.
    znSurface* PlaneOnFace(znFace* face, double x0, double y0, double x1, double y1) {
        auto* plane = new znSfPlane;
        plane->Init(1.0, 1.0, znVector(), znVector(1, 0, 0), znVector(0, 1, 0), znVector(0, 0, 1),
                    x0, y0, x1, y1);
        auto* s = Keep(new znSurface(plane));
        s->SetId(model_->NextId(ZN_KIND_SURFACE));
        s->AttachToOwner(model_);
        s->SetLink(face);
        face->SetSurface(s);
        return s;
    }

    CrossLibraries crossLibs_;
};

}  // namespace geomtest

// Element scene attributes on real shells: a world with the scene-attribute module, polygon
// mesh shells (faces with surfaces) built before the model gets its history, and pictures
// of the corner coordinates by face and vertex, never by half-edge.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RoundFixture.h"
#include "ShapeKit.h"
#include "znAtSceneElem.h"
#include "znSceneAttrModule.h"

namespace elemkit {

// The corner's coordinate as text, "-" without one.
inline std::string CoordText(const znHalfEdge* h) {
    const znAtDataPtr v = h->GetAttr("H@TxtCrd");
    if (!v) return "-";
    const auto* c = static_cast<const znVector*>(v->Data());
    std::ostringstream out;
    out << (*c)[0] << "," << (*c)[1] << "," << (*c)[2];
    return out.str();
}

class ElemTest : public shapetest::EulerTest {
  protected:
    void SetUp() override {
        EulerTest::SetUp();
        module_ = dynamic_cast<znSceneAttrModule*>(zn_World->Module(0));
        ASSERT_NE(module_, nullptr);
    }

    // One polygon-mesh shell of the mesh; before StartRecording.
    znShell* Build(const roundtest::Mesh& m) {
        znArray<znPoint*> points;
        const znArray<znSs*> made = E().BuildFromPolygonSet(roundtest::PolygonSet(m), 0, &points);
        EXPECT_EQ(made.Size(), 1);
        return made.Size() == 1 ? made[0]->Shell() : nullptr;
    }

    // A coordinate of its own on every corner: (vertex id, face id, 0), all final.
    void TextureCorners(znShell* shell) {
        for (znFace* f : topo::FacesOf(shell)) {
            for (znLoop* l : topo::LoopsOf(f)) {
                for (znHalfEdge* h : topo::HalfEdgesOf(l))
                    module_->SetTexCoord(h, znVector(h->Vertex()->Id(), f->Id(), 0));
            }
        }
    }

    // The coordinates of the face's corners at the vertex, in loop order.
    static std::vector<std::string> At(const znFace* f, const znVertex* v) {
        std::vector<std::string> out;
        for (znLoop* l : topo::LoopsOf(f)) {
            for (znHalfEdge* h : topo::HalfEdgesOf(l)) {
                if (h->Vertex() == v) out.push_back(CoordText(h));
            }
        }
        return out;
    }

    // Undo of the open step, then redo, give back the model before and after it (a redo
    // may leave the id counters further on).
    void ExpectReplays(const std::string& before) {
        const std::string after = Structure();
        topo::CloseStep(model_);
        topo::UndoStep(model_);
        EXPECT_EQ(Dump(), before);
        topo::RedoStep(model_);
        EXPECT_EQ(Structure(), after);
    }

    znSceneAttrModule* module_ = nullptr;
};

}  // namespace elemkit

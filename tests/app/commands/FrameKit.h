// Finding the faces, edges and vertices of built shells by their geometry, and comparing
// vectors and frames, for the frame, alignment and prism tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "CommandKit.h"
#include "EulerSteps.h"
#include "znBound.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znMatrix.h"
#include "znShell.h"
#include "znVertex.h"

namespace framekit {

inline bool Near(const znVector& a, const znVector& b, double tol = 1e-9) {
    return (a - b).Length() <= tol;
}

inline ::testing::AssertionResult NearVector(const znVector& got, const znVector& want) {
    if (Near(got, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << got[0] << ", " << got[1] << ", " << got[2] << ") is not (" << want[0] << ", "
           << want[1] << ", " << want[2] << ")";
}

// The unit normal of the face's outer boundary.
inline znVector NormalOf(const znFace* face) {
    znVector n;
    face->GetPolygons(1, 0)[0].AreaNormal(n);
    return n;
}

inline znVector CentroidOf(const znFace* face) {
    znVector c;
    face->GetPolygons(1, 0)[0].VertexCentroid(c);
    return c;
}

inline znFace* FaceFacing(const znShell* shell, const znVector& normal) {
    for (znFace* f : topo::FacesOf(shell)) {
        if (f->Surface() != nullptr && Near(NormalOf(f), normal)) return f;
    }
    ADD_FAILURE() << "no face with that normal";
    return nullptr;
}

inline znEdge* EdgeJoining(const znShell* shell, const znVector& a, const znVector& b) {
    for (znEdge* e : topo::EdgesOf(shell)) {
        const znVector p = e->FirstHalfEdge()->Vertex()->Position();
        const znVector q = e->SecondHalfEdge()->Vertex()->Position();
        if ((Near(p, a) && Near(q, b)) || (Near(p, b) && Near(q, a))) return e;
    }
    ADD_FAILURE() << "no edge there";
    return nullptr;
}

inline znVertex* VertexAt(const znShell* shell, const znVector& p) {
    for (znVertex* v : topo::VerticesOf(shell)) {
        if (Near(v->Position(), p)) return v;
    }
    ADD_FAILURE() << "no vertex there";
    return nullptr;
}

inline std::vector<znVector> PositionsOf(const znShell* shell) {
    std::vector<znVector> out;
    for (const znVertex* v : topo::VerticesOf(shell))
        out.push_back(v->Position());
    return out;
}

// The rows of a frame: x, y, z axes and origin.
struct Rows {
    znVector x, y, z, origin;
};

inline Rows RowsOf(const znMatrix& m) {
    Rows r;
    m.GetFrame(r.x, r.y, r.z, r.origin);
    return r;
}

}  // namespace framekit

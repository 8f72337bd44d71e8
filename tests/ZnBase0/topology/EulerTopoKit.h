// The Euler operators in tests: a world with the level-0 libraries (real cross tests for
// coinciding points and points on curves), the raw topology, history and Euler modules,
// shells dressed with the geometry and shape elements the operators expect, and the check
// that a refused request leaves the model and its history untouched.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "EulerSteps.h"
#include "Invariants.h"
#include "ShapeKit.h"
#include "znBasic.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler0.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLibProvider0.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"

namespace eulertopo {

inline znPoint At(double x, double y, double z, double tol = 0.0) {
    znPoint p;
    p.SetPosition(znVector(x, y, z), tol);
    return p;
}

class EulerTopoTest : public shapetest::ShapeTest {
  protected:
    static znEuler0& E() { return *static_cast<znEuler0*>(zn_World->Euler()); }

    // Gives every vertex without a point one at a position of its own, every edge without
    // a curve an owned one, and the shell a surface-shape element, all recorded.
    void Dress(znShell* shell, double dz = 0.0) {
        int i = 0;
        for (znVertex* v : topo::VerticesOf(shell)) {
            ++i;
            if (v->Point() != nullptr) continue;
            const znPoint p = At(i % 2, (i / 2) % 2, (i / 4) + 0.25 * (i / 8) + dz);
            B().Tpt3(v, znEuler0::NewPointLike(&p));
        }
        for (znEdge* e : topo::EdgesOf(shell)) {
            if (e->Curve() == nullptr) B().Tcv3(e, znEuler0::NewCurveLike(nullptr));
        }
        if (shell->Shape() == nullptr) {
            znSs* ss = B().Mss(model_);
            B().Ttyss(ss, 0);
            B().Tss(shell, ss);
        }
    }
    topo::Cube Cube(double dz = 0.0) {
        const topo::Cube c = topo::MakeCube(model_);
        Dress(c.shell, dz);
        return c;
    }

    // Runs the request, which must be refused with that line, and checks that it left the
    // model and the open history step as they were.
    void Refused(const std::string& what, int line, const std::function<void()>& request) {
        SCOPED_TRACE(what);
        const std::string before = Dump();
        const int records = RecordCount();
        try {
            request();
            ADD_FAILURE() << "not refused";
        } catch (const znErrInvEuler& e) {
            EXPECT_STREQ(e.File(), "znEuler0Topo");
            EXPECT_EQ(e.Line(), line);
        } catch (const znError& e) {
            ADD_FAILURE() << "another error at " << e.File() << ":" << e.Line();
        }
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(RecordCount(), records);
    }
    std::string Invariants() const { return topo::CheckInvariants(*model_); }
};

}  // namespace eulertopo

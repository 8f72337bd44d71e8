// The drawing benchmarks' model: a world as start-up builds it and, in a new current model
// with an open step, a polygon torus of around x around quads with its rounded partner;
// and the bare program that draws the same polygons from one display list.
#pragma once

#include <GL/gl.h>

#include "RealWorld.h"
#include "RoundBenchKit.h"
#include "ktScene.h"
#include "znAtValues.h"
#include "znFace.h"
#include "znPolygon.h"
#include "znSurface.h"
#include "znHistory.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"

namespace bench {

struct TorusPair {
    znModel* model = nullptr;
    znSs* control = nullptr;
    znSs* rounded = nullptr;
};

inline void SetPair(znShell* shell, int role, int partner) {
    const std::int32_t values[2] = {role, partner};
    znAtDataPtr value(new znAtInt("S$PairShell"));
    value->SetValues(values, 2);
    shell->SetAttr(value.Get(), 0);
}

inline TorusPair RoundedTorusPair(int around) {
    realworld::Start();
    znAtDataPtr pair(new znAtInt("S$PairShell"));
    zn_World->RegisterAttrType(pair.Get());
    TorusPair t;
    t.model = new znModel(zn_World);
    zn_World->SetCurrentModel(t.model);
    znArray<znPoint*> points;
    const znArray<znSs*> shells =
        zn_World->Basic()->BuildFromPolygonSet(TorusGrid(around, around), 0, &points, t.model);
    znHistory::Create(t.model);
    zn_World->HistoryOps()->Open(t.model, 0);
    znSsOp0& ops = *static_cast<znSsOp0*>(zn_World->SurfaceShapeOps());
    t.control = shells[0];
    t.rounded = ops.CopyShell(t.control);
    ops.RoundShell(t.rounded);
    SetPair(t.control->Shell(), 0, t.rounded->Shell()->Id());
    SetPair(t.rounded->Shell(), 1, t.control->Shell()->Id());
    return t;
}

// The bare program: every face mesh of both shells in one list, a name per control face,
// the control shell's faces with colour and depth writes off as the scene draws them.
inline GLuint BareTorusList(const TorusPair& s, bool compileOnly) {
    const GLuint list = glGenLists(1);
    glNewList(list, compileOnly ? GL_COMPILE : GL_COMPILE_AND_EXECUTE);
    for (znSs* ss : {s.control, s.rounded}) {
        const bool hidden = ss == s.control;
        if (hidden) {
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthMask(GL_FALSE);
        }
        for (const znFace* f = ss->Shell()->FaceRing(); f != nullptr; f = f->Next()) {
            glLoadName(hidden ? static_cast<GLuint>(f->Id()) : 0u);
            znPolygon mesh;
            f->Surface()->FaceMesh(mesh, 1, 1, 1, 4, 0, 0.0);
            const auto& p = mesh.Points();
            const auto& n = mesh.Normals();
            bool open = false;
            for (int k = 0; k < mesh.PointRuns().Size(); ++k) {
                const int i = mesh.PointRuns()[k];
                if (i < 0) {
                    if (open) glEnd();
                    open = false;
                    continue;
                }
                if (!open) glBegin(GL_POLYGON);
                open = true;
                if (i < n.Size()) glNormal3d(n[i][0], n[i][1], n[i][2]);
                glVertex3d(p[i][0], p[i][1], p[i][2]);
            }
            if (open) glEnd();
        }
        if (hidden) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
        }
    }
    glEndList();
    return list;
}

inline void BareFrame(ktScene& scene, GLuint list) {
    scene.SetProjection();
    scene.SetModelView();
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glCallList(list);
    glDisable(GL_LIGHTING);
    glFinish();
}

}  // namespace bench

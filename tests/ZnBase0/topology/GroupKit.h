// Groups in the topology tests: the clean-up of a model's groups, which the model does not
// destroy itself, and the group fixture on the world with the level-0 Euler module.
#pragma once

#include "ShapeKit.h"
#include "znElHash.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znShell.h"
#include "znVector.h"

namespace grouptest {

// Deletes the model's groups without recording anything; its shells leave their groups.
inline void DropGroups(znModel* model) {
    while (znGroup* g = model->FirstGroup()) {
        const znArray<znShell*> shells = g->GetShells();
        for (int i = 0; i < shells.Size(); ++i)
            shells[i]->SetGroup(nullptr);
        g->SetShells(nullptr);
        g->SetChildren(nullptr);
        g->SetParents(nullptr);
        model->ElementTable()->Remove(g);
        delete g;
    }
}

inline znMatrix Moved(double x, double y, double z) {
    znMatrix m;
    m.Translate(znVector(x, y, z));
    return m;
}

inline znMatrix Turned(double angle) {
    znMatrix m;
    m.Rotate(znVector(0, 0, 1), angle);
    m.Translate(znVector(1, 2, 3));
    return m;
}

inline znMatrix Singular() {
    znMatrix m;
    m.Element(2, 2) = 0;
    m.SetFlags(0, m.Kind());
    return m;
}

}  // namespace grouptest

// KWF3 writing: the Shell element, its points and its faces.
#include <xercesc/dom/DOMElement.hpp>

#include "znFileKWF3Write.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znWorld.h"

// Shells are not written yet: no shell makes a Shell element.
int znFileKWF3Write::WriteShell(znShell*, int, xercesc::DOMElement*) {
    return 0;
}

int znFileKWF3Write::IsZentracShell(const znShell* shell) {
    znSs* ss = shell->SurfaceSet();
    if (ss == nullptr || (ss->ShapeKind() != 0 && ss->ShapeKind() != 1)) return 0;
    int present = 0;
    int single = 0;
    zn_World->SurfaceShapeOps()->ReadShellRoundFactor(ss, &present, &single);
    return present != 0 && single != 0 ? 1 : 0;
}

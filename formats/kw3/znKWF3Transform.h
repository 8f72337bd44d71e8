// The matrices of KWF3 transform attributes as the reader makes them: from a scale, a
// rotation and a translation, or from a frame (origin and axes). The reader builds every
// transform through these, and the writer asks them what its text would read back as.
#pragma once

#include "znMatrix.h"
#include "znVector.h"

namespace znKWF3 {

// Frame tolerances of a matrix read: axes this close to an orthonormal frame are made
// exactly one.
constexpr double kFrameTolerance = 0.001;
constexpr double kFrameAngleTolerance = 0.0001;
// The angle tolerance in a double-precision document. Its writer gives a frame, not a
// rotation, only for a matrix whose axes are further from right angles than this, so a
// frame there is a shear to keep (a scale of 1.00001 along a turned axis is one), not a
// rotation six digits have bent.
constexpr double kExactFrameAngleTolerance = 1e-9;

// The matrix of the parts, each null where the element does not have it: points are
// scaled, then turned about the rotation's axis (x, y, z) by its angle (the fourth
// number), then moved. A rotation about an axis no longer than 1e-6, or by 0, turns
// nothing. The matrix carries kind. znErrInvMatrix for a scale of 0.
znMatrix PartsMatrix(const znVector* scale, const double (*rotation)[4],
                     const znVector* translation, int kind);

// The matrix of a frame read in a document of the precision: axes that are unit and at
// right angles within the frame tolerances are made exactly orthonormal, other axes are
// kept as they are. The matrix carries kind. znErrInvMatrix for kept axes that cannot be
// inverted.
znMatrix FrameMatrix(const znVector& origin, const znVector& x, const znVector& y,
                     const znVector& z, bool doublePrecision, int kind);

}  // namespace znKWF3

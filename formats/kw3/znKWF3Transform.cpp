#include "znKWF3Transform.h"

#include <cmath>

namespace {

// A rotation axis no longer than this is no axis.
constexpr double kShortestAxis = 1e-6;

// The unit axis in the direction of v, or the zero vector when v is too short to give one.
znVector UnitAxis(const znVector& v) {
    const double length = std::hypot(v[0], std::hypot(v[1], v[2]));
    if (!(length > kShortestAxis) || !std::isfinite(length)) return znVector();
    return znVector(v[0] / length, v[1] / length, v[2] / length);
}

}  // namespace

namespace znKWF3 {

znMatrix PartsMatrix(const znVector* scale, const double (*rotation)[4],
                     const znVector* translation, int kind) {
    znMatrix matrix;
    matrix.SetKind(kind);
    if (scale != nullptr) matrix.Scale3((*scale)[0], (*scale)[1], (*scale)[2]);
    if (rotation != nullptr) {
        // A rotation about no axis is none: turning the frame about the zero vector would
        // shrink it and still call it rigid.
        const znVector axis = UnitAxis(znVector((*rotation)[0], (*rotation)[1], (*rotation)[2]));
        const double angle = (*rotation)[3];
        if (!axis.IsZero(0.0) && angle != 0.0) matrix.Rotate(axis, angle);
    }
    if (translation != nullptr) matrix.Translate(*translation);
    return matrix;
}

znMatrix FrameMatrix(const znVector& origin, const znVector& x, const znVector& y,
                     const znVector& z, bool doublePrecision, int kind) {
    znMatrix matrix;
    matrix.SetFrame(origin, x, y, z, kFrameTolerance,
                    doublePrecision ? kExactFrameAngleTolerance : kFrameAngleTolerance, kind);
    return matrix;
}

}  // namespace znKWF3

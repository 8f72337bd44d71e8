// The Gregory patch operations whose algorithms live with the projection, the shape tests
// and the tessellation. Until those are linked in, they answer as the surface-data
// interface answers for an operation a class does not provide, so that callers can probe
// for them instead of receiving a wrong result.
#include "znError.h"
#include "znSfGreg3.h"

namespace {

constexpr const char* kUnit = "znSfGreg3";

}  // namespace

int znSfGreg3::ProjectPoint(const znVector&, znVector*, double*, double*, double*, int, double, int,
                            double, double) const {
    throw znErrNoModule(kUnit, 1);
}

void znSfGreg3::TessellateGrid(int, int, int*, int*, znArray<znVector>*, znArray<znVector>*,
                               znArray<znVector>*, double) const {
    throw znErrNoModule(kUnit, 2);
}

znPolygon znSfGreg3::TriangleMesh(int, int, int, double) const {
    throw znErrNoModule(kUnit, 3);
}

int znSfGreg3::Frame(znVector*, znVector*, znVector*, znVector*, double*, double*, double) const {
    throw znErrNoModule(kUnit, 4);
}

int znSfGreg3::EdgeCurve(std::unique_ptr<znCvData>*, znVector*, int*, double) const {
    throw znErrNoModule(kUnit, 5);
}

int znSfGreg3::IsRevolved(int*, znVector*, znVector*, znVector*, znVector*, int*, int*,
                          double) const {
    throw znErrNoModule(kUnit, 6);
}

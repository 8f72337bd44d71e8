// The level-0 surface library: loops of boundary curves filled with Gregory patches.
#include "znError.h"
#include "znSfGreg3.h"
#include "znSfLib0.h"

namespace {

constexpr const char* kUnitPoly = "znSfLib0Poly";
constexpr int kLineNotFourSides = 2481;
constexpr int kLineNotOneLoop = 2510;

constexpr int kCurvedCuts = 6;

// The sampling the fills use to tell straight curves from curved ones; a tolerance of 0
// switches that test off, so patches come out the same whatever the display needs.
constexpr int kFillSampleMode = 1;
constexpr int kFillSampleCount = 4;
constexpr double kFillTolerance = 0.0;

void FillAround(const znBound& loop, znArray<znSurface>& patches) {
    znArray<int> flags;
    znSfLib0::FillNSided(loop, &patches, &flags, nullptr, kFillSampleMode, kFillSampleCount,
                         kFillTolerance);
}

}  // namespace

znArray<znSurface> znSfLib0::FillLoop(const znBound& loop, int fillType) const {
    const znSfLoopEntry entry(loop);
    SetCurveAttributes(loop);
    znArray<znSurface> patches;
    switch (fillType) {
        case 4: {
            if (loop.Count(0) != 4 || HasJunctionVectors(loop) != 0) {
                throw znErrNoIntpl(kUnitPoly, kLineNotFourSides);
            }
            znSurface patch;
            znSfGreg3::FromBound4(patch, loop);
            patches.Append(patch);
            return patches;
        }
        case 5:
            FillAround(loop, patches);
            return patches;
        default: {
            // The pieces read the attributes just set on the loop: their curves share them.
            const znArray<znBound> pieces = SplitLoop(loop, kCurvedCuts);
            for (std::int32_t i = 0; i < pieces.Size(); ++i)
                FillAround(pieces[i], patches);
            return patches;
        }
    }
}

znArray<znSurface> znSfLib0::FillSingleLoop(const znArray<znBound>& bounds, int fillType) const {
    if (bounds.Size() != 1) throw znErrNoIntpl(kUnitPoly, kLineNotOneLoop);
    return FillLoop(bounds[0], fillType);
}

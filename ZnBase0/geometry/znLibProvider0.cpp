#include "znLibProvider0.h"

#include <new>

#include "znBasic0.h"
#include "znCross0.h"
#include "znCvLib0.h"
#include "znEuler0.h"
#include "znPtLib0.h"
#include "znSfLib0.h"

namespace {

znLibProvider0 theProvider;

}  // namespace

znModuleIf* const zn_LibProvider0 = &theProvider;

znPtLib* znLibProvider0::PointLibrary(int level) {
    return level == 0 ? new (std::nothrow) znPtLib0 : nullptr;
}

znCvLib* znLibProvider0::CurveLibrary(int level) {
    return level == 0 ? new (std::nothrow) znCvLib0 : nullptr;
}

znSfLib* znLibProvider0::SurfaceLibrary(int level) {
    return level == 0 ? new (std::nothrow) znSfLib0 : nullptr;
}

znCross* znLibProvider0::CrossLibrary(int level) {
    return level == 0 ? new (std::nothrow) znCross0 : nullptr;
}

znBasic* znLibProvider0::BasicModule(int level) {
    // The nothrow form frees the storage itself when the constructor throws.
    return level == 0 ? new (std::nothrow) znBasic0 : nullptr;
}

znEuler* znNewEuler0(int level) {
    return level == 0 ? new (std::nothrow) znEuler0 : nullptr;
}

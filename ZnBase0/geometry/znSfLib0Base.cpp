// The level-0 surface library: records, planes and Gregory patches.
#include "znSfLib0.h"

#include <cstdint>

#include "znError.h"
#include "znGeomRecord.h"
#include "znSfGreg3.h"
#include "znSfPlane.h"

namespace {

constexpr const char* kUnit = "znSfLib0Base";
constexpr int kLineBadTag = 55;
constexpr int kLineNoDataClass = 93;

}  // namespace

znSurface znSfLib0::ReadRecord(int text, const char* buf, int len, int& used) const {
    used = 0;
    zn_geom::RecordReader in(text, buf, len);
    if (!in.Tag("surface", kUnit, kLineBadTag)) return znSurface();
    std::int32_t flags[2] = {};
    std::int32_t dataClass = 0;
    if (!in.Field(znStr::kInt, 2, flags) || !in.Field(znStr::kInt, 1, &dataClass)) {
        return znSurface();
    }
    const int headerBytes = in.Used();
    if (dataClass == 0) {
        znSurface header;
        if (flags[0] != 0) header.OrFlags(znGeomElem::kOwned);
        if (flags[1] != 0) header.OrFlags(znGeomElem::kReversed);
        used = headerBytes;
        return header;
    }
    if (headerBytes >= len) return znSurface();
    int dataBytes = 0;
    znSfData* data = nullptr;
    if (dataClass == znSfPlane::kClassCode) {
        data = new znSfPlane(text, buf + headerBytes, len - headerBytes, dataBytes);
    } else if (dataClass == znSfGreg3::kClassCode) {
        data = new znSfGreg3(text, buf + headerBytes, len - headerBytes, dataBytes);
    } else {
        throw znErrNoModule(kUnit, kLineNoDataClass);
    }
    if (dataBytes <= 0) {
        delete data;
        return znSurface();
    }
    used = headerBytes + dataBytes;
    znSurface surface(data);
    if (flags[1] != 0) surface.OrFlags(znGeomElem::kReversed);
    return surface;
}

znSurface znSfLib0::MakePlane(double uFactor, double vFactor, const znVector& origin,
                              const znVector& uAxis, const znVector& vAxis, const znVector& normal,
                              double ua, double va, double ub, double vb) const {
    auto* plane = new znSfPlane;
    plane->Init(uFactor, vFactor, origin, uAxis, vAxis, normal, ua, va, ub, vb);
    return znSurface(plane);
}

znSurface znSfLib0::MakePlaneByNormal(const znVector& origin, const znVector& normal) const {
    return znSurface(new znSfPlane(origin, normal));
}

znSurface znSfLib0::MakeGregory(const znVector* controlPoints, int flag) const {
    ZN_ASSERT(controlPoints != nullptr, "znSfLib0.h", 70);
    return znSurface(new znSfGreg3(controlPoints, flag));
}

#include "znPtLib0.h"

#include <cstdint>

#include "znCurve.h"
#include "znError.h"
#include "znGeomRecord.h"
#include "znPtData.h"
#include "znSfData.h"

namespace {

constexpr const char* kUnit = "znPtLib0";
constexpr int kLineBadTag = 50;
constexpr int kLineNoCurveGeometry = 262;

// New point data for a position in the space type's coordinates.
znPtData* NewData(const znVector& position, int spaceType) {
    return new znPtData(position, spaceType);
}

}  // namespace

znPoint znPtLib0::ReadRecord(int text, const char* buf, int len, int& used) const {
    used = 0;
    zn_geom::RecordReader in(text, buf, len);
    if (!in.Tag("point  ", kUnit, kLineBadTag)) return znPoint();
    double tol = 0.0;
    std::int32_t hasData = 0;
    if (!in.Field(znStr::kDouble, 1, &tol) || !in.Field(znStr::kInt, 1, &hasData)) {
        return znPoint();
    }
    const int headerBytes = in.Used();
    if (hasData == 0) {
        used = headerBytes;
        return znPoint();
    }
    if (headerBytes >= len) return znPoint();
    int dataBytes = 0;
    auto* data = new znPtData(text, buf + headerBytes, len - headerBytes, dataBytes);
    if (dataBytes <= 0) {
        delete data;
        return znPoint();
    }
    used = headerBytes + dataBytes;
    if (data->IsParametric()) return znPoint(data, static_cast<znGeomData*>(nullptr));
    return znPoint(data, tol);
}

znPoint znPtLib0::MakeT(double t, znCvData* base) const {
    return znPoint(NewData(znVector(t, 0.0, 0.0), znGeomData::kSpaceCurve), base);
}

znPoint znPtLib0::MakeUV(double u, double v, znSfData* base) const {
    return znPoint(NewData(znVector(u, v, 0.0), znGeomData::kSpaceSurface), base);
}

znPoint znPtLib0::MakePoint3(double x, double y, double z, double tol) const {
    return znPoint(NewData(znVector(x, y, z), znGeomData::kSpace3D), tol);
}

znPoint znPtLib0::MakeTFromVector(const znVector& t, znCvData* base) const {
    return znPoint(NewData(t, znGeomData::kSpaceCurve), base);
}

znPoint znPtLib0::MakeUVFromVector(const znVector& uv, znSfData* base) const {
    return znPoint(NewData(uv, znGeomData::kSpaceSurface), base);
}

znPoint znPtLib0::MakePoint(const znVector& position, double tol) const {
    return znPoint(NewData(position, znGeomData::kSpace3D), tol);
}

znPoint znPtLib0::PointOnSurface(const znSurface& surface, double u, double v) const {
    return znPoint::OnSurface(surface, u, v);
}

znPoint znPtLib0::PointOnCurve(const znCurve& curve, double t) const {
    // A free copy shares the data of a curve that has its own and holds the current line
    // of an owned one; its data is the base of the image either way.
    znCurve free;
    free = curve;
    if (free.Data() == nullptr) throw znErrInvCurve(kUnit, kLineNoCurveGeometry);
    znVector position;
    free.Evaluate(t, &position, nullptr, nullptr);
    const znPoint point(NewData(position, znGeomData::kSpace3D), curve.Tolerance());
    const znPoint image(NewData(znVector(curve.MapParam(t), 0.0, 0.0), znGeomData::kSpaceCurve),
                        free.Data());
    znPoint result;
    point.CopyInsert(result, image, -1.0, 0);
    return result;
}

#include "znPtData.h"

#include <cmath>

#include "znGeomRecord.h"
#include "znMemory.h"

void* znPtData::operator new(std::size_t size) {
    return znElemLaneAlloc(kElemLanePtData, size);
}
void znPtData::operator delete(void* p, std::size_t size) {
    znElemLaneFree(kElemLanePtData, p, size);
}

namespace {

constexpr const char* kUnit = "znPtData";
constexpr int kLineBadTag = 47;
constexpr int kLineBadSpace = 52;
constexpr int kLineNoBuffer = 113;
constexpr int kRecordBytes = 136;

}  // namespace

znPtData::znPtData(const znVector& position, int spaceType) : pos_(position) {
    SetSpaceType(spaceType);
}

znPtData::znPtData(int text, const char* buf, int len, int& used) {
    used = 0;
    zn_geom::RecordReader in(text, buf, len);
    int spaceType = 0;
    if (!in.Tag("data   ", kUnit, kLineBadTag)) return;
    if (!in.SpaceType(spaceType, kUnit, kLineBadSpace)) return;
    SetSpaceType(spaceType);
    if (!in.Field(znStr::kVector, 1, &pos_)) return;
    used = in.Used();
}

std::unique_ptr<char[]> znPtData::Write(int text, int& length) const {
    length = 0;
    zn_geom::RecordWriter out(text, kRecordBytes, kUnit, kLineNoBuffer);
    out.Sep('\t');
    out.Tag("data   ");
    const std::int32_t spaceType = SpaceType();
    out.Field(znStr::kInt, 1, &spaceType);
    out.Sep('\n');
    out.Field(znStr::kVector, 1, &pos_);
    return out.Take(length);
}

int znPtData::IsOnPlane(const znVector& origin, const znVector& normal, double tol) const {
    return std::fabs((pos_ - origin) * normal) <= TolOr(tol) ? 1 : 0;
}

int znPtData::IsEqual(const znPtData& other, double tol) const {
    if (SpaceType() != other.SpaceType()) return 0;
    return pos_.IsEqual(other.pos_, TolOr(tol));
}

std::unique_ptr<znPtData> znPtData::Clone() const {
    return std::make_unique<znPtData>(pos_, SpaceType());
}

void znPtData::Box(znBox& out, double tol) const {
    out = znBox::FromPoints(pos_, pos_, SpaceType(), TolOr(tol));
}

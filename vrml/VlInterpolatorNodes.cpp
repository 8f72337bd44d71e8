#include "VlInterpolatorNodes.h"

#include <cmath>
#include <cstring>

#include "VlDiagnostics.h"
#include "VlRoute.h"

namespace {

constexpr float kPi = 3.1415927f;
// Turns an angle may take towards the other before the short way is given up: angles that
// far apart are no rotation a file means, and a float that large no longer moves.
constexpr int kMaxTurns = 1 << 20;

float Blend(float a, float b, float w0, float w1, float h) {
    return (a * w0 + b * w1) / h;
}

VlVec3f Blend(const VlVec3f& a, const VlVec3f& b, float w0, float w1, float h) {
    return VlVec3f(Blend(a.x, b.x, w0, w1, h), Blend(a.y, b.y, w0, w1, h),
                   Blend(a.z, b.z, w0, w1, h));
}

VlCol Blend(const VlCol& a, const VlCol& b, float w0, float w1, float h) {
    return VlCol(Blend(a.r, b.r, w0, w1, h), Blend(a.g, b.g, w0, w1, h),
                 Blend(a.b, b.b, w0, w1, h));
}

// Moves the smaller of two angles up by whole turns while they lie more than half a turn
// apart.
void ShortWay(float* a0, float* a1) {
    if (!(std::fabs(*a0 - *a1) > kPi)) return;
    float* low = *a0 < *a1 ? a0 : a1;
    const float high = *a0 < *a1 ? *a1 : *a0;
    for (int turn = 0; turn < kMaxTurns && *low < high && std::fabs(*low - high) > kPi; ++turn) {
        const float moved = *low + 2.0f * kPi;
        if (moved == *low) break;
        *low = moved;
    }
}

}  // namespace

VlInterpolatorBase::VlInterpolatorBase() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterMember("key", &key, 0);
    RegisterMember("keys", &key, 0);
    RegisterEventIn("fraction");
}

int VlInterpolatorBase::FindInterval(const Rules& rules, const char* eventName,
                                     const VlField& field, Interval* interval) const {
    if (GetRouter() == nullptr) return 0;
    if (eventName == nullptr || std::strcmp(eventName, "fraction") != 0) {
        VlReport(VlChannel::kError, rules.header);
        VlReportf(VlChannel::kError, " Unknown Event : %s\n", eventName != nullptr ? eventName : "");
        return 1;
    }
    if (std::strcmp(field.GetClassName(), VlSFFloat::kClassName) != 0) {
        VlReport(VlChannel::kError, rules.header);
        VlReportf(VlChannel::kError, " Fraction must be SFFloat : %s\n", field.GetClassName());
        return 1;
    }
    const float f = static_cast<const VlSFFloat&>(field).GetValue();
    // No interval holds a fraction that is not a number, but its weights are what the
    // division guard refuses: it is refused as they would be.
    if (std::isnan(f)) {
        VlReport(VlChannel::kError, rules.zeroHeader);
        VlReport(VlChannel::kError, "  Divided by Zero\n");
        return 1;
    }
    const std::span<const float> keys = key.Values();
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const float k0 = keys[i];
        const float k1 = keys[i + 1];
        if (!(k0 <= f && f < k1)) continue;
        interval->index = static_cast<int>(i);
        interval->w0 = k1 - f;
        interval->w1 = f - k0;
        interval->h = interval->w0 + interval->w1;
        if (interval->h == 0.0f || std::isnan(interval->h)) {
            VlReport(VlChannel::kError, rules.zeroHeader);
            VlReport(VlChannel::kError, "  Divided by Zero\n");
            return 1;
        }
        return -1;
    }
    if (rules.outOfRange == OutOfRange::kQuiet) return 0;
    VlReport(VlChannel::kError, rules.header);
    VlReportf(VlChannel::kError,
              rules.outOfRange == OutOfRange::kReported
                  ? " Fraction seems be out of range : %f\n"
                  : " Fraction seems to be out of range : %f\n",
              static_cast<double>(f));
    return 1;
}

void VlInterpolatorBase::RegisterKeyValues(VlField& values) {
    RegisterMember("keyValue", &values, 0);
    RegisterMember("values", &values, 0);
    RegisterDone();
}

template <typename Single, typename List>
int VlInterpolatorBase::SendBlend(const Rules& rules, const char* eventName,
                                  const VlField& field, const List& values) {
    Interval at;
    const int begun = Begin(rules, eventName, field, values, true, &at);
    if (begun != -1) return begun;
    const auto i = static_cast<std::size_t>(at.index);
    Single value;
    value.SetValue(Blend(values.Values()[i], values.Values()[i + 1], at.w0, at.w1, at.h));
    return SendValue(value);
}

int VlInterpolatorBase::SendBlendedLists(const Rules& rules, const char* eventName,
                                         const VlField& field, const VlMFVec3f& values) {
    Interval at;
    const int begun = Begin(rules, eventName, field, values, false, &at);
    if (begun != -1) return begun;
    const std::span<const VlVec3f> list = values.Values();
    const std::size_t keys = static_cast<std::size_t>(key.GetCount());
    const std::size_t n = keys > 0 ? list.size() / keys : 0;
    const std::size_t first = static_cast<std::size_t>(at.index) * n;
    VlMFVec3f value;
    value.BeginEdit();
    for (std::size_t j = 0; j < n; ++j)
        value.AddValue(Blend(list[first + j], list[first + n + j], at.w0, at.w1, at.h));
    value.EndEdit();
    return SendValue(value);
}

int VlInterpolatorBase::SendValue(VlField& value) {
    VlRouter* router = GetRouter();
    return router != nullptr ? router->SendEvent(this, "value", value) : 0;
}

VlScalarInterpolator::VlScalarInterpolator() {
    VlClassManager::Register(classInfo_, kClassName, VlInterpolatorBase::ClassInfo());
    RegisterKeyValues(keyValue);
}

int VlScalarInterpolator::ExecSpecialEvent(const char* eventName, VlField& field, VlRouter*) {
    static constexpr Rules kRules = {"VlScalarInterpolator::ExecSpecialEvent()\n",
                                     "VlScalarInterpolator::ExecSpecialEvent()\n",
                                     OutOfRange::kQuiet};
    return SendBlend<VlSFFloat>(kRules, eventName, field, keyValue);
}

VlColorInterpolator::VlColorInterpolator() {
    VlClassManager::Register(classInfo_, kClassName, VlInterpolatorBase::ClassInfo());
    RegisterKeyValues(keyValue);
}

int VlColorInterpolator::ExecSpecialEvent(const char* eventName, VlField& field, VlRouter*) {
    static constexpr Rules kRules = {"VlColorInterpolator::ExecSpecialEvent()\n",
                                     "VlColorInterpolator::ExecSpecialEvent()\n",
                                     OutOfRange::kQuiet};
    return SendBlend<VlSFColor>(kRules, eventName, field, keyValue);
}

VlPositionInterpolator::VlPositionInterpolator() {
    VlClassManager::Register(classInfo_, kClassName, VlInterpolatorBase::ClassInfo());
    RegisterKeyValues(keyValue);
}

int VlPositionInterpolator::ExecSpecialEvent(const char* eventName, VlField& field, VlRouter*) {
    static constexpr Rules kRules = {"VlPositionInterpolator::ExecSpecialEvent()\n",
                                     "VlPositionInterpolator::ExecSpecialEvent()\n",
                                     OutOfRange::kQuiet};
    return SendBlend<VlSFVec3f>(kRules, eventName, field, keyValue);
}

VlOrientationInterpolator::VlOrientationInterpolator() {
    VlClassManager::Register(classInfo_, kClassName, VlInterpolatorBase::ClassInfo());
    RegisterKeyValues(keyValue);
}

int VlOrientationInterpolator::ExecSpecialEvent(const char* eventName, VlField& field,
                                                VlRouter*) {
    static constexpr Rules kRules = {"VlOrientationInterpolator::ExecSpecialEvent()\n",
                                     "VlOrientationInterpolator::ExecSpecialEvent()\n",
                                     OutOfRange::kReportedToo};
    Interval at;
    const int begun = Begin(kRules, eventName, field, keyValue, true, &at);
    if (begun != -1) return begun;
    const std::span<const VlRotation> values = keyValue.Values();
    const VlRotation& a = values[static_cast<std::size_t>(at.index)];
    const VlRotation& b = values[static_cast<std::size_t>(at.index) + 1];
    VlRotation rotation;
    rotation.axis = Blend(a.axis, b.axis, at.w0, at.w1, at.h);
    float a0 = a.angle;
    float a1 = b.angle;
    ShortWay(&a0, &a1);
    rotation.angle = Blend(a0, a1, at.w0, at.w1, at.h);
    rotation.axis.Normalize();
    VlSFRotation value;
    value.SetValue(rotation);
    return SendValue(value);
}

VlNormalInterpolator::VlNormalInterpolator() {
    VlClassManager::Register(classInfo_, kClassName, VlInterpolatorBase::ClassInfo());
    RegisterKeyValues(keyValue);
}

int VlNormalInterpolator::ExecSpecialEvent(const char* eventName, VlField& field, VlRouter*) {
    static constexpr Rules kRules = {"VlNormalInterpolator::ExecSpecialEvent()\n",
                                     "VlNormalInterpolator::ExecSpecialEvent()\n",
                                     OutOfRange::kReported};
    return SendBlendedLists(kRules, eventName, field, keyValue);
}

VlCoordinateInterpolator::VlCoordinateInterpolator() {
    VlClassManager::Register(classInfo_, kClassName, VlInterpolatorBase::ClassInfo());
    RegisterKeyValues(keyValue);
}

int VlCoordinateInterpolator::ExecSpecialEvent(const char* eventName, VlField& field,
                                               VlRouter*) {
    // The division report's header is spelt so by the logs that look for it.
    static constexpr Rules kRules = {"VlCoordinateInterpolator::ExecSpecialEvent()\n",
                                     "VlCoodinateInterpolator::ExecSpecialEvent()\n",
                                     OutOfRange::kReported};
    return SendBlendedLists(kRules, eventName, field, keyValue);
}

VlAudioClip::VlAudioClip() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    description.SetValue("");
    loop.SetValue(kVlFalse);
    pitch.SetValue(1.0f);
    RegisterMember("description", &description, 0);
    RegisterMember("loop", &loop, 0);
    RegisterMember("pitch", &pitch, 0);
    RegisterMember("startTime", &startTime, 0);
    RegisterMember("stopTime", &stopTime, 0);
    RegisterMember("url", &url, 0);
    RegisterDone();
}

#include "VlSensorNodes.h"

#include <algorithm>

#include "VlBindableNodes.h"

namespace {

// The drag sensor between a press and its release.
VlDragSensor* activeDragSensor = nullptr;

// Sends a Bool event through node's own SendEvent, carried by a field of no node.
int SendBool(VlNode& node, const char* name, int value) {
    VlSFBool event;
    event.SetValue(value);
    return node.SendEvent(name, event);
}

}  // namespace

VlSound::VlSound() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    direction.SetValue(VlVec3f(0.0f, 0.0f, 1.0f));
    intensity.SetValue(1.0f);
    maxBack.SetValue(10.0f);
    maxFront.SetValue(10.0f);
    minBack.SetValue(1.0f);
    minFront.SetValue(1.0f);
    spatialize.SetValue(kVlTrue);
    RegisterMember("direction", &direction, 0);
    RegisterMember("intensity", &intensity, 0);
    RegisterMember("location", &location, 0);
    RegisterMember("maxBack", &maxBack, 0);
    RegisterMember("maxFront", &maxFront, 0);
    RegisterMember("minBack", &minBack, 0);
    RegisterMember("minFront", &minFront, 0);
    RegisterMember("priority", &priority, 0);
    RegisterMember("source", &source, 0);
    RegisterMember("spatialize", &spatialize, 1);
    RegisterDone();
}

VlPointLight::VlPointLight() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    attenuation.SetValue(VlVec3f(1.0f, 0.0f, 0.0f));
    color.SetValue(1.0f, 1.0f, 1.0f);
    intensity.SetValue(1.0f);
    on.SetValue(kVlTrue);
    radius.SetValue(100.0f);
    RegisterMember("ambientIntensity", &ambientIntensity, 0);
    RegisterMember("attenuation", &attenuation, 0);
    RegisterMember("color", &color, 0);
    RegisterMember("intensity", &intensity, 0);
    RegisterMember("location", &location, 0);
    RegisterMember("on", &on, 0);
    RegisterMember("radius", &radius, 0);
    RegisterDone();
}

VlSpotLight::VlSpotLight() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    attenuation.SetValue(VlVec3f(1.0f, 0.0f, 0.0f));
    beamWidth.SetValue(1.570796f);
    color.SetValue(1.0f, 1.0f, 1.0f);
    cutOffAngle.SetValue(0.785398f);
    direction.SetValue(VlVec3f(0.0f, 0.0f, -1.0f));
    intensity.SetValue(1.0f);
    on.SetValue(kVlTrue);
    radius.SetValue(100.0f);
    RegisterMember("ambientIntensity", &ambientIntensity, 0);
    RegisterMember("attenuation", &attenuation, 0);
    RegisterMember("beamWidth", &beamWidth, 0);
    RegisterMember("color", &color, 0);
    RegisterMember("cutOffAngle", &cutOffAngle, 0);
    RegisterMember("direction", &direction, 0);
    RegisterMember("intensity", &intensity, 0);
    RegisterMember("location", &location, 0);
    RegisterMember("on", &on, 0);
    RegisterMember("radius", &radius, 0);
    RegisterDone();
}

VlScript::VlScript() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    directOutput.SetValue(kVlFalse);
    mustEvaluate.SetValue(kVlFalse);
    RegisterMember("url", &url, 0);
    RegisterMember("directOutput", &directOutput, 1);
    RegisterMember("mustEvaluate", &mustEvaluate, 1);
    RegisterDone();
}

VlWorldInfo::VlWorldInfo() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    title.SetValue("");
    RegisterMember("info", &info, 1);
    RegisterMember("title", &title, 1);
    RegisterDone();
}

VlTouchSensor::VlTouchSensor() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    enabled.SetValue(kVlTrue);
    RegisterMember("enabled", &enabled, 0);
    RegisterDone();
}

VlTimeSensor::VlTimeSensor() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    cycleInterval.SetValue(1.0f);
    enabled.SetValue(kVlTrue);
    loop.SetValue(kVlFalse);
    RegisterMember("cycleInterval", &cycleInterval, 0);
    RegisterMember("enabled", &enabled, 0);
    RegisterMember("loop", &loop, 0);
    RegisterMember("startTime", &startTime, 0);
    RegisterMember("stopTime", &stopTime, 0);
    RegisterDone();
}

VlDragSensor::VlDragSensor() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterDone();
}

VlDragSensor::~VlDragSensor() {
    if (activeDragSensor == this) activeDragSensor = nullptr;
}

int VlDragSensor::PointerPress(const VlMatrix& matrix, int x, int y) {
    matrix_ = matrix;
    pressX_ = x;
    pressY_ = y;
    MoveTo(x, y);
    const int result = SendBool(*this, "isActive", kVlTrue);
    activeDragSensor = this;
    return result;
}

int VlDragSensor::PointerDrag(int, int) {
    return 0;
}

int VlDragSensor::PointerRelease() {
    const int result = SendBool(*this, "isActive", kVlFalse);
    activeDragSensor = nullptr;
    return result;
}

VlDragSensor* VlDragSensor::GetActive() {
    return activeDragSensor;
}

void VlDragSensor::ResetActive() {
    activeDragSensor = nullptr;
}

VlPlaneSensor::VlPlaneSensor() {
    VlClassManager::Register(classInfo_, kClassName, VlDragSensor::ClassInfo());
    autoOffset.SetValue(kVlTrue);
    enabled.SetValue(kVlTrue);
    maxPosition.SetValue(VlVec2f(-1.0f, -1.0f));
    RegisterMember("autoOffset", &autoOffset, 0);
    RegisterMember("enabled", &enabled, 0);
    RegisterMember("maxPosition", &maxPosition, 0);
    RegisterMember("minPosition", &minPosition, 0);
    RegisterMember("offset", &offset, 0);
    RegisterDone();
}

int VlPlaneSensor::PointerPress(const VlMatrix& matrix, int x, int y) {
    VlDragSensor::PointerPress(matrix, x, y);
    lastTranslation_ = offset.GetValue();
    return 0;
}

bool VlPlaneSensor::ProjectToPlane(int x, int y, VlVec3f* local) const {
    const VlViewpoint* viewpoint = VlViewpoint::GetCurrent();
    const VlMatrix& matrix = GetDragMatrix();
    if (viewpoint == nullptr || matrix.GetFlag() != 0) return false;
    VlVec3f eye, direction;
    viewpoint->GetPickRay(&eye, &direction, x, y);
    VlPlane plane;
    plane.point = matrix.TransformPoint(offset.GetValue(), 1.0f);
    plane.normal = matrix.TransformPoint(VlVec3f(0.0f, 0.0f, -1.0f), 0.0f);
    VlVec3f hit;
    if (plane.Intersect(eye, direction, &hit) != 0) return false;
    *local = matrix.InverseTransformPoint(hit, 1.0f);
    return true;
}

int VlPlaneSensor::PointerDrag(int x, int y) {
    VlVec3f pressed, now;
    if (!ProjectToPlane(GetPressX(), GetPressY(), &pressed) || !ProjectToPlane(x, y, &now))
        return 0;
    MoveTo(x, y);
    const VlVec3f& base = offset.GetValue();
    VlVec3f t(now.x - pressed.x + base.x, now.y - pressed.y + base.y, now.z - pressed.z + base.z);
    VlSFVec3f event;
    event.SetValue(t);
    SendEvent("trackPoint", event);
    const VlVec2f& max = maxPosition.GetValue();
    const VlVec2f& min = minPosition.GetValue();
    if (max.x > min.x && max.y > min.y) {
        t.x = std::clamp(t.x, min.x, max.x);
        t.y = std::clamp(t.y, min.y, max.y);
    }
    event.SetValue(t);
    SendEvent("translation", event);
    lastTranslation_ = t;
    return 0;
}

int VlPlaneSensor::PointerRelease() {
    VlDragSensor::PointerRelease();
    if (autoOffset.IsTrue()) offset.SetValue(lastTranslation_);
    return 0;
}

VlProximitySensor::VlProximitySensor() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    enabled.SetValue(kVlTrue);
    RegisterMember("center", &center, 0);
    RegisterMember("size", &size, 0);
    RegisterMember("enabled", &enabled, 0);
    RegisterDone();
}

VlVisibilitySensor::VlVisibilitySensor() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    enabled.SetValue(kVlTrue);
    RegisterMember("center", &center, 0);
    RegisterMember("enabled", &enabled, 0);
    RegisterMember("size", &size, 0);
    RegisterDone();
}

VlCylinderSensor::VlCylinderSensor() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    autoOffset.SetValue(kVlTrue);
    diskAngle.SetValue(0.262f);
    enabled.SetValue(kVlTrue);
    maxAngle.SetValue(-1.0f);
    RegisterMember("autoOffset", &autoOffset, 0);
    RegisterMember("diskAngle", &diskAngle, 0);
    RegisterMember("enabled", &enabled, 0);
    RegisterMember("maxAngle", &maxAngle, 0);
    RegisterMember("minAngle", &minAngle, 0);
    RegisterMember("offset", &offset, 0);
    RegisterDone();
}

VlSphereSensor::VlSphereSensor() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    autoOffset.SetValue(kVlTrue);
    enabled.SetValue(kVlTrue);
    offset.SetValue(VlRotation(1.0f, 0.0f, 0.0f, 0.0f));
    RegisterMember("autoOffset", &autoOffset, 0);
    RegisterMember("enabled", &enabled, 0);
    RegisterMember("offset", &offset, 0);
    RegisterDone();
}

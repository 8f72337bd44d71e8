#include "VlBindableNodes.h"

#include <cstring>

#include "VlDiagnostics.h"
#include "VlRoute.h"
#include "VlVector.h"

namespace {

VlViewpoint* currentViewpoint = nullptr;
VlViewpoint* defaultViewpoint = nullptr;  // while it lives
VlFog* currentFog = nullptr;
VlBackground* currentBackground = nullptr;

// Sends name with value through node's router: its result, 0 without one.
int Send(VlNode& node, const char* name, VlField& value) {
    VlRouter* router = node.GetRouter();
    return router != nullptr ? router->SendEvent(&node, name, value) : 0;
}

// isBound TRUE, then bindTime: the bindTime send's result.
int SendBound(VlNode& node, bool withTime) {
    VlSFBool isBound;
    isBound.SetValue(kVlTrue);
    const int result = Send(node, "isBound", isBound);
    if (!withTime) return result;
    VlSFTime bindTime;
    bindTime.SetValue(VlGetCurrentTime());
    return Send(node, "bindTime", bindTime);
}

int ReportUnknownEvent(const char* header, const char* eventName) {
    VlReport(VlChannel::kError, header);
    VlReportf(VlChannel::kError, "  Unknown Event %s is detected.\n",
              eventName != nullptr ? eventName : "");
    return 1;
}

bool IsBind(const char* eventName) {
    return eventName != nullptr && std::strcmp(eventName, "bind") == 0;
}

}  // namespace

float VlGetCurrentTime() {
    return 0.1f;
}

VlViewpoint::VlViewpoint() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    fieldOfView.SetValue(0.785398f);
    jump.SetValue(kVlTrue);
    position.SetValue(VlVec3f(0.0f, 0.0f, 10.0f));
    description.SetValue("");
    RegisterMember("fieldOfView", &fieldOfView, 0);
    RegisterMember("jump", &jump, 0);
    RegisterMember("orientation", &orientation, 0);
    RegisterMember("position", &position, 0);
    RegisterMember("description", &description, 1);
    RegisterEventIn("bind");
    RegisterDone();
}

VlViewpoint::~VlViewpoint() {
    if (this == defaultViewpoint) defaultViewpoint = nullptr;
    if (currentViewpoint == this) currentViewpoint = defaultViewpoint;
}

VlViewpoint* VlViewpoint::GetDefault() {
    // Made on first use and bound at once, since nothing is bound before it; destroyed
    // when the program ends.
    static VlViewpoint viewpoint;
    static const bool bound = (defaultViewpoint = &viewpoint, viewpoint.Bind(), true);
    (void)bound;
    return &viewpoint;
}

VlViewpoint* VlViewpoint::GetCurrent() {
    if (currentViewpoint == nullptr) GetDefault();
    return currentViewpoint;
}

int VlViewpoint::Bind() {
    const int result = SendBound(*this, true);
    currentViewpoint = this;
    return result;
}

void VlViewpoint::OnRelease() {
    if (currentViewpoint == this) GetDefault()->Bind();
}

int VlViewpoint::ExecSpecialEvent(const char* eventName, VlField&, VlRouter*) {
    if (!IsBind(eventName)) return ReportUnknownEvent("VlViewpoint::ExecSpecialEvent()\n", eventName);
    Bind();
    return 0;
}

void VlViewpoint::GetViewMatrix(VlMatrix* matrix) const {
    matrix->Identity();
    matrix->Translate(position.GetValue());
    matrix->Rotate(orientation.GetValue());
}

VlNavigationInfo::VlNavigationInfo() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    headlight.SetValue(kVlTrue);
    RegisterMember("avatarSize", &avatarSize, 0);
    RegisterMember("headlight", &headlight, 0);
    RegisterMember("speed", &speed, 0);
    RegisterMember("type", &type, 0);
    RegisterMember("visibilityLimit", &visibilityLimit, 0);
    RegisterEventIn("bind");
    RegisterDone();
}

int VlNavigationInfo::ExecSpecialEvent(const char* eventName, VlField& field, VlRouter*) {
    if (!IsBind(eventName))
        return ReportUnknownEvent("VlNavigaionInfo::ExecSpecialEvent()\n", eventName);
    return Send(*this, "bind", field);
}

VlFog::VlFog() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    color.SetValue(1.0f, 1.0f, 1.0f);
    fogType.SetValue("LINEAR");
    RegisterMember("color", &color, 0);
    RegisterMember("fogType", &fogType, 0);
    RegisterMember("visibilityRange", &visibilityRange, 0);
    RegisterEventIn("bind");
    RegisterDone();
}

VlFog::~VlFog() {
    if (currentFog == this) currentFog = nullptr;
}

VlFog* VlFog::GetCurrent() {
    return currentFog;
}

int VlFog::Bind() {
    const int result = SendBound(*this, true);
    currentFog = this;
    return result;
}

void VlFog::OnRelease() {
    if (currentFog == this) currentFog = nullptr;
}

int VlFog::ExecSpecialEvent(const char* eventName, VlField&, VlRouter*) {
    if (!IsBind(eventName)) return ReportUnknownEvent("VlFog::ExecSpecialEvent()\n", eventName);
    Bind();
    return 0;
}

VlBackground::VlBackground() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    const VlCol black(0.0f, 0.0f, 0.0f);
    skyColor.SetValues(1, &black);
    RegisterMember("groundAngle", &groundAngle, 0);
    RegisterMember("groundColor", &groundColor, 0);
    RegisterMember("backUrl", &backUrl, 0);
    RegisterMember("bottomUrl", &bottomUrl, 0);
    RegisterMember("frontUrl", &frontUrl, 0);
    RegisterMember("leftUrl", &leftUrl, 0);
    RegisterMember("rightUrl", &rightUrl, 0);
    RegisterMember("topUrl", &topUrl, 0);
    RegisterMember("skyAngle", &skyAngle, 0);
    RegisterMember("skyColor", &skyColor, 0);
    RegisterEventIn("bind");
    RegisterDone();
    if (currentBackground == nullptr) Bind();
}

VlBackground::~VlBackground() {
    if (currentBackground == this) currentBackground = nullptr;
}

VlBackground* VlBackground::GetBound() {
    return currentBackground;
}

int VlBackground::Bind() {
    const int result = SendBound(*this, false);
    currentBackground = this;
    return result;
}

void VlBackground::OnRelease() {
    if (currentBackground == this) currentBackground = nullptr;
}

int VlBackground::ExecSpecialEvent(const char* eventName, VlField&, VlRouter*) {
    if (!IsBind(eventName))
        return ReportUnknownEvent("VlBackground::ExecSpecialEvent()\n", eventName);
    Bind();
    return 0;
}

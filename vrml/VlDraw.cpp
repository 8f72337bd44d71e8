#include "VlDraw.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "VlBindableNodes.h"
#include "VlDrawScratch.h"
#include "VlNode.h"
#include "VlSensorNodes.h"
#include "VlTraversal.h"
#include "VlViewer.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kNearPlane = 0.5f;
constexpr float kFarPlane = 10000.0f;

struct DrawingState {
    float emissive[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    VlTextureImageLoader loader = &VlLoadTextureImage;
};

DrawingState& State() {
    static DrawingState state;
    return state;
}

// The pick name of the current mode, or the mode minus 2 outside modes 1 and 2.
int PickName() {
    switch (VlTraversal::GetPickMode()) {
        case 1: return VlTraversal::GetCurrentSensor();
        case 2: return VlTraversal::TopPath();
        default: return VlTraversal::GetPickMode() - 2;
    }
}

bool PickModeNames() {
    const int mode = VlTraversal::GetPickMode();
    return mode == 1 || mode == 2;
}

}  // namespace

int VlPushPickName() {
    const int name = PickName();
    if (!PickModeNames() || name < 0) return name;
    VlViewer::GetCurrent().PushName(static_cast<unsigned>(name));
    return 0;
}

int VlPopPickName() {
    const int name = PickName();
    if (!PickModeNames() || name < 0) return name;
    VlViewer::GetCurrent().PopName();
    return 0;
}

std::optional<unsigned> VlCurrentPickName() {
    const int name = PickName();
    if (!PickModeNames() || name < 0) return std::nullopt;
    return static_cast<unsigned>(name);
}

int VlGetProjection(float* fieldOfView, float* aspect, float* nearPlane, float* farPlane) {
    int viewport[4] = {0, 0, 0, 0};
    VlViewer::GetCurrent().GetViewport(viewport);
    *fieldOfView = VlViewpoint::GetCurrent()->fieldOfView.GetValue() * 180.0f / kPi;
    *aspect = viewport[3] > 0 ? static_cast<float>(viewport[2]) / static_cast<float>(viewport[3])
                              : 1.0f;
    *nearPlane = kNearPlane;
    *farPlane = kFarPlane;
    return 0;
}

int VlViewpoint::GetPickRay(VlVec3f* eye, VlVec3f* direction, int x, int y) const {
    VlMatrix view;
    GetViewMatrix(&view);
    float fieldOfView = 0.0f, aspect = 1.0f, nearPlane = 0.0f, farPlane = 0.0f;
    VlGetProjection(&fieldOfView, &aspect, &nearPlane, &farPlane);
    // The frustum a perspective of this field of view and aspect sees at distance 1: the
    // horizontal half-extent is the vertical one times the aspect, so that the ray meets
    // the pixel the projection put there.
    const float top = std::tan(fieldOfView * kPi / 360.0f);
    const float right = top * aspect;
    int viewport[4] = {0, 0, 0, 0};
    VlViewer::GetCurrent().GetViewport(viewport);
    const float u = viewport[2] > 0 ? static_cast<float>(x) / static_cast<float>(viewport[2]) : 0.5f;
    const float v = viewport[3] > 0 ? static_cast<float>(y) / static_cast<float>(viewport[3]) : 0.5f;
    const VlVec3f local((1.0f - u) * -right + u * right, (1.0f - v) * top + v * -top, -1.0f);
    *direction = view.TransformPoint(local, 0.0f);
    *eye = view.TransformPoint(VlVec3f(0.0f, 0.0f, 0.0f), 1.0f);
    return 0;
}

const float* VlGetEmissiveColor() {
    return State().emissive;
}

void VlSetEmissiveColor(float r, float g, float b) {
    float* emissive = State().emissive;
    emissive[0] = r;
    emissive[1] = g;
    emissive[2] = b;
    emissive[3] = 0.0f;
}

bool VlIsBmpFileName(const char* fileName) {
    if (fileName == nullptr) return false;
    const char* dot = std::strrchr(fileName, '.');
    return dot != nullptr && strcasecmp(dot + 1, "bmp") == 0;
}

std::optional<ktImage> VlLoadTextureImage(const char* fileName, int* components, int* isBmp) {
    if (!VlIsBmpFileName(fileName)) {
        *isBmp = 0;
        return std::nullopt;
    }
    *isBmp = 1;
    *components = 3;
    ktImage image;
    if (!ktReadBmp(fileName, image)) return std::nullopt;
    return image;
}

VlTextureImageLoader VlGetTextureImageLoader() {
    return State().loader;
}

VlTextureImageLoader VlSetTextureImageLoader(VlTextureImageLoader loader) {
    const VlTextureImageLoader previous = State().loader;
    State().loader = loader != nullptr ? loader : &VlLoadTextureImage;
    return previous;
}

void VlResetNodeDrawingState() {
    VlNode::ResetTraverseWarnings();
    State() = DrawingState();
    VlTraversal::Reset();
    VlDragSensor::ResetActive();
    VlResetFaceSetScratch();
}

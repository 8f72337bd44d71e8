// What the drawing of a VRML97 scene shares beyond the nodes: pick names around the
// output, the projection the current viewpoint asks for, the emissive colour that
// uncoloured points and lines take, the loader of texture images, and a test-only reset
// of the state the nodes keep while drawing. None of it issues graphics calls: names and
// the viewport go through the current viewer (VlViewer.h).
#pragma once

#include <optional>

#include "BmpImage.h"

// Pick names. In pick mode 1 the name is the current sensor (VlTraversal), in pick mode 2
// the child index on top of the drawing's path. A name that is not negative is pushed on
// (popped off) the current viewer's name stack with 0; a negative name is returned,
// nothing pushed. In any other mode nothing is pushed and the mode minus 2 is returned:
// the drawing then brackets its output with names that do nothing.
int VlPushPickName();
int VlPopPickName();
// The name VlPushPickName would push now, if any.
std::optional<unsigned> VlCurrentPickName();

// A pick name pushed for a scope, when asked to.
class VlPickNameScope {
  public:
    explicit VlPickNameScope(bool push = true) : pushed_(push) {
        if (pushed_) VlPushPickName();
    }
    ~VlPickNameScope() {
        if (pushed_) VlPopPickName();
    }
    VlPickNameScope(const VlPickNameScope&) = delete;
    VlPickNameScope& operator=(const VlPickNameScope&) = delete;

  private:
    bool pushed_;
};

// The perspective the current viewpoint asks for: its field of view in degrees, the
// aspect of the current viewer's viewport (1 for a viewport without height), and the
// near and far planes 0.5 and 10000. 0.
int VlGetProjection(float* fieldOfView, float* aspect, float* nearPlane, float* farPlane);

// The emissive colour of the last material drawn, alpha 0; all 0 until one is.
const float* VlGetEmissiveColor();
void VlSetEmissiveColor(float r, float g, float b);

// Whether the text after the last '.' of the name is "bmp" in any case.
bool VlIsBmpFileName(const char* fileName);
// The image of a texture file: for a BMP name, isBmp 1, components 3 and the image (none
// when it cannot be read); for any other name, isBmp 0 and no image.
std::optional<ktImage> VlLoadTextureImage(const char* fileName, int* components, int* isBmp);
// The loader the image textures call, VlLoadTextureImage unless replaced; the setter
// returns the one it replaces (null puts the library's back).
using VlTextureImageLoader = std::optional<ktImage> (*)(const char* fileName, int* components,
                                                        int* isBmp);
VlTextureImageLoader VlGetTextureImageLoader();
VlTextureImageLoader VlSetTextureImageLoader(VlTextureImageLoader loader);

// Puts the state the nodes keep while drawing back as at start (tests): the base drawing
// warning's budget, the emissive colour, the loader, the drawing's path and pick mode,
// the active drag sensor and the face sets' scratch arrays. The viewer's own state is
// the viewer's to reset.
void VlResetNodeDrawingState();

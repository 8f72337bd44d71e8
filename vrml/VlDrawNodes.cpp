// The drawing of the grouping nodes, the shape and the nodes that set how a shape looks.
#include <cstring>

#include "VlAppearanceNodes.h"
#include "VlDiagnostics.h"
#include "VlDraw.h"
#include "VlGroupNodes.h"
#include "VlTraversal.h"
#include "VlViewer.h"

namespace {

// How deep the drawing is in nested grouping nodes: a graph that holds itself (which
// only code can build) ends at the cap, reported once for each drawing that reaches it.
int drawDepth = 0;
bool depthReported = false;

class DrawDepth {
  public:
    DrawDepth() {
        if (drawDepth == 0) depthReported = false;
        ++drawDepth;
    }
    ~DrawDepth() { --drawDepth; }
    DrawDepth(const DrawDepth&) = delete;
    DrawDepth& operator=(const DrawDepth&) = delete;

    // Past the cap: reported once, and true.
    bool TooDeep(const char* owner) const {
        if (drawDepth <= VlNode::kMaxGraphDepth) return false;
        if (!depthReported) {
            depthReported = true;
            VlReportf(VlChannel::kError, "%s::ExecTraverse\n", owner);
            VlReportf(VlChannel::kError, "  Nodes nested deeper than %d are not drawn.\n",
                      VlNode::kMaxGraphDepth);
        }
        return true;
    }
};

// Whether the node's texture must be made: after a member changed the old one goes.
bool TextureWanted(VlViewer& viewer, unsigned* name, int* loaded, bool askViewer) {
    if (*loaded == 0 && *name != 0) {
        viewer.DeleteTexture(*name);
        *name = 0;
        *loaded = 1;
    }
    return *name == 0 || (askViewer && !viewer.IsTexture(*name));
}

}  // namespace

// Grouping -------------------------------------------------------------------------------

int VlGroup::TraverseChildren(const VlMatrix& matrix) {
    const DrawDepth depth;
    if (depth.TooDeep(GetClassName())) return 1;
    int sensor = -1;
    bool registered = false;
    for (int i = 0; i < children.GetCount(); ++i) {
        VlNode* child = children.GetNode(i);
        if (child != nullptr && child->IsNotPointingSensor() == 0) {
            sensor = VlTraversal::RegisterSensor(VlSensorDescriptor(child, this, matrix));
            registered = true;
            break;
        }
    }
    const int previous = registered ? VlTraversal::SwapCurrentSensor(sensor) : 0;
    int result = 0;
    for (int i = 0; i < children.GetCount() && result == 0; ++i) {
        VlNode* child = children.GetNode(i);
        if (child == nullptr) continue;
        VlTraversal::PushPath(i);
        result = child->ExecTraverse(matrix);
        VlTraversal::PopPath();
    }
    if (registered) VlTraversal::SetCurrentSensor(previous);
    return result;
}

int VlGroup::ExecTraverse(const VlMatrix& matrix) {
    const VlPickNameScope name(std::strcmp(GetClassName(), "VlGroup") == 0);
    return TraverseChildren(matrix);
}

int VlTransform::ExecTraverse(const VlMatrix& matrix) {
    VlMatrix local;
    GetLocalMatrix(&local);
    const VlMatrix combined = VlMatrix::Product(matrix, local);
    const VlPickNameScope name;
    VlViewer& viewer = VlViewer::GetCurrent();
    viewer.PushTransform(translation.GetValue(), center.GetValue(), rotation.GetValue(),
                         scaleOrientation.GetValue(), scale.GetValue());
    TraverseChildren(combined);
    viewer.PopTransform();
    return 0;
}

int VlAnchor::ExecTraverse(const VlMatrix& matrix) {
    const VlPickNameScope name(std::strcmp(GetClassName(), "VlAnchor") == 0);
    TraverseChildren(matrix);
    return 0;
}

int VlCollision::ExecTraverse(const VlMatrix& matrix) {
    TraverseChildren(matrix);
    return 0;
}

int VlBillboard::ExecTraverse(const VlMatrix& matrix) {
    const VlPickNameScope name;
    TraverseChildren(matrix);
    VlReport(VlChannel::kError, "VlBillboard::ExecTraverse\n");
    VlReport(VlChannel::kError, "  Warning : Not Completed Yet.\n");
    return 0;
}

int VlLOD::ExecTraverse(const VlMatrix& matrix) {
    const DrawDepth depth;
    if (depth.TooDeep(GetClassName())) return 1;
    const VlPickNameScope name;
    VlNode* active = GetActiveLevel(matrix);
    return active != nullptr ? active->ExecTraverse(matrix) : 0;
}

int VlSwitch::ExecTraverse(const VlMatrix& matrix) {
    const DrawDepth depth;
    if (depth.TooDeep(GetClassName())) return 1;
    VlNode* active = GetActiveChoice();
    return active != nullptr ? active->ExecTraverse(matrix) : 0;
}

int VlShape::ExecTraverse(const VlMatrix& matrix) {
    VlViewer& viewer = VlViewer::GetCurrent();
    viewer.BeginShape();
    int result = 0;
    if (VlNode* node = appearance.GetValue(); node != nullptr && node->ExecTraverse(matrix) != 0)
        result = 1;
    if (VlNode* node = geometry.GetValue(); node != nullptr && node->ExecTraverse(matrix) != 0)
        result = 1;
    viewer.EndShape();
    return result;
}

// Appearance ------------------------------------------------------------------------------

int VlAppearance::ExecTraverse(const VlMatrix& matrix) {
    for (VlSFNode* member : {&material, &texture, &textureTransform}) {
        VlNode* node = member->GetValue();
        if (node != nullptr && node->ExecTraverse(matrix) != 0) return 1;
    }
    return 0;
}

int VlMaterial::ExecTraverse(const VlMatrix&) {
    const VlCol& e = emissiveColor.GetValue();
    VlViewer::GetCurrent().SetMaterial(ambientIntensity.GetValue(), diffuseColor.GetValue(), e,
                                       shininess.GetValue(), specularColor.GetValue(),
                                       transparency.GetValue());
    VlSetEmissiveColor(e.r, e.g, e.b);
    return 0;
}

int VlImageTexture::ExecTraverse(const VlMatrix&) {
    VlViewer& viewer = VlViewer::GetCurrent();
    if (!viewer.Prepare(VlViewer::Need::kTextures)) return 0;
    if (TextureWanted(viewer, &textureName, &textureLoaded, true)) {
        const std::optional<std::string> file = url.ResolveUrl(0);
        if (!file) return 0;
        int isBmp = 0;
        const std::optional<ktImage> image =
            VlGetTextureImageLoader()(file->c_str(), GetComponentsRef(), &isBmp);
        if (isBmp == 0) return 0;
        if (!image) {
            VlReport(VlChannel::kError, "Texture Read Error.\n");
            return 1;
        }
        if (viewer.MakeTexture(image->width, image->height, GetComponents(), image->pixels.data(),
                               repeatS.GetValue(), repeatT.GetValue(), &textureName) != 0)
            return 0;
        textureLoaded = 1;
    }
    viewer.BindTexture(textureName, 1.0f, GetComponents() == 3);
    return 0;
}

int VlPixelTexture::ExecTraverse(const VlMatrix&) {
    VlViewer& viewer = VlViewer::GetCurrent();
    if (!viewer.Prepare(VlViewer::Need::kTextures)) return 0;
    const VlImage& picture = image.GetValue();
    if (TextureWanted(viewer, &textureName, &textureLoaded, false)) {
        const long long needed = static_cast<long long>(picture.Width()) * picture.Height() *
                                 picture.Components();
        if (picture.Width() <= 0 || picture.Height() <= 0 || picture.Components() <= 0 ||
            static_cast<long long>(picture.Bytes().size()) < needed)
            return 0;
        if (viewer.MakeTexture(picture.Width(), picture.Height(), picture.Components(),
                               picture.Bytes().data(), repeatS.GetValue(), repeatT.GetValue(),
                               &textureName) != 0)
            return 0;
        textureLoaded = 1;
    }
    viewer.BindTexture(textureName, 0.5f, picture.Components() == 3);
    return 0;
}

int VlTextureTransform::ExecTraverse(const VlMatrix&) {
    VlViewer::GetCurrent().SetTextureTransform(center.GetValue(), rotation.GetValue(),
                                               scale.GetValue(), translation.GetValue());
    return 0;
}

int VlDirectionalLight::ExecTraverse(const VlMatrix&) {
    VlViewer& viewer = VlViewer::GetCurrent();
    if (on.GetValue() != kVlTrue) {
        viewer.SetDirectionalLight(false, 0.0f, VlCol(), VlVec3f());
        return 0;
    }
    VlVec3f d = direction.GetValue();
    if (d.IsUnit() != 0) {
        d.Normalize();
        direction.SetValue(d);
        VlReport(VlChannel::kError, "VlDirectionalLight::Traverse()\n");
        VlReport(VlChannel::kError, "  Unnormalized Direction Detected.\n");
        VlReport(VlChannel::kError, "  Automatically Normalizing.\n");
    }
    viewer.SetDirectionalLight(true, ambientIntensity.GetValue(), color.GetValue(), d);
    return 0;
}

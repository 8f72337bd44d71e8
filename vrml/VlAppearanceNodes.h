// The nodes that say how a shape looks: VlAppearance, VlMaterial, the three textures,
// VlTextureTransform, VlFontStyle, and VlDirectionalLight.
//
// Fields are public members under their VRML names, registered in the order of the
// VRML97 node's declaration, with the VRML97 defaults (Bool fields hold kVlTrue, 0, for
// TRUE). VlAppearance and VlMaterial leave their defaults out when they write; the others
// write every member. The textures and the font style keep a little state for the drawing
// code, which their Invalidate resets when a member changes.
#pragma once

#include "VlMFields.h"
#include "VlNode.h"
#include "VlSFields.h"

class VlAppearance : public VlNode {
    VL_NODE_CLASS(VlAppearance)

    VlAppearance();
    VlNode* NewInstance() const override { return new VlAppearance; }
    // The material, the texture and the texture transform; 1 at the first that fails.
    int ExecTraverse(const VlMatrix& matrix) override;
    // Leaves out the members that hold no node.
    int WriteMembers(VlOutStream& stream, VlIsTableSet* context) const override;

    VlSFNode material;          // exposed
    VlSFNode texture;           // exposed
    VlSFNode textureTransform;  // exposed
};

class VlDirectionalLight : public VlNode {
    VL_NODE_CLASS(VlDirectionalLight)

    VlDirectionalLight();
    VlNode* NewInstance() const override { return new VlDirectionalLight; }
    // The viewer's directional light: off when "on" is FALSE; else its colour,
    // ambientIntensity and the direction (normalised in place with a report when it is
    // not of unit length). 0.
    int ExecTraverse(const VlMatrix& matrix) override;

    VlSFFloat ambientIntensity;  // exposed, 0
    VlSFColor color;             // exposed, 1 1 1
    VlSFVec3f direction;         // exposed, 0 0 -1
    VlSFFloat intensity;         // exposed, 1
    VlSFBool on;                 // exposed, TRUE
};

class VlMaterial : public VlNode {
    VL_NODE_CLASS(VlMaterial)

    VlMaterial();
    VlNode* NewInstance() const override { return new VlMaterial; }
    // The viewer's material from the six fields; the emissive colour is remembered for
    // uncoloured points and lines. 0.
    int ExecTraverse(const VlMatrix& matrix) override;
    // Leaves out the members that hold exactly their single-precision defaults.
    int WriteMembers(VlOutStream& stream, VlIsTableSet* context) const override;

    VlSFFloat ambientIntensity;  // exposed, 0.2
    VlSFColor diffuseColor;      // exposed, 0.8 0.8 0.8
    VlSFColor emissiveColor;     // exposed, 0 0 0
    VlSFFloat shininess;         // exposed, 0.2
    VlSFColor specularColor;     // exposed, 0 0 0
    VlSFFloat transparency;      // exposed, 0
};

class VlImageTexture : public VlNode {
    VL_NODE_CLASS(VlImageTexture)

    VlImageTexture();
    VlNode* NewInstance() const override { return new VlImageTexture; }
    // The first url's image as a texture made once (again after a member changed), with
    // s and t generated from object x and y. A url that is missing or not a BMP file
    // draws untextured, silently (0); a BMP file that cannot be read reports "Texture Read
    // Error." and gives 1.
    int ExecTraverse(const VlMatrix& matrix) override;
    // The image is read again when drawn next.
    int Invalidate() override {
        textureLoaded = 0;
        return 0;
    }

    // The image's colour components, 3 until the drawing code reads an image.
    int GetComponents() const { return components_; }
    int* GetComponentsRef() { return &components_; }

    VlMFString url;    // exposed
    VlSFBool repeatS;  // field, TRUE
    VlSFBool repeatT;  // field, TRUE

    // The drawing code's texture object and whether it holds the image; 0 when new.
    unsigned textureName = 0;
    int textureLoaded = 0;

  private:
    int components_ = 3;
};

class VlPixelTexture : public VlNode {
    VL_NODE_CLASS(VlPixelTexture)

    VlPixelTexture();
    VlNode* NewInstance() const override { return new VlPixelTexture; }
    // As VlImageTexture's, from the image member at its own components, s and t from half
    // of object x and y; an image that is empty or holds fewer bytes than its size gives
    // no texture. 0.
    int ExecTraverse(const VlMatrix& matrix) override;
    // The image is uploaded again when drawn next.
    int Invalidate() override {
        textureLoaded = 0;
        return 0;
    }

    VlSFImage image;   // exposed, 0 0 0
    VlSFBool repeatS;  // field, TRUE
    VlSFBool repeatT;  // field, TRUE

    // As VlImageTexture's.
    unsigned textureName = 0;
    int textureLoaded = 0;
};

// Kept and written; it cannot be duplicated (the base NewInstance).
class VlMovieTexture : public VlNode {
    VL_NODE_CLASS(VlMovieTexture)

    VlMovieTexture();

    VlSFBool loop;       // exposed, FALSE
    VlSFFloat speed;     // exposed, 1
    VlSFTime startTime;  // exposed, 0
    VlSFTime stopTime;   // exposed, 0
    VlMFString url;      // exposed
    VlSFBool repeatS;    // field, TRUE
    VlSFBool repeatT;    // field, TRUE
};

class VlTextureTransform : public VlNode {
    VL_NODE_CLASS(VlTextureTransform)

    VlTextureTransform();
    VlNode* NewInstance() const override { return new VlTextureTransform; }
    // The texture matrix: center, scale, rotation about z, translation. 0.
    int ExecTraverse(const VlMatrix& matrix) override;

    VlSFVec2f center;       // exposed, 0 0
    VlSFFloat rotation;     // exposed, 0
    VlSFVec2f scale;        // exposed, 1 1
    VlSFVec2f translation;  // exposed, 0 0
};

// All members are plain fields, all written; it cannot be duplicated (the base
// NewInstance).
class VlFontStyle : public VlNode {
    VL_NODE_CLASS(VlFontStyle)

    VlFontStyle();
    // Texts read nothing from it while drawing. 0.
    int ExecTraverse(const VlMatrix&) override { return 0; }
    // The drawing code builds its fonts again.
    int Invalidate() override {
        changed = 1;
        return 0;
    }

    VlSFString family;      // "SERIF"
    VlSFBool horizontal;    // TRUE
    VlMFString justify;     // "BEGIN"
    VlSFString language;    // ""
    VlSFBool leftToRight;   // TRUE
    VlSFFloat size;         // 1
    VlSFFloat spacing;      // 1
    VlSFString style;       // "PLAIN"
    VlSFBool topToBottom;   // TRUE

    // Set whenever a member changes, 1 when new; the drawing code clears it.
    int changed = 1;
};

// The bindable nodes of VRML97: Viewpoint, NavigationInfo, Fog and Background. They hold
// their fields and answer the event-in "bind" ("set_bind" in files and routes); none of
// them draws anything.
//
// The library keeps one current viewpoint, fog and background for the process. The current
// viewpoint is never missing: a default viewpoint (position 0 0 10, the other fields at
// their defaults) is made on first use and bound, and a viewpoint released while current
// hands back to it. A viewpoint or fog read from a file becomes current only through a
// "bind" event; the first background made binds itself. Binding sends "isBound" (TRUE)
// and, for viewpoints and fogs, "bindTime" through the node's router; the node current
// before is not told.
//
// Every member is written, defaults too. Bool fields hold kVlTrue (0) for TRUE.
#pragma once

#include "VlMFields.h"
#include "VlNode.h"
#include "VlSFields.h"

// The library's clock, read for "bindTime": always 0.1 s.
float VlGetCurrentTime();

class VlViewpoint : public VlNode {
    VL_NODE_CLASS(VlViewpoint)

    VlViewpoint();
    // A viewpoint destroyed while current (without a release) leaves the default current.
    ~VlViewpoint() override;
    VlNode* NewInstance() const override { return new VlViewpoint; }
    // "bind": Bind, 0 (the value is not looked at). Any other name: a report and 1.
    int ExecSpecialEvent(const char* eventName, VlField& field, VlRouter* router) override;
    int ExecTraverse(const VlMatrix&) override { return 0; }
    // The current viewpoint released binds the default one.
    void OnRelease() override;

    // Sends "isBound" TRUE and "bindTime" (VlGetCurrentTime) through the router, then makes
    // this the current viewpoint; the result of the "bindTime" send (0 without a router).
    int Bind();
    // Identity, translated by position, then rotated by orientation: eye coordinates to
    // scene coordinates.
    void GetViewMatrix(VlMatrix* matrix) const;
    // The ray from the eye through window pixel (x, y) of the current viewer's viewport
    // (y down from the top), in scene coordinates: the eye point and an unnormalised
    // direction, for the field of view and aspect of VlGetProjection. 0.
    int GetPickRay(VlVec3f* eye, VlVec3f* direction, int x, int y) const;

    // The bound viewpoint: the default one unless another was bound.
    static VlViewpoint* GetCurrent();
    static VlViewpoint* GetDefault();

    VlSFFloat fieldOfView;     // exposed, 0.785398
    VlSFBool jump;             // exposed, TRUE
    VlSFRotation orientation;  // exposed, 0 0 1 0
    VlSFVec3f position;        // exposed, 0 0 10
    VlSFString description;    // field, ""
};

class VlNavigationInfo : public VlNode {
    VL_NODE_CLASS(VlNavigationInfo)

    VlNavigationInfo();
    VlNode* NewInstance() const override { return new VlNavigationInfo; }
    // "bind": sends "bind" on with the value as it came, through the router, with that
    // result; nothing becomes current. Any other name: a report and 1.
    int ExecSpecialEvent(const char* eventName, VlField& field, VlRouter* router) override;
    int ExecTraverse(const VlMatrix&) override { return 0; }

    VlMFFloat avatarSize;       // exposed, empty
    VlSFBool headlight;         // exposed, TRUE
    VlSFFloat speed;            // exposed, 0
    VlMFString type;            // exposed, empty (nothing in the library reads it)
    VlSFFloat visibilityLimit;  // exposed, 0
};

class VlFog : public VlNode {
    VL_NODE_CLASS(VlFog)

    VlFog();
    ~VlFog() override;
    VlNode* NewInstance() const override { return new VlFog; }
    int ExecSpecialEvent(const char* eventName, VlField& field, VlRouter* router) override;
    int ExecTraverse(const VlMatrix&) override { return 0; }
    // The current fog released leaves none current.
    void OnRelease() override;

    // As VlViewpoint::Bind, making this the current fog.
    int Bind();
    static VlFog* GetCurrent();

    VlSFColor color;           // exposed, 1 1 1
    VlSFString fogType;        // exposed, "LINEAR"
    VlSFFloat visibilityRange;  // exposed, 0
};

class VlBackground : public VlNode {
    VL_NODE_CLASS(VlBackground)

    // Binds itself at the end when no background is current.
    VlBackground();
    ~VlBackground() override;
    VlNode* NewInstance() const override { return new VlBackground; }
    int ExecSpecialEvent(const char* eventName, VlField& field, VlRouter* router) override;
    int ExecTraverse(const VlMatrix&) override { return 0; }
    // The current background released leaves none current.
    void OnRelease() override;

    // Sends "isBound" TRUE through the router and makes this the current background; the
    // send's result (0 without a router). No "bindTime".
    int Bind();
    // The current background, or null.
    static VlBackground* GetBound();

    VlMFFloat groundAngle;  // exposed, empty
    VlMFColor groundColor;  // exposed, empty
    VlMFString backUrl;     // exposed, empty
    VlMFString bottomUrl;   // exposed, empty
    VlMFString frontUrl;    // exposed, empty
    VlMFString leftUrl;     // exposed, empty
    VlMFString rightUrl;    // exposed, empty
    VlMFString topUrl;      // exposed, empty
    VlMFFloat skyAngle;     // exposed, empty
    VlMFColor skyColor;     // exposed, one colour 0 0 0
};

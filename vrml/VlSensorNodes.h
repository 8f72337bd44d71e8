// The VRML97 nodes that the library reads, keeps and writes back without drawing them:
// Sound, PointLight, SpotLight, Script, WorldInfo and the sensors.
//
// Every member is written, defaults too; Bool fields hold kVlTrue (0) for TRUE. The
// lights, Script, WorldInfo and the proximity, visibility, cylinder and sphere sensors
// keep the base's NewInstance, so they cannot be duplicated, and the base's drawing
// warning.
//
// The pointing-device sensors (TouchSensor, and the drag sensors) tell the drawing of
// their group that its geometry is theirs (IsNotPointingSensor 0). A drag sensor turns a
// press, the drag that follows and the release into events; while a press lasts it is the
// library's active drag sensor, which every partition forgets when it is made.
#pragma once

#include "VlMFields.h"
#include "VlNode.h"
#include "VlSFields.h"
#include "VlVector.h"

class VlSound : public VlNode {
    VL_NODE_CLASS(VlSound)

    VlSound();
    VlNode* NewInstance() const override { return new VlSound; }
    int ExecTraverse(const VlMatrix&) override { return 0; }

    VlSFVec3f direction;   // exposed, 0 0 1
    VlSFFloat intensity;   // exposed, 1
    VlSFVec3f location;    // exposed, 0 0 0
    VlSFFloat maxBack;     // exposed, 10
    VlSFFloat maxFront;    // exposed, 10
    VlSFFloat minBack;     // exposed, 1
    VlSFFloat minFront;    // exposed, 1
    VlSFFloat priority;    // exposed, 0
    VlSFNode source;       // exposed, NULL
    VlSFBool spatialize;   // field, TRUE
};

class VlPointLight : public VlNode {
    VL_NODE_CLASS(VlPointLight)

    VlPointLight();

    VlSFFloat ambientIntensity;  // exposed, 0
    VlSFVec3f attenuation;       // exposed, 1 0 0
    VlSFColor color;             // exposed, 1 1 1
    VlSFFloat intensity;         // exposed, 1
    VlSFVec3f location;          // exposed, 0 0 0
    VlSFBool on;                 // exposed, TRUE
    VlSFFloat radius;            // exposed, 100
};

class VlSpotLight : public VlNode {
    VL_NODE_CLASS(VlSpotLight)

    VlSpotLight();

    VlSFFloat ambientIntensity;  // exposed, 0
    VlSFVec3f attenuation;       // exposed, 1 0 0
    VlSFFloat beamWidth;         // exposed, 1.570796
    VlSFColor color;             // exposed, 1 1 1
    VlSFFloat cutOffAngle;       // exposed, 0.785398
    VlSFVec3f direction;         // exposed, 0 0 -1
    VlSFFloat intensity;         // exposed, 1
    VlSFVec3f location;          // exposed, 0 0 0
    VlSFBool on;                 // exposed, TRUE
    VlSFFloat radius;            // exposed, 100
};

class VlScript : public VlNode {
    VL_NODE_CLASS(VlScript)

    VlScript();

    VlMFString url;          // exposed, empty
    VlSFBool directOutput;   // field, FALSE
    VlSFBool mustEvaluate;   // field, FALSE
};

class VlWorldInfo : public VlNode {
    VL_NODE_CLASS(VlWorldInfo)

    VlWorldInfo();

    VlMFString info;    // field, empty
    VlSFString title;   // field, ""
};

class VlTouchSensor : public VlNode {
    VL_NODE_CLASS(VlTouchSensor)

    VlTouchSensor();
    VlNode* NewInstance() const override { return new VlTouchSensor; }
    int IsNotPointingSensor() const override { return 0; }
    int ExecTraverse(const VlMatrix&) override { return 0; }

    VlSFBool enabled;  // exposed, TRUE
};

class VlTimeSensor : public VlNode {
    VL_NODE_CLASS(VlTimeSensor)

    VlTimeSensor();
    VlNode* NewInstance() const override { return new VlTimeSensor; }
    int ExecTraverse(const VlMatrix&) override { return 0; }

    VlSFTime cycleInterval;  // exposed, 1
    VlSFBool enabled;        // exposed, TRUE
    VlSFBool loop;           // exposed, FALSE
    VlSFTime startTime;      // exposed, 0
    VlSFTime stopTime;       // exposed, 0
};

// The drag state of a pointing-device sensor: the matrix from the sensor's coordinates
// to the world's, copied at the press, and the window points of the press and of now.
class VlDragSensor : public VlNode {
    VL_NODE_CLASS(VlDragSensor)

    VlDragSensor();
    // A sensor destroyed while it is the active one leaves none active.
    ~VlDragSensor() override;
    VlNode* NewInstance() const override { return new VlDragSensor; }
    int IsNotPointingSensor() const override { return 0; }
    int IsNotDragSensor() const override { return 0; }

    // The press at window point (x, y) on geometry under the sensor, matrix mapping the
    // sensor's coordinates to the world: keeps matrix and point, sends "isActive" TRUE
    // and becomes the active drag sensor. The send's result.
    virtual int PointerPress(const VlMatrix& matrix, int x, int y);
    // The pointer moved to (x, y) with the button held; the base sends nothing. 0.
    virtual int PointerDrag(int x, int y);
    // Sends "isActive" FALSE and leaves no sensor active. The send's result.
    virtual int PointerRelease();

    // The sensor between a press and its release, or null.
    static VlDragSensor* GetActive();
    // Forgets the active sensor (every partition does when it is made).
    static void ResetActive();

    const VlMatrix& GetDragMatrix() const { return matrix_; }
    int GetPressX() const { return pressX_; }
    int GetPressY() const { return pressY_; }
    int GetCurrentX() const { return currentX_; }
    int GetCurrentY() const { return currentY_; }

  protected:
    // Records the pointer's point of now.
    void MoveTo(int x, int y) {
        currentX_ = x;
        currentY_ = y;
    }

  private:
    VlMatrix matrix_;
    int pressX_ = 0;
    int pressY_ = 0;
    int currentX_ = 0;
    int currentY_ = 0;
};

// Drags on a plane: the sensor's z = 0 plane through its offset, in its coordinates.
class VlPlaneSensor : public VlDragSensor {
    VL_NODE_CLASS(VlPlaneSensor)

    VlPlaneSensor();
    VlNode* NewInstance() const override { return new VlPlaneSensor; }
    int ExecTraverse(const VlMatrix&) override { return 0; }

    // The base's press; the last translation starts at the offset.
    int PointerPress(const VlMatrix& matrix, int x, int y) override;
    // Sends "trackPoint" with the offset moved by the way from the press's point on the
    // plane to (x, y)'s, then "translation" with it clamped to the limits when both max
    // limits exceed their min ones (z never clamped), and keeps it as the last
    // translation. Nothing when either point has no place on the plane. 0.
    int PointerDrag(int x, int y) override;
    // The base's release; with autoOffset TRUE the offset becomes the last translation,
    // set like any change so that it travels along routes.
    int PointerRelease() override;

    // Where the current viewpoint's ray through window point (x, y) of the current
    // viewer's viewport meets the plane, in the sensor's coordinates: false without a viewpoint,
    // with a drag matrix whose inverse was lost (a scale by 0) or a ray (nearly) parallel
    // to the plane.
    bool ProjectToPlane(int x, int y, VlVec3f* local) const;

    const VlVec3f& GetLastTranslation() const { return lastTranslation_; }

    VlSFBool autoOffset;     // exposed, TRUE
    VlSFBool enabled;        // exposed, TRUE
    VlSFVec2f maxPosition;   // exposed, -1 -1
    VlSFVec2f minPosition;   // exposed, 0 0
    VlSFVec3f offset;        // exposed, 0 0 0

  private:
    VlVec3f lastTranslation_;
};

class VlProximitySensor : public VlNode {
    VL_NODE_CLASS(VlProximitySensor)

    VlProximitySensor();

    VlSFVec3f center;  // exposed, 0 0 0
    VlSFVec3f size;    // exposed, 0 0 0
    VlSFBool enabled;  // exposed, TRUE
};

class VlVisibilitySensor : public VlNode {
    VL_NODE_CLASS(VlVisibilitySensor)

    VlVisibilitySensor();

    VlSFVec3f center;  // exposed, 0 0 0
    VlSFBool enabled;  // exposed, TRUE
    VlSFVec3f size;    // exposed, 0 0 0
};

class VlCylinderSensor : public VlNode {
    VL_NODE_CLASS(VlCylinderSensor)

    VlCylinderSensor();

    VlSFBool autoOffset;  // exposed, TRUE
    VlSFFloat diskAngle;  // exposed, 0.262
    VlSFBool enabled;     // exposed, TRUE
    VlSFFloat maxAngle;   // exposed, -1
    VlSFFloat minAngle;   // exposed, 0
    VlSFFloat offset;     // exposed, 0
};

class VlSphereSensor : public VlNode {
    VL_NODE_CLASS(VlSphereSensor)

    VlSphereSensor();

    VlSFBool autoOffset;    // exposed, TRUE
    VlSFBool enabled;       // exposed, TRUE
    VlSFRotation offset;    // exposed, 1 0 0 0
};

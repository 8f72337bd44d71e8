// The VRML97 interpolators, which turn a "fraction" event into a "value" event by
// piecewise-linear interpolation between key values, and AudioClip, which only holds its
// fields. None of them draws anything.
//
// Keys need not be sorted: the interval of a fraction f is the first i, in index order,
// with key[i] <= f < key[i + 1], so a fraction at the last key or outside the keys falls in
// none. The scalar, colour and position interpolators then send nothing; the others report
// the fraction out of range. A fraction that is not a number is reported as a division by
// zero before any interval is looked for. A value is (A (k1 - f) + B (f - k0)) / (k1 - k0)
// for each component, with A and B the key values of the interval's ends; orientations
// interpolate axis and angle apart, the angle taking the short way round.
//
// The key list is one field registered as "key" and "keys", the key values one registered
// as "keyValue" and "values": both names read and take events, the first is written.
// Events are computed only for a node some route starts at; without a router every event
// is ignored (0).
#pragma once

#include "VlMFields.h"
#include "VlNode.h"
#include "VlSFields.h"

class VlInterpolatorBase : public VlNode {
    VL_NODE_CLASS(VlInterpolatorBase)

    VlInterpolatorBase();

    VlMFFloat key;  // exposed, empty

  protected:
    // The interval a fraction falls in and its weights: A * w0 + B * w1, over h.
    struct Interval {
        int index = 0;
        float w0 = 0.0f;
        float w1 = 0.0f;
        float h = 0.0f;
    };
    enum class OutOfRange {
        kQuiet,        // nothing sent, 0
        kReported,     // " Fraction seems be out of range"
        kReportedToo,  // " Fraction seems to be out of range"
    };
    struct Rules {
        const char* header;      // the report's first line
        const char* zeroHeader;  // the first line of the division report
        OutOfRange outOfRange;
    };
    // The steps every interpolator shares before it computes: -1 with the interval to go
    // on, else the result to return (0 when nothing is to be done, 1 after a report).
    // valueCount key values are held; with onePerKey each key needs one, and too few are
    // reported by values' bounds-tested access.
    template <typename List>
    int Begin(const Rules& rules, const char* eventName, const VlField& field,
              const List& values, bool onePerKey, Interval* interval) const;
    // Registers a subclass's key values under "keyValue" and "values" and ends the
    // registrations.
    void RegisterKeyValues(VlField& values);
    // Begin with one value per key, then the key values of the interval's ends blended
    // into a Single sent as "value": the result.
    template <typename Single, typename List>
    int SendBlend(const Rules& rules, const char* eventName, const VlField& field,
                  const List& values);
    // The same for n = (key values) / (keys) vectors a key, sent as one list.
    int SendBlendedLists(const Rules& rules, const char* eventName, const VlField& field,
                         const VlMFVec3f& values);
    // Sends value as "value" through the router: its result.
    int SendValue(VlField& value);

  private:
    int FindInterval(const Rules& rules, const char* eventName, const VlField& field,
                     Interval* interval) const;
};

template <typename List>
int VlInterpolatorBase::Begin(const Rules& rules, const char* eventName, const VlField& field,
                              const List& values, bool onePerKey, Interval* interval) const {
    const int found = FindInterval(rules, eventName, field, interval);
    if (found != -1) return found;
    if (onePerKey && values.GetCount() < key.GetCount()) {
        values.Get(key.GetCount() - 1);
        return 1;
    }
    return -1;
}

class VlScalarInterpolator : public VlInterpolatorBase {
    VL_NODE_CLASS(VlScalarInterpolator)

    VlScalarInterpolator();
    VlNode* NewInstance() const override { return new VlScalarInterpolator; }
    int ExecTraverse(const VlMatrix&) override { return 0; }
    int ExecSpecialEvent(const char* eventName, VlField& field, VlRouter* router) override;

    VlMFFloat keyValue;  // exposed, empty
};

class VlColorInterpolator : public VlInterpolatorBase {
    VL_NODE_CLASS(VlColorInterpolator)

    VlColorInterpolator();
    VlNode* NewInstance() const override { return new VlColorInterpolator; }
    int ExecTraverse(const VlMatrix&) override { return 0; }
    int ExecSpecialEvent(const char* eventName, VlField& field, VlRouter* router) override;

    VlMFColor keyValue;  // exposed, empty
};

class VlPositionInterpolator : public VlInterpolatorBase {
    VL_NODE_CLASS(VlPositionInterpolator)

    VlPositionInterpolator();
    VlNode* NewInstance() const override { return new VlPositionInterpolator; }
    int ExecTraverse(const VlMatrix&) override { return 0; }
    int ExecSpecialEvent(const char* eventName, VlField& field, VlRouter* router) override;

    VlMFVec3f keyValue;  // exposed, empty
};

class VlOrientationInterpolator : public VlInterpolatorBase {
    VL_NODE_CLASS(VlOrientationInterpolator)

    VlOrientationInterpolator();
    VlNode* NewInstance() const override { return new VlOrientationInterpolator; }
    int ExecTraverse(const VlMatrix&) override { return 0; }
    int ExecSpecialEvent(const char* eventName, VlField& field, VlRouter* router) override;

    VlMFRotation keyValue;  // exposed, empty
};

// Normals and coordinates send n = (key values) / (keys) vectors a fraction, key i's being
// key values i n to i n + n - 1; the rest of the list is never used. Normals are not
// made unit length again.
class VlNormalInterpolator : public VlInterpolatorBase {
    VL_NODE_CLASS(VlNormalInterpolator)

    VlNormalInterpolator();
    VlNode* NewInstance() const override { return new VlNormalInterpolator; }
    int ExecTraverse(const VlMatrix&) override { return 0; }
    int ExecSpecialEvent(const char* eventName, VlField& field, VlRouter* router) override;

    VlMFVec3f keyValue;  // exposed, empty
};

class VlCoordinateInterpolator : public VlInterpolatorBase {
    VL_NODE_CLASS(VlCoordinateInterpolator)

    VlCoordinateInterpolator();
    VlNode* NewInstance() const override { return new VlCoordinateInterpolator; }
    int ExecTraverse(const VlMatrix&) override { return 0; }
    int ExecSpecialEvent(const char* eventName, VlField& field, VlRouter* router) override;

    VlMFVec3f keyValue;  // exposed, empty
};

class VlAudioClip : public VlNode {
    VL_NODE_CLASS(VlAudioClip)

    VlAudioClip();
    VlNode* NewInstance() const override { return new VlAudioClip; }

    VlSFString description;  // exposed, ""
    VlSFBool loop;           // exposed, FALSE
    VlSFFloat pitch;         // exposed, 1
    VlSFTime startTime;      // exposed, 0
    VlSFTime stopTime;       // exposed, 0
    VlMFString url;          // exposed, empty
};

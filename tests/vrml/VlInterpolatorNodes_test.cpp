// The interpolators along routes: the values they send for fractions, the fractions they
// refuse and how, what they write and read; AudioClip's defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "NodeTestSupport.h"
#include "PartitionTestSupport.h"
#include "VlInterpolatorNodes.h"
#include "VlRoute.h"

namespace {

using vrmltest::CapturedDiagnostics;
using vrmltest::ReadNodes;
using vrmltest::VlEventLog;

// One interpolator read from text, routed to a log; fractions go to its event-in.
struct Routed {
    explicit Routed(const std::string& text) : read(text), log({"value"}) {
        node = read[0];
        if (node != nullptr) router.AddRoute(node, "value_changed", &log, "set_value");
    }
    int Fraction(float f) {
        VlSFFloat fraction;
        fraction.SetValue(f);
        return node->AcceptEvent("set_fraction", fraction, nullptr);
    }

    ReadNodes read;
    VlNode* node = nullptr;
    VlEventLog log;
    VlRouter router;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Interpolators, FractionsAlongRoutes) {
    const std::string ramp = "key [ 0 0.5 1 ] keyValue ";
    const std::string scalar = "ScalarInterpolator { " + ramp + "[ 10 20 40 ] }";
    const std::string colour = "ColorInterpolator { " + ramp + "[ 0 0 0, 1 1 1, 1 0 0 ] }";
    const std::string position = "PositionInterpolator { " + ramp + "[ 0 0 0, 2 4 6, 0 0 0 ] }";
    const std::string orientation =
        "OrientationInterpolator { " + ramp + "[ 0 0 1 0, 0 0 1 1, 0 1 0 1 ] }";
    const std::string normal = "NormalInterpolator { " + ramp + "[ 1 0 0, 0 1 0, 0 0 1 ] }";
    const std::string coordinate =
        "CoordinateInterpolator { " + ramp + "[ 0 0 0, 2 2 2, 4 4 4 ] }";
    const std::string outOfRange = " Fraction seems be out of range : 1.000000\n";
    struct Row {
        const char* what;
        std::string text;
        float fraction;
        int result;
        std::string sent;
        std::string error;
    };
    const Row rows[] = {
        {"a quarter", scalar, 0.25f, 0, "value 15\n", ""},
        // The interval [0.5, 1) is chosen, its second value weighing nothing.
        {"a key", scalar, 0.5f, 0, "value 20\n", ""},
        {"the first key", scalar, 0.0f, 0, "value 10\n", ""},
        {"colour", colour, 0.25f, 0, "value 0.5 0.5 0.5\n", ""},
        {"position", position, 0.75f, 0, "value 1 2 3\n", ""},
        {"orientation, axis normalised", orientation, 0.75f, 0,
         "value 0 0.70710677 0.70710677 1\n", ""},
        {"normals", normal, 0.25f, 0, "value [ 0.5 0.5 0 ]\n", ""},
        {"coordinates", coordinate, 0.75f, 0, "value [ 3 3 3 ]\n", ""},
        // The last key opens no interval.
        {"scalar at the last key", scalar, 1.0f, 0, "", ""},
        {"colour at the last key", colour, 1.0f, 0, "", ""},
        {"position at the last key", position, 1.0f, 0, "", ""},
        {"normals at the last key", normal, 1.0f, 1, "",
         "VlNormalInterpolator::ExecSpecialEvent()\n" + outOfRange},
        {"coordinates at the last key", coordinate, 1.0f, 1, "",
         "VlCoordinateInterpolator::ExecSpecialEvent()\n" + outOfRange},
        {"orientation at the last key", orientation, 1.0f, 1, "",
         "VlOrientationInterpolator::ExecSpecialEvent()\n"
         " Fraction seems to be out of range : 1.000000\n"},
        {"below the first key", scalar, -0.5f, 0, "", ""},
        // A fraction that is no number is refused before any interval is looked for.
        {"scalar NaN", scalar, kNaN, 1, "",
         "VlScalarInterpolator::ExecSpecialEvent()\n  Divided by Zero\n"},
        {"colour NaN", colour, kNaN, 1, "",
         "VlColorInterpolator::ExecSpecialEvent()\n  Divided by Zero\n"},
        {"position NaN", position, kNaN, 1, "",
         "VlPositionInterpolator::ExecSpecialEvent()\n  Divided by Zero\n"},
        {"orientation NaN", orientation, kNaN, 1, "",
         "VlOrientationInterpolator::ExecSpecialEvent()\n  Divided by Zero\n"},
        {"normals NaN", normal, kNaN, 1, "",
         "VlNormalInterpolator::ExecSpecialEvent()\n  Divided by Zero\n"},
        {"coordinates NaN", coordinate, kNaN, 1, "",
         "VlCoodinateInterpolator::ExecSpecialEvent()\n  Divided by Zero\n"},
        {"NaN without keys", "ScalarInterpolator { }", kNaN, 1, "",
         "VlScalarInterpolator::ExecSpecialEvent()\n  Divided by Zero\n"},
        // Angles more than half a turn apart meet the short way round.
        {"angles 3 and -3", "OrientationInterpolator { key [ 0 1 ] keyValue [ 0 0 1 3, 0 0 1 -3 ] }",
         0.5f, 0, "value 0 0 1 3.1415927\n", ""},
        {"angles -3 and 3", "OrientationInterpolator { key [ 0 1 ] keyValue [ 0 0 1 -3, 0 0 1 3 ] }",
         0.5f, 0, "value 0 0 1 3.1415927\n", ""},
        {"6 normals for 2 keys",
         "NormalInterpolator { key [ 0 1 ] keyValue [ 1 0 0, 0 1 0, 0 0 1, 0 0 1, 1 0 0, 0 1 0 ] }",
         0.5f, 0, "value [ 0.5 0 0.5, 0.5 0.5 0, 0 0.5 0.5 ]\n", ""},
        {"7 normals for 2 keys",
         "NormalInterpolator { key [ 0 1 ] keyValue [ 1 0 0, 0 1 0, 0 0 1, 0 0 1, 1 0 0, 0 1 0, "
         "9 9 9 ] }",
         0.5f, 0, "value [ 0.5 0 0.5, 0.5 0.5 0, 0 0.5 0.5 ]\n", ""},
        {"fewer normals than keys", "NormalInterpolator { key [ 0 1 ] keyValue [ 1 0 0 ] }", 0.5f,
         0, "value [ ]\n", ""},
        {"fewer values than keys", "ScalarInterpolator { key [ 0 0.5 1 ] keyValue [ 10 20 ] }",
         0.25f, 1, "", "VlMFFloat::Get()\n  Index Out Of Range.\n  Requested 2\n  Maximum   2\n"},
        {"fewer rotations than keys",
         "OrientationInterpolator { key [ 0 1 ] keyValue [ 0 0 1 0 ] }", 0.25f, 1, "",
         "VlMFRotation::Get()\n  Index Out Of Range.\n  Requested 1\n  Maximum   1\n"},
        // Keys in no order: the first interval in index order that holds the fraction.
        {"keys out of order", "ScalarInterpolator { key [ 1 0 0.5 1 ] keyValue [ 0 0 10 20 ] }",
         0.75f, 0, "value 15\n", ""},
        {"no keys", "ScalarInterpolator { }", 0.5f, 0, "", ""},
        {"one key", "ScalarInterpolator { key 0 keyValue 1 }", 0.0f, 0, "", ""},
        // Equal keys hold no fraction: no division by their zero width.
        {"equal keys", "ScalarInterpolator { key [ 0 0 ] keyValue [ 1 2 ] }", 0.0f, 0, "", ""},
        // The file's other names for the lists.
        {"keys and values", "ScalarInterpolator { keys [ 0 1 ] values [ 0 8 ] }", 0.5f, 0,
         "value 4\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const CapturedDiagnostics diagnostics;
        Routed routed(row.text);
        ASSERT_NE(routed.node, nullptr);
        EXPECT_EQ(routed.Fraction(row.fraction), row.result);
        EXPECT_EQ(Joined(routed.log.log), row.sent);
        EXPECT_EQ(diagnostics.Error(), row.error);
    }
}

TEST(Interpolators, EventsOtherThanFractions) {
    const CapturedDiagnostics diagnostics;
    // Without a route every event is ignored, unknown names too.
    const ReadNodes read("ScalarInterpolator { key [ 0 1 ] keyValue [ 0 1 ] }");
    VlSFFloat fraction;
    fraction.SetValue(0.5f);
    EXPECT_EQ(read[0]->AcceptEvent("set_fraction", fraction, nullptr), 0);
    EXPECT_EQ(read[0]->ExecSpecialEvent("bogus", fraction, nullptr), 0);
    fraction.SetValue(kNaN);
    EXPECT_EQ(read[0]->AcceptEvent("set_fraction", fraction, nullptr), 0);
    EXPECT_EQ(diagnostics.Error(), "");

    // Routed, an unknown name is reported, and so is a fraction of another type.
    Routed routed("ScalarInterpolator { key [ 0 1 ] keyValue [ 0 1 ] }");
    EXPECT_EQ(routed.node->ExecSpecialEvent("bogus", fraction, nullptr), 1);
    VlSFInt whole;
    EXPECT_EQ(routed.node->ExecSpecialEvent("fraction", whole, nullptr), 1);
    EXPECT_EQ(diagnostics.Error(),
              "VlScalarInterpolator::ExecSpecialEvent()\n Unknown Event : bogus\n"
              "VlScalarInterpolator::ExecSpecialEvent()\n Fraction must be SFFloat : VlSFInt\n");
    EXPECT_TRUE(routed.log.log.empty());
}

TEST(Interpolators, AMillionKeysAreSearchedInOnePass) {
    const CapturedDiagnostics diagnostics;
    Routed routed("ScalarInterpolator { }");
    auto& node = static_cast<VlScalarInterpolator&>(*routed.node);
    constexpr int kKeys = 1000000;
    std::vector<float> keys(kKeys);
    std::vector<float> values(kKeys);
    for (int i = 0; i < kKeys; ++i) {
        keys[static_cast<std::size_t>(i)] = static_cast<float>(i);
        values[static_cast<std::size_t>(i)] = static_cast<float>(2 * i);
    }
    node.key.SetValues(kKeys, keys.data());
    node.keyValue.SetValues(kKeys, values.data());
    EXPECT_EQ(routed.Fraction(999998.5f), 0);
    EXPECT_EQ(Joined(routed.log.log), "value 1999997\n");
    EXPECT_EQ(diagnostics.Error(), "");
}

TEST(Interpolators, WrittenUnderTheFirstNames) {
    const CapturedDiagnostics diagnostics;
    const ReadNodes read("PositionInterpolator { keys [ 0 1 ] values [ 1 2 3, 4 5 6 ] }");
    EXPECT_EQ(vrmltest::WrittenText(*read[0]),
              "PositionInterpolator\n{\n  key [\n    0,1\n  ]\n\n"
              "  keyValue [\n    1 2 3,\n    4 5 6\n  ]\n\n}\n");
    EXPECT_EQ(diagnostics.Error(), "");
}

TEST(AudioClip, Defaults) {
    const VlAudioClip clip;
    EXPECT_EQ(clip.loop.GetValue(), kVlFalse);
    EXPECT_EQ(clip.pitch.GetValue(), 1.0f);
    EXPECT_EQ(vrmltest::WrittenText(clip),
              "AudioClip\n{\n  description \"\" \n  loop FALSE \n  pitch 1\n  startTime 0\n"
              "  stopTime 0\n  url [\n  ]\n\n}\n");
}

}  // namespace

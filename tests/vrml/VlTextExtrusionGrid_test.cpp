// Text, extrusion and elevation grid: the cross-section placed along the spine, the grid
// points and colours, their events, and what the text writes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "NodeTestSupport.h"
#include "VlAppearanceNodes.h"
#include "VlPropertyNodes.h"
#include "VlTextExtrusionGrid.h"

namespace {

using vrmltest::CapturedDiagnostics;
using vrmltest::ReadNodes;
using vrmltest::WrittenText;

// The ring placed at spine point b, its points rounded to 1e-4 as text.
std::string Ring(const VlExtrusion& extrusion, int b, int* result) {
    VlVec3f ring[VlExtrusion::kMaxRingPoints];
    int count = -1;
    *result = extrusion.PlaceCrossSection(ring, &count, b);
    std::string text;
    const auto round = [](float v) {
        const float r = std::round(v * 1e4f) / 1e4f;
        return r == 0.0f ? 0.0f : r;  // no negative zero
    };
    for (int k = 0; k < count; ++k) {
        char point[96];
        std::snprintf(point, sizeof point, "%s(%g %g %g)", k > 0 ? " " : "",
                      static_cast<double>(round(ring[k].x)), static_cast<double>(round(ring[k].y)),
                      static_cast<double>(round(ring[k].z)));
        text += point;
    }
    return text;
}

TEST(Extrusions, TheCrossSectionIsPlacedAlongTheSpine) {
    struct Row {
        const char* members;  // of the Extrusion read
        int b;
        int result;
        const char* ring;
        const char* error;
    };
    const Row rows[] = {
        // The default ring turned 90 degrees about x, at each end of the default spine.
        {"", 0, 0, "(1 0 -1) (1 0 1) (-1 0 1) (-1 0 -1) (1 0 -1)", ""},
        {"", 1, 0, "(1 1 -1) (1 1 1) (-1 1 1) (-1 1 -1) (1 1 -1)", ""},
        // Beyond the last point: the last segment, at the last point.
        {"", 5, 0, "(1 1 -1) (1 1 1) (-1 1 1) (-1 1 -1) (1 1 -1)", ""},
        // Two equal points first: no direction at 0 (the ring flat), one at 1.
        {"spine [ 0 0 0, 0 0 0, 0 1 0 ]", 0, 1,
         "(1 1 0) (1 -1 0) (-1 -1 0) (-1 1 0) (1 1 0)", ""},
        {"spine [ 0 0 0, 0 0 0, 0 1 0 ]", 1, 0,
         "(1 0 -1) (1 0 1) (-1 0 1) (-1 0 -1) (1 0 -1)", ""},
        // A direction found backwards over equal points; along z the ring stays flat.
        {"spine [ 0 0 0, 0 0 2, 0 0 2 ]", 1, 0,
         "(1 1 2) (1 -1 2) (-1 -1 2) (-1 1 2) (1 1 2)", ""},
        {"spine [ 1 1 1, 1 1 1 ]", 0, 1, "(1 1 0) (1 -1 0) (-1 -1 0) (-1 1 0) (1 1 0)", ""},
        // Scale: its only entry, else entry b, else 1 1.
        {"scale 2 3 crossSection [ 1 1 ]", 1, 0, "(2 1 -3)", ""},
        {"scale [ 1 1, 2 2 ] crossSection [ 1 1 ]", 1, 0, "(2 1 -2)", ""},
        {"scale [ 2 2, 3 3 ] crossSection [ 1 1 ] spine [ 0 0 0, 0 1 0, 0 2 0 ]", 2, 0,
         "(1 2 -1)", ""},
        // A spine of one point has no segment: reported once, the ring flat.
        {"spine [ 5 5 5 ] crossSection [ 1 1 ]", 0, 1, "(1 1 0)",
         "VlMFVec3f::Get()\n  Index Out Of Range.\n  Requested -1\n  Maximum   1\n"},
        {"spine [ ] crossSection [ 1 1 ]", 0, 1, "(1 1 0)",
         "VlMFVec3f::Get()\n  Index Out Of Range.\n  Requested -2\n  Maximum   0\n"},
        {"crossSection [ 1 1 ]", -1, 1, "(1 1 0)",
         "VlMFVec3f::Get()\n  Index Out Of Range.\n  Requested -1\n  Maximum   2\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.members) + " at " + std::to_string(row.b));
        const CapturedDiagnostics diagnostics;
        const ReadNodes read(std::string("Extrusion { ") + row.members + " }");
        int result = -1;
        EXPECT_EQ(Ring(*static_cast<VlExtrusion*>(read[0]), row.b, &result), row.ring);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(diagnostics.Error(), row.error);
    }
}

TEST(Extrusions, ARingHoldsAt256Points) {
    VlExtrusion extrusion;
    std::vector<VlVec2f> section(300, VlVec2f(1.0f, 0.0f));
    extrusion.crossSection.SetValues(300, section.data());
    VlVec3f ring[VlExtrusion::kMaxRingPoints];
    int count = 0;
    EXPECT_EQ(extrusion.PlaceCrossSection(ring, &count, 0), 0);
    EXPECT_EQ(count, 256);
}

TEST(Extrusions, NumbersThatAreNoNumbersAreCarried) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        std::vector<VlVec3f> spine;
        VlVec2f scale;
        int result;
    };
    const Row rows[] = {
        {{{0, 0, 0}, {nan, 1, 0}}, {1, 1}, 0},
        {{{0, 0, 0}, {1e38f, 1e38f, 0}}, {1, 1}, 0},
        {{{-1e38f, 0, 0}, {1e38f, 0, 0}}, {1e38f, 1e38f}, 0},
        {{{0, 0, 0}, {0, 1, 0}}, {nan, 1e38f}, 0},
    };
    for (const Row& row : rows) {
        VlExtrusion extrusion;
        extrusion.spine.SetValues(static_cast<int>(row.spine.size()), row.spine.data());
        extrusion.scale.SetValues(1, &row.scale);
        VlVec3f ring[VlExtrusion::kMaxRingPoints];
        int count = 0;
        EXPECT_EQ(extrusion.PlaceCrossSection(ring, &count, 0), row.result);
        EXPECT_EQ(count, 5);
    }
}

TEST(Extrusions, EventsSetTheMembersFirstAndAreThenReported) {
    // Each of the four event-ins: the member takes the value before the special event,
    // which the base reports as not defined.
    struct Watching : VlExtrusion {
        int ExecSpecialEvent(const char* name, VlField& field, VlRouter* router) override {
            spineAtEvent = spine.GetCount();
            return VlExtrusion::ExecSpecialEvent(name, field, router);
        }
        int spineAtEvent = -1;
    };
    const CapturedDiagnostics diagnostics;
    Watching extrusion;
    VlMFVec3f spine;
    const VlVec3f three[] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    spine.SetValues(3, three);
    EXPECT_EQ(extrusion.AcceptEvent("set_spine", spine, nullptr), 1);
    EXPECT_EQ(extrusion.spine.GetCount(), 3);
    EXPECT_EQ(extrusion.spineAtEvent, 3);
    VlMFVec2f section;
    const VlVec2f point(4, 4);
    section.SetValues(1, &point);
    EXPECT_EQ(extrusion.AcceptEvent("set_crossSection", section, nullptr), 1);
    EXPECT_EQ(extrusion.crossSection.GetCount(), 1);
    EXPECT_EQ(extrusion.AcceptEvent("set_scale", section, nullptr), 1);
    EXPECT_EQ(extrusion.scale.Values()[0], point);
    VlMFRotation turns;
    EXPECT_EQ(extrusion.AcceptEvent("set_orientation", turns, nullptr), 1);
    EXPECT_EQ(extrusion.orientation.GetCount(), 0);
    const std::string undefined =
        "VlNode::ExecSpecialEvent()\n  Special Event is not defined.\n  Owner Type = VlExtrusion\n";
    EXPECT_EQ(diagnostics.Error(), undefined + undefined + undefined + undefined);
    // A plain field without an event-in takes no event.
    VlSFBool no;
    no.SetValue(kVlFalse);
    EXPECT_EQ(extrusion.AcceptEvent("set_solid", no, nullptr), 1);
    EXPECT_TRUE(extrusion.solid.IsTrue());
}

TEST(ElevationGrids, GridPointsReadHeightsRowByRow) {
    const CapturedDiagnostics diagnostics;
    const ReadNodes read(
        "ElevationGrid { xDimension 3 zDimension 2 xSpacing 1 zSpacing 2 "
        "height [ 0 1 2 3 4 5 ] }");
    const auto& grid = *static_cast<VlElevationGrid*>(read[0]);
    VlVec3f point;
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(grid.GetGridPoint(i, j, &point), 0);
            EXPECT_EQ(point, VlVec3f(static_cast<float>(i), static_cast<float>(i + 3 * j),
                                     static_cast<float>(2 * j)));
        }
    }
    // Outside: 1 and height 0, silently.
    for (const auto& [i, j] : {std::pair{3, 0}, {-1, 0}, {0, 2}, {0, -1}}) {
        EXPECT_EQ(grid.GetGridPoint(i, j, &point), 1);
        EXPECT_EQ(point.y, 0.0f);
    }
    EXPECT_EQ(point, VlVec3f(0, 0, -2));
    EXPECT_EQ(diagnostics.Error(), "");
}

TEST(ElevationGrids, AShortHeightListGivesHeightZeroWithOneReport) {
    struct Row {
        const char* members;
        int i, j;
        const char* error;
    };
    const Row rows[] = {
        {"xDimension 3 zDimension 2 height [ 0 1 2 3 ]", 1, 1,
         "VlMFFloat::Get()\n  Index Out Of Range.\n  Requested 4\n  Maximum   4\n"},
        {"xDimension 2147483647 zDimension 2 height [ 1 ]", 0, 1,
         "VlMFFloat::Get()\n  Index Out Of Range.\n  Requested 2147483647\n  Maximum   1\n"},
        {"xDimension 2147483647 zDimension 2147483647", 2147483646, 2147483646,
         "VlMFFloat::Get()\n  Index Out Of Range.\n  Requested 2147483647\n  Maximum   0\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.members);
        const CapturedDiagnostics diagnostics;
        const ReadNodes read(std::string("ElevationGrid { ") + row.members + " }");
        VlVec3f point(7, 7, 7);
        EXPECT_EQ(static_cast<VlElevationGrid*>(read[0])->GetGridPoint(row.i, row.j, &point), 1);
        EXPECT_EQ(point.y, 0.0f);
        EXPECT_EQ(diagnostics.Error(), row.error);
    }
}

TEST(ElevationGrids, ColoursPerPointOrPerCell) {
    struct Row {
        const char* members;
        int i, j;
        int result;
        float red;  // of the colour found
        const char* error;
    };
    const char* six = "color Color { color [ 0 0 0, 1 0 0, 2 0 0, 3 0 0, 4 0 0, 5 0 0 ] } ";
    const Row rows[] = {
        {"", 1, 1, 0, 4, ""},
        {"colorPerVertex FALSE", 1, 1, 0, 3, ""},
        {"", 2, 1, 0, 5, ""},
        {"", 0, 2, 1, 0,
         "VlMFColor::Get()\n  Index Out Of Range.\n  Requested 6\n  Maximum   6\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.members);
        const CapturedDiagnostics diagnostics;
        const ReadNodes read(std::string("ElevationGrid { xDimension 3 zDimension 2 ") + six +
                             row.members + " }");
        VlCol colour(9, 9, 9);
        EXPECT_EQ(static_cast<VlElevationGrid*>(read[0])->GetColor(row.i, row.j, &colour),
                  row.result);
        EXPECT_EQ(colour.r, row.result == 0 ? row.red : 9.0f);
        EXPECT_EQ(diagnostics.Error(), row.error);
    }
    // No colours from a node that is no Color, nor without one; silently.
    const CapturedDiagnostics diagnostics;
    for (const char* text : {"ElevationGrid { color Coordinate { point [ 1 0 0 ] } }",
                             "ElevationGrid { }"}) {
        const ReadNodes read(text);
        VlCol colour;
        EXPECT_EQ(static_cast<VlElevationGrid*>(read[0])->GetColor(0, 0, &colour), 1);
    }
    EXPECT_EQ(diagnostics.Error(), "");
}

TEST(ElevationGrids, AHeightEventChangesNothingAndIsReported) {
    const CapturedDiagnostics diagnostics;
    VlElevationGrid grid;
    VlMFFloat heights;
    const float one = 1.0f;
    heights.SetValues(1, &one);
    EXPECT_EQ(grid.AcceptEvent("set_height", heights, nullptr), 1);
    EXPECT_EQ(grid.height.GetCount(), 0);
    EXPECT_EQ(diagnostics.Error(), "VlNode::ExecSpecialEvent()\n  Special Event is not defined.\n"
                                   "  Owner Type = VlElevationGrid\n");
}

TEST(Texts, WritingLeavesTheDefaultsOut) {
    struct Row {
        const char* text;
        const char* written;
    };
    const Row rows[] = {
        {"Text { }", "Text\n{\n}\n"},
        {"Text { string [ ] length [ ] maxExtent 0 fontStyle NULL }", "Text\n{\n}\n"},
        {"Text { string [ \"ab\" \"cd\" ] maxExtent 2 }",
         "Text\n{\n  string [\n    \"ab\",\n    \"cd\"\n  ]\n\n  maxExtent 2\n}\n"},
        {"Text { length 3 }", "Text\n{\n  length [\n    3\n  ]\n\n}\n"},
        // The font style writes all its members.
        {"Text { fontStyle FontStyle { size 2 } }",
         "Text\n{\n  fontStyle FontStyle\n  {\n    family \"SERIF\" \n    horizontal TRUE \n"
         "    justify [\n      \"BEGIN\"\n    ]\n\n    language \"\" \n    leftToRight TRUE \n"
         "    size 2\n    spacing 1\n    style \"PLAIN\" \n    topToBottom TRUE \n  }\n\n}\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const ReadNodes read(row.text);
        EXPECT_EQ(WrittenText(*read[0]), row.written);
    }
}

TEST(Texts, ABoxAtTheOriginAndAFontStyleHeldByCount) {
    bool alive = true;
    struct Style : VlFontStyle {
        explicit Style(bool* alive_) : alive(alive_) {}
        ~Style() override { *alive = false; }
        bool* alive;
    };
    auto* style = new Style(&alive);
    {
        VlText text;
        text.fontStyle.SetValue(style);
        EXPECT_EQ(style->GetRefCount(), 1);
        VlVec3f min(7, 7, 7), max(7, 7, 7);
        EXPECT_EQ(text.GetBoundingBox(&min, &max), 0);
        EXPECT_EQ(min, VlVec3f());
        EXPECT_EQ(max, VlVec3f());
        const VlNodeRef copy(text.Duplicate());
        EXPECT_EQ(style->GetRefCount(), 2);
    }
    EXPECT_FALSE(alive);
    // The font style's drawing state is renewed by any change.
    VlFontStyle fonts;
    fonts.changed = 0;
    fonts.size.SetValue(3.0f);
    EXPECT_EQ(fonts.changed, 1);
}

}  // namespace

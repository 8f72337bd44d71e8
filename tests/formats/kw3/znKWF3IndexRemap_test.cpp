// Merging the points a shell's parts append after its vertex points: sorted, points
// within 1e-6 of the one that starts their run taken as one, and every index list that
// names them moved along; the vertex points and their indices stay.
#include "znKWF3IndexRemap.h"
#include "znPointMerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "znFileKWF3Write.h"
#include "znKWF3Printer.h"
#include "znKWF3Numbers.h"
#include "znTextCodec.h"

namespace {

std::string Points(const znArray<znVector>& points) {
    std::string out;
    for (int i = 0; i < points.Size(); ++i) {
        char text[znKWF3::kVectorChars];
        znKWF3::FormatVector(text, points[i], 3, true);
        out += std::string(i ? ", " : "") + text;
    }
    return out;
}

znArray<znVector> ArrayOf(const std::vector<znVector>& points) {
    return znArray<znVector>(points.data(), static_cast<std::int32_t>(points.size()));
}

TEST(KWF3PointMergeTest, NearPointsMergeAndFarOnesStay) {
    struct Case {
        const char* name;
        std::vector<znVector> extra;  // after the two vertex points
        std::string merged;           // the extra points after the merge
        std::vector<int> moved;
    };
    const Case cases[] = {
        {"5e-7 apart in every coordinate",
         {{1, 1, 1}, {1 + 5e-7, 1 + 5e-7, 1 + 5e-7}},
         "1 1 1",
         {0, 0}},
        {"2e-6 apart in x", {{1, 1, 1}, {1 + 2e-6, 1, 1}}, "1 1 1, 1.000002 1 1", {0, 1}},
        {"sorted", {{3, 0, 0}, {1, 2, 0}, {1, 1, 5}}, "1 1 5, 1 2 0, 3 0 0", {2, 1, 0}},
        // Each point is held against the first of its run, not against its neighbour.
        {"a chain", {{0, 0, 0}, {8e-7, 0, 0}, {1.6e-6, 0, 0}}, "0 0 0, 1.6e-06 0 0", {0, 0, 1}},
        {"none", {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<znVector> all = {{9, 9, 9}, {-9, -9, -9}};
        all.insert(all.end(), c.extra.begin(), c.extra.end());
        znArray<znVector> points = ArrayOf(all);
        const std::vector<int> moved = znExchange::MergePoints(points, 2);
        EXPECT_EQ(moved, c.moved);
        const std::string head = "9 9 9, -9 -9 -9";
        EXPECT_EQ(Points(points), c.merged.empty() ? head : head + ", " + c.merged);
    }
}

// Every attribute that named a merged point names the point it went into; vertex
// indices and -1 stay, as do values the merge never saw.
TEST(KWF3PointMergeTest, EveryPendingAttributeFollowsItsPoint) {
    znKWF3::OutDocument document;
    znKWF3::OutElement* root = document.Root(u"KWF3");
    znKWF3::OutElement* edge = root->Append(u"Edge");
    znKWF3::OutElement* component = root->Append(u"CvCmp");
    const std::vector<IndexAttributeText> pending = {
        {edge, u"vec", "3 4"},
        {component, u"P", "2 3 -1 4 1"},
        {component, u"dPdt", "5 9"},
    };
    znArray<znVector> points = ArrayOf({{0, 0, 0},
                                        {1, 0, 0},
                                        {2, 2, 2},
                                        {0.5, 0.5, 0.5},
                                        {2 + 5e-7, 2 - 5e-7, 2},
                                        {2 + 2e-6, 2, 2}});
    const std::vector<int> moved = znExchange::MergePoints(points, 2);
    znKWF3::RemapIndexAttributes(pending, 2, moved);
    EXPECT_EQ(Points(points), "0 0 0, 1 0 0, 0.5 0.5 0.5, 2 2 2, 2.000002 2 2");
    EXPECT_EQ(*edge->Find(u"vec"), "2 3");
    EXPECT_EQ(*component->Find(u"P"), "3 2 -1 3 1");
    EXPECT_EQ(*component->Find(u"dPdt"), "4 9");
}

}  // namespace

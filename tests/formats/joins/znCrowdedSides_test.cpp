// The pairing of faces round a side that more than two of them run, asked directly: the
// weld asks it once for each part of a line, and the corners other faces set into a line
// cut it into parts whose ends and middles lie apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "znLevelJoins.h"

namespace {

using znExchange::PairRoundSide;
using znExchange::SideRound;

// A turn about a unit axis by an angle.
struct Turn {
    const char* name;
    znVector axis;
    double angle;

    znVector operator()(const znVector& p) const {
        const double c = std::cos(angle), s = std::sin(angle);
        const znVector& k = axis;
        const znVector cross(k[1] * p[2] - k[2] * p[1], k[2] * p[0] - k[0] * p[2], k[0] * p[1] - k[1] * p[0]);
        return p * c + cross * s + k * ((k * p) * (1.0 - c));
    }
};

bool Before(const znVector& a, const znVector& b) {
    for (int k = 0; k < 3; ++k) {
        if (a[k] != b[k]) return a[k] < b[k];
    }
    return false;
}

// Faces in the plane z = 0 round the line y = z = 0, each running the line forward (along
// x) or back: where their centres lie.
struct Face {
    bool forward;
    double x, y;
};

// The faces, by their number, that PairRoundSide pairs on the part of the line from x = a
// to x = b once the whole is turned; mirrored in the plane z = 0 first, where that is
// asked, which leaves each face where it lies and turns the way it runs the line round.
std::set<std::pair<int, int>> Pairs(const std::vector<Face>& faces, double a, double b, const Turn& turn,
                                    bool mirrored = false) {
    const znVector from = turn(znVector(a, 0.0, 0.0));
    const znVector to = turn(znVector(b, 0.0, 0.0));
    const bool fromLow = Before(from, to);
    std::vector<SideRound> sides;
    for (std::size_t f = 0; f < faces.size(); ++f)
        sides.push_back({(faces[f].forward != mirrored) == fromLow, static_cast<std::int32_t>(f),
                         turn(znVector(faces[f].x, faces[f].y, 0.0)), znVector(1e-7, 1e-7, 1e-7)});
    std::set<std::pair<int, int>> pairs;
    for (const auto& [x, y] : PairRoundSide(fromLow ? from : to, fromLow ? to : from, sides, 0.001))
        pairs.emplace(std::min(sides[x].face, sides[y].face), std::max(sides[x].face, sides[y].face));
    return pairs;
}

std::string Text(const std::set<std::pair<int, int>>& pairs) {
    std::string text;
    for (const auto& [f, h] : pairs)
        text += (text.empty() ? "" : ", ") + std::to_string(f) + "-" + std::to_string(h);
    return text;
}

// Faces round one line pair alike on every part of it that holds them all, wherever the
// part's middle lies among their centres, and however the whole is turned: the weld meets
// copies of a triangle shifted along their own side part by part, and met in another
// order on each part they paired otherwise and opened in pieces.
const Turn kTurns[] = {
    {"unturned", znVector(0, 0, 1), 0.0},
    {"half a turn about z", znVector(0, 0, 1), std::acos(-1.0)},
    {"half a turn about y", znVector(0, 1, 0), std::acos(-1.0)},
    {"0.7 about a slant axis", znVector(1, 2, 3) * (1.0 / std::sqrt(14.0)), 0.7},
};

// Faces lying on one another in one plane beside a line pair alike on every part of it that
// holds them all, wherever the part's middle lies among their centres, and however the
// whole is turned: the weld meets copies of a triangle shifted along their own side part by
// part, and met in another order on each part they paired otherwise and opened in pieces.
TEST(CrowdedSidesTest, FacesPairAlikeOnEveryPartOfALineAndTurned) {
    const std::vector<Face> faces = {
        {true, 0.3, 0.4}, {true, 0.7, 0.4}, {false, 0.2, 0.4}, {false, 0.6, 0.4}, {true, 0.5, 0.4}};
    const std::pair<double, double> parts[] = {{0.0, 0.1}, {0.4, 0.5}, {0.9, 1.0}, {-3.0, -2.0}, {2.0, 5.0}};
    const std::string first = Text(Pairs(faces, parts[0].first, parts[0].second, kTurns[0]));
    EXPECT_EQ(std::count(first.begin(), first.end(), '-'), 2) << first;
    for (const Turn& turn : kTurns) {
        for (const auto& [a, b] : parts)
            EXPECT_EQ(Text(Pairs(faces, a, b, turn)), first) << turn.name << ", from " << a << " to " << b;
    }
}

// Two slivers along a side, a few millionths apart (two parts' faces on one place, as an
// exporter of parts writes them), and a face across the side: the face pairs with the same
// sliver however the whole is turned, and mirrored, which turns the way every face runs
// the side round and leaves it where it lies (on a part of the side whose middle does not
// lie between the slivers). Met by the way each runs the side, the slivers came in the
// other order mirrored, and of a part and its mirror image, one paired its face with the
// other part's sliver.
TEST(CrowdedSidesTest, FacesAtOnePlaceAlongASidePairAlikeMirrored) {
    const std::vector<Face> faces = {{true, 0.5, 1e-6}, {true, 0.500005, 1e-6}, {false, 0.4, -0.02}};
    const std::pair<double, double> parts[] = {{0.0, 1.0}, {0.2, 0.4}, {-2.0, 0.6}};
    const std::string first = Text(Pairs(faces, parts[0].first, parts[0].second, kTurns[0]));
    EXPECT_EQ(first, "0-2");
    for (const Turn& turn : kTurns) {
        for (const auto& [a, b] : parts) {
            for (const bool mirrored : {false, true})
                EXPECT_EQ(Text(Pairs(faces, a, b, turn, mirrored)), first)
                    << turn.name << (mirrored ? ", mirrored" : "") << ", from " << a << " to " << b;
        }
    }
}

}  // namespace

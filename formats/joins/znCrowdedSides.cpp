// Sides that more than two faces run along: which of them face which.
//
// A file of a Shape per face, as Save As writes it, gives only positions: where a shell
// held two edges between the same two places (two sheets lying back to back, whose borders
// the first read joined; a side that three faces share), every face along that side comes
// alone, and the file does not say which two were one edge. They are paired as the solid
// between them says: a face with the first one met turning from its back round the side,
// running the other way. A face lying on it, back to back, is met last, after a whole turn:
// the sheet it lies on goes on across the side. Each face lies round the side in the
// direction from the side to the centre of its corners, which a face keeps when the export
// divides it into triangles about that centre; so the pairing is the same for the faces of
// a file and for the triangles Save As makes of them. A face of no extent away from the
// side (its corners on the side's line) has no direction: it is a fold, whose two sides
// along the side run both ways, and it is set between the two faces that would otherwise
// meet there. However thin a face, it lies in the direction of its centre wherever that is
// off the side's line: the rounding of its own coordinates, by which the reader's rule for
// faces without area judges it, only widens the angle it may lie at, and no more than a
// little.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "znLevelJoins.h"

namespace znExchange {

namespace {

znVector Cross(const znVector& u, const znVector& v) {
    return znVector(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
}

// The most a face's rounding may turn it round the side. A face thin beside the float steps
// at its coordinates still lies where its corners say to within this, and is never taken to
// lie at one angle with a face that stands visibly apart from it: it would be paired as if
// it lay on that face, joining two bodies that touch along the side or opening a closed one.
constexpr double kMostReach = 0.5 * 3.14159265358979323846 / 180.0;

// Faces at one angle round the side are met in the order of where they lie, so that the
// pairing does not hang on the order a file lists them in, and copies of one face (which
// lie alike) in the order of the file. Where they lie is told in the side's own terms,
// the reach of a face's centre from the side's line, then how far along the side it lies
// the way the face runs the side, and only then by its coordinates: a turn of their
// group, as a save writes it, turns the coordinates' order (a turn about y by half a
// circle reverses it along x and z), and faces lying on one another in one plane met in
// the other order paired otherwise, so that a shell read again from its save came back in
// pieces. The way a face runs the side is its own, which a turn keeps, and both keys put
// the faces in one order on every part of a line that the corners set into it cut: told
// as a distance from each part's middle whichever way, they met the faces in another
// order on each part, and copies of a triangle shifted along their own side paired
// otherwise part by part and opened in pieces. Faces whose centres lie within the read's
// tolerance of one another along the side lie at one place there, as near positions are
// one; those are met by how far from the side's middle they lie, which a turn and a
// mirror keep (and a part whose middle lies between them alone meets them otherwise): two
// slivers of two parts a few millionths apart along a side, and their mirror images along
// the mirrored side, were met by the way each runs its side, which a mirror turns round,
// and one part's face on the mirrored side paired with the other part's sliver, a shell
// more than the faces make. Those running down are met in the opposite order to those
// running up: faces at one angle lie on one another in layers, and a layer that a
// face running up meets first on its side of the stack is the one a face running down
// meets last. A sheet of copies, each running one side of the stack up and the other down,
// so keeps its layer at both, and each copy pairs with the faces of its own layer's side
// round both: met in one order at both, the copies would cross over between the sides.
struct Round {
    double angle;
    int down;  // 0 for a face running up, 1 for one running down
    // Of the centre: from the side's line, along it the way the face runs it, and from the
    // side's middle.
    double reach, along, middle;
    double x, y, z;
    std::size_t side;
    bool operator<(const Round& o) const {
        if (angle != o.angle || down != o.down) return std::tie(angle, down) < std::tie(o.angle, o.down);
        if (down != 0)
            return std::tie(o.reach, o.along, o.middle, o.x, o.y, o.z, o.side) <
                   std::tie(reach, along, middle, x, y, z, side);
        return std::tie(reach, along, middle, x, y, z, side) <
               std::tie(o.reach, o.along, o.middle, o.x, o.y, o.z, o.side);
    }
};

// Faces whose angles round the side differ by no more than the rounding of their
// coordinates lie at one angle: faces in one plane, as a file gives them, lie there again
// once a turn of their group has rounded their points to floats, and meet in the same
// order. The angles in order, each group of them within reach of its first (the two
// faces' reaches: the angle the rounding may turn each by) given its first's angle; the
// last group joins the first across the half turn.
void SameAngles(std::vector<Round>& order, const std::vector<double>& reach) {
    const std::size_t m = order.size();
    if (m < 2) return;
    std::vector<std::size_t> byAngle(m);
    for (std::size_t i = 0; i < m; ++i)
        byAngle[i] = i;
    std::sort(byAngle.begin(), byAngle.end(),
              [&](std::size_t x, std::size_t y) { return order[x] < order[y]; });
    const auto near = [&](std::size_t x, std::size_t y, double gap) {
        return gap <= reach[x] + reach[y];
    };
    std::vector<double> angle(m);
    std::size_t first = byAngle[0];
    for (const std::size_t i : byAngle) {
        if (!near(first, i, order[i].angle - order[first].angle)) first = i;
        angle[i] = order[first].angle;
    }
    const double turn = 2.0 * std::acos(-1.0);
    const std::size_t lead = byAngle.front();
    const std::size_t last = byAngle.back();
    const double lastGroup = angle[last];
    if (lastGroup != angle[lead] && near(lead, last, order[lead].angle + turn - order[last].angle)) {
        for (std::size_t i = 0; i < m; ++i) {
            if (angle[i] == lastGroup) angle[i] = angle[lead];
        }
    }
    for (std::size_t i = 0; i < m; ++i)
        order[i].angle = angle[i];
}

// Faces at one angle whose centres lie as far from the side's line, or as far along it,
// but for the rounding of their coordinates lie there alike, as SameAngles takes their
// angles: faces that a file gives at one distance meet in the order the keys after it
// give them once a turn of their group has rounded their points, not in the one the
// rounding happens to give (copies of a triangle shifted along their own side, turned 30
// degrees and written to nine digits, opened with an opening more, and their save with a
// shell more). Of the faces at one angle running one way (and for the distance along the
// side, at one distance from its line), the distances in order, each group of them within
// the two faces' slack of its first given its first's distance: their rounding from the
// line, and along it no less than the tolerance, within which they lie at one place.
void SameDistances(std::vector<Round>& order, const std::vector<double>& slack, double Round::*key) {
    const std::size_t m = order.size();
    if (m < 2) return;
    const bool afterReach = key == &Round::along;
    const auto place = [&](const Round& r) {
        return std::tuple(r.angle, r.down, afterReach ? r.reach : 0.0, r.*key);
    };
    std::vector<std::size_t> by(m);
    for (std::size_t i = 0; i < m; ++i)
        by[i] = i;
    std::sort(by.begin(), by.end(), [&](std::size_t x, std::size_t y) { return place(order[x]) < place(order[y]); });
    std::vector<double> value(m);
    std::size_t first = by[0];
    for (const std::size_t i : by) {
        const Round& f = order[first];
        const Round& r = order[i];
        if (f.angle != r.angle || f.down != r.down || (afterReach && f.reach != r.reach) ||
            r.*key - f.*key > slack[first] + slack[i])
            first = i;
        value[i] = order[first].*key;
    }
    for (std::size_t i = 0; i < m; ++i)
        order[i].*key = value[i];
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> PairRoundSide(const znVector& low,
                                                               const znVector& high,
                                                               const std::vector<SideRound>& sides,
                                                               double tolerance) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    const znVector axis = high - low;
    const double length2 = axis * axis;
    if (!(length2 > 0.0)) return pairs;
    // Two directions across the side: from the axis's smallest component.
    int k = 0;
    for (int c = 1; c < 3; ++c) {
        if (std::fabs(axis[c]) < std::fabs(axis[k])) k = c;
    }
    znVector e(0.0, 0.0, 0.0);
    e[k] = 1.0;
    const znVector across = Cross(axis, e);
    const znVector over = Cross(axis, across);
    // A face running the side from low to high has its back to the smaller angles, one
    // running from high to low to the greater: round the side in order of angle, a face
    // running down just below one running up faces it, each the first of the other way the
    // other meets turning from its back. At one angle those running up come first, so that
    // a face lying back to back on another is met last, after a whole turn. Folds apart.
    std::vector<Round> order;
    std::vector<double> reach;  // per entry of order: the angle its rounding may turn it by
    // And how far the rounding may move its centre from the side's line, and along it
    // (no less than half the tolerance, within which two places are one).
    std::vector<double> outward, sideways;
    std::vector<std::size_t> folds;
    const double length = std::sqrt(length2);
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const SideRound& side = sides[i];
        const znVector off = side.centre - low;
        const znVector into = off - axis * ((off * axis) / length2);
        const double a = into * across;
        const double b = into * over;
        // A face whose centre lies on the side's line has no direction to lie in.
        const double distance = std::sqrt(into.Length2());
        if (!(distance > 0.0)) {
            folds.push_back(i);
            continue;
        }
        const double along = ((off * axis) / length2 - 0.5) * length;
        order.push_back({std::atan2(b, a), side.up ? 0 : 1, distance, side.up ? along : -along,
                         std::fabs(along), side.centre[0], side.centre[1], side.centre[2], i});
        // How far rounding to floats may move the centre round the side: a float's step
        // along each axis at the face's own corners (never more than the tolerance, as the
        // joins take it), taken at right angles to the side and to the way the face lies;
        // and as much again for the side's ends, whose rounding tilts it. The face is
        // judged by its own coordinates, as the faces without area are: the largest
        // coordinate of some other face round the side says nothing of this one's.
        const znVector turn = Cross(axis, into) * (1.0 / (length * distance));
        double moved = 0.0;
        for (int c = 0; c < 3; ++c)
            moved += std::fabs(turn[c]) * side.steps[c];
        reach.push_back(std::min(2.0 * moved / distance, kMostReach));
        double out = 0.0, on = 0.0;
        for (int c = 0; c < 3; ++c) {
            out += std::fabs(into[c]) / distance * side.steps[c];
            on += std::fabs(axis[c]) / length * side.steps[c];
        }
        outward.push_back(2.0 * out);
        sideways.push_back(std::max(2.0 * on, 0.5 * tolerance));
    }
    SameAngles(order, reach);
    SameDistances(order, outward, &Round::reach);
    SameDistances(order, sideways, &Round::along);
    std::sort(order.begin(), order.end());
    // Pairs of such neighbours taken out of the ring until none is left: the pairs that
    // nest, as parentheses do, whichever face the ring is read from. A face is never paired
    // with itself.
    const std::size_t m = order.size();
    std::vector<std::size_t> prev(m), next(m);
    for (std::size_t i = 0; i < m; ++i) {
        prev[i] = (i + m - 1) % m;
        next[i] = (i + 1) % m;
    }
    std::vector<char> gone(m, 0);
    const auto facing = [&](std::size_t below) {
        const std::size_t above = next[below];
        if (above == below || gone[below] != 0 || gone[above] != 0) return false;
        const SideRound& d = sides[order[below].side];
        const SideRound& u = sides[order[above].side];
        return !d.up && u.up && d.face != u.face;
    };
    std::vector<std::size_t> work;
    for (std::size_t i = 0; i < m; ++i) {
        if (facing(i)) work.push_back(i);
    }
    std::size_t left = m;
    while (!work.empty()) {
        const std::size_t below = work.back();
        work.pop_back();
        if (!facing(below)) continue;
        const std::size_t above = next[below];
        pairs.emplace_back(order[above].side, order[below].side);
        gone[below] = gone[above] = 1;
        left -= 2;
        if (left == 0) break;
        const std::size_t before = prev[below], after = next[above];
        next[before] = after;
        prev[after] = before;
        if (facing(before)) work.push_back(before);
    }
    // A fold set between the two faces of the one pair that would meet without it.
    if (folds.size() == 2 && pairs.size() == 1 && sides[folds[0]].face == sides[folds[1]].face &&
        sides[folds[0]].up != sides[folds[1]].up) {
        const std::size_t foldUp = sides[folds[0]].up ? folds[0] : folds[1];
        const std::size_t foldDown = sides[folds[0]].up ? folds[1] : folds[0];
        const auto [a, b] = pairs.front();
        const std::size_t up = sides[a].up ? a : b;
        const std::size_t down = sides[a].up ? b : a;
        pairs = {{up, foldDown}, {foldUp, down}};
    }
    return pairs;
}

}  // namespace znExchange

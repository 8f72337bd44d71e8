// The face sets of a level welded into one polygon set, as the one model their positions
// name, whatever sets the faces came in and in whatever order.
//
// A reader meets the same faces in many groupings: a face set of a file, the same faces a
// Shape each as Save As writes them, a few tiles of a height field. Inside a set the file's
// indices could say which corners are one point, but a Shape per face says nothing of the
// kind, so a reading that trusted the indices would open a model one way and its own export
// another. Here only positions and faces count:
//  - the corners at one position are one point for each fan of faces round it, the faces
//    of a fan joined through the sides they share there; the open fans of one piece that
//    meet only at the position are one vertex all the same (Pinches), those of two pieces
//    a vertex each;
//  - a side joins the two faces that run it opposite ways; where more than two run it,
//    PairRoundSide pairs them, and where two of two pieces run it the same way, the
//    smaller piece turns over (TurnPieces);
//  - a face that names one position at two corners keeps two points there, and a pairing
//    that would give a face one point twice is not made: the sides of such a face stay open,
//    but for a side that the face alone runs both ways (a bridge to a hole, in a file that
//    cannot hold holes), whose two free sides the reader sews into one edge once built;
//  - copies of one face (the same positions in the same turn) are never turned over onto
//    one another: they lie on one another, each on its own.
// The outcome is a set the kernel's one-pass builder takes (every vertex one fan, every side
// of at most two faces running it opposite ways): where two edges join the same two
// vertices, a point at one's middle tells them apart, and the fans of a pinch are joined
// once the shells are built.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "znLevelJoins.h"
#include "znPolygon.h"
#include "znPositionTable.h"

namespace znExchange {

namespace {

using Index = std::int32_t;

// The faces of the sets as corners: each corner's position, and its texture coordinate's
// index among all the sets' coordinates.
struct Faces {
    std::vector<znVector> positions;
    std::vector<Index> corner;      // position of each corner
    std::vector<Index> tex;         // texture coordinate of each corner, or -1
    std::vector<Index> faceStart;   // first corner of each face, and the end of the last
    std::vector<Index> faceSet;
    std::vector<znVector> texCoords;
    bool textured = false;  // some set has texture coordinates

    Index FaceCount() const { return static_cast<Index>(faceSet.size()); }
    Index Next(Index c, Index f) const {
        return c + 1 < faceStart[static_cast<std::size_t>(f) + 1] ? c + 1
                                                                  : faceStart[static_cast<std::size_t>(f)];
    }
};

Faces Gather(const std::vector<const znPolygon*>& sets) {
    Faces g;
    std::size_t total = 0, corners = 0, texTotal = 0;
    for (const znPolygon* set : sets) {
        total += static_cast<std::size_t>(set->Points().Size());
        corners += static_cast<std::size_t>(set->PointRuns().Size());
        texTotal += static_cast<std::size_t>(set->TexCoords().Size());
        g.textured = g.textured || set->TexCoords().Size() > 0;
    }
    // Room for all at once: grown step by step, a large read's arrays are copied and
    // their fresh pages touched again at every step. A face takes three entries of its
    // runs at least.
    g.positions.reserve(total);
    g.corner.reserve(corners);
    g.tex.reserve(corners);
    g.texCoords.reserve(texTotal);
    g.faceStart.reserve(corners / 3 + 1);
    g.faceSet.reserve(corners / 3);
    IndexTable<Triple> ids(total);
    std::vector<Index> of;
    std::vector<Index> points, texes;
    g.faceStart.push_back(0);
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const znPolygon& set = *sets[s];
        const znArray<znVector>& p = set.Points();
        of.assign(static_cast<std::size_t>(p.Size()), -1);
        const znArray<std::int32_t>& runs = set.PointRuns();
        // Texture corners by their own runs where the set has them, else by the points.
        const bool ownTex = set.TexRuns().Size() == runs.Size();
        const Index texBase = static_cast<Index>(g.texCoords.size());
        const Index texCount = set.TexCoords().Size();
        {
            for (Index i = 0; i < texCount; ++i)
                g.texCoords.push_back(set.TexCoords()[i]);
        }
        for (Index i = 0; i <= runs.Size(); ++i) {
            if (i < runs.Size() && runs[i] >= 0) {
                const Index k = runs[i];
                if (k >= p.Size()) continue;
                // The same point twice in a row names no side.
                if (!points.empty() && points.back() == k) continue;
                points.push_back(k);
                const Index t = ownTex ? set.TexRuns()[i] : k;
                texes.push_back(t >= 0 && t < texCount ? texBase + t : -1);
                continue;
            }
            if (i == runs.Size() && points.empty()) break;
            while (points.size() > 1 && points.back() == points.front()) {
                points.pop_back();
                texes.pop_back();
            }
            if (points.size() >= 3) {
                for (std::size_t c = 0; c < points.size(); ++c) {
                    Index& id = of[static_cast<std::size_t>(points[c])];
                    if (id < 0) {
                        bool made = false;
                        id = ids.Find(KeyOf(p[points[c]]), static_cast<Index>(g.positions.size()), made);
                        if (made) g.positions.push_back(p[points[c]]);
                    }
                    g.corner.push_back(id);
                    g.tex.push_back(texes[c]);
                }
                g.faceStart.push_back(static_cast<Index>(g.corner.size()));
                g.faceSet.push_back(static_cast<Index>(s));
            }
            points.clear();
            texes.clear();
        }
    }
    return g;
}

// The sides of the faces by their places (the two positions at their ends, either way
// round), each place with the corners whose sides run along it.
struct Places {
    // Per side (numbered by the corner it starts from): its place's lower and higher end.
    std::vector<Index> low, high;
    std::vector<Index> byPlace;  // corners, sides of one place together
    std::vector<Index> start;    // of each place in byPlace, and the end of the last
};

Places Sort(const Faces& g) {
    const auto n = static_cast<Index>(g.corner.size());
    Places p;
    p.low.resize(static_cast<std::size_t>(n));
    p.high.resize(static_cast<std::size_t>(n));
    for (Index f = 0; f < g.FaceCount(); ++f) {
        for (Index c = g.faceStart[static_cast<std::size_t>(f)]; c < g.faceStart[static_cast<std::size_t>(f) + 1]; ++c) {
            Index a = g.corner[static_cast<std::size_t>(c)];
            Index b = g.corner[static_cast<std::size_t>(g.Next(c, f))];
            if (Before(g.positions[static_cast<std::size_t>(b)], g.positions[static_cast<std::size_t>(a)]))
                std::swap(a, b);
            p.low[static_cast<std::size_t>(c)] = a;
            p.high[static_cast<std::size_t>(c)] = b;
        }
    }
    // By lower end counted out, then by higher end within each.
    const std::size_t positions = g.positions.size();
    std::vector<Index> first(positions + 1, 0);
    for (Index c = 0; c < n; ++c)
        ++first[static_cast<std::size_t>(p.low[static_cast<std::size_t>(c)]) + 1];
    for (std::size_t v = 0; v < positions; ++v)
        first[v + 1] += first[v];
    p.byPlace.resize(static_cast<std::size_t>(n));
    std::vector<Index> fill(first.begin(), first.end() - 1);
    for (Index c = 0; c < n; ++c)
        p.byPlace[static_cast<std::size_t>(fill[static_cast<std::size_t>(p.low[static_cast<std::size_t>(c)])]++)] = c;
    for (std::size_t v = 0; v < positions; ++v) {
        const auto from = p.byPlace.begin() + first[v];
        const auto to = p.byPlace.begin() + first[v + 1];
        if (to - from > 1) {
            std::sort(from, to, [&](Index x, Index y) {
                const Index hx = p.high[static_cast<std::size_t>(x)], hy = p.high[static_cast<std::size_t>(y)];
                return hx < hy || (hx == hy && x < y);
            });
        }
        for (auto at = from; at != to; ++at) {
            if (at == from || p.high[static_cast<std::size_t>(*at)] != p.high[static_cast<std::size_t>(*(at - 1))])
                p.start.push_back(static_cast<Index>(at - p.byPlace.begin()));
        }
    }
    p.start.push_back(n);
    return p;
}

// Each side (numbered by the corner it starts from) with the side it is paired with, or -1:
// two sides of a place running it opposite ways, of different faces; the sides of a place
// of three or more as PairRoundSide pairs them; two sides of no length at one position.
// The two sides of a place that one face runs both ways, and nothing else runs, go to
// bridges: the face crosses over to an inner outline along them and back, as a file that
// cannot hold holes writes a polygon with one.
template <class StepsOf>
std::vector<Index> PairSides(const Faces& g, const std::vector<Index>& faceOf,
                             const std::vector<znVector>& centre, StepsOf&& stepsOf, double tolerance,
                             std::vector<std::pair<Index, Index>>& bridges) {
    bridges.clear();
    const auto n = static_cast<Index>(g.corner.size());
    const auto centreOf = [&](Index f) -> const znVector& { return centre[static_cast<std::size_t>(f)]; };
    const Places places = Sort(g);
    std::vector<Index> mate(static_cast<std::size_t>(n), -1);
    std::vector<SideRound> round;
    const auto face = [&](Index c) { return faceOf[static_cast<std::size_t>(c)]; };
    for (std::size_t k = 0; k + 1 < places.start.size(); ++k) {
        const Index b = places.start[k];
        const Index e = places.start[k + 1];
        const auto side = [&](Index i) { return places.byPlace[static_cast<std::size_t>(i)]; };
        const Index lo = places.low[static_cast<std::size_t>(side(b))];
        const Index hi = places.high[static_cast<std::size_t>(side(b))];
        const auto up = [&](Index c) { return g.corner[static_cast<std::size_t>(c)] == lo; };
        const auto pair = [&](Index x, Index y) {
            mate[static_cast<std::size_t>(x)] = y;
            mate[static_cast<std::size_t>(y)] = x;
        };
        if (e - b < 2) continue;
        if (lo == hi) {
            // Sides of no length at one position: two of different faces are one edge.
            if (e - b == 2 && face(side(b)) != face(side(b + 1))) pair(side(b), side(b + 1));
            continue;
        }
        if (e - b == 2) {
            const Index x = side(b), y = side(b + 1);
            if (up(x) != up(y) && face(x) != face(y)) pair(x, y);
            if (up(x) != up(y) && face(x) == face(y)) bridges.emplace_back(x, y);
            continue;
        }
        round.clear();
        for (Index i = b; i < e; ++i)
            round.push_back({up(side(i)), face(side(i)), centreOf(face(side(i))),
                             stepsOf(face(side(i)))});
        for (const auto& [x, y] : PairRoundSide(g.positions[static_cast<std::size_t>(lo)],
                                                g.positions[static_cast<std::size_t>(hi)], round, tolerance))
            pair(side(b + static_cast<Index>(x)), side(b + static_cast<Index>(y)));
    }
    return mate;
}

// Whether the faces of two corners at one position are copies: as many corners, at the
// same positions in the same turn from those two.
bool Copies(const Faces& g, const std::vector<Index>& faceOf, Index x, Index y) {
    const auto f = static_cast<std::size_t>(faceOf[static_cast<std::size_t>(x)]);
    const auto h = static_cast<std::size_t>(faceOf[static_cast<std::size_t>(y)]);
    const Index corners = g.faceStart[f + 1] - g.faceStart[f];
    if (corners != g.faceStart[h + 1] - g.faceStart[h]) return false;
    for (Index k = 0; k < corners; ++k) {
        if (g.corner[static_cast<std::size_t>(x)] != g.corner[static_cast<std::size_t>(y)]) return false;
        x = g.Next(x, static_cast<Index>(f));
        y = g.Next(y, static_cast<Index>(h));
    }
    return true;
}

// Pieces turned over so that two pieces whose only sides along a place run it the same way
// run it opposite ways, as a file whose faces of one surface are listed some one way round
// and some the other means: of two pieces, the one of fewer faces turns (of two alike, the
// one whose least face centre lies after the other's). A turn that would undo one made
// before (an odd ring of such places, as on a one-sided surface) is not made. True when
// some face turned.
bool TurnPieces(Faces& g, const std::vector<Index>& faceOf, const std::vector<Index>& mate,
                const std::vector<znVector>& centre) {
    const auto n = static_cast<Index>(g.corner.size());
    const Index faces = g.FaceCount();
    UnionFind pieces(static_cast<std::size_t>(faces));
    for (Index c = 0; c < n; ++c) {
        const Index m = mate[static_cast<std::size_t>(c)];
        if (m >= 0) pieces.Join(faceOf[static_cast<std::size_t>(c)], faceOf[static_cast<std::size_t>(m)]);
    }
    // The places of two open sides running them the same way, of two pieces.
    const Places places = Sort(g);
    struct Link {
        Index lo, hi, a, b;
    };
    std::vector<Link> links;
    for (std::size_t k = 0; k + 1 < places.start.size(); ++k) {
        const Index b = places.start[k];
        if (places.start[k + 1] - b != 2) continue;
        const Index x = places.byPlace[static_cast<std::size_t>(b)];
        const Index y = places.byPlace[static_cast<std::size_t>(b) + 1];
        const Index lo = places.low[static_cast<std::size_t>(x)];
        const Index hi = places.high[static_cast<std::size_t>(x)];
        if (lo == hi || mate[static_cast<std::size_t>(x)] >= 0 || mate[static_cast<std::size_t>(y)] >= 0) continue;
        if (g.corner[static_cast<std::size_t>(x)] != g.corner[static_cast<std::size_t>(y)]) continue;
        // Copies of one face lie on one another, not back to back: none is turned onto the
        // other, however many there are.
        if (Copies(g, faceOf, x, y)) continue;
        const Index a = pieces.Find(faceOf[static_cast<std::size_t>(x)]);
        const Index p = pieces.Find(faceOf[static_cast<std::size_t>(y)]);
        if (a != p) links.push_back({lo, hi, a, p});
    }
    if (links.empty()) return false;
    const auto& pos = g.positions;
    std::sort(links.begin(), links.end(), [&](const Link& x, const Link& y) {
        const znVector& xl = pos[static_cast<std::size_t>(x.lo)];
        const znVector& yl = pos[static_cast<std::size_t>(y.lo)];
        if (Before(xl, yl) || Before(yl, xl)) return Before(xl, yl);
        return Before(pos[static_cast<std::size_t>(x.hi)], pos[static_cast<std::size_t>(y.hi)]);
    });
    // Pieces joined by such places, each with whether it runs the other way from the first
    // of its group.
    std::vector<Index> parent(static_cast<std::size_t>(faces)), odd(static_cast<std::size_t>(faces), 0);
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&](Index x) {
        Index parity = 0;
        while (parent[static_cast<std::size_t>(x)] != x) {
            parity ^= odd[static_cast<std::size_t>(x)];
            x = parent[static_cast<std::size_t>(x)];
        }
        return std::pair{x, parity};
    };
    bool any = false;
    for (const Link& link : links) {
        const auto [ra, pa] = find(link.a);
        const auto [rb, pb] = find(link.b);
        if (ra == rb) continue;
        parent[static_cast<std::size_t>(rb)] = ra;
        odd[static_cast<std::size_t>(rb)] = pa ^ pb ^ 1;
        any = true;
    }
    if (!any) return false;
    // Per group, the faces of each way round and the least centre of each.
    std::vector<Index> count[2];
    std::vector<Index> least[2];
    for (int k = 0; k < 2; ++k) {
        count[k].assign(static_cast<std::size_t>(faces), 0);
        least[k].assign(static_cast<std::size_t>(faces), -1);
    }
    std::vector<Index> group(static_cast<std::size_t>(faces)), way(static_cast<std::size_t>(faces));
    for (Index f = 0; f < faces; ++f) {
        const auto [r, parity] = find(pieces.Find(f));
        group[static_cast<std::size_t>(f)] = r;
        way[static_cast<std::size_t>(f)] = parity;
        ++count[parity][static_cast<std::size_t>(r)];
        Index& l = least[parity][static_cast<std::size_t>(r)];
        if (l < 0 || Before(centre[static_cast<std::size_t>(f)], centre[static_cast<std::size_t>(l)])) l = f;
    }
    bool turned = false;
    for (Index f = 0; f < faces; ++f) {
        const auto r = static_cast<std::size_t>(group[static_cast<std::size_t>(f)]);
        if (count[0][r] == 0 || count[1][r] == 0) continue;
        int turning = count[0][r] < count[1][r] ? 0 : 1;
        if (count[0][r] == count[1][r])
            turning = Before(centre[static_cast<std::size_t>(least[0][r])],
                             centre[static_cast<std::size_t>(least[1][r])])
                          ? 1
                          : 0;
        if (way[static_cast<std::size_t>(f)] != turning) continue;
        const auto b = g.corner.begin() + g.faceStart[static_cast<std::size_t>(f)];
        const auto e = g.corner.begin() + g.faceStart[static_cast<std::size_t>(f) + 1];
        std::reverse(b, e);
        std::reverse(g.tex.begin() + (b - g.corner.begin()), g.tex.begin() + (e - g.corner.begin()));
        turned = true;
    }
    return turned;
}

// The fans at one position that are one vertex: those of one piece (faces joined through
// the sides they share) whose faces meet there only at the corner, each fan open on both
// sides, as the openings of a surface touch at a point. A fan closed round the position
// is a vertex of its own, and so is one whose faces another fan's faces share: no face
// holds one vertex twice. Each group by its fans' points, the groups in the order their
// first corners come.
template <class PointOf>
std::vector<std::vector<Index>> Pinches(const Faces& g, const std::vector<Index>& faceOf,
                                        const std::vector<Index>& mate,
                                        const std::vector<Index>& root, PointOf pointOf) {
    const auto n = static_cast<Index>(g.corner.size());
    std::vector<std::vector<Index>> groups;
    UnionFind pieces(static_cast<std::size_t>(g.FaceCount()));
    for (Index c = 0; c < n; ++c) {
        const Index m = mate[static_cast<std::size_t>(c)];
        if (m >= 0) pieces.Join(faceOf[static_cast<std::size_t>(c)], faceOf[static_cast<std::size_t>(m)]);
    }
    // A fan is open where one of its corners' sides at it has no mate: the side leaving
    // the corner, or the one coming into it.
    std::vector<char> open(static_cast<std::size_t>(n), 0);
    for (Index f = 0; f < g.FaceCount(); ++f) {
        const Index b = g.faceStart[static_cast<std::size_t>(f)];
        const Index e = g.faceStart[static_cast<std::size_t>(f) + 1];
        for (Index c = b; c < e; ++c) {
            const Index before = c > b ? c - 1 : e - 1;
            if (mate[static_cast<std::size_t>(c)] < 0 || mate[static_cast<std::size_t>(before)] < 0)
                open[static_cast<std::size_t>(root[static_cast<std::size_t>(c)])] = 1;
        }
    }
    // The fans at each position by piece: a key of position and piece, the fans' roots.
    struct Fan {
        Index position, piece, root, face;
        bool operator<(const Fan& o) const {
            return std::tie(position, piece, root, face) < std::tie(o.position, o.piece, o.root, o.face);
        }
    };
    std::vector<Fan> fans;
    fans.reserve(static_cast<std::size_t>(n));
    for (Index c = 0; c < n; ++c) {
        const Index r = root[static_cast<std::size_t>(c)];
        if (open[static_cast<std::size_t>(r)] == 0) continue;
        fans.push_back({g.corner[static_cast<std::size_t>(c)],
                        pieces.Find(faceOf[static_cast<std::size_t>(c)]), r,
                        faceOf[static_cast<std::size_t>(c)]});
    }
    // By position counted out, then sorted within each: most positions have a few fans, and
    // a sort of every corner's fan took a seventh of the read of a level of many copies.
    {
        const std::size_t positions = g.positions.size();
        std::vector<std::size_t> from(positions + 1, 0);
        for (const Fan& fan : fans)
            ++from[static_cast<std::size_t>(fan.position) + 1];
        for (std::size_t v = 0; v < positions; ++v)
            from[v + 1] += from[v];
        std::vector<Fan> sorted(fans.size());
        std::vector<std::size_t> fill(from.begin(), from.end() - 1);
        for (const Fan& fan : fans)
            sorted[fill[static_cast<std::size_t>(fan.position)]++] = fan;
        for (std::size_t v = 0; v < positions; ++v) {
            if (from[v + 1] - from[v] > 1)
                std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(from[v]),
                          sorted.begin() + static_cast<std::ptrdiff_t>(from[v + 1]));
        }
        fans.swap(sorted);
    }
    std::vector<Index> chosen, faces;
    for (std::size_t i = 0; i < fans.size();) {
        std::size_t j = i;
        while (j < fans.size() && fans[j].position == fans[i].position && fans[j].piece == fans[i].piece)
            ++j;
        // Fans one after another, each with its faces; a fan sharing a face with those
        // taken stays apart.
        chosen.clear();
        faces.clear();
        for (std::size_t k = i; k < j;) {
            std::size_t l = k;
            while (l < j && fans[l].root == fans[k].root)
                ++l;
            bool shares = false;
            for (std::size_t m = k; m < l && !shares; ++m)
                shares = std::find(faces.begin(), faces.end(), fans[m].face) != faces.end();
            if (!shares) {
                chosen.push_back(pointOf(fans[k].root));
                for (std::size_t m = k; m < l; ++m)
                    faces.push_back(fans[m].face);
            }
            k = l;
        }
        if (chosen.size() > 1) groups.push_back(chosen);
        i = j;
    }
    return groups;
}

}  // namespace

WeldedFaces WeldFaceSets(const std::vector<const znPolygon*>& sets, double tolerance) {
    Faces g = Gather(sets);
    const auto n = static_cast<Index>(g.corner.size());
    std::vector<Index> faceOf(static_cast<std::size_t>(n));
    for (Index f = 0; f < g.FaceCount(); ++f) {
        for (Index c = g.faceStart[static_cast<std::size_t>(f)]; c < g.faceStart[static_cast<std::size_t>(f) + 1]; ++c)
            faceOf[static_cast<std::size_t>(c)] = f;
    }
    const auto next = [&](Index c) { return g.Next(c, faceOf[static_cast<std::size_t>(c)]); };
    const auto at = [&](Index c) -> const znVector& {
        return g.positions[static_cast<std::size_t>(g.corner[static_cast<std::size_t>(c)])];
    };
    // The centre of each face's corners, which turning a face leaves where it is.
    std::vector<znVector> centre(static_cast<std::size_t>(g.FaceCount()));
    for (Index f = 0; f < g.FaceCount(); ++f) {
        const Index b = g.faceStart[static_cast<std::size_t>(f)];
        const Index e = g.faceStart[static_cast<std::size_t>(f) + 1];
        znVector sum(0.0, 0.0, 0.0);
        for (Index c = b; c < e; ++c)
            sum = sum + at(c);
        centre[static_cast<std::size_t>(f)] = sum * (1.0 / static_cast<double>(e - b));
    }
    // The rounding of a face's corners along each axis, which its angle round a side is
    // judged by: worked out once, for the faces round a side of three or more alone, as
    // most levels have none.
    std::vector<znVector> steps;
    std::vector<char> stepped;
    const auto stepsOf = [&](Index f) -> const znVector& {
        if (steps.empty()) {
            steps.resize(static_cast<std::size_t>(g.FaceCount()));
            stepped.assign(static_cast<std::size_t>(g.FaceCount()), 0);
        }
        const auto k = static_cast<std::size_t>(f);
        if (stepped[k] == 0) {
            znVector most(0.0, 0.0, 0.0);
            for (Index c = g.faceStart[k]; c < g.faceStart[k + 1]; ++c) {
                for (int a = 0; a < 3; ++a)
                    most[a] = std::max(most[a], std::fabs(at(c)[a]));
            }
            steps[k] = RoundingSteps(most, tolerance);
            stepped[k] = 1;
        }
        return steps[k];
    };
    std::vector<std::pair<Index, Index>> bridges;
    std::vector<Index> mate = PairSides(g, faceOf, centre, stepsOf, tolerance, bridges);
    if (TurnPieces(g, faceOf, mate, centre))
        mate = PairSides(g, faceOf, centre, stepsOf, tolerance, bridges);

    // The corners each pairing makes one point: a side's start with its mate's end, and its
    // end with its mate's start. A pairing that gives a face one point twice is taken back
    // with every other pairing of that face's sides, until none does; but for the two
    // corners of a bridge's face at one end of the bridge, which are one vertex once the
    // bridge is sewn: faces that meet the hole there (a tube's walls, a pyramid over it)
    // join them through their own sides. The one-pass builder cannot give a face one point
    // twice, so the first of those pairings round the end is sewn after the build, as the
    // bridge is.
    std::vector<Index> root(static_cast<std::size_t>(n));
    std::vector<std::pair<Index, Index>> sewnLater;
    for (;;) {
        UnionFind one(static_cast<std::size_t>(n));
        for (Index c = 0; c < n; ++c) {
            const Index m = mate[static_cast<std::size_t>(c)];
            if (m < c) continue;
            one.Join(c, next(m));
            one.Join(next(c), m);
        }
        for (Index c = 0; c < n; ++c)
            root[static_cast<std::size_t>(c)] = one.Find(c);
        // At each end of a bridge, the corner after one of its sides, whose fan goes on
        // round the end through the paired sides leaving it and those after them, and the
        // corner before the other side, where the fan ends at the bridge again.
        bool cut = false;
        for (const auto& [x, y] : bridges) {
            for (const auto& [from, to] : {std::pair(next(x), y), std::pair(next(y), x)}) {
                if (root[static_cast<std::size_t>(from)] != root[static_cast<std::size_t>(to)]) continue;
                const Index m = mate[static_cast<std::size_t>(from)];
                if (m < 0) continue;
                sewnLater.emplace_back(from, m);
                mate[static_cast<std::size_t>(from)] = -1;
                mate[static_cast<std::size_t>(m)] = -1;
                cut = true;
            }
        }
        if (cut) continue;
        bool twice = false;
        std::vector<Index> seen;
        for (Index f = 0; f < g.FaceCount(); ++f) {
            const Index b = g.faceStart[static_cast<std::size_t>(f)];
            const Index e = g.faceStart[static_cast<std::size_t>(f) + 1];
            seen.clear();
            for (Index c = b; c < e; ++c)
                seen.push_back(root[static_cast<std::size_t>(c)]);
            std::sort(seen.begin(), seen.end());
            if (std::adjacent_find(seen.begin(), seen.end()) == seen.end()) continue;
            twice = true;
            for (Index c = b; c < e; ++c) {
                Index& m = mate[static_cast<std::size_t>(c)];
                if (m >= 0) mate[static_cast<std::size_t>(m)] = -1;
                m = -1;
            }
            std::erase_if(sewnLater, [&](const std::pair<Index, Index>& p) {
                return faceOf[static_cast<std::size_t>(p.first)] == f ||
                       faceOf[static_cast<std::size_t>(p.second)] == f;
            });
        }
        if (!twice) break;
    }

    WeldedFaces out;
    znPolygon& set = out.set;
    // A point for each root, numbered as the faces first name it, at the position of the
    // corner that first names it. The points are set once their count and the middle
    // points' are known: appended one by one, a large array is copied whole at each step.
    std::vector<Index> number(static_cast<std::size_t>(n), -1);
    std::vector<Index> namedFirst;
    for (Index c = 0; c < n; ++c) {
        Index& point = number[static_cast<std::size_t>(root[static_cast<std::size_t>(c)])];
        if (point < 0) {
            point = static_cast<Index>(namedFirst.size());
            namedFirst.push_back(c);
        }
    }
    const auto points = static_cast<Index>(namedFirst.size());
    const auto pointOf = [&](Index c) {
        return number[static_cast<std::size_t>(root[static_cast<std::size_t>(c)])];
    };
    // The edges the sides make, a pair of paired sides or an open side each, by the two
    // points they join. Where several join the same two, as two sheets back to back or a
    // side of three faces give them, every edge but the first gets a point of its own at
    // its middle, so that the builder tells them apart; the reader takes those points away
    // once the shells are built.
    std::vector<Index> middle(static_cast<std::size_t>(n), -1);
    {
        struct Edge {
            Index lo, hi, side;
            bool operator<(const Edge& o) const { return std::tie(lo, hi, side) < std::tie(o.lo, o.hi, o.side); }
        };
        // In the order of their lower points, counted out, then of their higher points and
        // sides within each: most points have a few edges.
        const auto ends = [&](Index c) {
            const Index a = pointOf(c), b = pointOf(next(c));
            return std::pair(std::min(a, b), std::max(a, b));
        };
        const auto isEdge = [&](Index c) {
            const Index m = mate[static_cast<std::size_t>(c)];
            return m < 0 || m >= c;
        };
        std::vector<Index> start(static_cast<std::size_t>(points) + 1, 0);
        for (Index c = 0; c < n; ++c) {
            if (isEdge(c)) ++start[static_cast<std::size_t>(ends(c).first) + 1];
        }
        for (std::size_t v = 0; v < static_cast<std::size_t>(points); ++v)
            start[v + 1] += start[v];
        std::vector<Edge> edges(static_cast<std::size_t>(start.back()));
        {
            std::vector<Index> fill(start.begin(), start.end() - 1);
            for (Index c = 0; c < n; ++c) {
                if (!isEdge(c)) continue;
                const auto [lo, hi] = ends(c);
                edges[static_cast<std::size_t>(fill[static_cast<std::size_t>(lo)]++)] = {lo, hi, c};
            }
        }
        for (std::size_t v = 0; v < static_cast<std::size_t>(points); ++v) {
            if (start[v + 1] - start[v] > 1)
                std::sort(edges.begin() + start[v], edges.begin() + start[v + 1]);
        }
        std::vector<Index> middles;
        for (std::size_t i = 1; i < edges.size(); ++i) {
            if (edges[i].lo != edges[i - 1].lo || edges[i].hi != edges[i - 1].hi) continue;
            const Index c = edges[i].side;
            const Index point = points + static_cast<Index>(middles.size());
            middles.push_back(c);
            out.inserted.push_back(point);
            middle[static_cast<std::size_t>(c)] = point;
            if (const Index m = mate[static_cast<std::size_t>(c)]; m >= 0) middle[static_cast<std::size_t>(m)] = point;
        }
        set.Points().SetSize(points + static_cast<Index>(middles.size()));
        for (Index i = 0; i < points; ++i)
            set.Points()[i] = at(namedFirst[static_cast<std::size_t>(i)]);
        for (std::size_t k = 0; k < middles.size(); ++k) {
            const Index c = middles[k];
            set.Points()[points + static_cast<Index>(k)] = (at(c) + at(next(c))) * 0.5;
        }
    }
    // The middle points' texture corners: each face's the middle of its two corners'.
    const auto texMiddle = [&](Index c) {
        const Index a = g.tex[static_cast<std::size_t>(c)];
        const Index b = g.tex[static_cast<std::size_t>(next(c))];
        if (a < 0 || b < 0) return Index{-1};
        g.texCoords.push_back((g.texCoords[static_cast<std::size_t>(a)] + g.texCoords[static_cast<std::size_t>(b)]) * 0.5);
        return static_cast<Index>(g.texCoords.size() - 1);
    };
    const auto runs = static_cast<Index>(n + g.FaceCount() + static_cast<Index>(2 * out.inserted.size()));
    set.PointRuns().SetSize(runs);
    if (g.textured) set.TexRuns().SetSize(runs);
    Index put = 0;
    for (Index f = 0; f < g.FaceCount(); ++f) {
        for (Index c = g.faceStart[static_cast<std::size_t>(f)]; c < g.faceStart[static_cast<std::size_t>(f) + 1]; ++c) {
            set.PointRuns()[put] = pointOf(c);
            if (g.textured) set.TexRuns()[put] = g.tex[static_cast<std::size_t>(c)];
            ++put;
            if (const Index m = middle[static_cast<std::size_t>(c)]; m >= 0) {
                set.PointRuns()[put] = m;
                if (g.textured) set.TexRuns()[put] = texMiddle(c);
                ++put;
            }
        }
        set.PointRuns()[put] = -1;
        if (g.textured) set.TexRuns()[put] = -1;
        ++put;
    }
    set.PointRuns().SetSize(put);
    if (g.textured) {
        set.TexRuns().SetSize(put);
        set.TexCoords().SetSize(static_cast<std::int32_t>(g.texCoords.size()));
        for (std::size_t i = 0; i < g.texCoords.size(); ++i)
            set.TexCoords()[static_cast<std::int32_t>(i)] = g.texCoords[i];
    }
    if (!sets.empty()) set.SetFlags(sets.front()->Flags());
    // Each bridge as the free sides its two sides leave once built, each from the end of
    // its side to the start: sewn, they make the one edge the face runs both ways.
    for (const auto& [x, y] : bridges)
        out.bridges.push_back({pointOf(next(x)), pointOf(x), pointOf(next(y)), pointOf(y)});
    for (const auto& [x, y] : sewnLater)
        out.bridges.push_back({pointOf(next(x)), pointOf(x), pointOf(next(y)), pointOf(y)});
    out.pinches = Pinches(g, faceOf, mate, root, [&](Index c) { return pointOf(c); });
    out.faceSet = std::move(g.faceSet);
    return out;
}

}  // namespace znExchange

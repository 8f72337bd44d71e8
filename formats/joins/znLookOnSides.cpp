// The look at the corners the file puts on other faces' sides, but for the rounding of its
// numbers.

#include <algorithm>
#include <cmath>
#include <vector>

#include "znJoinsInternal.h"
#include "znLevelJoins.h"

namespace znExchange::joins {

OnSides LookOnSides(const Layout& l, SideReachTree& tree, const std::vector<CornerSidePair>& pairs,
                    double tolerance, double floor, const std::vector<char>& joinedAt) {
    OnSides found;
    // The sides the corner at hand lies on, each with its distance from the side's line
    // worked out from the side's lower end, the same for every face along the side.
    struct On {
        Index side;
        double t, distance, across;
        bool byEnd;
    };
    std::vector<On> on;
    const auto settle = [&](Index v) {
        // Of the sides the corner lies on, those nearest it, into every face along them:
        // where sides leave one place at a hair's angle, as the sides of a fan of needles
        // do, a corner on one lies within a float's step of the others for a while too.
        // Those it lies on too go in at a later look, once the nearest ones no longer
        // stand open.
        double least = HUGE_VAL;
        for (const On& o : on)
            least = std::min(least, o.across);
        for (const On& o : on) {
            if (o.across == least)
                (o.byEnd ? found.byEnd : found.apart)
                    .try_emplace({tree.SideAt(o.side).face, v}, Nearest{o.side, o.t, o.distance});
        }
        on.clear();
    };
    Index current = -1;
    for (const auto& [v, s, foot] : pairs) {
        if (v != current && current >= 0) settle(current);
        current = v;
        // Where a join put a position, open sides only: copies of a face the joins lay on
        // one another run their sides together. Elsewhere a side is as the file gave it,
        // and as a read of the save gives it, which has nothing left to join.
        const Side& side = tree.SideAt(s);
        if (PassedOver(l, s, side, joinedAt)) continue;
        const double r = l.reach[static_cast<std::size_t>(v)];
        const znVector& p = tree.At(v);
        const znVector& a = tree.At(side.a);
        const znVector& b = tree.At(side.b);
        // Off the side's line by no more than a float's step at the coordinates there
        // along each axis, measured the way it lies off, as faces without area are
        // judged (a corner and the side's ends each rounded to the nearest float lie
        // so), within the corner's reach, and each part of the side longer than a side
        // of rounding. One whose foot lies within its reach of the side's ends may be a
        // copy of the end a little off, which the joins take, lying on the side's line
        // only as it happens to lie off the end along it: a body whose points a file
        // moves by 1e-5 has corners 6e-6 from an end within a float's step of a side
        // from there, and set in before the joins, each stayed a vertex of its own
        // beside the end with a thin face between. Such corners go in only where the
        // joins find nothing: parts whose seams a file writes 1e-5 apart, each corner
        // on the side beside it, close so.
        const znVector steps = StepsAt(p, a, b, tolerance, r);
        const znVector& off = foot.off;
        const auto longer = [&](const znVector& x, const znVector& y) {
            const double least = std::max(floor, RoundingOf(x, y, tolerance));
            return !Within(x, y, least);
        };
        if (!(off.Length2() <= std::fabs(off[0]) * steps[0] + std::fabs(off[1]) * steps[1] +
                                   std::fabs(off[2]) * steps[2]) ||
            !Within(p, foot.at, r) || !longer(foot.at, a) || !longer(foot.at, b) ||
            tree.SameHeap(v, side.face))
            continue;
        const znVector& low = side.a < side.b ? a : b;
        const znVector e = (side.a < side.b ? b : a) - low;
        const znVector q = p - low;
        on.push_back({s, foot.t, off.Length2(), (q - e * ((q * e) / (e * e))).Length2(),
                      Within(foot.at, a, r) || Within(foot.at, b, r)});
    }
    if (current >= 0) settle(current);
    return found;
}

}  // namespace znExchange::joins

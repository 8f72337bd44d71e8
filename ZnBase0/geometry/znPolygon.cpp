#include "znPolygon.h"

#include <limits>

#include "znError.h"

namespace {

constexpr const char* kUnit = "znPolygon";
constexpr int kLineOrientation = 1266;
constexpr int kLinePresence = 1272;

using Runs = znArray<std::int32_t>;
using Values = znArray<znVector>;

bool Valid(std::int32_t index, std::int32_t count) {
    return 0 <= index && index < count;
}

// The value at index, or the zero vector when the array has no such element: a mesh whose
// normals or texture coordinates run short reads zeros rather than beyond its arrays.
znVector ValueOr0(const Values& values, std::int32_t index) {
    return Valid(index, values.Size()) ? values[index] : znVector();
}

// Renumbers runs over `count` elements in order of first use. used receives the old
// index of each new number; markers and indices naming no element become -1.
Runs Renumber(const Runs& runs, std::int32_t count, Runs& used) {
    Runs map(count);
    for (std::int32_t i = 0; i < count; ++i)
        map[i] = -1;
    Runs out(runs.Size());
    std::int32_t next = 0;
    for (std::int32_t i = 0; i < runs.Size(); ++i) {
        const std::int32_t index = runs[i];
        if (!Valid(index, count)) {
            out[i] = -1;
            continue;
        }
        if (map[index] < 0) map[index] = next++;
        out[i] = map[index];
    }
    used = Runs(next);
    for (std::int32_t i = 0; i < count; ++i) {
        if (map[i] >= 0) used[map[i]] = i;
    }
    return out;
}

Values Gather(const Values& values, const Runs& used) {
    Values out(used.Size());
    for (std::int32_t i = 0; i < used.Size(); ++i)
        out[i] = ValueOr0(values, used[i]);
    return out;
}

// A copy of runs with every non-negative entry moved up by offset. An entry that would
// pass the int range names no element anyway and becomes -1.
Runs Shifted(const Runs& runs, std::int32_t offset) {
    Runs out(runs.Size());
    for (std::int32_t i = 0; i < runs.Size(); ++i) {
        const std::int32_t e = runs[i];
        if (e < 0) {
            out[i] = e;
        } else if (e > std::numeric_limits<std::int32_t>::max() - offset) {
            out[i] = -1;
        } else {
            out[i] = e + offset;
        }
    }
    return out;
}

void AppendAll(Values& to, const Values& from) {
    to.Insert(from.Data(), from.Size(), -1);
}
void AppendAll(Runs& to, const Runs& from) {
    to.Insert(from.Data(), from.Size(), -1);
}

// The index runs to append for one attribute (normals or texture coordinates), built
// from the source before this mesh changes.
struct RunsPlan {
    bool replaceOwn = false;  // this mesh's runs become a copy of its point-index runs first
    Runs own;                 // that copy
    Runs tail;                // appended after
    bool append = false;
};

RunsPlan PlanRuns(const Runs& ownRuns, const Runs& ownPointRuns, const Runs& otherRuns,
                  const Runs& otherPointRuns, std::int32_t offset) {
    RunsPlan plan;
    const bool mine = ownRuns.Size() > 0;
    const bool theirs = otherRuns.Size() > 0;
    if (!mine && !theirs) return plan;
    plan.append = true;
    if (mine && theirs) {
        plan.tail = Shifted(otherRuns, offset);
    } else if (mine) {
        plan.tail = Shifted(otherPointRuns, offset);
    } else {
        plan.replaceOwn = true;
        plan.own = ownPointRuns.Detach();
        plan.tail = Shifted(otherRuns, offset);
    }
    return plan;
}

void ApplyRuns(Runs& ownRuns, RunsPlan& plan) {
    if (!plan.append) return;
    if (plan.replaceOwn) ownRuns = plan.own;
    AppendAll(ownRuns, plan.tail);
}

}  // namespace

int znPolygon::NextRun(int from, int& start, int& end) const {
    const std::int32_t n = pointRuns_.Size();
    std::int32_t i = from < 0 ? 0 : from;
    while (i < n && pointRuns_[i] < 0)
        ++i;
    if (i >= n) {
        start = end = n;
        return 0;
    }
    start = i;
    while (i < n && pointRuns_[i] >= 0)
        ++i;
    end = i;
    return end - start;
}

void znPolygon::Compact(znPolygon& result, int force) const {
    znPolygon out;
    out.flags_ = flags_;
    const std::int32_t np = points_.Size();
    if (np == 0 || pointRuns_.Size() == 0) {
        result = out;
        return;
    }
    const bool hasN = normals_.Size() > 0;
    const bool hasT = texCoords_.Size() > 0;
    const bool sepN = normalRuns_.Size() > 0;
    const bool sepT = texRuns_.Size() > 0;

    if (force != 0 || (!sepN && !sepT)) {
        Runs usedP;
        out.pointRuns_ = Renumber(pointRuns_, np, usedP);
        out.points_ = Gather(points_, usedP);
        auto attribute = [&](const Values& values, const Runs& runs, bool has, bool separate,
                             Values& outValues, Runs& outRuns) {
            if (!has) return;
            if (!separate) {
                outValues = Gather(values, usedP);
                return;
            }
            Runs used;
            outRuns = Renumber(runs, values.Size(), used);
            outValues = Gather(values, used);
        };
        attribute(normals_, normalRuns_, hasN, sepN, out.normals_, out.normalRuns_);
        attribute(texCoords_, texRuns_, hasT, sepT, out.texCoords_, out.texRuns_);
        result = out;
        return;
    }

    // Expansion: one point of its own for every corner.
    std::int32_t corners = 0;
    for (std::int32_t i = 0; i < pointRuns_.Size(); ++i) {
        if (Valid(pointRuns_[i], np)) ++corners;
    }
    out.points_ = Values(corners);
    out.pointRuns_ = Runs(pointRuns_.Size());
    if (hasN) out.normals_ = Values(corners);
    if (hasT) out.texCoords_ = Values(corners);
    auto cornerValue = [](const Values& values, const Runs& runs, bool separate, std::int32_t pos,
                          std::int32_t point) {
        if (!separate) return ValueOr0(values, point);
        return pos < runs.Size() ? ValueOr0(values, runs[pos]) : znVector();
    };
    std::int32_t k = 0;
    for (std::int32_t i = 0; i < pointRuns_.Size(); ++i) {
        const std::int32_t index = pointRuns_[i];
        if (!Valid(index, np)) {
            out.pointRuns_[i] = -1;
            continue;
        }
        out.points_[k] = points_[index];
        if (hasN) out.normals_[k] = cornerValue(normals_, normalRuns_, sepN, i, index);
        if (hasT) out.texCoords_[k] = cornerValue(texCoords_, texRuns_, sepT, i, index);
        out.pointRuns_[i] = k++;
    }
    result = out;
}

void znPolygon::Append(const znPolygon& other) {
    if (((flags_ ^ other.flags_) & kOrientation) != 0)
        throw znErrInvPolygon(kUnit, kLineOrientation);
    if (points_.Size() > 0 || pointRuns_.Size() > 0) {
        const bool normalsDiffer = (normals_.Size() > 0) != (other.normals_.Size() > 0);
        const bool texDiffer = (texCoords_.Size() > 0) != (other.texCoords_.Size() > 0);
        if (normalsDiffer || texDiffer) throw znErrInvPolygon(kUnit, kLinePresence);
    }

    // Everything taken from other is settled before this mesh changes: other may be this
    // mesh, or share blocks with it that the in-place appends below would write into.
    const std::int32_t P = points_.Size();
    const std::int32_t N = normals_.Size();
    const std::int32_t T = texCoords_.Size();
    Runs pointTail = Shifted(other.pointRuns_, P);
    RunsPlan normalPlan = PlanRuns(normalRuns_, pointRuns_, other.normalRuns_, other.pointRuns_, N);
    RunsPlan texPlan = PlanRuns(texRuns_, pointRuns_, other.texRuns_, other.pointRuns_, T);
    const znPolygon src(other);

    if ((src.flags_ & kTriangles) == 0) flags_ &= ~kTriangles;
    AppendAll(points_, src.points_);
    AppendAll(pointRuns_, pointTail);
    AppendAll(normals_, src.normals_);
    ApplyRuns(normalRuns_, normalPlan);
    AppendAll(texCoords_, src.texCoords_);
    ApplyRuns(texRuns_, texPlan);
}

znArray<std::int32_t>& znPolygon::CopyIndices(znArray<std::int32_t>& out) const {
    // A block of its own, so that edits of the copy never reach meshes sharing the runs.
    out = pointRuns_.Detach();
    return out;
}

void znPolygon::AppendTexCoords(const znArray<znVector>& values) {
    texCoords_.Insert(values.Data(), values.Size(), -1);
}

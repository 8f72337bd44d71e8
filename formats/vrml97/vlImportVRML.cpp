// The VRML97 importer: polygon and line geometry of a scene as polygon and curve shells,
// grouping nodes as groups.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VlAppearanceNodes.h"
#include "VlGeometryNodes.h"
#include "VlGroupNodes.h"
#include "VlPartition.h"
#include "VlPropertyNodes.h"
#include "vlExchange.h"
#include "znAtData.h"
#include "znCsOp.h"
#include "znEps.h"
#include "znError.h"
#include "znExchangeGuards.h"
#include "znFace.h"
#include "znEdge.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znLevelJoins.h"
#include "znLoop.h"
#include "znGrpOp.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPolygon.h"
#include "znPolyline.h"
#include "znPositionTable.h"
#include "znReadReport.h"
#include "znReadOrder.h"
#include "znReadRefusal.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShape.h"
#include "znShell.h"
#include "znShellExchange.h"
#include "znSsOp.h"
#include "znWorld.h"
#include "znTextCodec.h"
#include "znVertex.h"

namespace {

constexpr const char* kUnit = "vlImportVRML";
constexpr int kLineIndexBeyondPoints = 110;
constexpr int kLineNonFinitePoint = 120;
constexpr int kLineNonFiniteMatrix = 130;
constexpr int kLineTooManyParts = 140;
constexpr int kLineTooDeep = 150;
constexpr int kLineRepeatedSide = 160;
constexpr int kLineNoFaceLeft = 170;
constexpr int kLineTooManyPoints = 180;
constexpr int kLineInserted = 200;

// Groups and Shapes a scene may make beyond the grouping nodes and Shapes its text holds,
// every further use of a shared node counted: a scene that shares its groups at every
// level of its nesting would otherwise make twice as many for every level, from a few
// lines. What the text holds, each node once, the parse has paid for already, and the
// program's own export (a Group around a Group of Shapes for every shell, nothing shared)
// makes no more than that, however many shells it holds. Groups have the lower limit:
// adding one to a group costs the kernel a walk through the groups below it.
constexpr long kMaxGroups = 20000;
constexpr long kMaxShapes = 2000000;
// Points and index entries the Shapes of such a scene may copy beyond those its text holds,
// each use of a Shape, face set or Coordinate counted: every use of a Shape copies its
// Coordinate's points and its coordIndex (its texture coordinates and their indices too)
// before its shells are built, and a few lines that use a mesh a thousand times, or one
// Coordinate of many points under thousands of small face sets, would ask for more memory
// than any machine has. A hundred copies of a mesh of 10,000 triangles stay within them.
constexpr long kMaxPoints = 2000000;
constexpr long kMaxIndices = 8000000;
// Grouping nodes nested deeper than the text itself can nest them: each takes two of the
// reader's 1,000 levels of braces and brackets. Only shared groups used inside one another
// nest further, and the import, like the kernel's walks of a group tree, goes one call
// deeper for each level.
constexpr int kMaxDepth = 500;

// The share of the shortest side at a point (or of the shortest segment of a level's lines)
// that a join may reach across. Joins collapse what lies within their reach, so a reach of
// a whole side loses the faces of a fine model, one in metres with sub-millimetre detail;
// a quarter keeps every side of the file, as no two ends of one side can lie within it.
constexpr double kSideShare = 0.25;

// Shapes of one level that, once gone, leave enough memory to be worth giving back to the
// system before the model is built.
constexpr int kShapesGivingBack = 10000;

// A node of the class, or null.
template <class Node>
Node* As(VlNode* node) {
    return node != nullptr && node->IsKindOf(Node::kClassName) ? static_cast<Node*>(node)
                                                                : nullptr;
}

bool IsDecimalInteger(const char* text) {
    int value = 0;
    return std::sscanf(text, "%d", &value) == 1;
}

znVector Vector(const VlVec3f& v) {
    return znVector(v.x, v.y, v.z);
}

// A unit axis, or the zero vector for one too short to have a direction.
znVector Axis(const VlRotation& rotation) {
    const znVector axis = Vector(rotation.axis);
    const double length2 = axis.Length2();
    if (znEps::Current().IsZero2(length2)) return znVector(0.0, 0.0, 0.0);
    const double length = std::sqrt(length2);
    return znVector(axis[0] / length, axis[1] / length, axis[2] / length);
}

bool IsFinite(const znMatrix& matrix) {
    const double* m = matrix.Data();
    return std::all_of(m, m + 16, [](double v) { return std::isfinite(v); });
}

// The matrix of a Transform, or nothing for a placement that cannot be inverted: a scale
// of 0 on any axis, which VRML97 allows for a subtree hidden until an event scales it, or
// any other product the kernel could not invert both ways, as a group's matrix and its
// undo need. The import leaves such a Transform out with everything below it, as nothing
// of it would be seen. A matrix that is not finite is given as it is, for the caller to
// refuse.
std::optional<znMatrix> Placement(const VlTransform& node) {
    const znVector center = Vector(node.center.GetValue());
    const znVector scale = Vector(node.scale.GetValue());
    const VlRotation& rotation = node.rotation.GetValue();
    const VlRotation& orientation = node.scaleOrientation.GetValue();
    const znVector orientationAxis = Axis(orientation);
    znMatrix m;
    try {
        m.Translate(-center);
        m.Rotate(orientationAxis, -orientation.angle);
        m.Scale3(scale[0], scale[1], scale[2]);
        m.Rotate(orientationAxis, orientation.angle);
        m.Rotate(Axis(rotation), rotation.angle);
        m.Translate(center);
        m.Translate(Vector(node.translation.GetValue()));
    } catch (const znErrInvMatrix&) {
        return std::nullopt;
    }
    if (!IsFinite(m)) return m;
    const double tolerance = znEps::Current().RelTol();
    znMatrix inverse = m;
    try {
        inverse.Inverse(tolerance);
        znMatrix back = inverse;
        back.Inverse(tolerance);
    } catch (const znErrInvMatrix&) {
        return std::nullopt;
    }
    if (!IsFinite(inverse)) return std::nullopt;
    return m;
}

class Importer {
  public:
    Importer(znModel* model, VlPartition& partition, double tolerance, int mergeMode,
             znReadReport* report)
        : model_(model),
          scene_(Scene()),
          report_(report),
          tolerance_(tolerance),
          mergeMode_(mergeMode),
          shiftJis_(partition.GetEncoding() == YsEncoding::kShiftJis) {}

    void ImportRoots(VlPartition& partition) {
        const znExchange::ShellHead before = znExchange::NoteShellHead(*model_);
        Level level;
        for (int i = 0; i < partition.GetNodeCount(); ++i) {
            VlNode* node = partition.GetNode(i);
            if (auto* shape = As<VlShape>(node)) {
                ImportShape(level, shape);
            } else {
                if (As<VlGroup>(node) != nullptr) BuildHeld(level);
                ImportGroup(node, ReachedOnce(true, node), nullptr);
            }
        }
        Merge(level);
        znExchange::HeadOnLastMade(*model_, before);
        // A file whose every face the joins took gives an empty model, which no one
        // would take for a read that worked.
        if (facesRead_ > 0 && facesJoinedAway_ == facesRead_) {
            const znReadPlace place("joining of the Shapes");
            throw znErrInvFormat(kUnit, kLineNoFaceLeft);
        }
    }

    // Entries without a name, or with a number for one, are named by their index.
    void NameEntries() {
        if (scene_ == nullptr) return;
        const int materials = scene_->GetMaterialCount(model_, nullptr);
        for (int i = 1; i <= materials; ++i) {
            znMaterial entry = scene_->GetMaterial(model_, i);
            if (entry.FreeNext() != 0 || !NeedsIndexName(entry.Name())) continue;
            entry.SetName(std::to_string(i).c_str());
            scene_->SetMaterial(model_, entry, i);
        }
        const int textures = scene_->GetTextureCount(model_, nullptr);
        for (int i = 1; i <= textures; ++i) {
            znTexture entry = scene_->GetTexture(model_, i);
            if (entry.FreeNext() != 0 || !NeedsIndexName(entry.Name())) continue;
            entry.SetName(std::to_string(i).c_str());
            scene_->SetTexture(model_, entry, i);
        }
    }

  private:
    static bool NeedsIndexName(const char* name) {
        return name == nullptr || *name == '\0' || IsDecimalInteger(name);
    }

    template <class T>
    static void AppendAll(znArray<T>& to, const znArray<T>& from) {
        // In one step: appended one by one, a large array is copied whole at each step of
        // its growth.
        const std::int32_t base = to.Size();
        to.SetSize(base + from.Size());
        for (int i = 0; i < from.Size(); ++i)
            to[base + i] = from[i];
    }

    // Texts of a Shift_JIS file as UTF-8, as every text inside the program is.
    std::string Text(const char* text) const {
        if (text == nullptr) return {};
        if (!shiftJis_) return text;
        return znUtf16ToUtf8(znTextToUtf16(text));
    }

    // The user id a DEF name gives: less one leading '_'; empty for none.
    std::string UserId(const char* defineName) const {
        std::string id = Text(defineName);
        if (!id.empty() && id.front() == '_') id.erase(0, 1);
        return id;
    }

    void SetUserId(znElem* element, const std::string& id) {
        if (scene_ != nullptr && !id.empty()) scene_->SetUserID(element, id.c_str());
    }

    // A Shape's face set as read and checked, before it is built, with what its shells
    // take of the Shape: the nodes themselves may be gone by then.
    struct FaceSetPart {
        znPolygon set;
        int eachFace = 0;
        float crease = 0.0f;
        std::string id;  // of its shells: the face set's DEF name, or its Shape's
        int material = 0;
        int texture = 0;
        int line = 0;  // of the face set node, to name it in a refusal
    };

    static znPlace FaceSetPlace(const void* part) {
        return {"IndexedFaceSet", static_cast<const FaceSetPart*>(part)->line, false};
    }

    // Whether the import meets the node once only: it and every node above it has one
    // holder. The Shapes of a grouping node met once can go as soon as they are read.
    static bool ReachedOnce(bool parentOnce, const VlNode* node) {
        return parentOnce && node->GetRefCount() == 1;
    }

    // What the Shapes of one level (the scene's roots, or a grouping node's children) make:
    // the shells built so far, and the face sets read and held back to be welded together,
    // with whether their near positions were joined yet; the shortest segment of the level's
    // lines, which bounds how far the merge of its curve shells may reach.
    struct Level {
        znArray<znSs*> faces;
        znArray<znCs*> curves;
        std::vector<FaceSetPart> held;
        bool heldJoined = false;
        double shortestSegment = std::numeric_limits<double>::infinity();
    };

    // Sides no longer than the kernel's own tolerance join points it takes as one: they
    // bound nothing.
    static double SideFloor() { return znEps::Current().DistTol(); }

    // The distance the merge of a level's curve shells joins across: the reader's tolerance,
    // but no more than a share of the shortest segment the level gives. A tolerance relative
    // to the shells' size (negative) is left to the merge, which measures them.
    double MergeDistance(double shortest) const {
        if (tolerance_ < 0.0) return tolerance_;
        return std::min(tolerance_, kSideShare * shortest);
    }

    // A Shape of the level. Its face set waits unless merging is off, so that the level's
    // sets weld into one; a line set is built at once, and builds the sets held before it
    // first, as the level reads them.
    void ImportShape(Level& level, VlShape* shape) {
        if (mergeMode_ == 2) {
            AppendAll(level.faces, ImportFaceSet(shape));
        } else if (std::optional<FaceSetPart> part = ReadFaceSet(shape)) {
            level.held.push_back(std::move(*part));
        }
        if (As<VlIndexedLineSet>(shape->geometry.GetValue()) != nullptr) {
            BuildHeld(level);
            AppendAll(level.curves, ImportLineSet(level, shape));
        }
    }

    // The face sets held joined, once, where merging is on (a negative tolerance a share of
    // the sets' size): where the merge's second pass is asked for, first the corners the
    // file puts on other faces' sides set into them; then the near positions joined, each
    // position by a reach of its own, so that a fine part of the level, or a side of float
    // noise, does not keep the rest of it apart; then, with the second pass, the corners
    // near other faces' open sides set into them. Each look does the first of these that
    // finds anything, until none does, so that reading the faces again finds nothing.
    void JoinHeld(Level& level) {
        if (level.heldJoined || level.held.empty() || mergeMode_ == 2 || tolerance_ == 0.0)
            return;
        level.heldJoined = true;
        std::vector<znPolygon*> sets;
        for (FaceSetPart& part : level.held)
            sets.push_back(&part.set);
        const double tolerance = LevelTolerance(sets);
        // The looks of the level spend at most a fixed multiple of what it holds, counted:
        // past that, what is left joins by exact position alone, and the note says how many
        // ends of open sides were left so.
        std::size_t items = 0;
        for (const znPolygon* set : sets)
            items += static_cast<std::size_t>(set->Points().Size()) + static_cast<std::size_t>(set->PointRuns().Size());
        znExchange::LookBudget budget(items);
        if (!znExchange::MayJoinOrSplit(sets, tolerance, kSideShare, mergeMode_ == 0, budget)) return;
        const long before = FaceCount(level.held);
        // The corners the file itself puts on other faces' sides go in first, before any
        // join: the sides they close are no longer open to what the tolerance brings near.
        // Then the joins, then the corners the tolerance brings near sides; until nothing is
        // found, which comes: a join leaves fewer positions, and a corner set into a side of
        // a face is a corner of that face, never set into it again while the positions stay.
        // Real files need a few looks, Wuson a few more.
        int joined = 0;
        bool moved = false;
        // Where the joins put positions: the sides there are no longer as the file gave them.
        std::vector<znVector> joinedAt;
        for (;;) {
            const znExchange::JoinsAndSplits found =
                znExchange::JoinAndSplit(sets, tolerance, kSideShare, mergeMode_ == 0, joinedAt, budget);
            if (found.bounded) {
                if (report_ != nullptr) report_->leftExact += found.left;
                break;
            }
            joined += found.joined;
            if (!found.joins && found.split == 0) break;
            joinedAt.insert(joinedAt.end(), found.places.begin(), found.places.end());
            moved = true;
        }
        // A face whose corners the joins brought onto one line is left without area too.
        if (moved) {
            for (znPolygon* set : sets)
                znExchange::LeaveOutFacesWithoutArea(*set, tolerance);
        }
        // Every face the joins took, brought onto one line or down to fewer than three
        // places, is one without area the note counts.
        const long taken = before - FaceCount(level.held);
        facesJoinedAway_ += taken;
        if (report_ != nullptr) report_->facesWithoutArea += static_cast<int>(taken);
        if (report_ != nullptr) report_->joined += joined;
    }

    // The read's tolerance for the level's sets: one relative to the shells' size
    // (negative) as a share of the sets' diagonal.
    template <class Sets>
    double LevelTolerance(const Sets& sets) const {
        return tolerance_ >= 0.0 ? tolerance_ : -tolerance_ * Diagonal(sets);
    }

    // Whether no two points of the set stand at one position.
    static bool PointsApart(const znPolygon& set) {
        const znArray<znVector>& points = set.Points();
        znExchange::IndexTable<znExchange::Triple> seen(static_cast<std::size_t>(points.Size()));
        for (std::int32_t i = 0; i < points.Size(); ++i) {
            bool made = false;
            seen.Find(znExchange::KeyOf(points[i]), i, made);
            if (!made) return false;
        }
        return true;
    }

    // The diagonal of the box of the sets' points, which a tolerance relative to the
    // shells' size is a share of.
    template <class Sets>
    static double Diagonal(const Sets& sets) {
        znVector low(HUGE_VAL, HUGE_VAL, HUGE_VAL), high(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
        for (const znPolygon* set : sets) {
            for (int i = 0; i < set->Points().Size(); ++i) {
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], set->Points()[i][k]);
                    high[k] = std::max(high[k], set->Points()[i][k]);
                }
            }
        }
        return low[0] <= high[0] ? std::sqrt((high - low).Length2()) : 0.0;
    }

    // The faces of the sets: their runs of indices.
    static long FaceCount(const znArray<std::int32_t>& runs) {
        long faces = 0;
        for (std::int32_t i = 0; i < runs.Size(); ++i) {
            if (runs[i] >= 0 && (i + 1 == runs.Size() || runs[i + 1] < 0)) ++faces;
        }
        return faces;
    }

    static long FaceCount(const std::vector<FaceSetPart>& parts) {
        long faces = 0;
        for (const FaceSetPart& part : parts)
            faces += FaceCount(part.set.PointRuns());
        return faces;
    }

    void ClearHeld(Level& level) {
        level.held.clear();
        level.heldJoined = false;
    }

    // The face sets held, welded into one set for each kind of shell they make and built:
    // a position of several sets is one point, as the faces round it say
    // (znExchange::WeldFaceSets), whether the file gives the faces as one set or a Shape
    // each.
    void BuildHeld(Level& level) {
        JoinHeld(level);
        if (level.held.empty()) return;
        for (const std::vector<std::size_t>& kind : ShellKinds(level.held))
            AppendAll(level.faces, BuildWelded(level.held, kind));
        ClearHeld(level);
    }

    // The sets of one kind welded and built, each face with its own set's material and
    // texture.
    znArray<znSs*> BuildWelded(const std::vector<FaceSetPart>& parts,
                               const std::vector<std::size_t>& kind) {
        const FaceSetPart& first = parts[kind.front()];
        const znReadPlace place(FaceSetPlace, &first);
        // A set alone whose points all stand apart and that the builder takes as it is: the
        // weld would give it back as it is, one fan of faces at each point and every side
        // of two faces running it opposite ways.
        if (kind.size() == 1 && PointsApart(first.set)) {
            znArray<znPoint*> points;
            const znArray<znSs*> built = Euler().BuildFromPolygonSetRecorded(first.set, 0, &points);
            if (built.Size() > 0) {
                SetSettings(first, built);
                znExchange::MarkRunsAsBuilt(first.set.PointRuns(), points);
                return built;
            }
        }
        std::vector<const znPolygon*> sets;
        for (const std::size_t i : kind)
            sets.push_back(&parts[i].set);
        const znExchange::WeldedFaces welded = znExchange::WeldFaceSets(sets, LevelTolerance(sets));
        if (welded.set.PointRuns().Size() == 0) return {};
        // The corners' texture coordinates are set face by face afterwards, only on faces
        // of sets that have them.
        znPolygon bare = welded.set;
        bare.TexCoords() = znArray<znVector>();
        bare.TexRuns() = znArray<std::int32_t>();
        znArray<znPoint*> points;
        const znArray<znSs*> built = znExchange::BuildIndexedShells(bare, 0, points);
        SetSettings(first, built);
        SetFaceSettings(parts, kind, welded, points);
        // The faces of the shells built run in the order of the face sets, each loop from
        // the corner its face starts at, so that the shells save as they were read: a save
        // of a model opened from a save gives that save's faces back in their order. The
        // vertices keep the order they were made in: the file lists none.
        if (welded.inserted.empty() && welded.bridges.empty() && welded.pinches.empty()) {
            znExchange::MarkRunsAsBuilt(welded.set.PointRuns(), points);
            return built;
        }
        // Where the faces' loops start, taken while every point names its vertex: the
        // steps below take vertices away and sew bridges.
        const znExchange::ShellOrder order =
            znExchange::FaceOrderOfRuns(welded.set.PointRuns(), points, welded.inserted);
        // The points that kept edges between the same two vertices apart go once every face
        // has its settings: the faces are found by their corners.
        if (!welded.inserted.empty())
            znExchange::RemoveInsertedVertices(welded.inserted, points, kUnit, kLineInserted);
        znExchange::SewBridges(welded.bridges, points);
        znExchange::JoinPinchedPoints(welded.pinches, points);
        order.Mark(*model_);
        return built;
    }

    // The faces of the welded sets whose set's material or texture is not the first set's,
    // which every face has by now, given their own.
    void SetFaceSettings(const std::vector<FaceSetPart>& parts, const std::vector<std::size_t>& kind,
                         const znExchange::WeldedFaces& welded, const znArray<znPoint*>& points) {
        const FaceSetPart& first = parts[kind.front()];
        const auto faceSettings = [](const FaceSetPart& p) {
            return std::make_tuple(p.material, p.texture, p.eachFace);
        };
        bool alike = true;
        for (const std::size_t i : kind)
            alike = alike && faceSettings(parts[i]) == faceSettings(first);
        const znPolygon& set = welded.set;
        const bool textured = set.TexCoords().Size() > 0;
        if ((alike || scene_ == nullptr) && !textured) return;
        const znAtDataPtr texType = textured ? zn_World->FindAttrType("H@TxtCrd") : znAtDataPtr();
        const znArray<std::int32_t>& runs = set.PointRuns();
        std::int32_t at = 0;
        for (std::size_t f = 0; f < welded.faceSet.size(); ++f) {
            const FaceSetPart& part = parts[kind[static_cast<std::size_t>(welded.faceSet[f])]];
            std::int32_t end = at;
            while (end < runs.Size() && runs[end] >= 0)
                ++end;
            const bool ownSettings = scene_ != nullptr && faceSettings(part) != faceSettings(first);
            const bool ownCoords = textured && texType.Get() != nullptr && part.set.TexCoords().Size() > 0;
            znFace* face = ownSettings || ownCoords ? znExchange::FindLoopFace(runs, at, points) : nullptr;
            if (face != nullptr && ownSettings) {
                scene_->SetMaterialIndex(face, part.material);
                if (part.texture > 0)
                    scene_->SetTextureIndex(face, part.texture, part.eachFace);
                else if (first.texture > 0)
                    scene_->RemoveTextureIndex(face, nullptr);
            }
            if (face != nullptr && ownCoords) SetCornerCoords(face, set, at, end, points, texType);
            at = end + 1;
        }
    }

    // The texture coordinates of the corners of a face the welded set's run from first to
    // end made, each on the half-edge leaving its corner's vertex.
    static void SetCornerCoords(znFace* face, const znPolygon& set, std::int32_t first,
                                std::int32_t end, const znArray<znPoint*>& points,
                                const znAtDataPtr& type) {
        const znLoop* loop = face->OuterLoop();
        if (loop == nullptr || loop->FirstHalfEdge() == nullptr) return;
        for (std::int32_t c = first; c < end; ++c) {
            const std::int32_t t = set.TexRuns()[c];
            const std::int32_t p = set.PointRuns()[c];
            if (t < 0 || t >= set.TexCoords().Size() || p < 0 || p >= points.Size()) continue;
            const znVertex* v = static_cast<const znVertex*>(points[p]->Link());
            znHalfEdge* h = loop->FirstHalfEdge();
            while (h->Vertex() != v && h->Next() != loop->FirstHalfEdge())
                h = h->Next();
            if (h->Vertex() != v) continue;
            const znAtDataPtr value = type->Clone();
            value->SetValues(&set.TexCoords()[t], 1);
            h->SetAttr(value.Get(), 0);
        }
    }

    // The level's shells merged, once its face sets held are built.
    znArray<znShell*> Merge(Level& level) {
        const znReadPlace place("joining of the Shapes");
        BuildHeld(level);
        return Merge(level, level.faces);
    }

    // The curve shells merged where merging is on (the face shells are welded as they are
    // built); the shells that own what is left, face shells first.
    znArray<znShell*> Merge(Level& level, const znArray<znSs*>& faces) {
        znArray<znCs*> curves = level.curves;
        if (mergeMode_ != 2 && curves.Size() > 0) {
            const znReadPlace place("joining of the Shapes");
            curves = zn_World->CurveShapeOps()->MergeShells(curves,
                                                            MergeDistance(level.shortestSegment));
        }
        // Sized once, as the level may hold millions of shells.
        int count = curves.Size();
        for (int i = 0; i < faces.Size(); ++i)
            count += faces[i] != nullptr ? 1 : 0;
        znArray<znShell*> shells;
        shells.SetSize(count);
        int at = 0;
        for (int i = 0; i < faces.Size(); ++i) {
            if (faces[i] != nullptr) shells[at++] = faces[i]->Shell();
        }
        for (int i = 0; i < curves.Size(); ++i)
            shells[at++] = curves[i]->Shell();
        return shells;
    }

    // A grouping node as a group with its Shapes' shells and its child groups, added to
    // parent (when given) while it is still empty: the kernel's test that the link closes
    // no cycle walks the groups below the child, so a group linked once it is filled would
    // cost a walk through its whole subtree, each level of a deep file again. Null for any
    // other node.
    znGroup* ImportGroup(VlNode* node, bool once, znGroup* parent) {
        auto* grouping = As<VlGroup>(node);
        if (grouping == nullptr) return nullptr;
        const znReadPlace place(vlNodePlace, grouping);
        std::optional<znMatrix> placement;
        if (auto* transform = As<VlTransform>(node)) {
            // Left out, and counted with the skipped nodes before the import began.
            placement = Placement(*transform);
            if (!placement) return nullptr;
        }
        znGroup* group = MakeGroup(grouping, placement);
        znGrpOp& ops = *zn_World->GroupOps();
        if (parent != nullptr) ops.AddGroup(parent, group);
        // The children that are grouping nodes, held while the import needs them, as the
        // node's Shapes may go with the rest of its children.
        std::vector<std::pair<VlNode*, bool>> groups;
        for (int i = 0; i < grouping->children.GetCount(); ++i) {
            VlNode* child = grouping->children.GetNode(i);
            if (As<VlGroup>(child) == nullptr) continue;
            groups.emplace_back(child, ReachedOnce(once, child));
            VlNode::AddRef(child);
        }
        const struct Held {
            std::vector<std::pair<VlNode*, bool>>& nodes;
            ~Held() {
                for (const auto& entry : nodes)
                    VlNode::Release(entry.first);
            }
        } held{groups};
        const znArray<znShell*> shells = ImportShapes(*grouping, once);
        for (int i = 0; i < shells.Size(); ++i)
            ops.AddShell(group, shells[i]);
        for (const auto& [child, childOnce] : groups) {
            ImportGroup(child, childOnce, group);
        }
        return group;
    }

    // The shells of a grouping node's Shapes. Once read, the Shapes of a node the import
    // meets once go, with their geometry: a file of a Shape per face, as Save writes it,
    // holds many times its model's size in nodes, which would otherwise stay while the
    // model is built. Going all at once, they leave the memory they held in one piece, for
    // the system to take back.
    znArray<znShell*> ImportShapes(VlGroup& grouping, bool once) {
        const znExchange::ShellHead before = znExchange::NoteShellHead(*model_);
        Level level;
        int shapes = 0;
        for (int i = 0; i < grouping.children.GetCount(); ++i) {
            if (auto* shape = As<VlShape>(grouping.children.GetNode(i))) {
                ImportShape(level, shape);
                ++shapes;
            }
        }
        if (once && shapes > 0) {
            grouping.children.ReleaseNodes();
            if (shapes >= kShapesGivingBack) ::malloc_trim(0);
        }
        znArray<znShell*> shells = Merge(level);
        znExchange::HeadOnLastMade(*model_, before);
        return shells;
    }

    // The group of a grouping node, with its user id and, for a Transform, its matrix,
    // applied while the group is still empty.
    znGroup* MakeGroup(VlGroup* node, const std::optional<znMatrix>& placement) {
        znGroup* group = zn_World->GroupOps()->CreateGroup();
        SetUserId(group, UserId(node->GetDefineName()));
        if (placement) {
            if (!IsFinite(*placement)) throw znErrInvFormat(kUnit, kLineNonFiniteMatrix);
            zn_World->GroupOps()->TransformGroup(group, *placement);
        }
        return group;
    }

    // The points of a Coordinate node, each finite.
    static znArray<znVector> Points(const VlCoordinate& coordinate) {
        // Sized once: appending grows a large array step by step, each step a copy.
        const std::span<const VlVec3f> values = coordinate.point.Values();
        const znReadPlace place(vlFieldPlace, &coordinate.point);
        znArray<znVector> points;
        points.SetSize(static_cast<std::int32_t>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) {
            const VlVec3f& p = values[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                throw znErrInvFormat(kUnit, kLineNonFinitePoint);
            points[static_cast<std::int32_t>(i)] = Vector(p);
        }
        return points;
    }

    // Index runs as they stand, each entry naming one of count values or -1, with a -1
    // after a last run left open.
    static znArray<std::int32_t> Runs(const VlMFInt& indices, int count) {
        // Sized once, as the points are.
        const std::span<const int> values = indices.Values();
        const znReadPlace place(vlFieldPlace, &indices);
        const bool open = !values.empty() && values.back() >= 0;
        znArray<std::int32_t> runs;
        runs.SetSize(static_cast<std::int32_t>(values.size()) + (open ? 1 : 0));
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int index = values[i];
            if (index < -1 || index >= count) throw znErrInvFormat(kUnit, kLineIndexBeyondPoints);
            runs[static_cast<std::int32_t>(i)] = index;
        }
        if (open) runs[runs.Size() - 1] = -1;
        return runs;
    }

    static bool AnyIndex(const znArray<std::int32_t>& runs) {
        for (int i = 0; i < runs.Size(); ++i) {
            if (runs[i] >= 0) return true;
        }
        return false;
    }

    // The polygon shells of a Shape's IndexedFaceSet, with the Shape's crease angle, user
    // id, material and texture.
    znArray<znSs*> ImportFaceSet(VlShape* shape) {
        std::optional<FaceSetPart> part = ReadFaceSet(shape);
        return part ? BuildFaceSet(*part) : znArray<znSs*>();
    }

    // A Shape's IndexedFaceSet as a polygon set; none for a Shape without one, or whose
    // face set has no point or no index.
    std::optional<FaceSetPart> ReadFaceSet(VlShape* shape) {
        auto* faceSet = As<VlIndexedFaceSet>(shape->geometry.GetValue());
        if (faceSet == nullptr) return std::nullopt;
        const znReadPlace place(vlNodePlace, faceSet);
        auto* coordinate = As<VlCoordinate>(faceSet->coord.GetValue());
        if (coordinate == nullptr) return std::nullopt;
        FaceSetPart part;
        part.crease = faceSet->creaseAngle.GetValue();
        part.id = UserId(faceSet->GetDefineName());
        if (part.id.empty()) part.id = UserId(shape->GetDefineName());
        part.line = faceSet->GetLine();
        znPolygon& set = part.set;
        set.Points() = Points(*coordinate);
        set.PointRuns() = Runs(faceSet->coordIndex, set.Points().Size());
        if (!AnyIndex(set.PointRuns())) return std::nullopt;
        int& eachFace = part.eachFace;
        if (auto* texCoord = As<VlTextureCoordinate>(faceSet->texCoord.GetValue())) {
            znArray<znVector> uv;
            const znReadPlace uvPlace(vlFieldPlace, &texCoord->point);
            const std::span<const VlVec2f> values = texCoord->point.Values();
            uv.SetSize(static_cast<std::int32_t>(values.size()));
            for (std::size_t i = 0; i < values.size(); ++i) {
                const VlVec2f& p = values[i];
                if (!std::isfinite(p.x) || !std::isfinite(p.y))
                    throw znErrInvFormat(kUnit, kLineNonFinitePoint);
                uv[static_cast<std::int32_t>(i)] = znVector(p.x, p.y, 0.0);
            }
            const std::span<const int> coordIndex = faceSet->coordIndex.Values();
            const std::span<const int> texIndex = faceSet->texCoordIndex.Values();
            if (texIndex.size() == coordIndex.size() && !texIndex.empty()) {
                set.TexRuns() = Runs(faceSet->texCoordIndex, uv.Size());
                set.TexCoords() = uv;
                for (std::size_t i = 0; i < texIndex.size(); ++i)
                    eachFace |= texIndex[i] != coordIndex[i] ? 1 : 0;
            } else if (texIndex.empty() && uv.Size() >= set.Points().Size()) {
                // Addressed by the point indices, which must find a value each.
                set.TexCoords() = uv;
            }
        }
        // A face without area is no face: it goes before its sides are looked at, so that
        // a triangle through one index thrice is not taken for a face running one side
        // twice.
        const int withoutArea = znExchange::LeaveOutFacesWithoutArea(set, tolerance_);
        if (report_ != nullptr) report_->facesWithoutArea += withoutArea;
        if (!AnyIndex(set.PointRuns())) return std::nullopt;
        znExchange::RefuseRepeatedSides(set.PointRuns(), kUnit, kLineRepeatedSide);
        facesRead_ += FaceCount(set.PointRuns());
        set.SetFlags(znPolygon::kOrientation | znPolygon::kTriangles);
        if (scene_ != nullptr) {
            part.material = MaterialIndex(shape);
            part.texture = TextureIndex(shape);
        }
        return part;
    }

    // The shells of a face set read.
    znArray<znSs*> BuildFaceSet(FaceSetPart& part) {
        const znReadPlace place(FaceSetPlace, &part);
        // Built in one pass: directly in a new model, through a few records per face in
        // one with a history. The generator sews what the builder refuses.
        const znArray<znSs*> built = znExchange::BuildIndexedShells(part.set, 0);
        SetSettings(part, built);
        return built;
    }

    // The face sets by the settings they give their shells as a whole (crease angle and user
    // id, whichever nodes carry them): the indices of each kind in the order read, the kinds
    // in the order first met. Material, texture and texture coordinates are the faces' own.
    static std::vector<std::vector<std::size_t>> ShellKinds(const std::vector<FaceSetPart>& parts) {
        // The crease angle by its bits, which order whatever number a file gives.
        using Settings = std::tuple<std::uint32_t, std::string_view>;
        const auto settings = [](const FaceSetPart& p) {
            return Settings{std::bit_cast<std::uint32_t>(p.crease), p.id};
        };
        std::vector<std::vector<std::size_t>> kinds;
        std::map<Settings, std::size_t> kindOf;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Settings key = settings(parts[i]);
            // Sets mostly come in runs of one kind.
            if (!kinds.empty() && settings(parts[kinds.back().front()]) == key) {
                kinds.back().push_back(i);
                continue;
            }
            const auto [at, made] = kindOf.try_emplace(key, kinds.size());
            if (made) kinds.emplace_back();
            kinds[at->second].push_back(i);
        }
        return kinds;
    }

    // The shells built of a face set take its Shape's crease angle, user id, material and
    // texture.
    void SetSettings(const FaceSetPart& part, const znArray<znSs*>& built) {
        if (scene_ == nullptr) return;
        const float crease = part.crease;
        const std::string& id = part.id;
        const int material = part.material;
        const int texture = part.texture;
        for (int i = 0; i < built.Size(); ++i) {
            znShell* shell = built[i]->Shell();
            if (crease > 0.0f) scene_->SetCreaseAngle(shell, crease);
            SetUserId(shell, id);
            for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next()) {
                if (face->Surface() == nullptr) continue;
                if (material > 0) scene_->SetMaterialIndex(face, material);
                if (texture > 0) scene_->SetTextureIndex(face, texture, part.eachFace);
            }
        }
    }

    // The curve shells of a Shape's IndexedLineSet, with the Shape's user id and
    // material; the level learns the set's shortest segment.
    znArray<znCs*> ImportLineSet(Level& level, VlShape* shape) {
        auto* lineSet = As<VlIndexedLineSet>(shape->geometry.GetValue());
        if (lineSet == nullptr) return {};
        const znReadPlace place(vlNodePlace, lineSet);
        auto* coordinate = As<VlCoordinate>(lineSet->coord.GetValue());
        if (coordinate == nullptr) return {};
        znPolyline set;
        set.Points() = Points(*coordinate);
        set.Runs() = Runs(lineSet->coordIndex, set.Points().Size());
        if (!AnyIndex(set.Runs())) return {};
        level.shortestSegment = std::min(
            level.shortestSegment,
            znExchange::ShortestSide(set.Points(), set.Runs(), false, SideFloor(), tolerance_));
        znArray<znPoint*> points;
        const znArray<znCs*> built = znExchange::BuildIndexedCurveShells(set, 0, points);
        if (scene_ == nullptr) return built;
        std::string id = UserId(lineSet->GetDefineName());
        if (id.empty()) id = UserId(shape->GetDefineName());
        const int material = MaterialIndex(shape);
        for (int i = 0; i < built.Size(); ++i) {
            znShell* shell = built[i]->Shell();
            SetUserId(shell, id);
            if (material <= 0) continue;
            for (znEdge* edge = shell->EdgeRing(); edge != nullptr; edge = edge->Next())
                scene_->SetMaterialIndex(edge, material);
        }
        return built;
    }

    // The index after a cache prefix ("_Mtl", "_Txt") when it names a live entry of a
    // table of count entries; 0 otherwise.
    template <class Entry>
    int CachedIndex(const std::string& name, const char* prefix, int count, Entry entry) const {
        if (name.compare(0, 4, prefix) != 0) return 0;
        int index = 0;
        const char* first = name.data() + 4;
        const char* last = name.data() + name.size();
        const auto [end, error] = std::from_chars(first, last, index);
        if (error != std::errc() || end == first || index < 1 || index > count) return 0;
        return entry(index).FreeNext() == 0 ? index : 0;
    }

    // The name of a Shape's appearance part: the part's DEF name, or the appearance's.
    std::string PartName(const VlNode& part, const VlNode& appearance) const {
        std::string name = Text(part.GetDefineName());
        if (name.empty()) name = Text(appearance.GetDefineName());
        return name;
    }

    int MaterialIndex(VlShape* shape) {
        auto* appearance = As<VlAppearance>(shape->appearance.GetValue());
        if (appearance == nullptr) return 0;
        auto* material = As<VlMaterial>(appearance->material.GetValue());
        if (material == nullptr) return 0;
        const std::string name = PartName(*material, *appearance);
        const int count = scene_->GetMaterialCount(model_, nullptr);
        const auto entry = [&](int i) { return scene_->GetMaterial(model_, i); };
        if (int index = CachedIndex(name, "_Mtl", count, entry); index > 0) return index;
        if (!name.empty()) {
            for (int i = 1; i <= count; ++i) {
                const znMaterial e = entry(i);
                if (e.FreeNext() == 0 && e.Name() != nullptr && name == e.Name()) return i;
            }
        }
        const znVector diffuse = ColorOf(material->diffuseColor);
        const znVector emissive = ColorOf(material->emissiveColor);
        const znVector specular = ColorOf(material->specularColor);
        const znMaterial record(name.empty() ? nullptr : name.c_str(),
                                material->ambientIntensity.GetValue(), &diffuse, &emissive,
                                material->shininess.GetValue(), &specular,
                                material->transparency.GetValue());
        const int index = scene_->SetMaterial(model_, record, 0);
        material->SetDefineName(CacheName("_Mtl", index).c_str());
        return index;
    }

    static znVector ColorOf(const VlSFColor& field) {
        const VlCol& c = field.GetValue();
        return znVector(c.r, c.g, c.b);
    }

    static std::string CacheName(const char* prefix, int index) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%05d", prefix, index);
        return text;
    }

    // The texture entry of a Shape's PixelTexture or ImageTexture; 0 for none, and for an
    // image without pixels or a url list without a url, which give no texture.
    int TextureIndex(VlShape* shape) {
        auto* appearance = As<VlAppearance>(shape->appearance.GetValue());
        if (appearance == nullptr) return 0;
        VlNode* node = appearance->texture.GetValue();
        auto* pixels = As<VlPixelTexture>(node);
        auto* image = As<VlImageTexture>(node);
        if (pixels == nullptr && image == nullptr) return 0;
        const std::string name = PartName(*node, *appearance);
        const int count = scene_->GetTextureCount(model_, nullptr);
        const auto entry = [&](int i) { return scene_->GetTexture(model_, i); };
        if (int index = CachedIndex(name, "_Txt", count, entry); index > 0) return index;
        if (!name.empty()) {
            for (int i = 1; i <= count; ++i) {
                const znTexture e = entry(i);
                if (e.FreeNext() == 0 && e.Name() != nullptr && name == e.Name()) return i;
            }
        }
        znTexture record;
        record.SetName(name.empty() ? nullptr : name.c_str());
        record.SetBlend(1.0);
        const VlSFBool& repeatS = pixels != nullptr ? pixels->repeatS : image->repeatS;
        const VlSFBool& repeatT = pixels != nullptr ? pixels->repeatT : image->repeatT;
        record.SetRepeat((repeatS.IsTrue() ? 1 : 0) | (repeatT.IsTrue() ? 2 : 0));
        if (pixels != nullptr) {
            const VlImage& picture = pixels->image.GetValue();
            const std::size_t bytes = static_cast<std::size_t>(picture.Width()) *
                                      static_cast<std::size_t>(picture.Height()) *
                                      static_cast<std::size_t>(picture.Components());
            if (bytes == 0 || picture.Bytes().size() < bytes) return 0;
            std::string data = std::to_string(picture.Width()) + " " +
                               std::to_string(picture.Height()) + " " +
                               std::to_string(picture.Components()) + " ";
            data.append(reinterpret_cast<const char*>(picture.Bytes().data()), bytes);
            record.format = 0;
            record.SetPixels(data.data(), static_cast<int>(data.size()));
        } else {
            if (image->url.GetCount() == 0) return 0;
            const std::string url = Text(image->url.Values()[0].Get());
            if (url.empty()) return 0;
            record.format = 257;
            record.SetPixels(url.c_str(), -1);
        }
        const int index = scene_->SetTexture(model_, record, 0);
        node->SetDefineName(CacheName("_Txt", index).c_str());
        return index;
    }

    znModel* model_;
    znSceneAttrModule* scene_;
    znReadReport* report_;
    double tolerance_;
    int mergeMode_;
    bool shiftJis_;
    // The faces of the file's face sets, and those the joins of near positions took.
    long facesRead_ = 0;
    long facesJoinedAway_ = 0;
};

// What the import of a node makes: its groups, Shapes, the points and index entries its
// Shapes copy (every use of a shared node counted again, each count held below kMany, so
// that sharing at every level of a deep scene cannot overflow it), the groups nested, its
// own included, and beside them the nodes whose content the import leaves: Shapes whose
// geometry makes no shell, Switches and LODs, which it never enters, and Transforms whose
// placement cannot be inverted.
struct Parts {
    static constexpr long kMany = long{1} << 60;

    long groups = 0;
    long shapes = 0;
    long points = 0;
    long indices = 0;
    long left = 0;
    long depth = 0;

    void Add(const Parts& other) {
        const auto sum = [](long a, long b) { return std::min(a + b, kMany); };
        groups = sum(groups, other.groups);
        shapes = sum(shapes, other.shapes);
        points = sum(points, other.points);
        indices = sum(indices, other.indices);
        left = sum(left, other.left);
        depth = std::max(depth, other.depth);
    }
};

// Whether the import makes shells of the Shape's geometry: a face or line set with points.
bool TakesGeometry(VlShape& shape) {
    VlNode* geometry = shape.geometry.GetValue();
    if (auto* faces = As<VlIndexedFaceSet>(geometry))
        return As<VlCoordinate>(faces->coord.GetValue()) != nullptr;
    if (auto* lines = As<VlIndexedLineSet>(geometry))
        return As<VlCoordinate>(lines->coord.GetValue()) != nullptr;
    return false;
}

// What a scene makes, and what its text holds: each grouping node, Shape, Coordinate and
// face or line set once however often it is used, the nodes inside Switches, LODs and
// hidden Transforms left out as the import leaves them. Counted before anything is made,
// over an explicit stack (shared groups used inside one another nest deeper than the call
// stack goes), each grouping node's parts counted once and remembered. A node with one
// holder is met through that holder only: only shared nodes need remembering for the
// text's count, and a file of a Shape per face hashes none of its Shapes.
class SceneCount {
  public:
    explicit SceneCount(VlPartition& partition) {
        for (int i = 0; i < partition.GetNodeCount(); ++i) {
            if (const std::optional<Parts> parts = Meet(partition.GetNode(i))) made_.Add(*parts);
            while (!open_.empty()) {
                Open& at = open_.back();
                if (at.next < at.group->children.GetCount()) {
                    // Meet may open the child, and the reference go.
                    VlNode* child = at.group->children.GetNode(at.next++);
                    if (const std::optional<Parts> parts = Meet(child))
                        open_.back().parts.Add(*parts);
                    continue;
                }
                Parts parts = at.parts;
                parts.depth = std::min(parts.depth + 1, Parts::kMany);
                counted_[at.group] = parts;
                open_.pop_back();
                (open_.empty() ? made_ : open_.back().parts).Add(parts);
            }
        }
    }

    const Parts& Made() const { return made_; }
    const Parts& Own() const { return own_; }

  private:
    struct Open {
        VlGroup* group;
        int next = 0;
        Parts parts;
    };

    bool FirstMet(const VlNode* node) {
        return node->GetRefCount() <= 1 || shared_.insert(node).second;
    }

    // What the node makes; nothing when it is a grouping node not counted yet, which it
    // opens.
    std::optional<Parts> Meet(VlNode* node) {
        if (auto* shape = As<VlShape>(node)) return ShapeParts(*shape);
        if (As<VlSwitch>(node) != nullptr || As<VlLOD>(node) != nullptr) return Parts{.left = 1};
        auto* group = As<VlGroup>(node);
        if (group == nullptr) return Parts{};
        if (const auto found = counted_.find(node); found != counted_.end()) return found->second;
        // A Transform that hides its subtree for good is skipped whole, like a Switch.
        if (auto* transform = As<VlTransform>(node); transform != nullptr && !Placement(*transform))
            return counted_.emplace(node, Parts{.left = 1}).first->second;
        // A group met again while it is counted would hold itself: too deep for any walk.
        counted_.emplace(node, Parts{.depth = Parts::kMany});
        own_.groups += 1;
        open_.push_back(Open{group, 0, Parts{.groups = 1}});
        return std::nullopt;
    }

    // What one use of a Shape makes: the points and indices the import copies of its face
    // or line set.
    Parts ShapeParts(VlShape& shape) {
        const bool first = FirstMet(&shape);
        if (first) own_.shapes += 1;
        if (!TakesGeometry(shape)) return Parts{.shapes = 1, .left = 1};
        Parts parts{.shapes = 1};
        VlNode* geometry = shape.geometry.GetValue();
        VlCoordinate* coordinate = nullptr;
        VlTextureCoordinate* uv = nullptr;
        long indices = 0;
        if (auto* faces = As<VlIndexedFaceSet>(geometry)) {
            coordinate = As<VlCoordinate>(faces->coord.GetValue());
            uv = As<VlTextureCoordinate>(faces->texCoord.GetValue());
            indices = faces->coordIndex.GetCount() + long{faces->texCoordIndex.GetCount()};
        } else if (auto* lines = As<VlIndexedLineSet>(geometry)) {
            coordinate = As<VlCoordinate>(lines->coord.GetValue());
            indices = lines->coordIndex.GetCount();
        }
        const long points = coordinate->point.GetCount();
        const long uvs = uv != nullptr ? uv->point.GetCount() : 0;
        parts.points = points + uvs;
        parts.indices = indices;
        if (first && FirstMet(geometry)) {
            own_.indices += indices;
            if (FirstMet(coordinate)) own_.points += points;
            if (uv != nullptr && FirstMet(uv)) own_.points += uvs;
        }
        return parts;
    }

    Parts made_;
    Parts own_;
    std::vector<Open> open_;
    std::unordered_map<const VlNode*, Parts> counted_;
    std::unordered_set<const VlNode*> shared_;
};

}  // namespace

const char* vlImportVRMLReason(const znError& error) {
    static constexpr znCheckReason kReasons[] = {
        {kLineIndexBeyondPoints, "an index is below -1 or past the end of the list it names"},
        {kLineNonFinitePoint, "a value is not a finite number"},
        {kLineNonFiniteMatrix, "its fields make no finite matrix"},
        {kLineTooManyParts,
         "the scene makes more than 20,000 groups or 2,000,000 Shapes, each use of a shared "
         "node counted"},
        {kLineTooDeep,
         "the scene nests its groups more than 500 deep, each use of a shared group counted"},
        {kLineTooManyPoints,
         "the scene's Shapes copy more than 2,000,000 points or 8,000,000 index entries "
         "beyond those its text holds, each use of a shared node counted"},
        {kLineNoFaceLeft,
         "joining the points that lie closer together than the read's tolerance and a few "
         "steps of single precision there leaves no face of the file"},
        {kLineInserted, "its faces meet along their sides in a way no shell can hold"},
    };
    return znReasonOf(error, kUnit, kReasons);
}

znModel* vlImportVRMLFile(znModel* target, std::vector<char>& bytes, const char* path,
                          double tolerance, int mergeMode, znReadReport* report) {
    if (path == nullptr) return nullptr;
    VlPartition partition;
    if (!vlParseScene(
            partition, bytes, path, report,
            {"IndexedFaceSet.creaseAngle", "IndexedFaceSet.texCoordIndex", "PixelTexture.image"}))
        return nullptr;

    {
        const SceneCount count(partition);
        const Parts& made = count.Made();
        const Parts& own = count.Own();
        if (made.depth > kMaxDepth) throw znErrInvFormat(kUnit, kLineTooDeep);
        if (made.groups > own.groups + kMaxGroups || made.shapes > own.shapes + kMaxShapes)
            throw znErrInvFormat(kUnit, kLineTooManyParts);
        if (made.points > own.points + kMaxPoints || made.indices > own.indices + kMaxIndices)
            throw znErrInvFormat(kUnit, kLineTooManyPoints);
        if (report != nullptr) {
            const long room = std::numeric_limits<int>::max() - std::max(report->skipped, 0);
            report->skipped += static_cast<int>(std::min(made.left, room));
        }
    }
    if (report != nullptr) {
        vlNoteLeftOut(partition, *report, [](VlNode& node) {
            if (auto* shape = As<VlShape>(&node)) return TakesGeometry(*shape);
            if (auto* transform = As<VlTransform>(&node)) return Placement(*transform).has_value();
            return true;
        });
    }

    znReadGuard guard;
    znModel* model = guard.Begin(target, 0.0);
    const double scale = model->Scale();
    const int counter = model->IdCounter(ZN_KIND_SHELL);
    const bool fresh = model->FirstShell() == nullptr && model->FirstGroup() == nullptr;
    Importer importer(model, partition, tolerance, mergeMode, report);
    importer.ImportRoots(partition);
    znExchange::ScaleShellsMadeAfter(model, counter, 1.0 / scale);
    importer.NameEntries();
    // A new model's shells and groups iterate in the order the file gives them.
    if (fresh) znExchange::TurnToFirstMade(*model);
    guard.CloseStep();
    guard.Commit(true);
    return model;
}

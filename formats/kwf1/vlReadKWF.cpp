// KWF version 1 reading: the shells of a parsed scene.
//
// The scene is walked from its roots through every kind of Group (Switches are never
// entered); a Group of exactly a faces Group and a marker Switch whose Text names a known
// kind is a shell group. Its faces and surface-less faces are built into a shell at once,
// faces with holes are joined up, face materials found or made in the table, and the
// marker Shapes applied (surface-less faces, round factors, Bezier edges, the vertices the
// writer inserted, patches). Everything the file names is checked before it is used: an
// index outside the points, or two vertices that no edge joins, make the file unreadable.
//
// The whole read runs inside the read guard of the exchange formats, so a failure leaves
// the target, its history, its tables and the current model as they were.
#include <charconv>
#include <span>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VlAppearanceNodes.h"
#include "VlGeometryNodes.h"
#include "VlGroupNodes.h"
#include "VlPartition.h"
#include "VlPropertyNodes.h"
#include "VlTextExtrusionGrid.h"
#include "vlExchange.h"
#include "vlKWF.h"
#include "vlKWFNames.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znExchangeGuards.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znReadOrder.h"
#include "znReadReport.h"
#include "znReadRefusal.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znShellExchange.h"
#include "znSsOp.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"
#include "znTextCodec.h"

namespace {

constexpr const char* kUnit = "znFileKWF";
constexpr int kLineModeWithHistory = 4010;
constexpr int kLineIndexOutside = 4020;
constexpr int kLineBadPoint = 4030;
constexpr int kLineNoEdgeBetween = 4040;
constexpr int kLineTangentIndex = 4050;
constexpr int kLineInsertedVertex = 4060;
constexpr int kLineSplineEdge = 4070;
constexpr int kLinePatchFace = 4080;
constexpr int kLineRepeatedSide = 4100;

// What the marker Text says of a shell group.
struct Marker {
    int version = -1;  // -1: not a shell group
    int kind = 0;
    int zentrac = 0;
};

// The strings of the Text that is the geometry of a Shape, or null when the node is no
// such Shape or its Text holds no string.
const VlMFString* TextStrings(VlNode* node) {
    auto* shape = dynamic_cast<VlShape*>(node);
    auto* text = shape != nullptr ? dynamic_cast<VlText*>(shape->geometry.GetValue()) : nullptr;
    if (text == nullptr || text->string.GetCount() < 1) return nullptr;
    return &text->string;
}

std::string_view StringAt(const VlMFString& strings, int i) {
    return strings.Values()[static_cast<std::size_t>(i)].View();
}

// The number after "KWF_VERSION_": its leading integer, 0 without one; -1 for a negative
// number or one too large for an int.
int VersionNumber(std::string_view rest) {
    std::size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
        ++i;
    if (i < rest.size() && rest[i] == '+') ++i;
    if (i < rest.size() && rest[i] == '-') return -1;
    if (i == rest.size() || rest[i] < '0' || rest[i] > '9') return 0;
    int value = 0;
    const auto [end, error] = std::from_chars(rest.data() + i, rest.data() + rest.size(), value);
    (void)end;
    return error == std::errc() ? value : -1;
}

Marker KindOf(std::string_view kind) {
    Marker m;
    if (kind == vlkwf::kComposite) {
        m.kind = 2;
    } else if (kind == vlkwf::kGregory) {
        m.kind = 1;
    } else if (kind == vlkwf::kZentrac) {
        m.zentrac = 1;
    } else if (kind != vlkwf::kPolygon) {
        m.version = -2;  // not a kind
    }
    return m;
}

// The faces Group and marker Switch of a shell group, when node is one.
struct ShellGroupNodes {
    VlGroup* faces = nullptr;
    VlSwitch* markers = nullptr;
};

Marker ParseMarker(VlNode* node, ShellGroupNodes* parts) {
    Marker none;
    auto* group = dynamic_cast<VlGroup*>(node);
    if (group == nullptr || group->children.GetCount() != 2) return none;
    auto* faces = dynamic_cast<VlGroup*>(group->children.GetNode(0));
    if (faces == nullptr || faces->children.GetCount() < 1) return none;
    auto* firstShape = dynamic_cast<VlShape*>(faces->children.GetNode(0));
    auto* firstSet =
        firstShape != nullptr ? dynamic_cast<VlIndexedFaceSet*>(firstShape->geometry.GetValue())
                              : nullptr;
    if (firstSet == nullptr || firstSet->coordIndex.GetCount() == 0) return none;
    auto* markers = dynamic_cast<VlSwitch*>(group->children.GetNode(1));
    if (markers == nullptr || markers->choice.GetCount() < 1) return none;
    const VlMFString* first = TextStrings(markers->choice.GetNode(0));
    if (first == nullptr) return none;
    const std::string_view s0 = StringAt(*first, 0);
    const VlMFString* second =
        markers->choice.GetCount() >= 2 ? TextStrings(markers->choice.GetNode(1)) : nullptr;

    Marker m;
    if (s0 == vlkwf::kOldVersion) {
        if (second == nullptr) return none;
        const std::string_view kind = StringAt(*second, 0);
        if (kind == vlkwf::kOldZentrac) {
            m.zentrac = 1;
        } else if (kind != vlkwf::kOldEdge) {
            return none;
        }
        m.version = 0;
    } else if (s0.substr(0, std::string_view(vlkwf::kVersionPrefix).size()) ==
               vlkwf::kVersionPrefix) {
        const int version = VersionNumber(s0.substr(std::string_view(vlkwf::kVersionPrefix).size()));
        if (version < 0) return none;
        std::string_view kind;
        if (first->GetCount() >= 2) {
            kind = StringAt(*first, 1);
        } else if (second != nullptr) {
            kind = StringAt(*second, 0);
        } else {
            return none;
        }
        m = KindOf(kind);
        if (m.version == -2) return none;
        m.version = version;
    } else {
        return none;
    }
    parts->faces = faces;
    parts->markers = markers;
    return m;
}

// The face set or line set of a Shape, or null.
template <class Set>
Set* GeometryOf(VlNode* node) {
    auto* shape = dynamic_cast<VlShape*>(node);
    return shape != nullptr ? dynamic_cast<Set*>(shape->geometry.GetValue()) : nullptr;
}

int CountEndMarks(std::span<const int> entries) {
    int n = 0;
    for (const int v : entries) {
        if (v == -1) ++n;
    }
    return n;
}

int LeadingEntries(std::span<const int> entries) {
    int n = 0;
    while (n < static_cast<int>(entries.size()) && entries[static_cast<std::size_t>(n)] != -1)
        ++n;
    return n;
}

// One face Shape of a mesh group: its coordIndex, with the Shape for its material.
struct FaceShape {
    VlShape* shape;
    znArray<int> ix;
};

class ShellGroupReader {
  public:
    ShellGroupReader(const ShellGroupNodes& parts, const Marker& marker, znModel* model,
                     bool shiftJis)
        : parts_(parts), marker_(marker), model_(model), shiftJis_(shiftJis) {}

    znShell* Read() {
        znShell* shell = BuildControlMesh();
        if (shell == nullptr) return nullptr;
        MakeHoles();
        ApplyCreaseAngle(shell);
        ApplyMaterials(shell);
        ApplyMarkers();
        // The order the file gives the faces, their loops and the vertices, taken while
        // every point names its vertex; the inserted vertices go first.
        const znExchange::ShellOrder order = znExchange::OrderOfRuns(runs_, points_, removal_);
        znExchange::RemoveInsertedVertices(removal_, points_, kUnit, kLineInsertedVertex);
        znSs* ss = shell->SurfaceSet();
        const double scale = model_->Scale();
        if (scale != 1.0) Euler().ScaleShell(shell, znVector(0.0, 0.0, 0.0), 1.0 / scale);
        if (ss != nullptr && marker_.kind == 0 && marker_.zentrac != 0) {
            int present = 0;
            ShapeOps().ReadShellRoundFactor(ss, &present, nullptr);
            if (present == 0) ShapeOps().SetShellRoundFactor(ss, 0.0, 1);
        }
        order.Mark(*model_);
        return shell;
    }

    bool IsZentrac() const { return marker_.kind == 0 && marker_.zentrac != 0; }

  private:
    // The entries of a set over the mesh's Coordinate, each checked to name a point of it.
    std::span<const int> Checked(std::span<const int> entries) const {
        for (const int v : entries) {
            if (v < -1 || v >= coordCount_) throw znErrInvFormat(kUnit, kLineIndexOutside);
        }
        return entries;
    }

    // Appends the runs of entries to the polygon set, without empty runs.
    void AddRuns(std::span<const int> entries) {
        bool inRun = false;
        for (const int v : entries) {
            if (v >= 0) {
                runs_.Append(v);
                if (v > highest_) highest_ = v;
                inRun = true;
            } else if (inRun) {
                runs_.Append(-1);
                inRun = false;
            }
        }
        if (inRun) runs_.Append(-1);
    }

    // The writer gives every face set of a shell its crease angle; the first face set's
    // is the shell's, and files without one give none.
    void ApplyCreaseAngle(znShell* shell) const {
        znSceneAttrModule* scene = Scene();
        if (scene == nullptr || shapes_.empty()) return;
        const auto* set =
            static_cast<const VlIndexedFaceSet*>(shapes_.front().shape->geometry.GetValue());
        const float crease = set->creaseAngle.GetValue();
        if (crease > 0.0f) scene->SetCreaseAngle(shell, crease);
    }

    znShell* BuildControlMesh() {
        VlNode* coordinate = nullptr;
        std::vector<const VlMFInt*> meshRuns;
        for (int i = 0; i < parts_.faces->children.GetCount(); ++i) {
            VlNode* child = parts_.faces->children.GetNode(i);
            auto* set = GeometryOf<VlIndexedFaceSet>(child);
            if (set == nullptr) continue;
            FaceShape face{static_cast<VlShape*>(child), znArray<int>()};
            if (set->coordIndex.GetCount() != 1) {
                if (coordinate == nullptr) coordinate = set->coord.GetValue();
                meshRuns.push_back(&set->coordIndex);
                face.ix = znArray<int>(set->coordIndex.Values().data(), set->coordIndex.GetCount());
            }
            shapes_.push_back(std::move(face));
        }
        auto* coordinates = dynamic_cast<VlCoordinate*>(coordinate);
        if (coordinates == nullptr) return nullptr;
        coordCount_ = coordinates->point.GetCount();
        for (const VlMFInt* entries : meshRuns) {
            const znReadPlace place(vlFieldPlace, entries);
            AddRuns(Checked(entries->Values()));
        }
        for (int i = 0; i < parts_.markers->choice.GetCount(); ++i) {
            auto* set = GeometryOf<VlIndexedFaceSet>(parts_.markers->choice.GetNode(i));
            if (set == nullptr || CountEndMarks(set->coordIndex.Values()) != 2) continue;
            const znReadPlace place(vlFieldPlace, &set->coordIndex);
            AddRuns(Checked(set->coordIndex.Values()));
        }
        if (runs_.Size() == 0) return nullptr;
        znExchange::RefuseRepeatedSides(runs_, kUnit, kLineRepeatedSide);

        znPolygon set;
        const std::span<const VlVec3f> all = coordinates->point.Values();
        const znReadPlace pointsPlace(vlFieldPlace, &coordinates->point);
        for (int j = 0; j < static_cast<int>(all.size()); ++j) {
            const VlVec3f& p = all[static_cast<std::size_t>(j)];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                throw znErrInvFormat(kUnit, kLineBadPoint);
            const znVector v(p.x, p.y, p.z);
            if (j <= highest_)
                set.Points().Append(v);
            else
                extra_.Append(v);
        }
        set.PointRuns() = runs_;
        const znArray<znSs*> built = znExchange::BuildIndexedShells(set, marker_.kind, points_);
        for (int i = 0; i < points_.Size(); ++i) {
            if (const znVertex* v = VertexAt(i)) return v->Shell();
        }
        return built.Size() > 0 ? built[0]->Shell() : nullptr;
    }

    const znVertex* VertexAt(int i) const {
        const znPoint* p = i >= 0 && i < points_.Size() ? points_[i] : nullptr;
        return p != nullptr ? static_cast<const znVertex*>(p->Link()) : nullptr;
    }

    // The point of a vertex a marker names; znErrInvFormat for anything else.
    znPoint* VertexPoint(int entry) const {
        if (VertexAt(entry) == nullptr) throw znErrInvFormat(kUnit, kLineIndexOutside);
        return points_[entry];
    }

    const znVector& ExtraPoint(int entry) const {
        const int k = entry - points_.Size();
        if (entry < points_.Size() || k >= extra_.Size()) throw znErrInvFormat(kUnit, kLineTangentIndex);
        return extra_[k];
    }

    void MakeHoles() {
        for (const FaceShape& face : shapes_) {
            const znArray<int>& ix = face.ix;
            for (int p = 1; p < ix.Size(); ++p) {
                if (ix[p] < 0 || ix[p - 1] >= 0) continue;
                znFace* outer = znExchange::FindLoopFace(ix, 0, points_);
                znFace* hole = znExchange::FindLoopFace(ix, p, points_);
                if (outer == nullptr || hole == nullptr || hole == outer) continue;
                Euler().Kfmrh(outer, hole->OuterLoop());
            }
        }
    }

    std::string NameOf(const VlNode* node) const {
        const std::string_view name = node->GetDefineName();
        if (!shiftJis_) return std::string(name);
        return znUtf16ToUtf8(znTextToUtf16(name));
    }

    // The table index of the Material of a Shape, found or made; 0 for none.
    int MaterialIndex(znSceneAttrModule& scene, VlShape* shape) {
        auto* appearance = dynamic_cast<VlAppearance*>(shape->appearance.GetValue());
        auto* material =
            appearance != nullptr ? dynamic_cast<VlMaterial*>(appearance->material.GetValue())
                                  : nullptr;
        if (material == nullptr) return 0;
        std::string name = NameOf(material);
        if (name.empty()) name = NameOf(appearance);
        const int count = scene.GetMaterialCount(model_, nullptr);
        const std::string_view cache = vlkwf::kCachePrefix;
        if (name.compare(0, cache.size(), cache) == 0) {
            int index = 0;
            const char* digits = name.c_str() + cache.size();
            const auto [end, error] = std::from_chars(digits, name.c_str() + name.size(), index);
            if (error == std::errc() && end != digits && index >= 1 && index <= count)
                return index;
        }
        if (!name.empty()) {
            for (int i = 1; i <= count; ++i) {
                const znMaterial entry = scene.GetMaterial(model_, i);
                if (entry.FreeNext() == 0 && entry.Name() != nullptr && name == entry.Name())
                    return i;
            }
        }
        const VlCol& diffuse = material->diffuseColor.GetValue();
        const VlCol& emissive = material->emissiveColor.GetValue();
        const VlCol& specular = material->specularColor.GetValue();
        const znVector d(diffuse.r, diffuse.g, diffuse.b);
        const znVector e(emissive.r, emissive.g, emissive.b);
        const znVector s(specular.r, specular.g, specular.b);
        const znMaterial entry(name.empty() ? nullptr : name.c_str(),
                               material->ambientIntensity.GetValue(), &d, &e,
                               material->shininess.GetValue(), &s,
                               material->transparency.GetValue());
        const int index = scene.SetMaterial(model_, entry, 0);
        char label[24];
        std::snprintf(label, sizeof label, "%s%05d", vlkwf::kCachePrefix, index);
        material->SetDefineName(label);
        return index;
    }

    void ApplyMaterials(znShell* shell) {
        znSceneAttrModule* scene = Scene();
        if (scene == nullptr) return;
        std::unordered_map<const znFace*, VlShape*> tagged;
        for (const FaceShape& face : shapes_) {
            if (face.ix.Size() == 0) continue;
            if (const znFace* f = znExchange::FindLoopFace(face.ix, 0, points_))
                tagged.emplace(f, face.shape);
        }
        for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next()) {
            const auto found = tagged.find(face);
            if (face->Surface() == nullptr || found == tagged.end()) continue;
            if (const int index = MaterialIndex(*scene, found->second); index > 0)
                scene->SetMaterialIndex(face, index);
        }
    }

    // The factors a marker Material carries onto an edge; direction 1 when the edge runs
    // from the marker's first point to its second.
    static void SetEdgeFactors(znEdge* edge, const VlMaterial* material, int direction) {
        if (material == nullptr) return;
        const double zero = znEps::Current().DistTol();
        const VlCol& mask = material->specularColor.GetValue();
        znCurve* curve = edge->Curve();
        if (std::fabs(mask.r) > zero)
            ShapeOps().SetEdgeRoundFactor(curve, material->ambientIntensity.GetValue());
        const auto vectorOf = [](const VlCol& c) { return znVector(c.r, c.g, c.b); };
        if (std::fabs(mask.g) > zero)
            ShapeOps().SetHalfEdgeRoundFactor(curve, direction == 1 ? 1 : 2,
                                         vectorOf(material->diffuseColor.GetValue()));
        if (std::fabs(mask.b) > zero)
            ShapeOps().SetHalfEdgeRoundFactor(curve, direction == 1 ? 2 : 1,
                                         vectorOf(material->emissiveColor.GetValue()));
    }

    static const VlMaterial* MaterialOf(VlNode* node) {
        auto* shape = dynamic_cast<VlShape*>(node);
        auto* appearance =
            shape != nullptr ? dynamic_cast<VlAppearance*>(shape->appearance.GetValue()) : nullptr;
        return appearance != nullptr ? dynamic_cast<VlMaterial*>(appearance->material.GetValue())
                                     : nullptr;
    }

    // The first edge between the vertices of two marker entries, and whether it runs from
    // the first to the second.
    std::pair<znEdge*, bool> EdgeBetween(int a, int b) const {
        znPoint* start = VertexPoint(a);
        znPoint* end = VertexPoint(b);
        const znArray<znCurve*> between = ShapeOps().GetEdgesBetween(start, end);
        if (between.Size() == 0) throw znErrInvFormat(kUnit, kLineNoEdgeBetween);
        auto* edge = static_cast<znEdge*>(between[0]->Link());
        return {edge, edge->FirstHalfEdge()->Vertex()->Point() == start};
    }

    void ApplyLineMarker(VlNode* choice, std::span<const int> entries) {
        const int leading = LeadingEntries(entries);
        const int ends = CountEndMarks(entries);
        const VlMaterial* material = MaterialOf(choice);
        if (leading == 2 && ends == 1) {
            const auto [edge, forward] = EdgeBetween(entries[0], entries[1]);
            SetEdgeFactors(edge, material, forward ? 1 : 0);
        } else if (leading == 2 && ends == 2) {
            if (entries.size() < 5) throw znErrInvFormat(kUnit, kLineTangentIndex);
            const auto [edge, forward] = EdgeBetween(entries[0], entries[1]);
            const znVector& a = VertexPoint(entries[0])->Position();
            const znVector& b = VertexPoint(entries[1])->Position();
            const znVector& t0 = ExtraPoint(entries[3]);
            const znVector& t1 = ExtraPoint(entries[4]);
            const znVector controls[4] = {a, a + t0 / 3.0, b - t1 / 3.0, b};
            znCurve curve;
            curve.SetBezier(controls, model_->Tolerance());
            if (!forward) curve = curve.ReversedCopy();
            Euler().TieCurve(edge, &curve);
            // Tying the reversed curve leaves the edge's half-edges as they were, so the
            // factors still follow the direction of the edge.
            SetEdgeFactors(edge, material, forward ? 1 : 0);
        } else if (leading == 2 && ends == 3) {
            // The curve libraries of this level cannot make a spline edge.
            throw znErrNoModule(kUnit, kLineSplineEdge);
        } else if (leading == 1 && ends == 1) {
            znPoint* point = VertexPoint(entries[0]);
            if (material != nullptr)
                ShapeOps().SetVertexRoundFactor(point, material->ambientIntensity.GetValue());
        } else if (leading == 1 && ends == 2) {
            VertexPoint(entries[0]);
            removal_.push_back(entries[0]);
        }
    }

    void ApplyMarkers() {
        const VlMFNode& choices = parts_.markers->choice;
        for (int i = 0; i < choices.GetCount(); ++i) {
            VlNode* choice = choices.GetNode(i);
            const znReadPlace place(vlNodePlace, choice);
            if (auto* faces = GeometryOf<VlIndexedFaceSet>(choice)) {
                if (CountEndMarks(faces->coordIndex.Values()) != 2) continue;
                const znArray<int> ix(faces->coordIndex.Values().data(),
                                      faces->coordIndex.GetCount());
                znFace* face = znExchange::FindLoopFace(ix, 0, points_);
                if (face != nullptr && face->Surface() != nullptr) Euler().DetachSurface(face);
            } else if (auto* lines = GeometryOf<VlIndexedLineSet>(choice)) {
                ApplyLineMarker(choice, Checked(lines->coordIndex.Values()));
            }
        }
        for (int i = 0; i < choices.GetCount(); ++i) {
            auto* faces = GeometryOf<VlIndexedFaceSet>(choices.GetNode(i));
            if (faces == nullptr) continue;
            const znReadPlace place(vlNodePlace, choices.GetNode(i));
            const int ends = CountEndMarks(faces->coordIndex.Values());
            if (ends == 4 || ends == 5) ApplyPatch(*faces);
        }
    }

    // The knots of a patch in one direction: 0, the components above 0 that the face
    // set's colours carry for it, in order, and 1.
    static znArray<double> PatchKnots(const VlIndexedFaceSet& set, float VlCol::*component) {
        znArray<double> knots;
        knots.Append(0.0);
        if (const auto* colours = dynamic_cast<const VlColor*>(set.color.GetValue())) {
            for (const VlCol& c : colours->color.Values()) {
                const float k = c.*component;
                if (!std::isfinite(k)) throw znErrInvFormat(kUnit, kLineBadPoint);
                if (k > 0.0f) knots.Append(k);
            }
        }
        knots.Append(1.0);
        return knots;
    }

    // A patch marker: the face of its first polygon takes the surface of the grid its
    // other polygons and colours describe. Everything it names is checked first, so a bad
    // marker is refused even where the patch would be passed over.
    void ApplyPatch(const VlIndexedFaceSet& set) {
        const std::span<const int> entries = Checked(set.coordIndex.Values());
        const znArray<int> ix(entries.data(), static_cast<int>(entries.size()));
        znFace* face = znExchange::FindLoopFace(ix, 0, points_);
        if (face == nullptr) throw znErrInvFormat(kUnit, kLinePatchFace);

        // The polygons after the face's: control points (mesh points or extra points),
        // then two or three vector sets of extra points. Entries after the last -1 belong
        // to no polygon.
        znArray<znVector> lists[4];
        const int polygons = CountEndMarks(entries) - 1;
        int polygon = 0;
        for (std::size_t i = static_cast<std::size_t>(LeadingEntries(entries)) + 1;
             i < entries.size(); ++i) {
            const int entry = entries[i];
            if (entry == -1) {
                if (++polygon == polygons) break;
            } else if (polygon == 0 && entry < points_.Size()) {
                lists[0].Append(VertexPoint(entry)->Position());
            } else {
                lists[polygon].Append(ExtraPoint(entry));
            }
        }
        znArray<double> u = PatchKnots(set, &VlCol::r);
        znArray<double> v = PatchKnots(set, &VlCol::g);

        znArray<znVector>& points = lists[0];
        if (points.Size() == 0 && !vlKWFPatchCorners(face, points)) return;
        const std::intptr_t words[8] = {reinterpret_cast<std::intptr_t>(&u),
                                        reinterpret_cast<std::intptr_t>(&v),
                                        reinterpret_cast<std::intptr_t>(&points),
                                        reinterpret_cast<std::intptr_t>(&lists[1]),
                                        reinterpret_cast<std::intptr_t>(&lists[2]),
                                        reinterpret_cast<std::intptr_t>(&lists[3]),
                                        0,
                                        0};
        znSurface surface;
        // The surface libraries of this level make no grid surface: znErrNoModule ends the
        // read here.
        surface.SetByAbsentModuleOp(words);
        znShell* shell = face->Shell();
        if (const znSs* ss = shell->SurfaceSet(); ss != nullptr && ss->ShapeKind() == 1)
            Euler().SetShellShape(shell, -1, 2);
        Euler().RetieSurface(face, &surface);
    }

    ShellGroupNodes parts_;
    Marker marker_;
    znModel* model_;
    bool shiftJis_;
    std::vector<FaceShape> shapes_;
    znArray<int> runs_;
    int highest_ = -1;
    int coordCount_ = 0;
    znArray<znPoint*> points_;
    znArray<znVector> extra_;
    std::vector<int> removal_;
};

// Visits the nodes depth first from the roots through every Group, each node once;
// visit(node) returns true when it took the node, whose children are then not visited,
// and the walk stops once stop() holds.
template <class Visit, class Stop>
void WalkGroups(VlPartition& partition, Visit&& visit, Stop&& stop) {
    std::vector<VlNode*> open;
    for (int i = partition.GetNodeCount() - 1; i >= 0; --i)
        open.push_back(partition.GetNode(i));
    std::unordered_set<const VlNode*> met;
    while (!open.empty() && !stop()) {
        VlNode* node = open.back();
        open.pop_back();
        if (node == nullptr || !met.insert(node).second) continue;
        if (visit(node)) continue;
        if (auto* group = dynamic_cast<VlGroup*>(node)) {
            for (int i = group->children.GetCount() - 1; i >= 0; --i)
                open.push_back(group->children.GetNode(i));
        }
    }
}

// Whether the scene holds a shell group whose marker names a version and a kind: what
// makes a scene a KWF version 1 file and not any VRML97 text.
bool HasShellGroup(VlPartition& partition) {
    bool found = false;
    WalkGroups(
        partition,
        [&](VlNode* node) {
            ShellGroupNodes parts;
            found = ParseMarker(node, &parts).version >= 0;
            return found;
        },
        [&] { return found; });
    return found;
}

}  // namespace

bool vlKWFPatchCorners(znFace* face, znArray<znVector>& corners) {
    znSurface made;
    face->MakeSurface(made, 0, 1);
    if (made.IsOwned() != 0 || made.Data() == nullptr) return false;
    constexpr double kAt[4][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}};
    for (const auto& at : kAt) {
        znVector point;
        made.Evaluate(at[0], at[1], &point, nullptr, nullptr, nullptr);
        corners.Append(point);
    }
    return true;
}

znModel* vlReadKWFPartition(znModel* target, VlPartition& partition, int mode) {
    if (mode == 2 && target != nullptr && target->History() != nullptr)
        throw znErrInvModel(kUnit, kLineModeWithHistory);
    const bool shiftJis = partition.GetEncoding() == YsEncoding::kShiftJis;

    znReadGuard transaction;
    znModel* model = transaction.Begin(target, znEps::Current().AngleTol());
    const int shellCounter = model->IdCounter(ZN_KIND_SHELL);
    const bool fresh = model->FirstShell() == nullptr && model->FirstGroup() == nullptr;

    // Depth first from the roots through every Group; a node met twice is read once.
    std::vector<znShell*> zentrac;
    WalkGroups(
        partition,
        [&](VlNode* node) {
            ShellGroupNodes parts;
            const Marker marker = ParseMarker(node, &parts);
            if (marker.version < 0) return false;
            const znReadPlace place(vlNodePlace, node);
            ShellGroupReader reader(parts, marker, model, shiftJis);
            // The file's shells run round the ring in its order, however the build of
            // this one moved the head.
            const znExchange::ShellHead head = znExchange::NoteShellHead(*model);
            znShell* shell = reader.Read();
            znExchange::HeadOnLastMade(*model, head);
            if (shell != nullptr && reader.IsZentrac()) zentrac.push_back(shell);
            return shell != nullptr;
        },
        [] { return false; });
    for (znShell* shell : zentrac) {
        const znReadPlace place("rounding of a Zentrac shell");
        znExchange::RoundZentracShell(shell, mode);
    }

    // A new model's shells iterate in the order the file gives them, each rounded copy
    // after them, and so does the group they go into.
    if (fresh) znExchange::TurnToFirstMade(*model);
    znGroup* group = nullptr;
    for (znShell* s = model->FirstShell(); s != nullptr; s = s->Next()) {
        if (s->Id() <= shellCounter) continue;
        if (group == nullptr) group = Euler().MakeGroup();
        Euler().AddShellToGroup(group, s);
    }

    if (znSceneAttrModule* scene = Scene()) {
        for (int i = 1, n = scene->GetMaterialCount(model, nullptr); i <= n; ++i) {
            znMaterial entry = scene->GetMaterial(model, i);
            if (entry.FreeNext() != 0) continue;
            if (entry.Name() == nullptr || vlkwf::ReadsAsInteger(entry.Name()) ||
                *entry.Name() == '\0') {
                entry.SetName(std::to_string(i).c_str());
                scene->SetMaterial(model, entry, i);
            }
        }
    }
    transaction.CloseStep();
    transaction.Commit(mode != 2);
    return model;
}

const char* vlReadKWFReason(const znError& error) {
    static constexpr znCheckReason kReasons[] = {
        {kLineModeWithHistory, "this read mode needs a model without a history"},
        {kLineIndexOutside, "an index names no point of the shell group's Coordinate"},
        {kLineBadPoint, "a value is not a finite number"},
        {kLineNoEdgeBetween, "the edge marker names two vertices that no edge joins"},
        {kLineTangentIndex, "the Bezier edge marker names tangents the file does not hold"},
        {kLineSplineEdge, "the edge marker holds a spline edge, which this program cannot make"},
        {kLinePatchFace, "the patch marker names a face the shell does not have"},
    };
    return znReasonOf(error, kUnit, kReasons);
}

znModel* vlReadKWFFile(znModel* model, std::vector<char>& bytes, const char* path, int mode,
                       znReadReport* report) {
    if (mode == 2 && model != nullptr && model->History() != nullptr)
        throw znErrInvModel(kUnit, kLineModeWithHistory);
    if (path == nullptr) return nullptr;
    VlPartition partition;
    if (!vlParseScene(partition, bytes, path, report, {"IndexedFaceSet.creaseAngle"}))
        return nullptr;
    // Any VRML97 text parses; without a marked shell group it would read as an empty model.
    if (!HasShellGroup(partition)) {
        if (report != nullptr)
            report->reason = "No shell group marked \"KWF_VERSION_1\" in the file";
        return nullptr;
    }
    return vlReadKWFPartition(model, partition, mode);
}

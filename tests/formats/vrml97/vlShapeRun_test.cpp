#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PartitionTestSupport.h"
#include "VlAppearanceNodes.h"
#include "VlGeometryNodes.h"
#include "VlGroupNodes.h"
#include "VlPartition.h"
#include "VlPropertyNodes.h"
#include "VlTextExtrusionGrid.h"
#include "vlShapeRun.h"

namespace {

// One Shape of a list: a face or line set with a material of the scene (0 none), over the
// scene's shared Coordinate or points of its own; or a Text Shape kept as a node.
struct ShapeSpec {
    int material = 0;
    bool shared = true;
    bool lines = false;
    std::vector<int> indices = {};
    bool text = false;
};

struct Case {
    const char* name;
    std::vector<ShapeSpec> group;    // a Group's children
    std::vector<ShapeSpec> choices;  // a Switch's choices
    int defs;                        // DEF names in the text
};

// The nodes the Shapes of one scene share, held while it is built.
struct Shared {
    std::vector<VlNodeRef> held;
    VlMaterial* materials[3] = {};
    VlCoordinate* coordinate = nullptr;

    Shared() {
        for (int i = 1; i < 3; ++i) {
            materials[i] = new VlMaterial;
            held.emplace_back(materials[i]);
            materials[i]->diffuseColor.SetValue(VlCol(static_cast<float>(i), 0.0f, 0.0f));
        }
        coordinate = new VlCoordinate;
        held.emplace_back(coordinate);
        coordinate->point.SetValues(Points());
    }
    static std::vector<VlVec3f> Points() {
        return {VlVec3f(0, 0, 0), VlVec3f(1, 0, 0), VlVec3f(0, 1, 0)};
    }
};

VlShape* TextShape() {
    auto* shape = new VlShape;
    auto* text = new VlText;
    shape->geometry.SetValue(text);
    const VlString strings[] = {VlString("A"), VlString("B")};
    text->string.SetValues(2, strings);
    return shape;
}

VlNode* ShapeNode(const ShapeSpec& spec, Shared& shared) {
    if (spec.text) return TextShape();
    auto* shape = new VlShape;
    if (spec.material != 0) {
        auto* appearance = new VlAppearance;
        shape->appearance.SetValue(appearance);
        appearance->material.SetValue(shared.materials[spec.material]);
    }
    VlNode* coordinate = shared.coordinate;
    if (!spec.shared) {
        auto* own = new VlCoordinate;
        own->point.SetValues(Shared::Points());
        coordinate = own;
    }
    const int count = static_cast<int>(spec.indices.size());
    if (spec.lines) {
        auto* set = new VlIndexedLineSet;
        shape->geometry.SetValue(set);
        set->coord.SetValue(coordinate);
        set->coordIndex.SetValues(count, spec.indices.data());
    } else {
        auto* set = new VlIndexedFaceSet;
        shape->geometry.SetValue(set);
        set->coord.SetValue(coordinate);
        set->convex.SetValue(kVlFalse);
        set->coordIndex.SetValues(count, spec.indices.data());
    }
    return shape;
}

template <class Run>
void AddTo(Run& run, const ShapeSpec& spec, Shared& shared) {
    if (spec.text) {
        run.AddNode(TextShape());
        return;
    }
    typename Run::Piece& piece =
        run.Add(spec.material != 0 ? shared.materials[spec.material] : nullptr, nullptr,
                spec.shared ? shared.coordinate : nullptr);
    piece.lines = spec.lines;
    piece.convex = false;
    piece.indices = static_cast<int>(spec.indices.size());
    run.Indices().insert(run.Indices().end(), spec.indices.begin(), spec.indices.end());
    if (!spec.shared) {
        const std::vector<VlVec3f> points = Shared::Points();
        piece.points = static_cast<int>(points.size());
        run.Points().insert(run.Points().end(), points.begin(), points.end());
    }
}

// The case's scene, its Shapes as nodes or kept as values; the shared nodes are held by
// the scene alone, as a writer's are once it returns.
std::unique_ptr<VlPartition> Scene(const Case& c, bool asRuns) {
    auto partition = std::make_unique<VlPartition>();
    auto* root = new VlTransform;
    partition->AppendNode(root);
    Shared shared;
    VlGroup* group = nullptr;
    VlSwitch* choices = nullptr;
    if (asRuns) {
        auto* groupRun = new ShapeRun;
        auto* switchRun = new ShapeSwitchRun;
        for (const ShapeSpec& spec : c.group)
            AddTo(*groupRun, spec, shared);
        for (const ShapeSpec& spec : c.choices)
            AddTo(*switchRun, spec, shared);
        groupRun->Finish();
        switchRun->Finish();
        group = groupRun;
        choices = switchRun;
    } else {
        group = new VlGroup;
        choices = new VlSwitch;
        std::vector<VlNode*> nodes;
        for (const ShapeSpec& spec : c.group)
            nodes.push_back(ShapeNode(spec, shared));
        group->children.SetValues(static_cast<int>(nodes.size()), nodes.data());
        nodes.clear();
        for (const ShapeSpec& spec : c.choices)
            nodes.push_back(ShapeNode(spec, shared));
        choices->choice.SetValues(static_cast<int>(nodes.size()), nodes.data());
    }
    choices->whichChoice.SetValue(-1);
    VlNode* children[] = {group, choices};
    root->children.SetValues(2, children);
    return partition;
}

int Count(const std::string& text, const std::string& word) {
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

TEST(ShapeRunTest, WritesTheTextOfTheSameShapesAsNodes) {
    const ShapeSpec text{.text = true};
    const Case cases[] = {
        {"one coordinate across a Group and a Switch: named once, then used",
         {{.material = 0, .indices = {0, 1, 2, -1}}, {.material = 0, .indices = {2, 1, 0, -1}}},
         {text, {.lines = true, .indices = {0, 1, -1}}},
         1},
        {"a coordinate used once keeps no name",
         {{.material = 1, .indices = {0, 1, 2, -1}}},
         {text},
         0},
        {"a Material used twice is named before the coordinate met after it",
         {{.material = 1, .indices = {0, 1, 2, -1}},
          {.material = 2, .indices = {0, 2, 1, -1}},
          {.material = 1, .indices = {1, 2, 0, -1}}},
         {text},
         2},
        {"a coordinate first met in the Switch",
         {{.material = 1, .shared = false, .indices = {0, 1, 2, -1}}},
         {text,
          {.lines = true, .indices = {0, 1, -1}},
          {.material = 2, .lines = true, .indices = {1, 2, -1}}},
         1},
        {"points of each piece's own",
         {{.shared = false, .indices = {0, 1, 2, -1}},
          {.shared = false, .lines = true, .indices = {0, 2, -1}}},
         {text, {.shared = false, .indices = {2, 1, 0, -1}}},
         0},
        {"empty lists", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = vrmltest::WrittenScene(*Scene(c, false));
        EXPECT_EQ(vrmltest::WrittenScene(*Scene(c, true)), expected);
        EXPECT_EQ(Count(expected, "DEF "), c.defs) << expected;
    }
}

}  // namespace

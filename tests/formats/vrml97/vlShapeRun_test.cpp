#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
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
    bool texture = false;  // the scene's one texture
    int points = 3;        // of its own, when not shared
};

struct Case {
    const char* name;
    std::vector<ShapeSpec> group;    // a Group's children
    std::vector<ShapeSpec> choices;  // a Switch's choices
    int defs;                        // DEF names in the text
};

// An image texture that notes whether a thread besides the test's wrote it, and throws
// there when told to.
class NotingTexture : public VlImageTexture {
  public:
    int Write(VlOutStream& stream, VlIsTableSet* context) const override {
        if (std::this_thread::get_id() != testThread) {
            writtenElsewhere = true;
            if (throwElsewhere) throw std::runtime_error("no memory left");
        }
        return VlImageTexture::Write(stream, context);
    }
    static inline const std::thread::id testThread = std::this_thread::get_id();
    static inline std::atomic<bool> writtenElsewhere = false;
    static inline std::atomic<bool> throwElsewhere = false;
};

// The nodes the Shapes of one scene share, held while it is built.
struct Shared {
    std::vector<VlNodeRef> held;
    VlMaterial* materials[3] = {};
    VlCoordinate* coordinate = nullptr;
    VlImageTexture* texture = nullptr;

    Shared() {
        for (int i = 1; i < 3; ++i) {
            materials[i] = new VlMaterial;
            held.emplace_back(materials[i]);
            materials[i]->diffuseColor.SetValue(VlCol(static_cast<float>(i), 0.0f, 0.0f));
        }
        coordinate = new VlCoordinate;
        held.emplace_back(coordinate);
        coordinate->point.SetValues(Points());
        texture = new NotingTexture;
        held.emplace_back(texture);
        // A url read from a file: written relative to the file written.
        const VlString urls[] = {VlString("maps/wood.bmp"), VlString("/base/scenes/a.wrl")};
        texture->url.SetValues(2, urls);
    }
    static std::vector<VlVec3f> Points(int count = 3) {
        std::vector<VlVec3f> points = {VlVec3f(0, 0, 0), VlVec3f(1, 0, 0), VlVec3f(0, 1, 0)};
        for (int i = 3; i < count; ++i)
            points.emplace_back(0.5f * static_cast<float>(i), 0.25f, -0.125f * static_cast<float>(i));
        points.resize(static_cast<std::size_t>(count));
        return points;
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
    if (spec.material != 0 || spec.texture) {
        auto* appearance = new VlAppearance;
        shape->appearance.SetValue(appearance);
        if (spec.material != 0) appearance->material.SetValue(shared.materials[spec.material]);
        if (spec.texture) appearance->texture.SetValue(shared.texture);
    }
    VlNode* coordinate = shared.coordinate;
    if (!spec.shared) {
        auto* own = new VlCoordinate;
        own->point.SetValues(Shared::Points(spec.points));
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
        run.Add(spec.material != 0 ? shared.materials[spec.material] : nullptr,
                spec.texture ? shared.texture : nullptr, spec.shared ? shared.coordinate : nullptr);
    piece.lines = spec.lines;
    piece.convex = false;
    piece.indices = static_cast<int>(spec.indices.size());
    run.Indices().insert(run.Indices().end(), spec.indices.begin(), spec.indices.end());
    if (!spec.shared) {
        const std::vector<VlVec3f> points = Shared::Points(spec.points);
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

// The scene written to a file in memory, as Save As writes it: indented, and made in
// parts where a list is long.
std::string FileText(VlPartition& scene, int* result = nullptr) {
    VlFileOutStream stream;
    stream.OpenMemory("/base/out/b.wrl");
    const int written = scene.WriteVrml(stream);
    const int closed = stream.Close();
    if (result != nullptr) *result = written | closed;
    return stream.Text();
}

// Where two long texts part, with some of each.
std::string Difference(const std::string& a, const std::string& b) {
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    if (at == a.size() && at == b.size()) return "";
    const std::size_t from = at > 80 ? at - 80 : 0;
    return "at " + std::to_string(at) + ":\n" + a.substr(from, 200) + "\n----\n" +
           b.substr(from, 200);
}

// count Shapes, long enough to be written in parts: many points of their own, lines and
// faces in turn, Material 2 on every 97th from the start (named in the first part, used
// in every other), Text Shapes kept as nodes at a third and at two thirds, then late's
// Shapes, which may meet the other shared nodes first (Material 1, the texture, the
// shared Coordinate).
std::vector<ShapeSpec> LongList(int count, const std::vector<ShapeSpec>& late) {
    std::vector<ShapeSpec> list;
    for (int i = 0; i < count; ++i) {
        if (i == count / 3 || i == 2 * count / 3) {
            list.push_back({.text = true});
            continue;
        }
        const bool lines = i % 3 == 0;
        list.push_back({.material = i % 97 == 5 ? 2 : 0,
                        .shared = false,
                        .lines = lines,
                        .indices = lines ? std::vector<int>{0, 1, 2, -1} : std::vector<int>{0, 1, 2, -1, 2, 1, 3, -1},
                        .points = 120});
    }
    list.insert(list.end(), late.begin(), late.end());
    return list;
}

TEST(ShapeRunTest, ALongListWrittenInPartsIsTheTextOfTheSameShapesAsNodes) {
    const ShapeSpec text{.text = true};
    const ShapeSpec lateShapes[] = {
        {.material = 1, .indices = {0, 1, 2, -1}},
        {.material = 2, .lines = true, .indices = {0, 1, -1}, .texture = true},
        {.material = 1, .shared = false, .indices = {2, 1, 0, -1}, .texture = true},
        {.lines = true, .indices = {1, 2, -1}},
    };
    const std::vector<ShapeSpec> late(std::begin(lateShapes), std::end(lateShapes));
    struct LongCase : Case {
        int uses;  // USE names in the text
    };
    const LongCase cases[] = {
        {{"a long Group whose shared nodes come last, and a Switch that uses them again",
          LongList(1400, late),
          {text, {.material = 2, .indices = {0, 1, 2, -1}, .texture = true}},
          4},
         22},
        {{"a long Switch after a Group that names a Material first",
          {{.material = 1, .shared = false, .indices = {0, 1, 2, -1}}},
          LongList(1400, late),
          4},
         20},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.name);
        int nodesResult = -1;
        const std::string expected = FileText(*Scene(c, false), &nodesResult);
        ASSERT_EQ(nodesResult, 0);
        NotingTexture::writtenElsewhere = false;
        int runsResult = -1;
        const std::string written = FileText(*Scene(c, true), &runsResult);
        EXPECT_EQ(runsResult, 0);
        EXPECT_EQ(Difference(written, expected), "");
        EXPECT_GT(written.size(), 4 * ShapeRun::kPartBytes / 2);
        // The texture comes last in the list: a helper wrote it.
        EXPECT_TRUE(NotingTexture::writtenElsewhere);
        EXPECT_EQ(Count(expected, "DEF "), c.defs);
        EXPECT_EQ(Count(expected, "USE "), c.uses);
        EXPECT_EQ(Count(expected, "../scenes/maps/wood.bmp"), 1);
    }
}

// A file that stops taking text (a full disk, a sink that throws) ends the write as a
// failure, and so does a part that throws on a helper, with no helper left running.
TEST(ShapeRunTest, AFailureEndsAWriteInParts) {
    const Case c{"long", LongList(1400, {{.indices = {0, 1, 2, -1}, .texture = true}}), {}, 0};
    enum class Failure { kSinkRefuses, kSinkThrows, kPartThrows };
    for (const Failure failure : {Failure::kSinkRefuses, Failure::kSinkThrows, Failure::kPartThrows}) {
        SCOPED_TRACE(static_cast<int>(failure));
        const std::unique_ptr<VlPartition> scene = Scene(c, true);
        int calls = 0;
        VlFileOutStream stream;
        stream.OpenSink("/base/out/b.wrl", [&](std::string_view) -> bool {
            ++calls;
            if (failure == Failure::kSinkThrows) throw std::runtime_error("the disk is gone");
            return failure != Failure::kSinkRefuses;
        });
        NotingTexture::throwElsewhere = failure == Failure::kPartThrows;
        if (failure == Failure::kSinkRefuses) {
            scene->WriteVrml(stream);
            EXPECT_EQ(stream.Close(), 1);
            EXPECT_EQ(calls, 1);
        } else {
            EXPECT_THROW(scene->WriteVrml(stream), std::runtime_error);
        }
        NotingTexture::throwElsewhere = false;
    }
}

}  // namespace

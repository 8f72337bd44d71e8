// What Save As writes, byte for byte: four small models saved as .kw3, .kwf and .wrl and
// compared with the files kept in tests/formats/pinned. Any change to a writer's output,
// however small, shows here first; a deliberate change is pinned again by running the
// test with QORTEX_REPIN=1 and committing the new files beside the change.
//
// .kw3 and .kwf are saved compressed; the kept files hold their text, since the
// compressed bytes are zlib's business and the text is what a reader (and a reviewer of
// a re-pin) looks at.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "GzipKit.h"
#include "Kwf3Kit.h"
#include "WireKit.h"
#include "ktFileCommands.h"
#include "znCsOp.h"
#include "znEdge.h"
#include "znFace.h"
#include "znGroup.h"
#include "znGrpOp.h"
#include "znMatrix.h"
#include "znModuleAccess.h"
#include "znPolyline.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znShellExchange.h"
#include "znWorld.h"

#ifndef QORTEX_PINNED_DIR
#error "QORTEX_PINNED_DIR names the folder of the kept files"
#endif

namespace {

// nu x nv quads around a torus of radii 3 and 1, each counter-clockwise seen from
// outside.
roundtest::Mesh TorusMesh(int nu, int nv) {
    roundtest::Mesh m;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < nu; ++i) {
        const double a = 2 * pi * i / nu;
        for (int j = 0; j < nv; ++j) {
            const double b = 2 * pi * j / nv;
            const double r = 3.0 + std::cos(b);
            m.points.emplace_back(r * std::cos(a), r * std::sin(a), std::sin(b));
        }
    }
    const auto at = [nu, nv](int i, int j) { return (i % nu) * nv + j % nv; };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    return m;
}

std::vector<znFace*> Faces(const znShell* shell) {
    std::vector<znFace*> faces;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
        faces.push_back(f);
    return faces;
}

int AddMaterial(const char* name, const znVector& diffuse) {
    const znVector specular(0.5, 0.5, 0.5);
    const znVector black(0, 0, 0);
    return Scene()->SetMaterial(zn_World->CurrentModel(),
                               znMaterial(name, 0.25, &diffuse, &specular, 0.3, &black, 0.125), 0);
}

int AddTexture(const char* name, int format, int repeat, const std::string& bytes) {
    return Scene()->SetTexture(
        zn_World->CurrentModel(),
        znTexture(name, format, repeat, bytes.data(), static_cast<int>(bytes.size()), 1.0), 0);
}

// The first line where the two texts part, with both versions of it.
std::string FirstDifference(const std::string& kept, const std::string& written) {
    std::size_t start = 0;
    for (int line = 1;; ++line) {
        const std::size_t keptEnd = kept.find('\n', start);
        const std::size_t writtenEnd = written.find('\n', start);
        const std::string a =
            kept.substr(start, keptEnd == std::string::npos ? keptEnd : keptEnd - start);
        const std::string b = written.substr(
            start, writtenEnd == std::string::npos ? writtenEnd : writtenEnd - start);
        if (a != b || keptEnd != writtenEnd) {
            const auto shown = [](const std::string& s, std::size_t end) {
                if (end == std::string::npos && s.empty()) return std::string("(end of file)");
                return "\"" + (s.size() > 200 ? s.substr(0, 200) + "..." : s) + "\"";
            };
            return "line " + std::to_string(line) + ": kept " + shown(a, keptEnd) + ", written " +
                   shown(b, writtenEnd);
        }
        if (keptEnd == std::string::npos) return "";
        start = keptEnd + 1;
    }
}

class SavedBytesTest : public kw3kit::Kwf3Test {
  public:
    // The four models, each built into the current model.
    static void Cube() { Build(roundtest::Cube()); }

    static void RoundedTorus() { RoundedCube(TorusMesh(6, 4)); }

    static void TexturedTorus() {
        znShell* torus = Build(TorusMesh(6, 3));
        InStep([&] {
            const int url = AddTexture("Brick", 257, 3, std::string("tex/brick.png") + '\0');
            const int pixels = AddTexture(
                "Check", 0, 0,
                std::string("2 2 3 ") + "\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0\xc0");
            const std::vector<znFace*> faces = Faces(torus);
            for (std::size_t i = 0; i < faces.size(); ++i)
                Scene()->SetTextureIndex(faces[i], i % 3 == 2 ? pixels : url, 0);
        });
    }

    // Two cubes with materials by face, one in a group inside a placed group that also
    // holds the other.
    static void GroupedScene() {
        znShell* first = Build(roundtest::Cube());
        znShell* second = Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
        InStep([&] {
            const int red = AddMaterial("Red", znVector(1, 0, 0));
            const int blue = AddMaterial("Blue", znVector(0, 0, 1));
            const int plain = AddMaterial(nullptr, znVector(0.5, 0.75, 0.25));
            const std::vector<znFace*> a = Faces(first);
            const std::vector<znFace*> b = Faces(second);
            for (std::size_t i = 0; i < a.size(); ++i)
                Scene()->SetMaterialIndex(a[i], i < 3 ? red : blue);
            Scene()->SetMaterialIndex(b[0], plain);
            Scene()->SetMaterialIndex(b[1], red);

            znGrpOp& ops = *zn_World->GroupOps();
            znGroup* inner = ops.CreateGroup();
            ops.AddShell(inner, first);
            znGroup* outer = ops.CreateGroup();
            ops.AddGroup(outer, inner);
            ops.AddShell(outer, second);
            znMatrix m;
            m.Translate(znVector(0, 2, 0.5));
            ops.TransformGroup(outer, m);
        });
    }

    // A cube beside a wire of a cube's twelve edges, read as a VRML97 read makes it of
    // three polylines: each built, then merged, which leaves the turns round the corners
    // in an order the KWF3 writer must split an edge to list. The edges are red or blue in
    // turn. KWF version 1 holds the cube only.
    static void WireScene() {
        Build(roundtest::Moved(roundtest::Cube(), znVector(-3, 0, 0)));
        InStep([&] {
            znArray<znCs*> curves;
            const std::vector<std::int32_t> runs[] = {{0, 1, 3, 2, 0, 4, 5, 7, 6, 4},
                                                      {1, 5, -1, 3, 7},
                                                      {2, 6}};
            for (const std::vector<std::int32_t>& run : runs) {
                znPolyline set;
                for (int k = 0; k < 8; ++k)
                    set.Points().Append(znVector(k & 1, (k >> 1) & 1, (k >> 2) & 1));
                for (const std::int32_t index : run)
                    set.Runs().Append(index);
                set.Runs().Append(-1);
                znArray<znPoint*> points;
                const znArray<znCs*> built = znExchange::BuildIndexedCurveShells(set, 0, points);
                for (int i = 0; i < built.Size(); ++i)
                    curves.Append(built[i]);
            }
            curves = zn_World->CurveShapeOps()->MergeShells(curves, 0.25);
            const int red = AddMaterial("Red", znVector(1, 0, 0));
            const int blue = AddMaterial("Blue", znVector(0, 0, 1));
            int i = 0;
            for (znEdge* e = curves[0]->Shell()->EdgeRing(); e != nullptr; e = e->Next())
                Scene()->SetMaterialIndex(e, i++ % 2 == 0 ? red : blue);
        });
    }

  protected:
    // The text Save As writes for the current model under the ending, saved under a
    // locale with a decimal comma where the machine has one: numbers must not follow it.
    std::string Saved(const std::string& ending) {
        const std::string path = File("model" + ending);
        const std::string before = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        hmMCmdWriteModel save;
        save.Init();
        save.SetFileName(path.c_str());
        const int status = save.Execute();
        std::setlocale(LC_ALL, before.c_str());
        EXPECT_EQ(status, 0) << ending;
        if (ending == ".wrl") return testfiles::Slurp(path);
        const std::string bytes = testfiles::Slurp(path);
        EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b") << ending << " is saved compressed";
        return gzipkit::InflatedFile(path).value_or("(does not inflate)");
    }
};

struct PinnedModel {
    const char* name;
    void (*build)();
};

// Each model in a world of its own, so that no table of one reaches another's files.
class PinnedModelTest : public SavedBytesTest, public ::testing::WithParamInterface<PinnedModel> {};

TEST_P(PinnedModelTest, EveryWriterKeepsItsBytes) {
    const char* repinValue = std::getenv("QORTEX_REPIN");
    const bool repin = repinValue != nullptr && std::string(repinValue) == "1";
    GetParam().build();
    for (const char* ending : {".kw3", ".kwf", ".wrl"}) {
        const std::string kept = std::string(QORTEX_PINNED_DIR) + "/" + GetParam().name + ending;
        SCOPED_TRACE(kept);
        const std::string written = Saved(ending);
        ASSERT_FALSE(written.empty());
        if (repin) {
            testfiles::Spit(kept, written);
            continue;
        }
        const std::string keptText = testfiles::Slurp(kept);
        ASSERT_FALSE(keptText.empty()) << "no kept file; QORTEX_REPIN=1 writes it";
        EXPECT_EQ(FirstDifference(keptText, written), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, PinnedModelTest,
    ::testing::Values(PinnedModel{"cube", &SavedBytesTest::Cube},
                      // Save As writes the rounded partner in place of its control shell.
                      PinnedModel{"rounded_torus", &SavedBytesTest::RoundedTorus},
                      PinnedModel{"textured_torus", &SavedBytesTest::TexturedTorus},
                      PinnedModel{"grouped_scene", &SavedBytesTest::GroupedScene},
                      PinnedModel{"wire_scene", &SavedBytesTest::WireScene}),
    [](const ::testing::TestParamInfo<PinnedModel>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The Shapes of the text that hold line sets, in their order, as the writer prints them.
std::string LineSetShapes(const std::string& text) {
    std::string out;
    for (std::size_t at = text.find("Shape\n"); at != std::string::npos;
         at = text.find("Shape\n", at + 1)) {
        const std::size_t line = text.rfind('\n', at) + 1;
        const std::string close = "\n" + text.substr(line, at - line) + "}\n";
        const std::size_t end = text.find(close, at);
        if (end == std::string::npos) break;
        const std::string shape = text.substr(at, end + close.size() - at);
        if (shape.find("IndexedLineSet") != std::string::npos) out += shape;
    }
    return out;
}

}  // namespace

// The kept wire scene opens with the wire it was saved from (its loops, its edges and their
// materials), and a save of what opened writes its line sets again byte for byte, as every
// save after it does. (Its cube is no part of this: a cube's faces go out divided.)
TEST_F(SavedBytesTest, TheKeptWireOpensAsItWasAndSavesItsLineSetsAgain) {
    // The current model's shells other than curve shells taken away.
    const auto keepTheWires = [] {
        InStep([] {
            for (znShell* shell : cmdkit::Shells(zn_World->CurrentModel())) {
                if (shell->GetCs() == nullptr) zn_World->Euler()->KillShell(shell);
            }
        });
    };
    WireScene();
    keepTheWires();
    const std::string built = wirekit::CurvePicture(*zn_World->CurrentModel());
    const std::string kept = std::string(QORTEX_PINNED_DIR) + "/wire_scene.wrl";
    std::string reason;
    ASSERT_EQ(cmdkit::OpenModel(kept, &reason), 0) << reason;
    keepTheWires();
    EXPECT_EQ(wirekit::CurvePicture(*zn_World->CurrentModel()), built);
    const std::string path = File("again.wrl");
    ASSERT_EQ(cmdkit::SaveModel(path, &reason), 0) << reason;
    const std::string lines = LineSetShapes(testfiles::Slurp(kept));
    EXPECT_NE(lines, "");
    EXPECT_EQ(LineSetShapes(testfiles::Slurp(path)), lines);
}

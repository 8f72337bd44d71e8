// Writes seeds of the KWF version 1 fuzz target with its own writer, as plain files: the
// surface shells of every KWF3 seed (named cubes, holes, Zentrac and Gregory shells with
// Bezier edges, faces without a surface, split edges, round factors, materials) read and
// written again, a cube in the older marker form, which no writer makes any more, and a
// cube with a patch marker, which the writer of this level cannot make.
// Usage: zn_fuzz_make_kwf_seeds <KWF3 seed directory> <output directory>
#include <cstdio>
#include <filesystem>
#include <string>

#include "XmlEnvironment.h"
#include "XmlPlatform.h"
#include "znError.h"
#include "znEuler.h"
#include "znFileKWF.h"
#include "znFileKWF3.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znOp0Registry.h"
#include "znSceneAttrModule.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

// A shell group of the cube in a file of its own, with points after the corners and the
// marker choices given.
std::string CubeFile(const char* extraPoints, const char* markers) {
    return std::string(
               "#VRML V2.0 utf8\n"
               "Transform { children [ Group { children [\n"
               " Group { children [\n"
               "  Shape { geometry IndexedFaceSet { coord DEF C Coordinate { point [ -1 -1 -1, "
               "-1 -1 1,\n"
               "   -1 1 -1, -1 1 1, 1 -1 -1, 1 -1 1, 1 1 -1, 1 1 1") +
           extraPoints +
           " ] } convex FALSE\n"
           "   coordIndex [ 4 6 7 5 -1 ] } }\n"
           "  Shape { geometry IndexedFaceSet { coord USE C coordIndex [ 0 2 6 4 -1 ] } }\n"
           "  Shape { geometry IndexedFaceSet { coord USE C coordIndex [ 1 5 7 3 -1 ] } }\n"
           "  Shape { geometry IndexedFaceSet { coord USE C coordIndex [ 0 4 5 1 -1 ] } }\n"
           "  Shape { geometry IndexedFaceSet { coord USE C coordIndex [ 6 2 3 7 -1 ] } }\n"
           "  Shape { geometry IndexedFaceSet { coord USE C coordIndex [ 0 1 3 2 -1 ] } }\n"
           " ] }\n"
           " Switch { whichChoice -1 choice [\n" +
           markers +
           " ] }\n"
           "] } ] }\n";
}

// The older form: the version text, then the kind in a second choice, with a vertex
// factor and an edge factor.
constexpr char kOlderForm[] =
    "  Shape { geometry Text { string [ \"VUR_INFORMATION_VER_0.1\" ] } }\n"
    "  Shape { geometry Text { string [ \"VUR_ZENTRAC\" ] } }\n"
    "  Shape { appearance Appearance { material Material { ambientIntensity 0.25\n"
    "   transparency 1 } } geometry IndexedLineSet { coord USE C coordIndex [ 6 -1 ] } }\n"
    "  Shape { appearance Appearance { material Material { ambientIntensity 0.5\n"
    "   specularColor 1 0 0 } } geometry IndexedLineSet { coord USE C coordIndex [ 0 4 -1 ] } }\n";

// A patch: no control points, three vector sets of the extra point 8 and knots in its
// colours. The surface module it needs is absent, so the read ends with znErrNoModule and
// every model as it was.
constexpr char kPatchForm[] =
    "  Shape { geometry Text { string [ \"KWF_VERSION_1\" \"KWF_GREGORY\" ] } }\n"
    "  Shape { geometry IndexedFaceSet { coord USE C color Color { color [ 0 0 0, 0.5 0.5 0 ] }\n"
    "   coordIndex [ 0 2 6 4 -1 -1 8 8 -1 8 8 -1 8 -1 ] } }\n";

bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <KWF3 seed directory> <output directory>\n", argv[0]);
        return 2;
    }
    if (znWorld::Initialize(zn_LibProvider0, zn_Op0Registry) != 0) return 1;
    int failures = 0;
    {
        const XmlPlatformUse library;
        if (znInstallSceneAttrModule(zn_World) == nullptr) return 1;
        auto* environment = new XmlEnvironment();
        if (zn_World->RegisterModule(environment) != 0) return 1;
        environment->SetEncoding("Shift_JIS");
        const std::filesystem::path out = argv[2];
        for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
            if (entry.path().extension() != ".kw3") continue;
            const std::string target = (out / entry.path().stem()).string() + ".kwf";
            znModel* model = nullptr;
            try {
                model = znFileKWF3::Read(nullptr, entry.path().c_str(), 0, nullptr, nullptr, nullptr);
                // A seed the format holds nothing of (curve shells alone) is refused by the
                // writer; the corpus keeps what an older writer made of it, a file that
                // opens as no KWF file.
                const znArray<znShell*> shells = model->GetShells();
                std::size_t left = 0;
                for (const znLeftOut& kind : znFileKWF::LeftOut(shells))
                    left += static_cast<std::size_t>(kind.count);
                if (left < static_cast<std::size_t>(shells.Size()))
                    znFileKWF::Write(shells, target.c_str(), 1);
            } catch (const znError& e) {
                std::fprintf(stderr, "%s: %s %s:%d\n", target.c_str(), e.Name() ? e.Name() : "?",
                             e.File(), e.Line());
                ++failures;
            }
            if (model != nullptr) zn_World->Euler()->DeleteModel(model, nullptr);
        }
        if (!WriteText(out / "older_form.kwf", CubeFile("", kOlderForm))) ++failures;
        if (!WriteText(out / "patch_marker.kwf", CubeFile(", 1 0 0", kPatchForm))) ++failures;
    }
    znWorld::Release();
    return failures == 0 ? 0 : 1;
}

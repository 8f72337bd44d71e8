// Writes the seed corpus of the fuzz targets: a cube, a holed cube, a cube built in a
// history step (written with its history), and a history of merged steps with copies and a
// later step naming a copy's elements (once as the writer writes merged steps, once as one
// section without its seams, as older writers wrote them), all raw topology without
// geometry; and shells with the geometry their shapes need: a curve shell of Bezier arches,
// and a polygon torus built and then moved in two history steps. Each in text, binary
// little-endian and binary big-endian. Usage: zn_fuzz_make_seeds <output directory>
// The checked-in corpus also keeps files this program does not write: an old release-0
// file, histories with records of temporary attribute types, and inputs that once failed.
#include <cstdio>
#include <string>

#include "CurveShellKit.h"
#include "EulerSteps.h"
#include "HoledCube.h"
#include "PolygonMeshes.h"
#include "TopologyWorld.h"
#include "znBasic0.h"
#include "znError.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znHstOp.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znOp0Registry.h"
#include "znShell.h"
#include "znVector.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

struct Encoding {
    const char* suffix;
    int text;
    int option;  // binary: 1 little-endian, 0 big-endian
};
const Encoding kEncodings[] = {{"text", 1, 1}, {"le", 0, 1}, {"be", 0, 0}};

enum class Kind {
    Cube,
    HoledCube,
    CubeWithHistory,
    MergedCopies,
    MergedCopiesNoSeams,
    Arches,
    MovedTorus
};

void Step(znModel* model, void (*work)(znModel*)) {
    topo::OpenStep(model);
    work(model);
    topo::CloseStep(model);
}

// Two steps merged into one: a cube with a shell made and killed again (the counters pass
// ids no longer in use), then a copy of the cube; a third step names the copy's elements.
void BuildMergedCopies(znModel* model, bool dropSeams) {
    Step(model, [](znModel* m) {
        topo::MakeCube(m);
        topo::KillShell(topo::MakeShell(m)->Vertex()->Shell());
    });
    Step(model, [](znModel* m) { topo::Basic0().Cpyshl(m->FirstShell()); });
    zn_World->HistoryOps()->Merge(model, 1);
    if (dropSeams) model->History()->Current()->Seams().clear();
    Step(model,
         [](znModel* m) { topo::MakeEdgeVertex(m->FirstShell()->VertexRing()->HalfEdge()); });
}

// Through the Euler module, as the program builds them: a closed wire over the unit square
// whose four edges are Bezier arches, with no history.
void BuildArches() {
    znShell* shell = curvekit::SquareCurveShell(1, {0, 1, 2, 3, 0, -1});
    if (shell != nullptr) curvekit::ArchEdges(shell, 0.25, 0.125);
}

// A polygon torus of 4 x 3 quadrilaterals built in one step and moved in the next.
void BuildMovedTorus(znModel* model) {
    Step(model, [](znModel*) {
        zn_World->Euler()->BuildFromPolygonSetRecorded(topo::Torus(4, 3), 0, nullptr);
    });
    Step(model, [](znModel* m) {
        zn_World->Euler()->MoveShell(m->FirstShell(), znVector(0.5, 0.25, 2.0));
    });
}

int WriteSeeds(const std::string& dir, const char* name, Kind kind) {
    auto* model = new znModel(zn_World);
    zn_World->SetCurrentModel(model);
    const int history =
        kind == Kind::Cube || kind == Kind::HoledCube || kind == Kind::Arches ? 0 : 1;
    if (history != 0) znHistory::Create(model);
    if (kind == Kind::Arches || kind == Kind::MovedTorus) {
        // The tolerance a new model of the program has; the element tolerance follows the
        // model, as for any edit through the Euler module.
        model->SetTolerance(1e-6);
        zn_World->Euler()->SetCurrentModel(model);
        if (kind == Kind::Arches)
            BuildArches();
        else
            BuildMovedTorus(model);
    } else if (kind == Kind::MergedCopies || kind == Kind::MergedCopiesNoSeams) {
        BuildMergedCopies(model, kind == Kind::MergedCopiesNoSeams);
    } else {
        if (history != 0) topo::OpenStep(model);
        if (kind == Kind::HoledCube)
            topo::MakeHoledCube(model);
        else
            topo::MakeCube(model);
        if (history != 0) topo::CloseStep(model);
    }

    int failures = 0;
    for (const Encoding& e : kEncodings) {
        const std::string path = dir + "/" + name + "_" + e.suffix + ".dmd";
        try {
            znModelFile::WriteModelFile(model, path.c_str(), e.text, e.option, history);
        } catch (const znError& err) {
            std::fprintf(stderr, "%s: %s %s:%d\n", path.c_str(), err.Name() ? err.Name() : "?",
                         err.File(), err.Line());
            ++failures;
        }
    }
    topo::DeleteShells(model);
    zn_World->SetCurrentModel(nullptr);
    delete model;
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    if (znWorld::Initialize(zn_LibProvider0, zn_Op0Registry) != 0) return 1;
    const std::string dir = argv[1];
    int failures = WriteSeeds(dir, "cube", Kind::Cube);
    failures += WriteSeeds(dir, "holed_cube", Kind::HoledCube);
    failures += WriteSeeds(dir, "cube_history", Kind::CubeWithHistory);
    failures += WriteSeeds(dir, "merged_copies", Kind::MergedCopies);
    failures += WriteSeeds(dir, "merged_copies_no_seams", Kind::MergedCopiesNoSeams);
    failures += WriteSeeds(dir, "arches", Kind::Arches);
    failures += WriteSeeds(dir, "moved_torus", Kind::MovedTorus);
    znWorld::Release();
    return failures == 0 ? 0 : 1;
}

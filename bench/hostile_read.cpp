// Reads one exchange file through the entry point of its format, as Open and Insert do,
// and prints how long the read took and how it ended; for KWF3 also the memory in use as
// the table passes begin and end, with the process's time then, which tells the parse's
// share from the tables'. The hostile inputs come from scripts/hostile_inputs.py; run
// under /usr/bin/time -v for the peak memory:
//     zn_hostile_read kw3|kwf|wrl FILE
//     zn_hostile_read open|insert FILE [SAVED]
//     zn_hostile_read coin FILE
//     zn_hostile_read grid N FILE [material]
//     zn_hostile_read module N FILE
// The second form goes through the read command as the File menu does: Open as a new
// document, or Insert into a new model with a history as one undo step. The command
// tells the format by the file's name and reports a refusal as its status, and the
// shells, faces and vertices of the model read and the note of the read are printed, or
// the reason of a refusal; then the boundary loops over all shells.
// With SAVED, the model read is then written there through the write command, as Save As
// does (the format by that name): how the exports that are read back come about; a refused
// save is printed with its status and its reason, as the window's box shows it. The
// third reads a VRML97 file with Coin3D, the baseline, in a process of its own as the
// Open has; the fourth writes the VRML97 height field of N x N points that the Open
// benchmarks read (bench/VrmlGridFile.h), with a Material on its Shape when asked; the
// fifth a model of several parts and materials around a board of N x N points
// (WriteModuleFile).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>

#include "BenchSupport.h"
#include "VrmlGridFile.h"
#include "XmlEnvironment.h"
#include "ktFileCommands.h"
#include "ktSystemCommands.h"
#include "znError.h"
#include "znEuler.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znFileKWF.h"
#include "znFileKWF3.h"
#include "znFileKWF3Read.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znOp0Registry.h"
#include "znSceneAttrModule.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// The process's resident and peak resident memory, as the kernel reports them.
void PrintMemory(std::string_view when) {
    std::ifstream status("/proc/self/status");
    std::string line;
    std::string memory;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0 || line.rfind("VmHWM:", 0) == 0) memory += " " + line;
    }
    std::printf("%.*s at %.3f s:%s\n", static_cast<int>(when.size()), when.data(),
                bench::ThreadSeconds(), memory.c_str());
}

// Twice the vector area of the loop, taken about its first corner.
znVector LoopArea(const znLoop* loop) {
    znVector sum(0.0, 0.0, 0.0);
    const znHalfEdge* first = loop->FirstHalfEdge();
    if (first == nullptr) return sum;
    const znVector origin = first->Vertex()->Position();
    for (const znHalfEdge* h = first->Next(); h->Next() != first; h = h->Next())
        sum = sum + znVector::Cross(h->Vertex()->Position() - origin, h->Next()->Vertex()->Position() - origin);
    return sum;
}

// What the current model holds, as a user would count it after an Open: the openings are
// the faces without a surface, and a face shell whose faces with a surface have no area
// between them draws nothing. The boundary loops are the loops of those faces, over all
// shells: an opening left with several boundaries counts once for each.
void PrintModel() {
    long shells = 0, faces = 0, vertices = 0, edges = 0, openings = 0, triangles = 0, flat = 0;
    long boundaries = 0;
    for (znShell* s = zn_World->CurrentModel()->FirstShell(); s != nullptr; s = s->Next()) {
        ++shells;
        double area = 0.0;
        bool surfaces = false;
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
            ++faces;
            if (f->Surface() == nullptr) {
                ++openings;
                for (const znLoop* l = f->LoopRing(); l != nullptr; l = l->Next())
                    if (l->FirstHalfEdge() != nullptr) ++boundaries;
                continue;
            }
            surfaces = true;
            znVector sum(0.0, 0.0, 0.0);
            long corners = 0, loops = 0;
            for (const znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
                sum = sum + LoopArea(l);
                ++loops;
                const znHalfEdge* h = l->FirstHalfEdge();
                if (h == nullptr) continue;
                do {
                    ++corners;
                    h = h->Next();
                } while (h != l->FirstHalfEdge());
            }
            triangles += std::max(corners - 2 + 2 * (loops - 1), 0L);
            area += 0.5 * std::sqrt(sum.Length2());
        }
        for (znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next())
            ++edges;
        for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
            ++vertices;
        if (surfaces && !(area > 0.0)) ++flat;
    }
    std::printf("model: %ld shells, %ld faces, %ld vertices, %ld edges, %ld openings, "
                "%ld triangles, %ld shells without area\n",
                shells, faces, vertices, edges, openings, triangles, flat);
    std::printf("boundary loops: %ld\n", boundaries);
}

// The peak resident memory of this program alone: a parent's resource figures count the
// memory of the process that started it, which a benchmark that has grown its heap holds.
void PrintPeak() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            std::printf("peak: %ld kB\n", std::strtol(line.c_str() + 6, nullptr, 10));
            return;
        }
    }
}

// The read through the command, in a system as start-up makes it.
int ReadByCommand(const char* path, bool insert, const char* saved) {
    ktMCmdInitSystem init;
    init.Init();
    if (init.Execute() != 0) {
        std::fprintf(stderr, "the system did not start\n");
        return 1;
    }
    int status = 0;
    if (insert) {
        hcMCmdInitModel blank;
        blank.Init();
        status = blank.Execute();
    }
    double seconds = 0.0;
    ktMCmdReadModel read;
    if (status == 0) {
        read.Init();
        read.SetFileName(path);
        read.SetInsertMode(insert ? 1 : 0);
        const double start = bench::ThreadSeconds();
        status = read.Execute();
        seconds = bench::ThreadSeconds() - start;
    }
    std::printf("%s %s: %s (status %d) in %.3f s\n", insert ? "insert" : "open", path,
                status == 0 ? "read" : "refused", status, seconds);
    if (status == 0) PrintModel();
    if (status == 0 && !ktReadNotice(read.ReadReport()).empty())
        std::printf("note: %s\n", ktReadNotice(read.ReadReport()).c_str());
    if (status != 0 && !read.ReadReport().reason.empty())
        std::printf("reason: %s\n", read.ReadReport().reason.c_str());
    if (status == 0 && saved != nullptr) {
        hmMCmdWriteModel write;
        write.Init();
        write.SetFileName(saved);
        const double start = bench::ThreadSeconds();
        const int written = write.Execute();
        const double took = bench::ThreadSeconds() - start;
        if (written == 0)
            std::printf("save as %s: status 0 in %.3f s\n", saved, took);
        else
            std::printf("save as %s: status %d (%s) in %.3f s\n", saved, written,
                        write.WriteReason().c_str(), took);
    }
    ktMCmdTermSystem term;
    term.Execute();
    PrintPeak();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool byCommand =
        argc >= 2 && (std::strcmp(argv[1], "open") == 0 || std::strcmp(argv[1], "insert") == 0);
    const bool grid = argc >= 2 && std::strcmp(argv[1], "grid") == 0;
    const bool module = argc >= 2 && std::strcmp(argv[1], "module") == 0;
    const bool material = grid && argc == 5 && std::strcmp(argv[4], "material") == 0;
    if (argc != 3 && !((byCommand || grid || module) && argc == 4) && !material) {
        std::fprintf(stderr,
                     "usage: %s kw3|kwf|wrl FILE\n       %s open|insert FILE [SAVED]\n"
                     "       %s coin FILE\n       %s grid N FILE [material]\n"
                     "       %s module N FILE\n",
                     argv[0], argv[0], argv[0], argv[0], argv[0]);
        return 2;
    }
    if (byCommand)
        return ReadByCommand(argv[2], std::strcmp(argv[1], "insert") == 0,
                             argc == 4 ? argv[3] : nullptr);
    if (std::strcmp(argv[1], "coin") == 0) {
        SoDB::init();
        const double seconds = bench::CoinRead(argv[2]);
        std::printf("coin %s: %s in %.3f s\n", argv[2], seconds < 0.0 ? "refused" : "read",
                    seconds);
        return 0;
    }
    if (grid) {
        // A field needs two points a side: fewer would divide by a spacing of nothing.
        const int n = std::atoi(argv[2]);
        if (n < 2) {
            std::fprintf(stderr, "grid: N must be 2 or more\n");
            return 2;
        }
        return bench::WriteGridFile(argv[3], n, material) ? 0 : 1;
    }
    if (module) {
        const int n = std::atoi(argv[2]);
        if (n < 4) {
            std::fprintf(stderr, "module: N must be 4 or more\n");
            return 2;
        }
        return bench::WriteModuleFile(argv[3], n, 10) ? 0 : 1;
    }
    static znOp0Registry registry;
    znWorld::Initialize(zn_LibProvider0, &registry);
    znInstallSceneAttrModule(zn_World);
    zn_World->RegisterModule(new XmlEnvironment());
    const char* format = argv[1];
    const char* path = argv[2];
    znModel* read = nullptr;
    const char* outcome = "read";
    const double start = bench::ThreadSeconds();
    try {
        if (std::strcmp(format, "kw3") == 0) {
            znFileKWF3Read::SetPassHook([](znFileKWF3Read&, std::string_view pass) {
                if (pass == "ReadMaterials" || pass == "ReadTextures" || pass == "ReadGroup")
                    PrintMemory(pass);
            });
            read = znFileKWF3::Read(nullptr, path, 0, nullptr, nullptr, nullptr);
            znFileKWF3Read::SetPassHook(nullptr);
        } else if (std::strcmp(format, "kwf") == 0) {
            read = znFileKWF::Read(nullptr, path, 0, nullptr, nullptr);
        } else {
            read = znFileKWF::ImportVRML(nullptr, path, 0.001, 0, nullptr, nullptr);
        }
        if (read == nullptr) outcome = "no scene";
    } catch (const znError& e) {
        std::printf("refused: %s %s %d\n", e.Name() != nullptr ? e.Name() : "?", e.File(),
                    e.Line());
        outcome = "refused";
    }
    std::printf("%s %s: %s in %.3f s\n", format, path, outcome, bench::ThreadSeconds() - start);
    if (read != nullptr) zn_World->Euler()->DeleteModel(read, nullptr);
    znWorld::Release();
    return 0;
}

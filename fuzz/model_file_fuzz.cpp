// libFuzzer target for the native model file reader. Each input is written to a scratch
// file and read twice: as a whole model (ReadModelFile) and as shells into a fresh target
// model (ReadModelsFile). A refused file throws a znError, which is the expected outcome
// for almost every input, and its reason must be told in words, as the window shows it,
// and a refused read into the target leaves it empty. A file read with success gives a
// whole model, as the tests' invariant checker sees it. Anything else (a crash, a
// sanitizer report, a hang, a refusal without words, a broken model) is a bug. Text and
// binary inputs both go through the same entry: the reader tells them apart.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "EulerSteps.h"
#include "FuzzSupport.h"
#include "Invariants.h"
#include "RefusalWords.h"
#include "znArray.h"
#include "znBasic.h"
#include "znElHash.h"
#include "znError.h"
#include "znHalfEdge.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znOp0Registry.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// What the invariant checker asks of geometry holds for shells with a shape element, and
// for their vertices that end an edge: a shell without one is raw topology, and a lone
// vertex may go without a point, as the kernel makes them on purpose. A model holding
// either is checked for its structure alone.
bool GeometryAsked(const znModel& model) {
    for (const znShell* s : topo::ShellsOf(&model)) {
        if (s->Shape() == nullptr) return false;
        for (const znVertex* v : topo::VerticesOf(s)) {
            const znHalfEdge* h = v->HalfEdge();
            if (v->Point() == nullptr && h != nullptr && h->Edge() == nullptr) return false;
        }
    }
    return true;
}

void CheckWhole(const znModel& model, const char* how) {
    // A shell may hold several pieces: the records of a merge of shells make one.
    const std::string faults = topo::CheckInvariants(model, GeometryAsked(model), false);
    if (!faults.empty()) {
        std::fprintf(stderr, "%s opened a broken model:\n%s", how, faults.c_str());
        std::abort();
    }
}

void ReadWhole(const char* path) {
    int text = -1;
    int option = -1;
    znModel* read = nullptr;
    try {
        read = znModelFile::ReadModelFile(path, &text, &option);
    } catch (const znError& e) {
        const std::string words = znModelFile::RefusalReason(e);
        if (!refusal::InWords(words) || !refusal::ShortAndPrintable(words)) {
            std::fprintf(stderr, "refused without words: \"%s\"\n", words.c_str());
            std::abort();
        }
        return;
    }
    if (read == nullptr) return;
    CheckWhole(*read, "the read");
    zn_World->Basic()->DeleteModel(read);
}

void ReadShells(const char* path) {
    auto* target = new znModel(zn_World);
    znModel* previous = zn_World->CurrentModel();
    zn_World->SetCurrentModel(target);
    int text = -1;
    int option = -1;
    try {
        znModelFile::ReadModelsFile(target, path, &text, &option);
        CheckWhole(*target, "the read into a model");
    } catch (const znError&) {
        if (target->FirstShell() != nullptr || target->ElementTable()->LiveCount() != 0) {
            std::fprintf(stderr, "a refused read left its shells in the model\n");
            std::abort();
        }
    }
    zn_World->SetCurrentModel(previous);
    // The target and whatever shells the read put into it go together.
    try {
        zn_World->Basic()->DeleteModel(target);
    } catch (const znError&) {
        std::abort();  // a model the reader left behind must still be deletable
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartWorld("model_file_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::ScratchPath("model_fuzz");
    if (!fuzz::WriteScratch(path, data, size)) return 0;
    ReadWhole(path.c_str());
    ReadShells(path.c_str());
    std::remove(path.c_str());
    return 0;
}

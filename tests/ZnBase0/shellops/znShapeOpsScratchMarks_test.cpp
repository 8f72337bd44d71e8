// Scratch marks: the temporary attributes the shape operations put on elements while they
// work are not recorded, so a cancelled step cannot take them away. Whether a call
// refuses or finishes, cancelling its step gives back the model as it was.
#include <functional>
#include <string>
#include <vector>

#include "LocalEditKit.h"
#include "RefusalKit.h"
#include "znMatrix.h"

namespace {

using localedit::Box;
using localedit::LocalEditTest;
using refusal::List;
using refusal::SameDump;

class ScratchMarkTest : public LocalEditTest {};

TEST_F(ScratchMarkTest, ACancelledStepLeavesNoMarkWhetherTheCallRefusedOrNot) {
    znShell* box = Build(Box(), 0);
    Begin();
    topo::CloseStep(model_);
    // Found again before every case: a cancel brings elements back as new objects.
    znSurface* top = nullptr;
    znSurface* front = nullptr;
    const struct Case {
        const char* label;
        std::function<void()> call;
    } cases[] = {
        {"the frame of faces, one listed twice",
         [&] {
             znArray<znSurface*> faces = List<znSurface>({top, front, top});
             znMatrix frame;
             S().FaceVector(faces, &frame);
         }},
        {"faces separated, one listed twice",
         [&] { S().SeparateFaces(List<znSurface>({top, front, top}), 0); }},
        {"faces merged, one listed twice",
         [&] { S().MergeFaces(List<znSurface>({front, top, front})); }},
        {"faces stripped", [&] { S().StripFaces(List<znSurface>({top, front})); }},
        {"the box made its own control mesh, every pass",
         [&] { S().MakeZentracMesh(List<znSs>({static_cast<znSs*>(box->Shape())}), 2 | 4 | 8, 0.5, 0.5); }},
        {"a control mesh of a copy, every pass",
         [&] { S().MakeZentracMesh(List<znSs>({static_cast<znSs*>(box->Shape())}), 1 | 2 | 4 | 8, 0.5, 0.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        top = FaceThrough(box, {{0, 0, 1}, {1, 1, 1}})->Surface();
        front = FaceThrough(box, {{0, 0, 0}, {1, 0, 1}})->Surface();
        const std::string before = Dump();
        refusal::OpenCancellableStep(model_);
        try {
            c.call();
        } catch (const znError&) {
            // Refused or not, the step is cancelled.
        }
        refusal::CancelStep(model_);
        EXPECT_TRUE(SameDump(before, Dump()));
    }
}

}  // namespace

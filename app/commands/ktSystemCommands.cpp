#include "ktSystemCommands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include "ScratchFiles.h"
#include "XmlEnvironment.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znOp0Registry.h"
#include "znSceneAttrModule.h"
#include "znWorld.h"

namespace {

// Written once by start-up; the texts stay valid for the life of the process.
std::string& ProgramDirectoryText() {
    static std::string text;
    return text;
}

std::string& BufferPathText() {
    static std::string text;
    return text;
}

// The copy buffer is this process's own: several modelers of one user share the scratch
// directory, and one starting or ending must not take another's copied shells. The
// claim's destructor removes the buffer when the process ends without shutting down.
platform::ScratchClaim& BufferClaim() {
    static platform::ScratchClaim claim;
    return claim;
}

constexpr const char* kBufferStem = "~buffer-";
constexpr const char* kBufferSuffix = ".tmp";

std::string CurrentDirectory() {
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

void DeleteBufferFile() {
    BufferClaim().GiveUp();
    BufferPathText().clear();
}

constexpr std::uint32_t kGeometryCaches = 0x4 | 0x8;
constexpr std::uint32_t kUseCounters = 0x10 | 0x20;

}  // namespace

const char* ktModelingCommand::ProgramDirectory() {
    return ProgramDirectoryText().c_str();
}

const char* ktModelingCommand::BufferFilePath() {
    return BufferPathText().c_str();
}

// ---- start-up ------------------------------------------------------------------------

int ktMCmdInitSystem::Init() {
    ktModelingCommand::Init();
    directory_.reset();
    return 0;
}

const char* ktMCmdInitSystem::DebugString() {
    return SetDebugText("ktMCmdInitSystem : dragStat = " + std::to_string(dragStat_));
}

int ktMCmdInitSystem::SetDirectory(const char* directory) {
    if (directory != nullptr) directory_ = directory;
    return 0;
}

int ktMCmdInitSystem::Execute() {
    return RunGuarded(14, [this] {
        if (zn_World == nullptr && znWorld::Open(nullptr) != 0) return status_ = 14;
        // A world that already has its modules keeps them.
        if (zn_World->HistoryOps() == nullptr &&
            znWorld::Initialize(zn_LibProvider0, zn_Op0Registry) != 0) {
            return status_ = 14;
        }
        // The XML environment puts the scene-attribute module into slot 0 as it is made.
        auto* xml = XmlEnvironment::Of(zn_World);
        if (xml == nullptr) {
            auto made = std::make_unique<XmlEnvironment>();
            if (zn_World->RegisterModule(made.get()) != 0) return status_ = 14;
            xml = made.release();
        }
        xml->SetEncoding("Shift_JIS");
        if (::Scene() == nullptr) return status_ = 14;
        zn_World->SetMode(kGeometryCaches, 1);
        zn_World->SetMode(kUseCounters, 1);

        ProgramDirectoryText() = directory_ ? *directory_ : CurrentDirectory();
        directory_.reset();
        // The program's own directory is not writable once installed: the copy buffer
        // lives in the per-user scratch directory, under a name of this process's own
        // that does not exist yet, and without one Copy and Paste are off. A buffer this
        // process had before goes; those of other running modelers stay.
        DeleteBufferFile();
        const std::string scratch = platform::ScratchDirectory();
        if (BufferClaim().Take(scratch, kBufferStem, kBufferSuffix))
            BufferPathText() = BufferClaim().Path();
        return status_ = 0;
    });
}

// ---- shutdown ------------------------------------------------------------------------

const char* ktMCmdTermSystem::DebugString() {
    return SetDebugText("ktMCmdTermSystem : dragStat = " + std::to_string(dragStat_));
}

int ktMCmdTermSystem::Execute() {
    const int result = RunGuarded(15, [this] {
        znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
        // A step left open (a drag cut short by closing the window) keeps its records.
        if (model != nullptr && model->History() != nullptr &&
            model->History()->State() == znHistory::kOpen) {
            zn_World->HistoryOps()->Close(model);
        }
        DeleteBufferFile();
        if (zn_World == nullptr) return 15;
        if (zn_World->Shutdown() != 0) return 15;
        if (znWorld::Release() != 0) return 15;
        return status_ = 0;
    });
    return result;
}

// What a read of an exchange file has to tell its user besides the model: why the file was
// refused, or what the read stepped over. Readers fill it as they go; the read command
// hands it to the window, which shows the reason in the failure box and the rest in the
// status bar, and keeps what the read left out for the prompt before a save over the file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One kind of what a read left out of the model, as the file names it ("Script",
// "ROUTE", "Shell"), and how many of it the file holds. An empty kind stands for the
// kinds past the report's limit.
struct znLeftOut {
    std::string kind;
    int count = 0;
    bool operator==(const znLeftOut&) const = default;
};

struct znReadReport {
    // Distinct kinds the report names; any more are counted together. The prompt that
    // names them has room for a line, and a hostile file may name a million kinds.
    static constexpr std::size_t kMaxLeftOutKinds = 16;
    // The longest kind kept as it is; a longer one is cut.
    static constexpr std::size_t kMaxKindLength = 40;

    // Why the read failed, or, for a read that succeeded, the first piece of the file it
    // could not take; one line, empty when there is nothing to tell.
    std::string reason;
    // Nodes of the file that made nothing: those the parser could not make and the
    // geometry the reader does not take.
    int skipped = 0;
    // Shells of the file that made nothing: of a kind the reader does not know, or whose
    // points make no face or curve.
    int shellsSkipped = 0;
    // Faces of the file without area (their corners on one line, or at fewer than three
    // places), which the read leaves out: they draw nothing and bound nothing.
    int facesWithoutArea = 0;
    // Distinct points of the file that the read joined to others near them, as its merge of
    // separate pieces takes points within its distance as one.
    int joined = 0;
    // Ends of open sides that the read joined by exact position alone: where the looks at
    // what lies near a level's positions would cost more than their bound of work (a fixed
    // multiple of what the level holds), they end, and near positions there stay apart.
    int leftExact = 0;
    // The shells the read made; -1 until a read succeeded.
    int shells = -1;
    // What of the file the model does not hold, by kind in the order first met: what the
    // read skipped and counted above, and the parts of the file that writing the model over
    // it would not write back (a VRML97 scene's scripts, sensors, viewpoints, lights,
    // Anchors, colours, movie textures and ROUTEs). Writing the model over the file loses
    // all of it; empty for a file read whole.
    std::vector<znLeftOut> leftOut;

    // Counts count more of the kind, as the file spells it: shown to the user, it keeps
    // printable ASCII only (anything else as '?') and at most kMaxKindLength characters.
    void NoteLeftOut(std::string_view kind, int count = 1) {
        if (count <= 0) return;
        std::string shown;
        for (const char c : kind.substr(0, kMaxKindLength))
            shown += c > ' ' && c < 0x7f ? c : '?';
        if (kind.size() > kMaxKindLength) shown += "...";
        if (shown.empty()) shown = "?";
        auto entry = std::find_if(leftOut.begin(), leftOut.end(),
                                  [&](const znLeftOut& e) { return e.kind == shown; });
        if (entry == leftOut.end()) {
            if (leftOut.size() >= kMaxLeftOutKinds) shown.clear();
            entry = std::find_if(leftOut.begin(), leftOut.end(),
                                 [&](const znLeftOut& e) { return e.kind == shown; });
        }
        if (entry == leftOut.end()) entry = leftOut.insert(leftOut.end(), znLeftOut{shown, 0});
        entry->count = entry->count > 0x3fffffff - count ? 0x3fffffff : entry->count + count;
    }
};

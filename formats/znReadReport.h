// What a read of an exchange file has to tell its user besides the model: why the file was
// refused, or what the read stepped over. Readers fill it as they go; the read command
// hands it to the window, which shows the reason in the failure box and the rest in the
// status bar.
#pragma once

#include <string>

struct znReadReport {
    // Why the read failed, or, for a read that succeeded, the first piece of the file it
    // could not take; one line, empty when there is nothing to tell.
    std::string reason;
    // Nodes of the file that made nothing: those the parser could not make and the
    // geometry the reader does not take.
    int skipped = 0;
    // Shells of the file that made nothing: of a kind the reader does not know, or whose
    // points make no face or curve.
    int shellsSkipped = 0;
    // Distinct points of the file that the read joined to others near them, as its merge of
    // separate pieces takes points within its distance as one.
    int joined = 0;
    // The shells the read made; -1 until a read succeeded.
    int shells = -1;
};

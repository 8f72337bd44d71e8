// The texts of the status codes that commands, the scene and the remeshing tools report.
#pragma once

// One entry of the status table: a code and its user-visible text (UTF-8).
struct ktStatusEntry {
    int code;
    const char* text;
};

// The 77 entries in their fixed order; the last is the text of every code not listed.
extern const ktStatusEntry ktStatusTable[];
extern const int ktStatusTableSize;

// The text of the first entry with the code, or the fallback entry's text for any other
// code (negative ones included). The texts live as long as the process.
const char* ktStatusMessage(int code);

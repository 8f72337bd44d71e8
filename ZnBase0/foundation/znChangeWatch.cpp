#include "znChangeWatch.h"

znChangeWatch* zn_ChangeWatch = nullptr;

// Kept out of line: the setters that call it are inlined everywhere, and only their test of
// the pointer belongs there.
void znNoteChangeWatched(const znElem* elem) {
    zn_ChangeWatch->Changing(*elem);
}

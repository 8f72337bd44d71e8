#include "znScratchMarks.h"

#include "znAtData.h"
#include "znElem.h"
#include "znError.h"
#include "znWorld.h"

znScratchMarks::znScratchMarks(const char* prefix) {
    zn_World->MakeTempAttrName(prefix, name_);
}

znScratchMarks::~znScratchMarks() {
    // An element met twice, or whose mark the routine took off itself, has nothing left
    // to take; a mark that cannot be taken off must not stop the others going.
    for (znElem* e : watched_) {
        try {
            e->RemoveAttr(name_, 0);
        } catch (const znError&) {
        }
    }
}

// The entry points of KWF version 3 (".kw3"), the XML exchange format. The reader returns
// the model read into (null when the document held nothing to read) and reports the
// shells it made in newShells; the writer takes the shells to write, all of one model.
// Every failure is a znError. A reader given a report tells it why a read failed, in words
// that name the element and its line (znReadRefusal.h), or how many shells a read made.
#pragma once

#include "znArray.h"

class znModel;
class znShell;
struct znReadReport;

class znFileKWF3 {
  public:
    static znModel* Read(znModel* model, const char* path, int mode, znArray<znShell*>* newShells,
                         int* plainOut, int* doubleOut, znReadReport* report = nullptr);
    static void Write(const znArray<znShell*>& shells, const char* path, int plainFlag,
                      int doublePrecision);
};

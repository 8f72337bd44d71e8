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
    // The precisions Write takes. Single precision writes numbers with about six
    // significant digits; double precision writes each exactly, and says so on the root
    // (precision="double"). Asked for double precision, a model whose tolerance is as
    // coarse as the angle tolerance is written in single precision wherever that gives
    // every position back exactly. kPositionsExact, which Save As uses, decides by the
    // numbers that place points alone: single precision where its text gives back every
    // one the document writes (vertex points, Bezier end tangents, link positions,
    // viewpoint and light positions, every number of the transforms of groups, the
    // coordinate system and texture projections, the model's scale) exactly, and then
    // byte for byte as single precision writes it; double precision
    // otherwise, whatever the tolerance: a coarse tolerance says which points count as
    // one, not how many digits a coordinate at x 500,000 needs.
    static constexpr int kSinglePrecision = 0;
    static constexpr int kDoublePrecision = 1;
    static constexpr int kPositionsExact = 2;

    static znModel* Read(znModel* model, const char* path, int mode, znArray<znShell*>* newShells,
                         int* plainOut, int* doubleOut, znReadReport* report = nullptr);
    static void Write(const znArray<znShell*>& shells, const char* path, int plainFlag,
                      int doublePrecision);
};

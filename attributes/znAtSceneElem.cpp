// Element scene attribute values: the transformations of link positions and projections.
#include "znAtSceneElem.h"

znAtDataPtr znAtTxtPrj::Transform(const znMatrix& m) const {
    const int n = Count();
    if (n < 1) return {};
    znAtDataPtr r = NewSame();
    r->SetValues(Data(), n);
    znMatrix* frames = static_cast<znAtTxtPrj&>(*r).MutableData();
    for (int i = 0; i < n; ++i)
        frames[i] = frames[i] * m;
    return r;
}

znAtDataPtr znAtLnkPos::Transform(const znMatrix& m) const {
    const int n = Count();
    if (n < 1) return {};
    znAtDataPtr r = NewSame();
    r->SetValues(Data(), n);
    znVector* points = static_cast<znAtLnkPos&>(*r).MutableData();
    for (int i = 0; i < n; ++i)
        points[i].Transform(m);
    return r;
}

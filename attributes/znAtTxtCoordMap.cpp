// The repair of corner texture coordinates when a step closes.
#include "znAtSceneElem.h"

void znAtTxtCoordMap::Update(znShell*) {}

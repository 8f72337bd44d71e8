// What the drawing units share with each other and nothing else.
#pragma once

// Puts the face sets' scratch arrays back as new.
void VlResetFaceSetScratch();

// Face culling as the face sets and their export variant draw it in GL's render mode:
// solid culls back faces with one-sided lighting; otherwise both sides are drawn and lit.
void VlSetSolidCulling(bool solid);

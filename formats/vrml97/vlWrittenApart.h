// Whether the single-precision numbers both writers built on VRML97 give a shell's
// positions keep its sides apart as the model holds them, and where the VRML97 export can
// put the numbers so that they do.
//
// A float holds 24 bits: a shell far from the origin for its size (a centimetre a million
// out) comes out of a file of its positions as placed with its corners on one place, and
// the read takes a side no longer than the rounding of its numbers for noise. Numbers
// about the shell's own centre keep every side that a float can hold at all; a side that
// not even they keep (a side of no length a damaged history left) is no side of the model
// any file of places could give back, and counts for nothing here.
#pragma once

#include "znVector.h"

class znMatrix;
class znShell;

// The offset the VRML97 export takes off the positions of the shell as placed, and a
// Transform's translation gives back: zero where the positions as placed keep apart every
// side that floats can (the file as it always was); else the placement's own translation
// where the positions about it do (the shell as a file under that Transform opened, whose
// every save so writes it again); else the shell's centre. Each coordinate is a float, as
// the file holds it. pieces > 1 judges the first of that many pieces of each side, for a
// file that holds the sides' divisions (a rounded shell's meshes).
znVector vlWrittenOffset(const znShell& shell, const znMatrix& placement, int pieces);

// Whether the positions of the shell as placed, times the scale, written as floats, keep
// apart every side that floats about the shell's centre keep apart: what a file that
// holds a shell as placed, and no placement of its own, can hold of it.
bool vlWrittenApart(const znShell& shell, const znMatrix& placement, double scale);

// The same at each placement of the shell, as the writers walk them, times the scale of its
// model.
bool vlWrittenApartWherePlaced(const znShell& shell);

// A matrix that places as the placement does and then takes the offset off, its
// translation worked out so that a placement whose translation is the offset moves no
// position at all.
znMatrix vlPlacementLess(const znMatrix& placement, const znVector& offset);

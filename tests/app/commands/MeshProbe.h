// What a user sees of a polygon shell after a topology command: its faces as cycles of
// corner positions, its vertices and edges found by position, and its counts.
#pragma once

#include <vector>

#include "znVector.h"

class znEdge;
class znFace;
class znShell;
class znVertex;

namespace probe {

// The positions round the face's outer loop from its first half-edge.
std::vector<znVector> CycleOf(const znFace* face);
// The face whose outer loop runs through the points in this order, from any start; null
// when there is none. Unordered, any face with exactly these corners counts.
znFace* FaceThrough(const znShell* shell, const std::vector<znVector>& cycle, bool ordered = true);
znVertex* VertexAt(const znShell* shell, const znVector& at);
znEdge* EdgeBetween(const znShell* shell, const znVector& a, const znVector& b);
// The number of half-edges of each face's outer loop, ascending.
std::vector<int> LoopSizes(const znShell* shell);
// The number of edges at the vertex.
int DegreeOf(const znVertex* vertex);
int VertexCount(const znShell* shell);
int FaceCount(const znShell* shell);

}  // namespace probe

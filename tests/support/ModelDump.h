// A canonical text picture of a model's structure, for tests that compare a model before
// and after undo, redo, a file round trip or a copy.
//
// Every element appears by kind and id, in the order of the rings it lives in (read from
// their heads), with its links as ids, the flag bits that describe it (bits 0 to 15; the
// change stamps and cached-geometry bits above are left out), and its attributes by name
// with the bytes of their binary records. The model line carries the id counters, the
// tolerance and the scale; the last line the number of elements in the element table.
// Two models dump equal exactly when they have the same elements, ids, ring orders, heads,
// attributes and counters.
#pragma once

#include <string>

class znElem;
class znModel;

namespace topo {

std::string DumpModel(const znModel& model);
// The same without the id counters, for comparing a model before a make and after the
// kill that takes it back (the counters keep the ids the make handed out).
std::string DumpStructure(const znModel& model);

// The faults of the model's half-edge structure, one a line; empty when it has none. Every
// ring must close with consistent back links and owners, every half-edge must sit in its
// loop, name an edge that names it (none only alone in a vertex loop) and start where its
// mate ends, every vertex's half-edge must leave it, every face's outer loop must be one
// of its loops, and the element table must hold exactly the elements reached, by their
// kind and id.
std::string CheckStructure(const znModel& model);

// The point, curve or surface of a vertex, edge or face as text: its id, flags and tie, and
// unless it is owned its data's id and sharing ring, its tolerance and the bytes
// of its record. Empty while the element carries no geometry. The model's free surfaces,
// curves and points appear the same way in the dumps.
std::string DumpGeometry(const znElem& owner);

}  // namespace topo

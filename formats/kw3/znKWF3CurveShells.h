// KWF3 reading of curve shells (CS_POLYLN, CS_BEZIER, CS_COMPO), whose Edge elements are
// their whole topology, for the shell reader.
#pragma once

#include <xercesc/dom/DOMElement.hpp>

class znFileKWF3Read;
class znShell;

namespace znKWF3 {

// Builds a curve shell of the kind from the XYZ and the ix of the Edges/Edge children of
// a Shell element into the reader's shell state: the point element of every XYZ index the
// edges use, the points after them as extra points. Without an Edge, a shell of one
// vertex at XYZ entry 0; null when there is no point either. The shell holding the vertex
// of XYZ index 0. znErrInvFormat for an index outside XYZ.
znShell* BuildCurveShell(znFileKWF3Read& reader, const xercesc::DOMElement* shellElement, int kind);

// The polygon-mesh mode's reading of a polyline shell: one polyline edge per Edges group,
// its Edge elements joined into runs where they continue each other. Null, with nothing
// it made left in the model, when an Edge carries an Id (the shell is then for the
// ordinary builder) or the groups make no edge.
znShell* ReadPolylineMeshShell(znFileKWF3Read& reader, xercesc::DOMElement* shellElement);

}  // namespace znKWF3

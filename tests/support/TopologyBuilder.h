// Builds shells, faces, loops, half-edges, edges, vertices, groups and shape elements by
// hand for tests of the element layer: it calls the element constructors, links the
// half-edge rings itself, hands out ids from the model's counters and registers every
// element in the model's element table. The topology operations take its place as they
// become available.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "znEdge.h"
#include "znElHash.h"
#include "znFace.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znVector.h"
#include "znVertex.h"

class znSurface;

namespace topo {

class TopologyBuilder {
  public:
    explicit TopologyBuilder(znModel* model) : model_(model) {}
    // Destroys every element it made that is still alive, children before owners.
    ~TopologyBuilder();
    TopologyBuilder(const TopologyBuilder&) = delete;
    TopologyBuilder& operator=(const TopologyBuilder&) = delete;

    znModel* Model() const { return model_; }

    znShell* Shell();
    // A vertex at the position: its point is registered, tied to it and holds new 3D
    // point data of its own.
    znVertex* Vertex(znShell* shell, const znVector& position = znVector());
    std::vector<znVertex*> Vertices(znShell* shell, const std::vector<znVector>& positions);
    // A face without loops.
    znFace* Face(znShell* shell);
    // A face whose outer loop runs through the cycle of vertices; with surface set it
    // carries the stand-in surface.
    znFace* Face(znShell* shell, const std::vector<znVertex*>& cycle, bool surface = false);
    // A further loop of the face through the cycle: consecutive vertices are joined by the
    // edge already between them (as its second half-edge) or by a new edge; a single
    // vertex makes a vertex loop. The first loop of a face becomes its outer loop.
    znLoop* Loop(znFace* face, const std::vector<znVertex*>& cycle);
    // The edge between two vertices, or null.
    znEdge* EdgeBetween(const znVertex* a, const znVertex* b) const;
    // The half-edge of the loop that starts at v, or null.
    static znHalfEdge* HalfEdgeFrom(const znLoop* loop, const znVertex* v);

    znGroup* Group();
    // Makes child a child of parent (and parent a parent of child).
    void AddChild(znGroup* parent, znGroup* child);
    void AddShell(znGroup* group, znShell* shell);
    // A surface-shape or curve-shape element of the kind, tied to the shell.
    znSs* Ss(znShell* shell, int kind = 0);
    znCs* Cs(znShell* shell, int kind = 0);

    // Unregisters and deletes one element made here.
    void Destroy(znElem* elem);

    // An opaque non-null surface pointer for the field of faces that tests only compare
    // and never dereference.
    static znSurface* StandInSurface();

  private:
    template <class T>
    T* Register(T* elem) {
        elem->SetId(model_->NextId(elem->Type()));
        model_->ElementTable()->Insert(elem);
        made_.push_back(elem);
        return elem;
    }

    znModel* model_;
    std::vector<znElem*> made_;
    std::map<std::pair<const znVertex*, const znVertex*>, znEdge*> edges_;
};

}  // namespace topo

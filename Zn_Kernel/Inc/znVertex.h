// A vertex of a shell: keeps one half-edge that starts at it and the point element that
// gives it a position.
#pragma once

#include "znElem.h"
#include "znVector.h"

class znHalfEdge;
class znPoint;
class znShell;

class znVertex : public znRingNode {
  public:
    // Links the new vertex into the shell's vertex ring as its head; stamps the vertex
    // and the shell.
    explicit znVertex(znShell* shell);
    // Leaves the shell's vertex ring and stamps the shell.
    ~znVertex() override;

    int Type() const override { return ZN_KIND_VERTEX; }

    znShell* Shell() const;
    // The next vertex of the shell's ring; null when that is the ring's head.
    znVertex* Next() const;

    znHalfEdge* HalfEdge() const { return he_; }
    void SetHalfEdge(znHalfEdge* he) { he_ = he; }
    znPoint* Point() const { return point_; }
    void SetPoint(znPoint* point) { point_ = point; }

    // The position of the vertex. Every query of the topology reads positions through
    // this one accessor; until vertices carry point elements the position is held here.
    const znVector& Position() const { return position_; }
    void SetPosition(const znVector& position) { position_ = position; }

  private:
    znHalfEdge* he_ = nullptr;
    znPoint* point_ = nullptr;
    znVector position_;
};

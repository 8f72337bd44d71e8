// A vertex of a shell: keeps one half-edge that starts at it and the point element that
// gives it a position.
#pragma once

#include <cstddef>

#include "znElem.h"
#include "znVector.h"

class znHalfEdge;
class znPoint;
class znShell;

class znVertex : public znRingNode {
  public:
    // From a pool of the kind's own (see znElemLane).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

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
    void SetHalfEdge(znHalfEdge* he) {
        znNoteChange(this);
        he_ = he;
    }
    znPoint* Point() const { return point_; }
    void SetPoint(znPoint* point) {
        znNoteChange(this);
        point_ = point;
    }

    // The position of the vertex: that of its point's data, which the point shares with
    // the other points on the same data. The origin while the vertex has no point with
    // data (a vertex just made by a topology operation, before its point is tied).
    const znVector& Position() const;
    // Moves the point's data in place, and with it every point sharing that data: the
    // raw move of the topology, which records nothing. znErrInvPoint ("znVertex", 41)
    // when the vertex has no point with data.
    void SetPosition(const znVector& position);

  private:
    znHalfEdge* he_ = nullptr;
    znPoint* point_ = nullptr;
};

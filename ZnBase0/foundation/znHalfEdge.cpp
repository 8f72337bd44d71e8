#include "znHalfEdge.h"

#include "znEdge.h"
#include "znLoop.h"

znHalfEdge* znHalfEdge::Mate() const {
    if (edge_ == nullptr) return nullptr;
    return edge_->FirstHalfEdge() == this ? edge_->SecondHalfEdge() : edge_->FirstHalfEdge();
}

znFace* znHalfEdge::Face() const {
    return loop_ != nullptr ? loop_->Face() : nullptr;
}

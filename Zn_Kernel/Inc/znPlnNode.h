// znPlnNode: one sample of adaptive sampling, a node of a doubly linked chain.
//
// A curve is sampled as one chain of nodes whose params are curve parameters. A patch is
// sampled as a grid of chains in both parameter directions: every grid point has a node
// in a chain of each direction, the two paired through their partner links, so that a
// chain of one direction leads through the partners to the crossing chains.
//
// Nodes come from the general heap one at a time; whoever frees a chain deletes its
// nodes one by one.
#pragma once

#include "znVector.h"

class znPlnNode {
  public:
    // Links all null.
    znPlnNode(double param, const znVector& point) : param(param), point(point) {}
    znPlnNode(const znPlnNode&) = delete;
    znPlnNode& operator=(const znPlnNode&) = delete;

    // A new node, linked in right after `after` when that is given. znErrNoMemory
    // ("znPolyln", 684) when there is no memory; nothing is linked then.
    static znPlnNode* Create(double param, const znVector& point, znPlnNode* after);

    // Links node in as this node's successor.
    void InsertAfter(znPlnNode* node);
    void LinkAfter(znPlnNode* node) { InsertAfter(node); }
    // Takes this node out of its chain, joining its neighbours.
    void Unlink();

    // Joins the chain at first with the chain that holds q, when the two share an end
    // point: q, the second chain's copy of that point, is deleted and the last node of
    // first's chain takes its place. Nothing when q is null. Returns first.
    static znPlnNode* SpliceOut(znPlnNode* first, znPlnNode* q);
    // Makes a and b partners of each other.
    static void Pair(znPlnNode* a, znPlnNode* b);

    double param;               // along the node's chain
    znVector point;             // the sample
    znPlnNode* next = nullptr;  // chain links, null at the ends
    znPlnNode* prev = nullptr;
    znPlnNode* partner = nullptr;  // the same grid point in the crossing chain
};

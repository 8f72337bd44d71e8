#include "znPlnNode.h"

#include <new>

#include "znError.h"

namespace {

constexpr const char* kUnit = "znPolyln";
constexpr int kLineNoNode = 684;

}  // namespace

znPlnNode* znPlnNode::Create(double param, const znVector& point, znPlnNode* after) {
    znPlnNode* node = new (std::nothrow) znPlnNode(param, point);
    if (node == nullptr) throw znErrNoMemory(kUnit, kLineNoNode);
    if (after != nullptr) after->InsertAfter(node);
    return node;
}

void znPlnNode::InsertAfter(znPlnNode* node) {
    node->next = next;
    node->prev = this;
    if (next != nullptr) next->prev = node;
    next = node;
}

void znPlnNode::Unlink() {
    if (prev != nullptr) prev->next = next;
    if (next != nullptr) next->prev = prev;
    next = nullptr;
    prev = nullptr;
}

znPlnNode* znPlnNode::SpliceOut(znPlnNode* first, znPlnNode* q) {
    if (q == nullptr) return first;
    znPlnNode* r = first;
    while (r->next != nullptr)
        r = r->next;
    znPlnNode* s = q->next;
    q->Unlink();
    delete q;
    // A q without successor leaves nothing to join; r may even have been q itself.
    if (s != nullptr) {
        r->next = s;
        s->prev = r;
    }
    return first;
}

void znPlnNode::Pair(znPlnNode* a, znPlnNode* b) {
    a->partner = b;
    b->partner = a;
}

#include "znPlnDeque.h"

#include "znPlnNode.h"

znPlnDeque::znPlnDeque() : buffer_(kInitialCapacity) {}

void znPlnDeque::Grow() {
    const std::int32_t capacity = Capacity();
    // The new block comes first: when it cannot be had the ring is untouched.
    buffer_.SetSize(2 * capacity);
    // The entries that had wrapped round to the start follow the others again.
    for (std::int32_t i = 0; i < head_; ++i) {
        buffer_[capacity + i] = buffer_[i];
        buffer_[i] = nullptr;
    }
}

std::int32_t znPlnDeque::BackSlot() {
    if (count_ >= Capacity()) Grow();
    return Slot(count_);
}

void znPlnDeque::PushBack(znPlnNode* node) {
    buffer_[BackSlot()] = node;
    ++count_;
}

void znPlnDeque::Reserve(std::int32_t more) {
    while (count_ + more > Capacity())
        Grow();
}

void znPlnDeque::FrontPair(znPlnNode*& a, znPlnNode*& b) const {
    a = nullptr;
    b = nullptr;
    if (count_ == 0) return;
    a = buffer_[Slot(0)];
    if (count_ >= 2) b = buffer_[Slot(1)];
}

void znPlnDeque::BackPair(znPlnNode*& a, znPlnNode*& b) const {
    a = nullptr;
    b = nullptr;
    if (count_ == 0) return;
    // Read without growing: a full ring needs no room to be looked at.
    b = buffer_[Slot(count_ - 1)];
    if (count_ >= 2) a = buffer_[Slot(count_ - 2)];
}

int znPlnDeque::Remove(znPlnNode* node) {
    std::int32_t k = 0;
    while (k < count_ && buffer_[Slot(k)] != node)
        ++k;
    if (k == count_) return 0;
    // Closing up keeps every other entry queued: a cleared slot in the middle would push
    // the last entry out of the counted range.
    for (; k + 1 < count_; ++k)
        buffer_[Slot(k)] = buffer_[Slot(k + 1)];
    buffer_[Slot(count_ - 1)] = nullptr;
    --count_;
    return 1;
}

void znPlnDeque::PopFrontPair() {
    for (int i = 0; i < 2 && count_ > 0; ++i) {
        buffer_[head_] = nullptr;
        head_ = (head_ + 1) % Capacity();
        --count_;
    }
    if (count_ == 0) head_ = 0;
}

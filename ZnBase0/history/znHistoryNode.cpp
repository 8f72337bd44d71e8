// A step of a history.
#include "znHistoryNode.h"

#include "znHistory.h"

znHistoryNode::znHistoryNode(znHistory* history) : history_(history) {
    prev_ = history->current_;
    if (prev_ != nullptr) prev_->next_ = this;
    if (history->first_ == nullptr) history->first_ = this;
    history->current_ = this;
}

znHistoryNode::~znHistoryNode() {
    if (history_ != nullptr) {
        if (history_->current_ == this) history_->current_ = prev_;
        if (history_->current_ == nullptr) history_->first_ = nullptr;
    }
    if (prev_ != nullptr && prev_->next_ == this) prev_->next_ = nullptr;
}

void znHistoryNode::AppendRecord(znOpData* record) {
    // The node's reference is the only one once the local one goes.
    records_.Append(znRefPtr(record));
}

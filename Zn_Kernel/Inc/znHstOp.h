// The history-operation module: how callers bracket their edits in history steps.
#pragma once

class znHstOp {
public:
    virtual ~znHstOp() = default;
};

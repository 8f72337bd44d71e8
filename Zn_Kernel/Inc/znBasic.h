// The raw topology module: the only code that links and unlinks elements and records
// each change in the model's history.
#pragma once

class znBasic {
public:
    virtual ~znBasic() = default;
    // The module owns state of its own and tears it down itself.
    virtual void Destroy() { delete this; }
};

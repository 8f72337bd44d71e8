#include "CommandRegistry.h"

namespace platform {

void CommandRegistry::Register(int id, Handler handler, Updater updater) {
    entries_[id] = Entry{std::move(handler), std::move(updater)};
}

CommandUi CommandRegistry::State(int id) const {
    CommandUi ui;
    auto it = entries_.find(id);
    if (it == entries_.end() || !it->second.handler) {
        ui.enabled = false;
        return ui;
    }
    if (it->second.updater) it->second.updater(ui);
    return ui;
}

bool CommandRegistry::Run(int id) const {
    if (!State(id).enabled) return false;
    // A handler may register or replace entries; run a copy.
    Handler handler = entries_.at(id).handler;
    handler();
    return true;
}

}  // namespace platform

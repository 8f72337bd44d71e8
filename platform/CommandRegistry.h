// Menu and toolbar commands by id: what each runs and how its enable and check state is
// found. A command whose state says disabled is not run, wherever it comes from.
#pragma once

#include <functional>
#include <map>

namespace platform {

struct CommandUi {
    bool enabled = true;
    bool checked = false;
};

class CommandRegistry {
  public:
    using Handler = std::function<void()>;
    using Updater = std::function<void(CommandUi&)>;

    // An id registered again replaces the earlier entry. A null updater means always
    // enabled, never checked.
    void Register(int id, Handler handler, Updater updater = nullptr);
    bool Has(int id) const { return entries_.count(id) != 0; }
    // The state of the id; an unknown id is disabled.
    CommandUi State(int id) const;
    // Runs the id's handler when it is enabled; false when it did not run.
    bool Run(int id) const;

  private:
    struct Entry {
        Handler handler;
        Updater updater;
    };
    std::map<int, Entry> entries_;
};

}  // namespace platform

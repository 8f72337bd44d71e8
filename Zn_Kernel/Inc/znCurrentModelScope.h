// A model made the world's current model for the life of the scope; the previous one is
// current again however the scope is left, a thrown error included. Operations and
// readers act on the current model, so code that works on a model the user may not have
// current (a writer, a history step, a file read) switches for its own span only.
#pragma once

#include "znEuler.h"
#include "znWorld.h"

class znCurrentModelScope {
  public:
    // How the switch is made, both ways. Through the Euler module the element tolerance
    // follows the model, as for an edit of that model. At the world alone nothing else
    // changes: the history and the model-file reader switch underneath the modules and
    // look after the tolerance themselves.
    enum Switch { kThroughEuler, kWorldOnly };

    znCurrentModelScope(znWorld& world, znModel* model, Switch how)
        : world_(world), how_(how), previous_(world.CurrentModel()) {
        Set(model);
    }
    ~znCurrentModelScope() { Set(previous_); }
    znCurrentModelScope(const znCurrentModelScope&) = delete;
    znCurrentModelScope& operator=(const znCurrentModelScope&) = delete;

  private:
    void Set(znModel* model) {
        if (how_ == kThroughEuler)
            world_.Euler()->SetCurrentModel(model);
        else
            world_.SetCurrentModel(model);
    }

    znWorld& world_;
    Switch how_;
    znModel* previous_;
};

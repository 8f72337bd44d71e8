// The bracket the remeshing commands run their work in.
#pragma once

#include <functional>

#include "ktMeshWalk.h"

// A remeshing command over one of the command layer's bases. Its work runs inside the
// command's history step: the elements of rounded partners leave the selection first (the
// bracket removes those shells, and a partner is only ever remade from its polygon
// shell), the step opens with the partners taken off, the work runs, new partners are
// made and re-rounded, and the step closes, or is taken back when the work changed
// nothing or refused. A kernel failure inside takes the step back the same way.
template <class Base>
class hlRemeshCommand : public Base {
  protected:
    using Base::Base;

    enum class Outcome { kChanged, kUnchanged, kRefused };

    // 0 when the work changed the model or had nothing to do, failure when it refused or
    // the kernel failed; the status holds the same.
    int RunInStep(int failure, const std::function<Outcome()>& work) {
        return this->RunGuarded(failure, [&] {
            this->DropPartnerElements();
            if (ktmesh::BeginEdit(*this) != 0) return this->status_ = failure;
            const Outcome outcome = work();
            ktmesh::EndPairs(*this, true);
            if (outcome != Outcome::kChanged) {
                // Nothing is left to undo or redo of a run that did nothing.
                this->RollBackStep();
                return this->status_ = outcome == Outcome::kRefused ? failure : 0;
            }
            this->changed_ = 1;
            this->CloseHistoryStep();
            return this->status_ = 0;
        });
    }
};

// A callable handed down for the length of one call, held by reference. The Euler
// operators run their hooks and raw steps through callables once for every operation; a
// std::function would allocate for each lambda that captures more than two words.
//
// It refers to the callable it was made from: it must not outlive it, so it is for
// parameters only.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

template <class Signature>
class znFnRef;

template <class R, class... Args>
class znFnRef<R(Args...)> {
  public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, znFnRef> &&
                                                std::is_invocable_r_v<R, F&, Args...>>>
    znFnRef(F&& f)
        : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          invoke_([](void* callable, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(callable))(
                  std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return invoke_(callable_, std::forward<Args>(args)...); }

  private:
    void* callable_;
    R (*invoke_)(void*, Args...);
};

#pragma once
// A callable borrowed for the length of a call: the caller's callable and one
// plain function that calls it, no copy and no allocation, so each callable
// costs one small function where a std::function would cost its own set of
// copy, destroy and call functions. For parameters only: it must not outlive
// the callable it was made from. An empty one (made by default) answers false
// to operator bool and must not be called.
#include <type_traits>
#include <utility>

namespace rb {

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
  public:
    FunctionRef() = default;
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
             std::is_invocable_r_v<R, const F&, Args...>)
        FunctionRef(
            const F& f)  // implicit, as std::function's: callers pass their lambdas as they are
        : mCallable(&f), mCall([](const void* callable, Args... args) -> R {
              return (*static_cast<const F*>(callable))(std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return mCall(mCallable, std::forward<Args>(args)...); }
    explicit operator bool() const { return mCall != nullptr; }

  private:
    const void* mCallable = nullptr;
    R (*mCall)(const void*, Args...) = nullptr;
};

}  // namespace rb

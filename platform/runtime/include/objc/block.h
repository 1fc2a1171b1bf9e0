#pragma once

// Blocks: reference-counted closures, passed by value like the platform's block
// objects. Copying a block shares the closure (a retain); the captured state lives
// until the last copy goes. A null block can be passed and tested but not called.

#include <functional>
#include <memory>
#include <utility>

template <class Signature>
class Block;

template <class R, class... Args>
class Block<R(Args...)> {
public:
    Block() = default;
    Block(std::nullptr_t) {}
    template <class F,
              class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Block> &&
                                       std::is_invocable_r_v<R, F&, Args...>>>
    Block(F&& function) : m_closure(std::make_shared<std::function<R(Args...)>>(std::forward<F>(function))) {}

    explicit operator bool() const { return m_closure != nullptr; }
    R operator()(Args... args) const { return (*m_closure)(std::forward<Args>(args)...); }

private:
    std::shared_ptr<const std::function<R(Args...)>> m_closure;
};

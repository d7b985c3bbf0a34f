#pragma once
// The coroutine library types under one name: C++20's <coroutine> where the
// standard library has it, the Coroutines TS header of older libc++ (the
// browser build's) otherwise. The compiler side is the same in both.
#if __has_include(<coroutine>)
#include <coroutine>
namespace underdig::engine::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace underdig::engine::coro
#else
#include <experimental/coroutine>
namespace underdig::engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace underdig::engine::coro
#endif

// Runs a piece of a test on a thread whose stack is small, so that a walk
// that recurses as deep as its data overflows it on every build.
#pragma once

#include <cstddef>
#include <functional>

namespace kztest {

// Runs `body` on a new thread with a stack of about `bytes` bytes (the
// platform's least where that is more) and waits for it. FALSE when the
// thread cannot be made; `body` has then not run.
bool RunOnSmallStack(size_t bytes, const std::function<void()> &body);

}  // namespace kztest

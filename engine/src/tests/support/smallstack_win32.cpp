// Small-stack threads through Win32 threads.
#include <windows.h>

#include "smallstack.h"

namespace kztest {
namespace {

DWORD WINAPI runBody(LPVOID body) {
    (*(const std::function<void()> *)body)();
    return 0;
}

}  // namespace

bool RunOnSmallStack(size_t bytes, const std::function<void()> &body) {
    // With the reservation flag, `bytes` limits the whole stack; without it, it would set only the
    // initially committed part.
    HANDLE thread = CreateThread(nullptr, bytes, runBody,
                                 const_cast<std::function<void()> *>(&body),
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) return false;
    // The thread uses the caller's `body` by address, so this must not return before it ends.
    const bool joined = WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return joined;
}

}  // namespace kztest

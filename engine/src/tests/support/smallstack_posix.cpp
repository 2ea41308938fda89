// Small-stack threads through POSIX threads.
#include <pthread.h>

#include <climits>

#include "smallstack.h"

namespace kztest {
namespace {

void *runBody(void *body) {
    (*(const std::function<void()> *)body)();
    return nullptr;
}

}  // namespace

bool RunOnSmallStack(size_t bytes, const std::function<void()> &body) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    // pthread_attr_setstacksize refuses sizes below this minimum, so a smaller request is raised
    // rather than failed.
    if (bytes < (size_t)PTHREAD_STACK_MIN) bytes = (size_t)PTHREAD_STACK_MIN;
    pthread_t thread;
    bool made = pthread_attr_setstacksize(&attributes, bytes) == 0 &&
                pthread_create(&thread, &attributes, runBody,
                               const_cast<std::function<void()> *>(&body)) == 0;
    pthread_attr_destroy(&attributes);
    // The thread holds only the address of `body`, so the join must come before returning. When no
    // thread was made, && skips the join.
    return made && pthread_join(thread, nullptr) == 0;
}

}  // namespace kztest

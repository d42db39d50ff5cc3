// The context thread on POSIX systems: a pthread with the requested stack.
#include "context_thread.h"

#include <pthread.h>

#include <string>

namespace solitaire {
namespace {

struct ThreadStart {
    const std::function<void()>* body;
    std::string name;
};

void* threadMain(void* raw) {
    auto* start = static_cast<ThreadStart*>(raw);
#if defined(__APPLE__)
    pthread_setname_np(start->name.c_str());
#else
    pthread_setname_np(pthread_self(), start->name.c_str());
#endif
    (*start->body)();
    return nullptr;
}

}  // namespace

bool runOnNewThread(const ThreadOptions& options, const std::function<void()>& body) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    const bool sized = pthread_attr_setstacksize(&attributes, options.stackBytes) == 0;
    ThreadStart start{&body, std::string(options.name)};
    pthread_t thread;
    const bool started = sized && pthread_create(&thread, &attributes, threadMain, &start) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) return false;
    pthread_join(thread, nullptr);
    return true;
}

}  // namespace solitaire

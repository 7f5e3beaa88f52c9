#include "velkor/platform/thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velkor::platform {

void set_current_thread_name(std::string_view name) {
    std::string cut(name.substr(0, max_thread_name_length));
    pthread_setname_np(pthread_self(), cut.c_str());
}

std::string get_current_thread_name() {
    char buffer[64] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof(buffer)) != 0) {
        return {};
    }
    return buffer;
}

uint64_t current_thread_id() { return uint64_t(syscall(SYS_gettid)); }

} // namespace velkor::platform

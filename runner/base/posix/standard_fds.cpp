#include <runner/base/standard_fds.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace runner {

void reserve_standard_fds() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lower descriptors are open by now, so open() returns exactly fd.
        const int access = fd == 0 ? O_WRONLY : O_RDONLY;
        int placeholder = -1;
        do {
            placeholder = ::open("/dev/null", access | O_CLOEXEC);
        } while (placeholder < 0 && errno == EINTR);
        if (placeholder < 0)
            return;
    }
}

}  // namespace runner

/*
 * Fills closed descriptors 0 to 2 with /dev/null, and moves standard output's target aside so that
 * writes to descriptor 1 reach standard error.
 */
#include <runner/base/standard_fds.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace runner {

void reserve_standard_fds() {
    for (int fd = 0; fd <= 2; ++fd) {
        // Only a descriptor that fcntl reports as not open (EBADF) is filled.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lower descriptors are open by now, so open() returns exactly fd.
        const int access = fd == 0 ? O_WRONLY : O_RDONLY;
        // The placeholder is left open on purpose: it holds the slot.
        int placeholder = -1;
        do {
            placeholder = ::open("/dev/null", access | O_CLOEXEC);
        } while (placeholder < 0 && errno == EINTR);
        if (placeholder < 0)
            return;
    }
}

std::optional<int> divert_standard_output() {
    // The copy gets the lowest free number from 3 up, so it never takes a standard slot; the
    // caller writes real output through it.
    const int kept = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (kept < 0)
        return std::nullopt;
    int rc = -1;
    do {
        // Points descriptor 1 at whatever descriptor 2 refers to.
        rc = ::dup2(2, 1);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        ::close(kept);
        return std::nullopt;
    }
    return kept;
}

}  // namespace runner

/*
 * Points descriptor 2 at /dev/null and keeps a duplicate from which the destructor restores it.
 */
#include "host/posix/posix_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace host_posix {

QuietStderr::QuietStderr() {
    if (std::getenv("BRISQUEL_DEBUG")) return;
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    std::fflush(stderr);
    saved_ = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0) dup2(null, 2);
    close(null);
}

QuietStderr::~QuietStderr() {
    if (saved_ < 0) return;
    // Text still buffered must go out before descriptor 2 is restored, or it would appear.
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
}

}  // namespace host_posix

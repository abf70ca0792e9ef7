// The desktop's opener and measurement system for the real program.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "host/host_desktop.h"
#include "host/posix/posix_host.h"

extern char** environ;

HostOpen HOST_OpenDocument(const char* path) {
    if (!path || !*path) return HostOpen::Failed;
    // No shell: the path is one argument whatever characters it holds. The
    // opener's own remarks do not belong on the program's terminal.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return HostOpen::Failed;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char opener[] = "xdg-open";
    char* argv[] = {opener, const_cast<char*>(path), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, opener, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == ENOENT) return HostOpen::NoOpener;
    if (rc != 0 || pid <= 0) return HostOpen::Failed;
    // The opener hands the document to the browser and ends; it is reaped
    // aside so that the program never waits for it.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return HostOpen::Started;
}

bool HOST_DesktopIsMetric() { return HOST_LocaleIsMetric(host_posix::MeasurementLocale()); }

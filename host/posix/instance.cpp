// Single running copy: an flock()ed file in the program folder, and a Unix
// socket in the runtime folder through which a later copy asks for the window.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_instance.h"

namespace {
// A lockFd of 0 or more means this process holds the lock; listenFd can still be -1 then.
struct Instance {
    int lockFd = -1;
    int listenFd = -1;
    std::string socketPath;
    std::string lockPath;
    bool madeLock = false;  // this copy created the lock file
};
Instance g_instance;

// The socket's name: the lock file's path hashed into the user's runtime folder.
std::string SocketPath(const std::string& lockPath, const char* lockName) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string base = (dir && *dir) ? dir : "/tmp";
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    // Hashing the whole lock path gives copies in different folders different sockets, while a
    // later copy started with the same folder string arrives at the same name.
    for (unsigned char c : lockPath) h = (h ^ c) * 1099511628211ull;
    char tail[64];
    std::snprintf(tail, sizeof tail, "-%u-%016llx.sock", unsigned(getuid()), (unsigned long long)h);
    std::string name;
    for (const char* p = lockName; *p; ++p)
        name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    std::string path = base + "/" + name + tail;
    // sun_path must also hold the NUL, hence >=. The fallback fits: 5 characters of "/tmp/", at
    // most 20 of the name and at most 33 of the tail make 58.
    if (path.size() >= sizeof(sockaddr_un{}.sun_path)) path = "/tmp/" + name.substr(0, 20) + tail;
    return path;
}

bool FillAddress(sockaddr_un* addr, const std::string& path) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof addr->sun_path) return false;
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

void AskToRaise(const std::string& path) {
    sockaddr_un addr;
    if (!FillAddress(&addr, path)) return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const char msg[] = "raise\n";
        ssize_t n = write(fd, msg, sizeof msg - 1);
        (void)n;
    }
    close(fd);
}

void Listen(const std::string& path) {
    sockaddr_un addr;
    if (!FillAddress(&addr, path)) return;
    // Non-blocking, so that accept4 in HOST_InstancePoll fails at once when no request waits.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    unlink(path.c_str());  // a leftover of a copy that died; we hold the lock now
    // On failure listenFd stays -1: the copy keeps its lock and runs as First, but cannot be asked
    // to raise its window.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return;
    }
    g_instance.listenFd = fd;
    g_instance.socketPath = path;
}
}  // namespace

HostInstance HOST_InstanceAcquire(const char* folder, const char* lockName) {
    if (!folder || !lockName || !*lockName) return HostInstance::Failed;
    if (g_instance.lockFd >= 0) return HostInstance::First;
    std::string lockPath = folder;
    if (!lockPath.empty() && lockPath.back() != '/') lockPath += '/';
    lockPath += lockName;
    bool made = true;
    // O_EXCL succeeds only by creating the file, so made is never true for one that was already
    // there.
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
    if (fd < 0) return HostInstance::Failed;
    std::string sock = SocketPath(lockPath, lockName);
    // The kernel drops the lock when its holder exits, so a lock file left on disk does not block
    // the next start.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        if (errno != EWOULDBLOCK) return HostInstance::Failed;
        AskToRaise(sock);
        return HostInstance::Other;
    }
    g_instance.lockFd = fd;
    g_instance.lockPath = lockPath;
    g_instance.madeLock = made;
    // Must follow winning the lock, since Listen unlinks the socket path and would otherwise cut
    // off a running copy.
    Listen(sock);
    return HostInstance::First;
}

// The socket goes before the lock: once unlocked, a later copy may bind the same path, and a late
// unlink would remove its socket.
void HOST_InstanceRelease() {
    if (g_instance.listenFd >= 0) {
        close(g_instance.listenFd);
        unlink(g_instance.socketPath.c_str());
        g_instance.listenFd = -1;
        g_instance.socketPath.clear();
    }
    if (g_instance.lockFd >= 0) {
        flock(g_instance.lockFd, LOCK_UN);
        close(g_instance.lockFd);
        g_instance.lockFd = -1;
    }
    g_instance.lockPath.clear();
    g_instance.madeLock = false;
}

void HOST_InstanceAbandon() {
    // Removed while still held, so that no later copy can have locked it.
    if (g_instance.lockFd >= 0 && g_instance.madeLock) unlink(g_instance.lockPath.c_str());
    HOST_InstanceRelease();
}

// Drains the waiting connections, so three requests queued between two polls give a single true.
// The bytes received are not compared with anything.
bool HOST_InstancePoll() {
    if (g_instance.listenFd < 0) return false;
    bool raised = false;
    for (;;) {
        int c = accept4(g_instance.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) break;
        // Caps each read at 200000 microseconds (0.2 s), so that a silent peer cannot stall the
        // caller indefinitely.
        timeval tv{0, 200000};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        char buf[16];
        ssize_t n = read(c, buf, sizeof buf);
        if (n > 0) raised = true;
        close(c);
    }
    return raised;
}

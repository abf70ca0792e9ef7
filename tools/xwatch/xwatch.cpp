// Watches the top-level windows of an X display while a program starts:
//
//   brisquel_xwatch [--rss MS] [--settle MS] [--hold MS] [--resize WxH] [--close] [--key-at-map KEY]
//                   [--timeout MS] -- program [args...]
//
// The program is started after the watch is set up, so no window is missed.
// Printed, one per line, with milliseconds since the program was started:
//   create <id> <ms> / map <id> <ms> / unmap <id> <ms> / destroy <id> <ms>
// and then a summary:
//   first-map-ms <ms>        the first window mapped (-1: none)
//   maps <n> unmaps <n> windows <n>   maps, unmaps and distinct windows mapped
//                            before the program was asked to end
//   geometry <w>x<h>+<x>+<y> the first window's size and place when mapped
//   cpu-ms <ms>              processor time (user + system) the program had
//                            used when its first window was mapped
//   rss-kb <kB>              the program's VmRSS, MS after its first map (--rss)
//   startup-id <id>          the first window's _NET_STARTUP_ID when mapped
//                            ("none" without one)
//   startup-message <text>   each startup notification message broadcast
//                            (the launcher's "remove: ID=..."), as it comes
//   close-ms <ms> exit <status>   with --close: the window manager's close
//                            (WM_DELETE_WINDOW) sent to the first window once
//                            the settle time has passed, and how long the
//                            program took to end
// Without --close the program is ended with SIGTERM after the settle time.
// --resize WxH resizes the first window that much once it has been mapped for
// half the settle time (as a user dragging its border would), and --hold MS
// waits that long after the settle time before the program is asked to end
// (time to photograph the display). --key-at-map KEY (a keysym name such as
// Tab) sends the first window a press and release of that key the moment it
// is mapped, as a user typing while it appears would.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

long RssKb(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

// User plus system time of a process, in milliseconds.
double CpuMs(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char buf[1024] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Fields after the command name (which is in parentheses): utime is the
    // 12th, stime the 13th.
    const char* p = std::strrchr(buf, ')');
    if (!p) return -1;
    unsigned long long v[13] = {};
    int k = 0;
    for (++p; k < 13 && *p; ++k) {
        while (*p == ' ') ++p;
        v[k] = std::strtoull(p, const_cast<char**>(&p), 10);
        if (*p && *p != ' ') while (*p && *p != ' ') ++p;
    }
    if (k < 13) return -1;
    return double(v[11] + v[12]) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

void SendClose(Display* d, Window w) {
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(del);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: brisquel_xwatch [--rss MS] [--settle MS] [--hold MS] [--resize WxH] [--close] "
                 "[--key-at-map KEY] [--timeout MS] -- "
                 "program [args...]\n");
    return 2;
}

}  // namespace

// A window's text property; "none" when it has none.
std::string TextProperty(Display* d, Window w, Atom name) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text = "none";
    if (XGetWindowProperty(d, w, name, 0, 1024, False, AnyPropertyType, &type, &format, &n, &after, &data) ==
            Success &&
        data && format == 8 && n > 0)
        text.assign(reinterpret_cast<const char*>(data), n);
    if (data) XFree(data);
    return text;
}

// A press and a release of the key named, sent to the window.
void SendKey(Display* d, Window root, Window w, const char* name) {
    const KeySym sym = XStringToKeysym(name);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (!code) {
        std::fprintf(stderr, "brisquel_xwatch: no key %s\n", name);
        return;
    }
    for (int type : {KeyPress, KeyRelease}) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = d;
        e.xkey.window = w;
        e.xkey.root = root;
        e.xkey.time = CurrentTime;
        e.xkey.x = e.xkey.y = 1;
        e.xkey.keycode = code;
        e.xkey.same_screen = True;
        XSendEvent(d, w, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XFlush(d);
}

int main(int argc, char** argv) {
    // Each line as it happens: a script waiting for the map reads the file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    long rssAfter = -1, settle = 1000, timeout = 20000, hold = 0;
    int resizeW = 0, resizeH = 0;
    bool close = false;
    const char* keyAtMap = nullptr;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--close") close = true;
        else if (a == "--key-at-map" && i + 1 < argc) keyAtMap = argv[++i];
        else if (a == "--resize" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &resizeW, &resizeH) != 2) return Usage();
        } else if (a == "--hold" && i + 1 < argc) hold = std::strtol(argv[++i], nullptr, 10);
        else if ((a == "--rss" || a == "--settle" || a == "--timeout") && i + 1 < argc) {
            long v = std::strtol(argv[++i], nullptr, 10);
            (a == "--rss" ? rssAfter : a == "--settle" ? settle : timeout) = v;
        } else return Usage();
    }
    if (i >= argc) return Usage();

    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "brisquel_xwatch: cannot open the X display\n");
        return 2;
    }
    Window root = DefaultRootWindow(d);
    // Startup notification messages are sent to the root window for the
    // clients that listen for its property changes.
    XSelectInput(d, root, SubstructureNotifyMask | PropertyChangeMask);
    const Atom startupBegin = XInternAtom(d, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom startupMore = XInternAtom(d, "_NET_STARTUP_INFO", False);
    const Atom startupId = XInternAtom(d, "_NET_STARTUP_ID", False);
    std::string startupText;
    XSync(d, False);

    const double t0 = NowMs();
    pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        execvp(argv[i], argv + i);
        _exit(127);
    }

    double firstMap = -1;
    Window first = 0;
    int maps = 0, unmaps = 0;
    std::set<Window> mapped;
    std::string geometry = "none";
    double cpu = -1;
    long rss = -1;
    bool closeSent = false, exited = false;
    double closeAt = 0, endedAt = 0;
    int status = 0;
    const int fd = ConnectionNumber(d);
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            const double t = NowMs() - t0;
            switch (e.type) {
                case CreateNotify:
                    std::printf("create 0x%lx %.1f\n", e.xcreatewindow.window, t);
                    break;
                case MapNotify:
                    std::printf("map 0x%lx %.1f\n", e.xmap.window, t);
                    if (!closeSent) {
                        ++maps;
                        mapped.insert(e.xmap.window);
                    }
                    if (firstMap < 0) {
                        firstMap = t;
                        first = e.xmap.window;
                        if (keyAtMap) SendKey(d, root, first, keyAtMap);
                        std::printf("startup-id %s\n", TextProperty(d, first, startupId).c_str());
                        cpu = CpuMs(pid);
                        XWindowAttributes wa{};
                        Window child = 0;
                        int x = 0, y = 0;
                        if (XGetWindowAttributes(d, first, &wa) &&
                            XTranslateCoordinates(d, first, root, 0, 0, &x, &y, &child))
                            geometry = std::to_string(wa.width) + "x" + std::to_string(wa.height) + "+" +
                                       std::to_string(x) + "+" + std::to_string(y);
                    }
                    break;
                case UnmapNotify:
                    std::printf("unmap 0x%lx %.1f\n", e.xunmap.window, t);
                    if (!closeSent) ++unmaps;
                    break;
                case ClientMessage:
                    if (e.xclient.format == 8 &&
                        (e.xclient.message_type == startupBegin || e.xclient.message_type == startupMore)) {
                        if (e.xclient.message_type == startupBegin) startupText.clear();
                        for (int k = 0; k < 20; ++k) {
                            const char ch = e.xclient.data.b[k];
                            if (ch == 0) {
                                std::printf("startup-message %s\n", startupText.c_str());
                                startupText.clear();
                                break;
                            }
                            startupText += ch;
                        }
                    }
                    break;
                case DestroyNotify:
                    std::printf("destroy 0x%lx %.1f\n", e.xdestroywindow.window, t);
                    break;
                default: break;
            }
        }
        const double t = NowMs() - t0;
        if (!exited) {
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                exited = true;
                endedAt = t;
            }
        }
        if (exited) break;
        if (firstMap >= 0 && rssAfter >= 0 && rss < 0 && t >= firstMap + double(rssAfter)) rss = RssKb(pid);
        if (resizeW > 0 && firstMap >= 0 && t >= firstMap + double(settle) / 2) {
            XResizeWindow(d, first, unsigned(resizeW), unsigned(resizeH));
            XFlush(d);
            std::printf("resize %dx%d %.1f\n", resizeW, resizeH, t);
            resizeW = 0;
        }
        const bool settled = firstMap >= 0 && t >= firstMap + double(settle + hold) && (rssAfter < 0 || rss >= 0);
        if (settled && !closeSent) {
            closeSent = true;
            closeAt = t;
            if (close) SendClose(d, first);
            else kill(pid, SIGTERM);
        }
        if (t > double(timeout)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            std::printf("timeout\n");
            exited = true;
            endedAt = t;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 5);
    }
    std::printf("first-map-ms %.1f\n", firstMap);
    std::printf("maps %d unmaps %d windows %zu\n", maps, unmaps, mapped.size());
    std::printf("geometry %s\n", geometry.c_str());
    std::printf("cpu-ms %.0f\n", cpu);
    if (rssAfter >= 0) std::printf("rss-kb %ld\n", rss);
    if (close && closeSent) {
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        std::printf("close-ms %.1f exit %d\n", endedAt - closeAt, code);
    }
    XCloseDisplay(d);
    return 0;
}

// The window made and shown over a plain xcb connection before SDL starts
// (see x11_window.h). Every question the start needs is sent at connection
// time and its answer read when first needed, so the X server answers while
// the program lays out its first form.
#if BRISQUEL_HAVE_X11
#include "host/sdl/x11_window.h"

#include "host/common/startup_notify.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace host_x11 {
namespace {

enum AtomId {
    kWmProtocols,
    kWmDeleteWindow,
    kNetWmPing,
    kNetWmName,
    kUtf8String,
    kNetWmIcon,
    kNetWmPid,
    kNetWmWindowType,
    kNetWmWindowTypeNormal,
    kNetFrameExtents,
    kNetWorkarea,
    kNetStartupId,
    kNetStartupInfoBegin,
    kNetStartupInfo,
    kQuitWatch,  // the program's own message that ends the close watch
    kAtomCount
};
constexpr std::array<const char*, kAtomCount> kAtomNames = {
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PING", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_ICON", "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
    "_NET_STARTUP_ID", "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO", "_BRISQUEL_QUIT_WATCH"};

constexpr uint32_t kEarlyInput = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                 XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The close watch's thread; one still running when the program ends (without
// closing its window) is left to end with the process.
struct Watch {
    std::thread thread;
    Watch() = default;
    Watch(Watch&&) = default;
    Watch& operator=(Watch&& other) noexcept {
        if (thread.joinable()) thread.detach();
        thread = std::move(other.thread);
        return *this;
    }
    ~Watch() {
        if (thread.joinable()) thread.detach();
    }
};

struct X11 {
    xcb_connection_t* conn = nullptr;
    xcb_screen_t* screen = nullptr;
    std::array<xcb_intern_atom_cookie_t, kAtomCount> atomCookies{};
    std::array<xcb_atom_t, kAtomCount> atoms{};
    bool atomsRead = false;
    xcb_get_property_cookie_t resourcesCookie{};
    bool resourcesAsked = false;
    bool randr = false;
    xcb_randr_get_screen_resources_current_cookie_t screenCookie{};
    xcb_randr_get_output_primary_cookie_t primaryCookie{};
    xcb_get_property_cookie_t workareaCookie{};
    std::vector<Monitor> monitors;
    bool monitorsRead = false;
    xcb_window_t window = 0;
    int x = 0, y = 0;  // where it was made
    xcb_pixmap_t background = 0;
    std::vector<xcb_generic_event_t> held;  // events of the window before SDL listened
    std::string startupId;                  // the launcher's DESKTOP_STARTUP_ID
    Watch watch;
};
X11 g_x11;

xcb_atom_t Atom(AtomId id) {
    if (!g_x11.atomsRead) {
        g_x11.atomsRead = true;
        for (int i = 0; i < kAtomCount; ++i) {
            Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(g_x11.conn, g_x11.atomCookies[i], nullptr));
            g_x11.atoms[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
    }
    return g_x11.atoms[id];
}

// The root visual must take the back buffer's pixels as they are: 24 or 32
// bits deep, true colour 0x00RRGGBB, 32 bits a pixel, least significant byte first.
bool PixelsFit(const xcb_setup_t* setup, const xcb_screen_t* screen) {
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    if (screen->root_depth != 24 && screen->root_depth != 32) return false;
    bool bpp32 = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == screen->root_depth) bpp32 = f.data->bits_per_pixel == 32;
    if (!bpp32) return false;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id != screen->root_visual) continue;
            return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000u &&
                   v.data->green_mask == 0xFF00u && v.data->blue_mask == 0xFFu;
        }
    }
    return false;
}

void Property(xcb_atom_t name, xcb_atom_t type, uint8_t format, uint32_t count, const void* data) {
    if (name == XCB_ATOM_NONE || type == XCB_ATOM_NONE) return;
    xcb_change_property(g_x11.conn, XCB_PROP_MODE_REPLACE, g_x11.window, name, type, format, count, data);
}

Rect Intersect(const Rect& a, const Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return Rect{};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// The monitors as SDL lists them: the connected outputs that show part of the
// screen, the primary one first; the whole screen when RandR says nothing.
void ReadMonitors() {
    g_x11.monitorsRead = true;
    auto& out = g_x11.monitors;
    xcb_connection_t* c = g_x11.conn;
    if (g_x11.randr) {
        Reply<xcb_randr_get_screen_resources_current_reply_t> res(
            xcb_randr_get_screen_resources_current_reply(c, g_x11.screenCookie, nullptr));
        Reply<xcb_randr_get_output_primary_reply_t> primary(
            xcb_randr_get_output_primary_reply(c, g_x11.primaryCookie, nullptr));
        if (res) {
            const int n = xcb_randr_get_screen_resources_current_outputs_length(res.get());
            const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(res.get());
            std::vector<xcb_randr_get_output_info_cookie_t> asks;
            for (int i = 0; i < n; ++i)
                asks.push_back(xcb_randr_get_output_info(c, outputs[i], res->config_timestamp));
            struct Found {
                bool primary;
                uint32_t mmWidth;
                xcb_randr_get_crtc_info_cookie_t crtc;
            };
            std::vector<Found> found;
            for (int i = 0; i < n; ++i) {
                Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(c, asks[size_t(i)], nullptr));
                if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED || info->crtc == XCB_NONE) continue;
                found.push_back({primary && primary->output == outputs[i], info->mm_width,
                                 xcb_randr_get_crtc_info(c, info->crtc, res->config_timestamp)});
            }
            std::vector<Monitor> rest;
            for (const Found& f : found) {
                Reply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(c, f.crtc, nullptr));
                if (!crtc || crtc->width == 0 || crtc->height == 0) continue;
                Monitor m;
                m.bounds = Rect{crtc->x, crtc->y, crtc->width, crtc->height};
                m.hdpi = f.mmWidth ? float(crtc->width) * 25.4f / float(f.mmWidth) : 0.0f;
                (f.primary ? out : rest).push_back(m);
            }
            out.insert(out.end(), rest.begin(), rest.end());
        }
    }
    if (out.empty()) {
        const xcb_screen_t* s = g_x11.screen;
        Monitor m;
        m.bounds = Rect{0, 0, s->width_in_pixels, s->height_in_pixels};
        m.hdpi = s->width_in_millimeters ? float(s->width_in_pixels) * 25.4f / float(s->width_in_millimeters) : 0.0f;
        out.push_back(m);
    }
    // The desktop's work area (the first desktop's) leaves out the panels.
    Reply<xcb_get_property_reply_t> area(xcb_get_property_reply(c, g_x11.workareaCookie, nullptr));
    const bool haveArea = area && area->format == 32 && xcb_get_property_value_length(area.get()) >= 16;
    for (Monitor& m : out) {
        m.usable = m.bounds;
        if (haveArea) {
            const auto* p = static_cast<const uint32_t*>(xcb_get_property_value(area.get()));
            m.usable = Intersect(m.bounds, Rect{int32_t(p[0]), int32_t(p[1]), int(p[2]), int(p[3])});
        }
    }
}

// The first screen's resource database (RESOURCE_MANAGER), asked for and read.
xcb_get_property_cookie_t AskResources(xcb_connection_t* c, xcb_window_t root) {
    // The length Xlib asks for: the whole property.
    return xcb_get_property(c, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 100000000u);
}

std::string ResourcesReply(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    std::string text;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, nullptr));
    if (r) {
        const int n = xcb_get_property_value_length(r.get());
        if (r->format == 8 && r->type == XCB_ATOM_STRING && n > 0)
            text.assign(static_cast<const char*>(xcb_get_property_value(r.get())), size_t(n));
    }
    return text;
}

// The place as the program asked for it (USPosition) and the smallest size.
void SizeHints(int minW, int minH) {
    uint32_t hints[18] = {};
    hints[0] = 1u | (minW > 0 && minH > 0 ? 16u : 0u);
    hints[1] = uint32_t(g_x11.x);
    hints[2] = uint32_t(g_x11.y);
    hints[5] = uint32_t(std::max(minW, 0));
    hints[6] = uint32_t(std::max(minH, 0));
    Property(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

// Tells the launcher that started the program that its window is up (the
// busy pointer ends): the "remove" message, broadcast to the root window.
void EndLaunch() {
    if (g_x11.startupId.empty()) return;
    const auto pieces = host_startup::Pieces(host_startup::RemoveMessage(g_x11.startupId));
    g_x11.startupId.clear();
    for (size_t i = 0; i < pieces.size(); ++i) {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 8;
        m.window = g_x11.window;
        m.type = Atom(i == 0 ? kNetStartupInfoBegin : kNetStartupInfo);
        std::copy(pieces[i].begin(), pieces[i].end(), m.data.data8);
        xcb_send_event(g_x11.conn, 0, g_x11.screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&m));
    }
}

// Sends an event that came to this connection on to SDL's, as the kind of
// event SDL selects on the window (a message as a structure event, which
// only SDL listens for); false for kinds that are not passed on.
bool PassOn(xcb_connection_t* c, xcb_window_t window, xcb_generic_event_t e) {
    const uint8_t type = e.response_type & 0x7F;
    uint32_t mask = 0;
    switch (type) {
        case XCB_KEY_PRESS: mask = XCB_EVENT_MASK_KEY_PRESS; break;
        case XCB_KEY_RELEASE: mask = XCB_EVENT_MASK_KEY_RELEASE; break;
        case XCB_BUTTON_PRESS: mask = XCB_EVENT_MASK_BUTTON_PRESS; break;
        case XCB_BUTTON_RELEASE: mask = XCB_EVENT_MASK_BUTTON_RELEASE; break;
        case XCB_CLIENT_MESSAGE: mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY; break;
        default: return false;
    }
    e.response_type = type;
    xcb_send_event(c, 0, window, mask, reinterpret_cast<const char*>(&e));
    return true;
}

void Disconnected() {
    g_x11 = X11{};
}

}  // namespace

bool Connect(std::string* why) {
    Disconnect();
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        if (why) {
            const char* display = std::getenv("DISPLAY");
            *why = std::string("cannot connect to the X display \"") + (display ? display : "") + "\"";
        }
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && roots.rem; ++i) xcb_screen_next(&roots);
    if (!roots.rem || !PixelsFit(setup, roots.data)) {
        xcb_disconnect(c);
        if (why) why->clear();
        return false;
    }
    g_x11.conn = c;
    g_x11.screen = roots.data;
    // The launch's id is the window's; programs started later (the browser
    // for the manual) must not take it. The process has one thread here.
    if (const char* id = std::getenv("DESKTOP_STARTUP_ID"); id && *id) {
        g_x11.startupId = id;
        unsetenv("DESKTOP_STARTUP_ID");
    }
    const xcb_window_t root = g_x11.screen->root;
    for (int i = 0; i < kAtomCount; ++i)
        g_x11.atomCookies[size_t(i)] = xcb_intern_atom(c, 0, uint16_t(std::strlen(kAtomNames[size_t(i)])), kAtomNames[size_t(i)]);
    g_x11.resourcesCookie = AskResources(c, root);
    g_x11.resourcesAsked = true;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
    g_x11.randr = ext && ext->present;
    if (g_x11.randr) {
        g_x11.screenCookie = xcb_randr_get_screen_resources_current(c, root);
        g_x11.primaryCookie = xcb_randr_get_output_primary(c, root);
    }
    g_x11.workareaCookie = xcb_get_property(c, 0, root, Atom(kNetWorkarea), XCB_ATOM_CARDINAL, 0, 4);
    xcb_flush(c);
    return true;
}

bool Connected() { return g_x11.conn != nullptr; }

std::string Resources() {
    if (!g_x11.conn) {
        // No early window (SDL makes it): a connection for this question alone.
        int screenNumber = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
        std::string text;
        if (c && !xcb_connection_has_error(c)) {
            xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
            for (int i = 0; i < screenNumber && roots.rem; ++i) xcb_screen_next(&roots);
            if (roots.rem) text = ResourcesReply(c, AskResources(c, roots.data->root));
        }
        if (c) xcb_disconnect(c);
        return text;
    }
    if (!g_x11.resourcesAsked) g_x11.resourcesCookie = AskResources(g_x11.conn, g_x11.screen->root);
    g_x11.resourcesAsked = false;  // a later question is asked anew
    return ResourcesReply(g_x11.conn, g_x11.resourcesCookie);
}

const std::vector<Monitor>& Monitors() {
    if (g_x11.conn && !g_x11.monitorsRead) ReadMonitors();
    return g_x11.monitors;
}

int MonitorAt(int x, int y) {
    const auto& ms = Monitors();
    for (size_t i = 0; i < ms.size(); ++i) {
        const Rect& b = ms[i].bounds;
        if (x >= b.x && y >= b.y && x < b.x + b.w && y < b.y + b.h) return int(i);
    }
    return 0;
}

bool Show(const WindowSpec& spec, const uint32_t* pixels, int stride) {
    xcb_connection_t* c = g_x11.conn;
    if (!c || g_x11.window || spec.width <= 0 || spec.height <= 0 || spec.width > 32767 || spec.height > 32767)
        return false;
    const xcb_screen_t* s = g_x11.screen;
    int x = spec.x, y = spec.y;
    if (x < 0 || y < 0) {
        const Rect& b = Monitors().front().bounds;
        x = b.x + (b.w - spec.width) / 2;
        y = b.y + (b.h - spec.height) / 2;
    }
    const auto w = uint16_t(spec.width), h = uint16_t(spec.height);

    // The first frame becomes the window's background, so it is there the
    // moment the window is mapped, before any exposure is answered.
    g_x11.background = xcb_generate_id(c);
    xcb_create_pixmap(c, s->root_depth, g_x11.background, s->root, w, h);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, g_x11.background, 0, nullptr);
    const uint64_t maxBytes = uint64_t(xcb_get_maximum_request_length(c)) * 4u;
    const uint32_t rowBytes = uint32_t(w) * 4u;
    const auto rowsAtOnce = uint32_t(std::clamp<uint64_t>((maxBytes > 64 ? maxBytes - 64 : 0) / rowBytes, 1, h));
    std::vector<uint32_t> strip;
    for (uint32_t top = 0; top < h; top += rowsAtOnce) {
        const uint32_t rows = std::min<uint32_t>(rowsAtOnce, h - top);
        const uint32_t* from = pixels + size_t(top) * size_t(stride);
        if (stride != spec.width) {
            strip.resize(size_t(rows) * w);
            for (uint32_t r = 0; r < rows; ++r)
                std::copy_n(pixels + size_t(top + r) * size_t(stride), w, strip.data() + size_t(r) * w);
            from = strip.data();
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, g_x11.background, gc, w, uint16_t(rows), 0, int16_t(top), 0,
                      s->root_depth, rows * rowBytes, reinterpret_cast<const uint8_t*>(from));
    }
    xcb_free_gc(c, gc);

    g_x11.window = xcb_generate_id(c);
    // Until SDL listens, the keys and buttons of the window come here, to be
    // handed to SDL (StopListening, HandOver): none made in the first
    // milliseconds is lost.
    const uint32_t values[] = {g_x11.background, 0, kEarlyInput};
    xcb_void_cookie_t made = xcb_create_window_checked(
        c, XCB_COPY_FROM_PARENT, g_x11.window, s->root, int16_t(x), int16_t(y), w, h, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK,
        values);
    if (xcb_generic_error_t* e = xcb_request_check(c, made)) {
        std::free(e);
        xcb_free_pixmap(c, g_x11.background);
        g_x11.window = g_x11.background = 0;
        return false;
    }

    Property(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(spec.title.size()), spec.title.data());
    Property(Atom(kNetWmName), Atom(kUtf8String), 8, uint32_t(spec.title.size()), spec.title.data());
    static constexpr char kClass[] = "brisquel\0brisquel";
    Property(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass, kClass);
    // Both answered by SDL once it has taken the window over (see HandOver).
    const xcb_atom_t protocols[] = {Atom(kWmDeleteWindow), Atom(kNetWmPing)};
    Property(Atom(kWmProtocols), XCB_ATOM_ATOM, 32, 2, protocols);
    // Takes the keyboard focus; starts shown (normal state).
    const uint32_t wmHints[9] = {1u | 2u, 1, 1, 0, 0, 0, 0, 0, 0};
    Property(XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, wmHints);
    g_x11.x = x;
    g_x11.y = y;
    SizeHints(spec.minW, spec.minH);
    const uint32_t pid = uint32_t(getpid());
    Property(Atom(kNetWmPid), XCB_ATOM_CARDINAL, 32, 1, &pid);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0])
        Property(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, uint32_t(std::strlen(host)), host);
    const xcb_atom_t type[] = {Atom(kNetWmWindowTypeNormal)};
    Property(Atom(kNetWmWindowType), XCB_ATOM_ATOM, 32, 1, type);
    if (spec.icon && spec.iconW > 0 && spec.iconH > 0) {
        const size_t n = size_t(spec.iconW) * size_t(spec.iconH);
        if ((n + 2) * 4 + 64 <= maxBytes) {
            std::vector<uint32_t> icon;
            icon.reserve(n + 2);
            icon.push_back(uint32_t(spec.iconW));
            icon.push_back(uint32_t(spec.iconH));
            icon.insert(icon.end(), spec.icon, spec.icon + n);
            Property(Atom(kNetWmIcon), XCB_ATOM_CARDINAL, 32, uint32_t(icon.size()), icon.data());
        }
    }
    if (!g_x11.startupId.empty())
        Property(Atom(kNetStartupId), Atom(kUtf8String), 8, uint32_t(g_x11.startupId.size()), g_x11.startupId.data());
    xcb_map_window(c, g_x11.window);
    EndLaunch();
    xcb_flush(c);
    return !xcb_connection_has_error(c);
}

uint32_t Window() { return g_x11.window; }

void Borders(int* top, int* left, int* bottom, int* right) {
    int v[4] = {};  // left, right, top, bottom
    if (g_x11.window) {
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
            g_x11.conn,
            xcb_get_property(g_x11.conn, 0, g_x11.window, Atom(kNetFrameExtents), XCB_ATOM_CARDINAL, 0, 4),
            nullptr));
        if (r && r->format == 32 && xcb_get_property_value_length(r.get()) >= 16) {
            const auto* p = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
            for (int i = 0; i < 4; ++i) v[i] = p[i] < 10000 ? int(p[i]) : 0;
        }
    }
    if (top) *top = v[2];
    if (left) *left = v[0];
    if (bottom) *bottom = v[3];
    if (right) *right = v[1];
}

bool Origin(int* x, int* y) {
    if (!g_x11.window) return false;
    Reply<xcb_translate_coordinates_reply_t> r(xcb_translate_coordinates_reply(
        g_x11.conn, xcb_translate_coordinates(g_x11.conn, g_x11.window, g_x11.screen->root, 0, 0), nullptr));
    if (!r) return false;
    if (x) *x = r->dst_x;
    if (y) *y = r->dst_y;
    return true;
}

void Move(int x, int y) {
    if (!g_x11.window) return;
    const uint32_t at[] = {uint32_t(x), uint32_t(y)};
    xcb_configure_window(g_x11.conn, g_x11.window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
    xcb_flush(g_x11.conn);
}

void Resize(int width, int height) {
    if (!g_x11.window || width <= 0 || height <= 0) return;
    const uint32_t size[] = {uint32_t(std::min(width, 32767)), uint32_t(std::min(height, 32767))};
    xcb_configure_window(g_x11.conn, g_x11.window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(g_x11.conn);
}

void SetMinimumSize(int width, int height) {
    if (!g_x11.window) return;
    SizeHints(width, height);
    xcb_flush(g_x11.conn);
}

void StopListening() {
    xcb_connection_t* c = g_x11.conn;
    if (!c || !g_x11.window) return;
    const uint32_t none[] = {0};
    xcb_change_window_attributes(c, g_x11.window, XCB_CW_EVENT_MASK, none);
    // Once the server has answered, every event sent here before is queued.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        Reply<xcb_generic_event_t> event(e);
        const uint8_t type = e->response_type & 0x7F;
        if ((type >= XCB_KEY_PRESS && type <= XCB_BUTTON_RELEASE) || type == XCB_CLIENT_MESSAGE) g_x11.held.push_back(*e);
    }
}

void HandOver() {
    xcb_connection_t* c = g_x11.conn;
    if (!c || !g_x11.window || g_x11.watch.thread.joinable()) return;
    const uint32_t none[] = {XCB_BACK_PIXMAP_NONE};
    xcb_change_window_attributes(c, g_x11.window, XCB_CW_BACK_PIXMAP, none);
    xcb_free_pixmap(c, g_x11.background);
    g_x11.background = 0;
    // What came before SDL listened goes to SDL now, in its order.
    for (const xcb_generic_event_t& e : g_x11.held) PassOn(c, g_x11.window, e);
    g_x11.held.clear();
    xcb_flush(c);
    const xcb_atom_t quit = Atom(kQuitWatch);
    const xcb_window_t window = g_x11.window;
    // The thread starts only now, after SDL's start: once a process has a
    // second thread glibc locks every stdio call, and the input method's
    // reading of the compose table, a character at a time, took twice as long.
    // Messages sent to the window with no event mask (the window manager's
    // close request and ping, SDL's own wake-up from another thread) go to
    // the window's maker, this connection. They are passed on to SDL's
    // connection, which listens for the window's structure events, as if
    // they had been sent to it.
    // (A button released after SDL took over, pressed before, also comes
    // here: the press gave this connection the pointer until the release.)
    g_x11.watch.thread = std::thread([c, quit, window] {
        while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
            Reply<xcb_generic_event_t> event(e);
            const uint8_t type = e->response_type & 0x7F;
            if (type == XCB_CLIENT_MESSAGE && reinterpret_cast<const xcb_client_message_event_t*>(e)->type == quit)
                return;
            if (PassOn(c, window, *e)) xcb_flush(c);
        }
    });
}

void Disconnect() {
    xcb_connection_t* c = g_x11.conn;
    if (!c) return;
    if (g_x11.watch.thread.joinable()) {
        // The watch ends on the program's own message, sent to the window and
        // so delivered to its maker: this connection.
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = g_x11.window;
        m.type = Atom(kQuitWatch);
        xcb_send_event(c, 0, g_x11.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
        xcb_flush(c);
        g_x11.watch.thread.join();
    }
    if (g_x11.window) xcb_destroy_window(c, g_x11.window);
    if (g_x11.background) xcb_free_pixmap(c, g_x11.background);
    xcb_flush(c);
    xcb_disconnect(c);
    Disconnected();
}

}  // namespace host_x11
#endif

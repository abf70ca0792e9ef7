// The desktop as tests see it: documents opened are logged, not opened, and
// the measurement system is whatever the test set (imperial by default).
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "host/host_desktop.h"

namespace {
struct HeadlessDesktop {
    bool metric = false;
    HostOpen openResult = HostOpen::Started;
    std::vector<std::string> opened;
};
HeadlessDesktop g_desktop;
}  // namespace

HostOpen HOST_OpenDocument(const char* path) {
    g_desktop.opened.push_back(path ? path : "");
    return g_desktop.openResult;
}

bool HOST_DesktopIsMetric() { return g_desktop.metric; }

void HOST_HeadlessSetMetric(bool metric) { g_desktop.metric = metric; }
void HOST_HeadlessSetOpenResult(HostOpen result) { g_desktop.openResult = result; }
const std::vector<std::string>& HOST_HeadlessOpenedDocuments() { return g_desktop.opened; }

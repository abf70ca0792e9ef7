// Program entry: the command line is ignored.
#include "app/core/start.h"
#include "vrax/support/notify.h"

int main() {
    AppMain(TAG("NORM"), 0, 0);
    APP_NotifyFree();
    return 0;
}

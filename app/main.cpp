// Program entry: the command line is ignored.
#include "vrax/support/notify.h"
#include "app/core/start.h"

int main() {
    AppMain(TAG("NORM"), 0, 0);
    APP_NotifyFree();
    return 0;
}

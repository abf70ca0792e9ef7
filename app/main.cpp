// Program entry: the command line is ignored.
#include "app/core/notify.h"
#include "app/core/start.h"

int main() {
    AppMain(TAG("NORM"), 0, 0);
    APP_NotifyFree();
    return 0;
}

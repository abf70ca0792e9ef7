#include "app/logs/measlog.h"

// Not built yet: the measurement log screen.
void MeasLogOpen() {}

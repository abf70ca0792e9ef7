#include "app/logs/actilog.h"

// Not built yet: the exercise log screen.
void ActiLogOpen() {}
void ActiTotalGoalsOpen() {}

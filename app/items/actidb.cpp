#include "app/items/actidb.h"

// Not built yet: the activity item database editor.
void ActiDbOpen() {}

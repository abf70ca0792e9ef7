// Single running copy of the program, keyed by the program folder.
#pragma once

enum class InstanceCheck { First, Other };

// Takes the program-folder lock; when another copy holds it, that copy is asked
// to raise its window and Other is returned. Without a program folder the
// check is skipped (First).
InstanceCheck GFX_InstanceCheck();
void GFX_InstanceRelease();
// Releases the lock and removes the lock file this copy made (a start that
// could not open its window leaves nothing behind).
void GFX_InstanceAbandon();

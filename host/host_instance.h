// One running copy of the program per program folder.
#pragma once

enum class HostInstance { First, Other, Failed };

// Takes the lock file `lockName` in `folder` (a host path). When another
// running copy holds it, asks that copy to raise its window and returns Other.
// The first copy listens for such requests; HOST_InstancePoll answers them.
HostInstance HOST_InstanceAcquire(const char* folder, const char* lockName);
// Releases the lock and stops listening.
void HOST_InstanceRelease();
// Releases the lock as HOST_InstanceRelease does and removes the lock file
// when this copy made it: a start that could not open its window leaves
// nothing behind.
void HOST_InstanceAbandon();
// True once for each request from a later copy (the event pump raises the window).
bool HOST_InstancePoll();

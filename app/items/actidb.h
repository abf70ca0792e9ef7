// The activity item database editor: the list of activities, new and edited
// activities and deletions.
#pragma once

// Runs the activity item database editor (form aDbs) until the user closes it.
void ActiDbOpen();

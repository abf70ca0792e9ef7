// The exercise log (form aDay): one day's activities with their statistics
// and goals, adding, removing, copying, the quick list and the daily total
// goals.
#pragma once

// Runs the exercise log for App().logDate until the user closes it.
void ActiLogOpen();
// Runs the daily total goals form (aGol) of the exercise log.
void ActiTotalGoalsOpen();

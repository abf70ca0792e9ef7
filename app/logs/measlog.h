// The measurement log (form mDay): one day's body measurements with their
// goals and units, paging, goal mode and the BMI calculator.
#pragma once

// Runs the measurement log for App().logDate until the user closes it.
void MeasLogOpen();

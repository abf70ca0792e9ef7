// The main screen (form Main): status block, tabs, graph popups, date
// navigation, zoom and the week graph; its event handler carries the menu
// commands.
#pragma once
#include <cstdint>

#include "vrax/forms/form.h"
#include "vrax/support/decimal.h"
#include "vrax/support/types.h"

constexpr uint32_t kMainFormId = 21;

// Tabs (the saved mainTab).
constexpr int16_t kTabActi = 0, kTabFood = 1, kTabMeas = 2;

int16_t AppMainFormHandler(Tag formTag, Form* form, intptr_t userData, uint32_t* result, int16_t event,
                           EventArgs args);
// Recounts, rebuilds the popups for the tab and window and gathers the graph
// data; draws the graph when `draw` and at least one day was gathered.
void AppRefreshMain(Form* form, bool draw);
// Opens the log of the selected tab for logDate.
void AppOpenDayLog(Form* form);
// The date label shows "Today", "Yesterday", "Tomorrow" or the short date.
void AppShowDate(Form* form, Tag dateTag, Tag templateTag, uint32_t day);

// Week graph data gathered by the refresh.
struct WeekGraphData {
    uint32_t dates[32];
    Decimal values[32];
    uint8_t noEntry[32];
    Decimal goal;  // absent when its negative flag is set
};

// Gathering, one routine per tab; each returns the number of days filled.
struct FileRec;
// They read the log's whole history (live log and archives) from start to end.
int16_t AppGatherActi(uint32_t start, uint32_t end, Tag actiId, int16_t stat, WeekGraphData* data);
int16_t AppGatherFood(uint32_t start, uint32_t end, int16_t meal, int16_t nutrient, WeekGraphData* data);
int16_t AppGatherMeas(uint32_t start, uint32_t end, int16_t meas, WeekGraphData* data);

// Draws the status labels, zoom buttons and the graph into the hot area grph.
void AppDrawWeekGraph(Form* form, int16_t tab, int16_t days, const WeekGraphData* data);

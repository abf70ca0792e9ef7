// The chart engine: bar, line, scatter, stacked area, stacked bar and pie
// charts drawn from arrays of numbers into a rectangle of a drawing surface.
// Values, ranges and scaling are Decimal arithmetic throughout; ticks step by
// 1, 2 or 5 times a power of ten (days, weeks, months or years on date axes).
#pragma once
#include <cstdint>

#include "vrax/graphics/graphics.h"
#include "vrax/support/decimal.h"
#include "vrax/support/types.h"
#include "vrax/text/text.h"

namespace errc {
constexpr Err chartBadOption = 0xFE01;  // unknown option number, or a 21st series
}

// Chart types.
namespace chttype {
constexpr Tag bar = TAG("BARR");
constexpr Tag pie = TAG("PIEE");
constexpr Tag line = TAG("LINE");
constexpr Tag scatter = TAG("SCAT");
constexpr Tag stackedArea = TAG("STAK");
constexpr Tag stackedBar = TAG("STBR");
}  // namespace chttype

// Flags.
namespace chtflag {
constexpr uint32_t zeroBase = 1;     // line-type charts: Y axis from zero, drop lines
constexpr uint32_t markers = 2;      // a marker at every point
constexpr uint32_t floatBars = 4;    // bar chart: the Y axis may start above zero
constexpr uint32_t average = 8;      // the average line
constexpr uint32_t noLegend = 16;    // line-type charts: no pennants at the right (the plot takes their room)
}  // namespace chtflag

// Options: an option number followed by its value words; the list ends with 0.
namespace chtopt {
// Series: count (i16), pointer to the first element. Odd numbers are X series,
// even numbers Y series.
constexpr int xLong = 1, yLong = 2;        // int32_t
constexpr int xDate = 3, yDate = 4;        // uint32_t seconds since 1904, labelled as dates
constexpr int xShort = 5, yShort = 6;      // int16_t
constexpr int xDecimal = 7, yDecimal = 8;  // Decimal
constexpr int xText = 9, yText = 10;       // const char*: labelled with the text
constexpr int xTime = 11, yTime = 12;      // uint32_t seconds, labelled as a time of day
constexpr int xDay = 13, yDay = 14;        // uint32_t seconds, labelled as the day of the month
constexpr int color = 0x14;                // index (below 20), colour
constexpr int pointColor = 0x15, plotColor = 0x16, labelAreaColor = 0x17, axisColor = 0x18, labelColor = 0x19,
              titleColor = 0x1A, subtitleColor = 0x1B;
constexpr int xFont = 0x1E, yFont = 0x1F, letterFont = 0x20, titleFont = 0x21, subtitleFont = 0x22;
constexpr int title = 0x28, titleRes = 0x29, subtitle = 0x2A, subtitleRes = 0x2B;  // text, or a string resource tag
constexpr int xPrefix = 0x32, yPrefix = 0x33, xSuffix = 0x34, ySuffix = 0x35;
constexpr int callback = 0x3C, context = 0x3D;
constexpr int minX = 0x46, minY = 0x47, maxX = 0x48, maxY = 0x49;  // whole numbers; the data can only widen them
constexpr int outMinX = 0x50, outMinY = 0x51, outRangeX = 0x52, outRangeY = 0x53;  // Decimal*
constexpr int outPlot = 0x54;                                                     // Rect*
constexpr int ignored1 = 0x64, ignored2 = 0x65;  // one and two value words, skipped
}  // namespace chtopt

// Callback events.
namespace chtevent {
constexpr int16_t baseLine = 10, zeroLineY = 11, xTick = 12, yAxis = 13, zeroLineX = 14, yTick = 15, average = 16;
constexpr int16_t point = 20, segment = 21, dropLine = 22, barTopLine = 23;
constexpr int16_t marker = 30, stackOutline = 31, legendOutline = 32;
constexpr int16_t stackPattern = 40, legendPattern = 41;
constexpr int16_t bar = 50;
constexpr int16_t letter = 60, xLabel = 61;
}  // namespace chtevent

// The element callback. values holds the event's own words: usually x1, y1,
// x2, y2 and a colour; x, y, width, height and a colour for rectangles (bars,
// markers); for patterns x, y, width, height, foreground, background and the
// 8-byte pattern; for texts (events 60, 61) the text, then x and y as the
// engine hands them to TXT_DrawTextList, then that call's tag list (font,
// colours, alignment flags). series and point are -1 for events of no point;
// the X labels of line-type charts (event 61) come with series -1 and the
// tick's index as the point.
// The plot passed is the final plot rectangle (as reported by outPlot).
// Returns non-zero when it has drawn the element itself.
using ChartCallback = int32_t (*)(Surface* surface, const Rect* chart, void* context, const Rect* plot, int16_t event,
                                  int16_t series, int16_t point, Surface* target, intptr_t reserved,
                                  const intptr_t* values);

// Draws a chart; rect null means the surface's bounds. Returns 0, or
// errc::chartBadOption (nothing drawn). An unknown chart type, no Y series,
// or no X series for a line-type chart draws nothing.
Err CHT_DrawList(Surface* surface, const Rect* rect, Tag type, uint32_t flags, const intptr_t* options);

template <class... A>
Err CHT_Draw(Surface* surface, const Rect* rect, Tag type, uint32_t flags, A... options) {
    const intptr_t list[] = {vrax_detail::TagValue(options)..., 0};
    return CHT_DrawList(surface, rect, type, flags, list);
}

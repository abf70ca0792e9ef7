// Pieces of the chart engine that tests reach directly: the tick step and the
// label texts.
#pragma once
#include <cstdint>

#include "vrax/support/decimal.h"

namespace chart_detail {

// Element types (how the elements of a series are read and labelled).
namespace elem {
constexpr int16_t int32 = 1, date = 2, int16 = 3, int8 = 4, decimal = 5, text = 6, timeOfDay = 7, dayOfMonth = 8,
                  dateNoYear = 9;
}

constexpr int kMaxLabel = 50;

// The tick step of an axis of that range (minutes on time axes).
Decimal TickStep(const Decimal& range, int16_t elemType, bool xAxis);

// The label of a value on an axis of the element type, with `decimals`
// fractional digits for numbers; type 6 takes texts[index] for whole values
// within the array. out holds kMaxLabel + 1 bytes. Returns the length.
int16_t LabelText(char* out, const Decimal& value, int16_t elemType, int16_t decimals, const char* prefix,
                  const char* suffix, const char* const* texts, int16_t textCount);

}  // namespace chart_detail

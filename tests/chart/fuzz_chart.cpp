// Charts of arbitrary numbers: every chart type, element type and flag over
// the bytes given, drawn on an off-screen surface.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vrax/chart/chart.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/memory.h"
#include "vrax/support/tick.h"
#include "vrax/text/text.h"

namespace {

// Each input becomes one CHT_DrawList call: its first eight bytes choose the chart type, flags,
// axis options, series count, callback answers and rectangle, and the rest is the element data.
// The surface is made on the first run and shared by later ones, so charts are drawn over each
// other. The option list holds bare pointers into local vectors, which therefore have to live
// until the call returns.
Surface* Start() {
    MEM_Start();
    TICK_Start();
    GFX_WindowStart();
    GFX_GraphicsStart();
    Surface* s = nullptr;
    GFX_SurfaceCreate(&s, 240, 180, 32, 256, false, 0);
    return s;
}

// The context is a small number and not an address: bit event % 8 of it is the answer, so 5 gives
// 1 for events 0 and 2.
int32_t Handled(Surface*, const Rect*, void* context, const Rect*, int16_t event, int16_t, int16_t, Surface*,
                intptr_t, const intptr_t*) {
    return (reinterpret_cast<intptr_t>(context) >> (event % 8)) & 1;
}

const char* const kLabels[8] = {"a", "", "Tuesday", nullptr, "x", "12345678901234567890", "%s", "-"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Surface* surface = Start();
    if (!surface || size < 8) return 0;
    static constexpr Tag kTypes[6] = {chttype::bar,         chttype::line,       chttype::scatter,
                                      chttype::stackedArea, chttype::stackedBar, chttype::pie};
    const Tag type = kTypes[data[0] % 6];
    const uint32_t flags = data[1] & 15;
    // X options are the odd numbers 1 to 13 and Y options the even ones 2 to 14.
    const int xOption = 1 + 2 * (data[2] % 7), yOption = 2 + 2 * (data[3] % 7);
    const int series = 1 + data[4] % 4;
    const intptr_t handled = data[5];
    // The first two fields run from -128 to 127, so the rectangle can begin outside the surface.
    const Rect rect{int16_t(int8_t(data[6])), int16_t(int8_t(data[7])), int16_t(240 - data[6] % 64),
                    int16_t(180 - data[7] % 64)};
    data += 8;
    size -= 8;
    // Element bytes (8 per element covers every type); text series point into the label table.
    const size_t count = size / 8;
    // The spare element keeps data() a real address when no element bytes are left.
    std::vector<uint64_t> raw(count + 1);
    if (count) std::memcpy(raw.data(), data, count * 8);
    std::vector<const char*> texts(count + 1);
    for (size_t i = 0; i < count; ++i) texts[i] = kLabels[raw[i] % 8];
    // Options 9 and 10 take arrays of text pointers, where raw bytes would be followed as
    // addresses.
    auto pointer = [&](int option) -> intptr_t {
        return option == 9 || option == 10 ? reinterpret_cast<intptr_t>(texts.data())
                                           : reinterpret_cast<intptr_t>(raw.data());
    };
    std::vector<intptr_t> options;
    options.insert(options.end(), {xOption, intptr_t(count), pointer(xOption)});
    for (int i = 0; i < series; ++i) {
        // Each series is one element shorter than the last, down to none: a count of 2 gives 2, 1,
        // 0, 0.
        intptr_t n = intptr_t(count) - i;
        options.insert(options.end(), {yOption, n < 0 ? 0 : n, pointer(yOption)});
    }
    Decimal out[4];
    Rect plot;
    options.insert(options.end(), {chtopt::callback, reinterpret_cast<intptr_t>(&Handled), chtopt::context, handled,
                                   chtopt::outMinX, reinterpret_cast<intptr_t>(&out[0]), chtopt::outMinY,
                                   reinterpret_cast<intptr_t>(&out[1]), chtopt::outRangeX,
                                   reinterpret_cast<intptr_t>(&out[2]), chtopt::outRangeY,
                                   reinterpret_cast<intptr_t>(&out[3]), chtopt::outPlot,
                                   reinterpret_cast<intptr_t>(&plot), chtopt::title, reinterpret_cast<intptr_t>("T"),
                                   0});
    CHT_DrawList(surface, &rect, type, flags, options.data());
    return 0;
}

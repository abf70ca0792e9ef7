// Fuzzes the key-map text readers: lookups, translation and merging must never
// read outside the text, whatever it holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vrax/input/keymap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fuzzer's buffer is exactly the text: any read past it is caught.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const Tag tags[] = {TAG("Main"), TAG("fDay"), 0xFFFFFFFF};
    for (Tag t : tags) {
        uint32_t out = 0;
        for (uint32_t vk : {0x26u, 0x28u, 0x41u, 0x0Du, 0u, 0x300u})
            INP_Translate(text, t, vk, size ? data[0] : 0, 2, 0, &out);
        INP_Translate(text, t, TAG("PUP "), 0, 1, 0, &out);
        INP_Translate(text, t, 'q', 'q', 0, 0, &out);
        Tag r = 0;
        INP_MapFindName(text, t, TAG("PDWN"), &r);
        INP_MapFindChar(text, t, size ? data[size - 1] : 0, &r);
    }
    size_t half = size / 2;
    std::string merged = INP_MapMerge(text.substr(0, half), text.substr(half));
    uint32_t out = 0;
    INP_Translate(merged, TAG("Main"), 0x26, 0, 2, 0, &out);
    return 0;
}

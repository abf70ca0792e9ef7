// Builds Windows BMP file bytes for tests.
#pragma once
#include <cstdint>
#include <vector>

inline void PutLe(std::vector<uint8_t>& v, uint32_t x, int bytes) {
    for (int i = 0; i < bytes; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// A BMP with the given header fields, colour table and pixel data (stored rows as given).
inline std::vector<uint8_t> BuildBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                                     const std::vector<uint32_t>& table, const std::vector<uint8_t>& pixels,
                                     const std::vector<uint32_t>& masks = {}) {
    std::vector<uint8_t> b = {'B', 'M'};
    uint32_t offset = 14 + 40 + uint32_t(masks.size() * 4) + uint32_t(table.size() * 4);
    PutLe(b, offset + uint32_t(pixels.size()), 4);
    PutLe(b, 0, 4);
    PutLe(b, offset, 4);
    PutLe(b, 40, 4);
    PutLe(b, uint32_t(width), 4);
    PutLe(b, uint32_t(height), 4);
    PutLe(b, 1, 2);
    PutLe(b, bits, 2);
    PutLe(b, compression, 4);
    PutLe(b, uint32_t(pixels.size()), 4);
    PutLe(b, 2835, 4);
    PutLe(b, 2835, 4);
    PutLe(b, uint32_t(table.size()), 4);
    PutLe(b, 0, 4);
    for (uint32_t m : masks) PutLe(b, m, 4);
    for (uint32_t c : table) PutLe(b, c, 4);  // 0x00RRGGBB stored as B, G, R, 0
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// Builds BMAP resource bytes for tests: a tagged chunk with Bwid, Bhei and one
// BENT per entry, each with a version-1 bitmap header and packed rows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Either width times height values or none; an empty list stands for all zeros.
struct TestEntry {
    int width, height, depth;
    std::vector<uint32_t> pixels;  // row-major pixel values
};

inline void PutBe32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}
// Copies exactly four characters without the closing zero, so a shorter string would be read past
// its end.
inline void PutTag(std::vector<uint8_t>& v, const char* t) { v.insert(v.end(), t, t + 4); }
// Writes eight bytes: the tag, the marker "#_" and the number with its high byte first, so 64 ends
// in 0, 64.
inline void PutNumber(std::vector<uint8_t>& v, const char* t, uint16_t n) {
    PutTag(v, t);
    v.push_back('#');
    v.push_back('_');
    v.push_back(uint8_t(n >> 8));
    v.push_back(uint8_t(n));
}
// The length counts the payload only, not the tag and length before it, and no padding is added.
inline void PutChunk(std::vector<uint8_t>& v, const char* t, const std::vector<uint8_t>& payload) {
    PutTag(v, t);
    PutBe32(v, uint32_t(payload.size()));
    v.insert(v.end(), payload.begin(), payload.end());
}

inline std::vector<uint8_t> EntryRows(const TestEntry& e) {
    // Rows are rounded up to whole 16-bit units: 8 pixels of 2 bits take 2 bytes, and 4 pixels of
    // 1 bit also take 2.
    int rowBytes = (e.depth * e.width + 15) / 16 * 2;
    std::vector<uint8_t> rows(size_t(rowBytes) * size_t(e.height), 0);
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) {
            uint32_t v = e.pixels.empty() ? 0 : e.pixels[size_t(y) * e.width + x];
            uint8_t* row = rows.data() + size_t(y) * rowBytes;
            if (e.depth == 16) {
                row[x * 2] = uint8_t(v >> 8);
                row[x * 2 + 1] = uint8_t(v);
            } else if (e.depth == 8) {
                row[x] = uint8_t(v);
            } else if (e.depth == 1 || e.depth == 2 || e.depth == 4) {
                int bit = x * e.depth;
                // The leftmost pixel goes into the highest bits: at depth 1, x = 1 sets 0x40. A
                // value must fit its depth, since extra bits would be ORed into the neighbour on
                // the left.
                row[bit / 8] |= uint8_t(v << (8 - e.depth - bit % 8));
            }
        }
    // Another depth, such as 3, gets rows of the right size but all zeros.
    return rows;
}

inline std::vector<uint8_t> BuildBmap(int bwid, int bhei, const std::vector<TestEntry>& entries,
                                      bool truncateData = false) {
    std::vector<uint8_t> content;
    PutNumber(content, "Iden", 1);
    PutNumber(content, "Bwid", uint16_t(bwid));
    PutNumber(content, "Bhei", uint16_t(bhei));
    for (const TestEntry& e : entries) {
        std::vector<uint8_t> ent;
        PutNumber(ent, "Ewid", uint16_t(e.width));
        PutNumber(ent, "Ehei", uint16_t(e.height));
        PutNumber(ent, "Edep", uint16_t(e.depth));
        // Must stay the same formula as in EntryRows, or the header would give a row length that
        // the pixels do not have.
        int rowBytes = (e.depth * e.width + 15) / 16 * 2;
        // A 16-byte header, with the 16-bit sizes high byte first.
        std::vector<uint8_t> dat = {uint8_t(e.width >> 8), uint8_t(e.width), uint8_t(e.height >> 8), uint8_t(e.height),
                                    uint8_t(rowBytes >> 8), uint8_t(rowBytes), uint8_t(e.depth == 8 ? 0x20 : 0), 0,
                                    uint8_t(e.depth), 1, 0, 0, 0, 0, 0, 0};
        std::vector<uint8_t> rows = EntryRows(e);
        // Cut after the header is written, so that still promises all rows: 8x8 at depth 8 keeps
        // 32 of 64 bytes.
        if (truncateData) rows.resize(rows.size() / 2);
        dat.insert(dat.end(), rows.begin(), rows.end());
        while (dat.size() % 4) dat.push_back(0);
        // Chunks are built from the inside out, because each length needs the finished payload.
        PutChunk(ent, "Edat", dat);
        PutChunk(content, "BENT", ent);
    }
    std::vector<uint8_t> out;
    PutChunk(out, "BMAP", content);
    return out;
}

// An entry of one value everywhere.
inline TestEntry Solid(int w, int h, int depth, uint32_t value) {
    return TestEntry{w, h, depth, std::vector<uint32_t>(size_t(w) * h, value)};
}

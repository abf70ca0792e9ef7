// An item database held in memory while an import builds it, and its durable
// commit: the whole file is written once under a temporary name, flushed to
// the disk and renamed over the database, so an interrupted import leaves the
// previous file whole.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "vrax/support/types.h"

struct ItemImageRecord {
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 4> entry{};   // attribute byte and unique id of the record list entry
};

struct ItemImage {
    std::vector<uint8_t> header;        // the 78 header bytes (count and info offsets are rewritten)
    std::vector<uint8_t> infoBlocks;    // bytes between the record list and the first record
    uint32_t listEnd = 78;              // where the record list ended in the file read
    std::vector<ItemImageRecord> records;
};

// A new database as the engine creates it: the file name without ".PDB" in
// the header, the backup attribute, type and creator `Brsq`, no records.
void ItemImageNew(const char* fileName, Tag type, ItemImage* image);
// Reads a database of the program folder whole; false when it cannot be
// opened or is not a record database. The header's type and creator become
// `type` and `Brsq`.
bool ItemImageLoad(const char* fileName, Tag type, ItemImage* image);
// Binary search by id code (the first four bytes, compared as signed 32-bit
// numbers, as DietFindIdIndex does): true and the index when found, false and
// the insertion index when absent.
bool ItemImageFind(const ItemImage& image, Tag id, int32_t* index);
// The whole file image.
std::vector<uint8_t> ItemImageBytes(const ItemImage& image);
// Writes the image to "<name> (importing)", flushes it and renames it over
// the database. 0, or the file layer's error (the database is then untouched).
Err ItemImageCommit(const ItemImage& image, const char* fileName);
// The temporary name used by the commit (long enough that the item database
// lists pass it over should a crash leave it behind).
void ItemImageTempName(const char* fileName, char* out /* 32 bytes */);

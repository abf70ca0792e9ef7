// An item database held in memory while an import builds it, and its durable
// commit: the whole file is written once under a temporary name, flushed to
// the disk and renamed over the database, so an interrupted import leaves the
// previous file whole.
#pragma once
#include <array>
#include <cstdint>
#include <unordered_map>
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
    // Records in the order they were read or added; the file gets them sorted
    // by id code (the first four bytes, as signed 32-bit numbers, as
    // DietFindIdIndex compares them), records of one code in that order.
    std::vector<ItemImageRecord> records;
    std::unordered_map<Tag, size_t> byCode;   // the first record of each code
};

// A new database as the engine creates it: the file name without ".PDB" in
// the header, the backup attribute, type and creator `Brsq`, no records.
void ItemImageNew(const char* fileName, Tag type, ItemImage* image);
// Reads a database of the program folder whole; false when it cannot be
// opened or is not a record database. The header's type and creator become
// `type` and `Brsq`.
bool ItemImageLoad(const char* fileName, Tag type, ItemImage* image);
// The record holding a code: its index in `records`, or -1.
int32_t ItemImageFind(const ItemImage& image, Tag id);
// Adds a record (its first four bytes are its code).
void ItemImageAdd(ItemImage* image, std::vector<uint8_t> bytes);
// The records of an open database file read whole: false when the file is
// not a record database or its record list does not describe its bytes.
bool ItemImageRead(struct FileRec* file, Tag type, ItemImage* image);
// The whole file image.
std::vector<uint8_t> ItemImageBytes(const ItemImage& image);
// Writes the image to "<name> (importing)", flushes it and renames it over
// the database. 0, or the file layer's error (the database is then untouched).
Err ItemImageCommit(const ItemImage& image, const char* fileName);
// The temporary name used by the commit (long enough that the item database
// lists pass it over should a crash leave it behind).
void ItemImageTempName(const char* fileName, char* out /* 32 bytes */);

/*
 * Turns a record database file into records in memory, finds and appends records by code, and
 * writes the result back as one file. An image starts from ItemImageNew or ItemImageLoad,
 * ItemImageAdd extends it, and ItemImageCommit serialises it through ItemImageBytes and renames
 * the result over the old file. The code index holds positions in the record vector, so both are
 * cleared together and records are only appended here. Sorting waits until serialising, which
 * orders a list of positions and leaves the image unchanged.
 */
#include "app/interchange/itemimage.h"

#include <algorithm>
#include <cstring>

#include "app/records/codec.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "vrax/files/fileio.h"
#include "vrax/pdb/pdb.h"

namespace {

constexpr size_t kHeader = DB_HeaderSize;   // 78
constexpr size_t kEntry = 8;
constexpr int32_t kMaxRecords = 0x7FFF;

// Codes compare as signed numbers, so 0xFFFFFFFF counts as -1 and sorts before 1. A record too
// short to hold a code sorts as 0.
int32_t KeyOf(const ItemImageRecord& r) {
    if (r.bytes.size() < 4) return 0;
    return int32_t(DietGet32(r.bytes.data()));
}

}  // namespace

void ItemImageNew(const char* fileName, Tag type, ItemImage* image) {
    image->header.assign(kHeader, 0);
    size_t len = std::strlen(fileName);
    // OR with 0x20 folds ASCII capitals, so "Foods.PDB" and "Foods.pdb" both store "Foods". The
    // length test keeps a name that is nothing but the extension.
    if (len > 4 && fileName[len - 4] == '.' && (fileName[len - 3] | 0x20) == 'p' &&
        (fileName[len - 2] | 0x20) == 'd' && (fileName[len - 1] | 0x20) == 'b')
        len -= 4;
    // The header was zero filled and at most FIO_NameSize - 1 bytes are copied, so the stored name
    // stays terminated.
    std::memcpy(image->header.data(), fileName, std::min<size_t>(len, FIO_NameSize - 1));
    DietPut16(&image->header[32], 0x0008);   // backup
    DietPut32(&image->header[36], DB_NewDate);
    DietPut32(&image->header[40], DB_NewDate);
    DietPut32(&image->header[44], DB_NewDate);
    DietPut32(&image->header[48], 1);
    DietPut32(&image->header[60], type);
    DietPut32(&image->header[64], DB_CreatorApp);
    image->infoBlocks.assign(2, 0);   // the two filler bytes after the record list
    image->listEnd = uint32_t(kHeader);
    image->records.clear();
    image->byCode.clear();
}

// A false return can leave the image partly filled, because records are added while the list is
// still being checked.
bool ItemImageRead(FileRec* f, Tag type, ItemImage* image) {
    image->records.clear();
    image->byCode.clear();
    int32_t size = FIO_Size(f);
    if (size < int32_t(kHeader) || DB_FileKind(f) != DB_KindPalm || DB_CheckList(f) != 0) return false;
    std::vector<uint8_t> file(size_t(size), 0);
    FIO_Seek(f, 0, 0);
    if (FIO_Read(f, file.data(), size) != size) return false;
    if (DietGet16(&file[32]) & 0x0001) return false;   // a resource database
    if (DietGet32(&file[72]) != 0) return false;        // a chained record list
    size_t n = DietGet16(&file[76]);
    size_t listEnd = kHeader + kEntry * n;
    if (listEnd > file.size()) return false;
    image->header.assign(file.begin(), file.begin() + kHeader);
    DietPut32(&image->header[60], type);
    DietPut32(&image->header[64], DB_CreatorApp);
    image->records.reserve(n);
    // Without records, everything after the list counts as info blocks; otherwise they end where
    // the first record begins.
    size_t firstData = n ? size_t(DietGet32(&file[kHeader])) : file.size();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = &file[kHeader + kEntry * i];
        size_t offset = DietGet32(e);
        // The list stores no lengths: a record ends where the next one begins, and the last ends
        // with the file. Equal offsets give an empty record; offsets that run backwards or point
        // into the list are rejected.
        size_t next = i + 1 < n ? DietGet32(e + kEntry) : file.size();
        if (offset < listEnd || next < offset || next > file.size()) return false;
        ItemImageRecord r;
        r.bytes.assign(file.begin() + long(offset), file.begin() + long(next));
        std::memcpy(r.entry.data(), e + 4, 4);
        // emplace leaves an existing entry alone, so lookups answer the first record of a
        // duplicated code. It must run before push_back, while size() is still the new record's
        // index.
        if (r.bytes.size() >= 4) image->byCode.emplace(Tag(DietGet32(r.bytes.data())), image->records.size());
        image->records.push_back(std::move(r));
    }
    image->listEnd = uint32_t(listEnd);
    image->infoBlocks.assign(file.begin() + long(listEnd), file.begin() + long(std::max(firstData, listEnd)));
    return true;
}

bool ItemImageLoad(const char* fileName, Tag type, ItemImage* image) {
    DietDb db(fileName, kDietModeRead);
    if (!db) return false;
    if (FIO_Size(db.get()) == 0) {
        ItemImageNew(fileName, type, image);
        return true;
    }
    return ItemImageRead(db.get(), type, image);
}

int32_t ItemImageFind(const ItemImage& image, Tag id) {
    auto it = image.byCode.find(id);
    return it == image.byCode.end() ? -1 : int32_t(it->second);
}

void ItemImageAdd(ItemImage* image, std::vector<uint8_t> bytes) {
    ItemImageRecord r;
    r.bytes = std::move(bytes);
    if (r.bytes.size() >= 4) image->byCode.emplace(Tag(DietGet32(r.bytes.data())), image->records.size());
    image->records.push_back(std::move(r));
}

std::vector<uint8_t> ItemImageBytes(const ItemImage& image) {
    size_t n = std::min<size_t>(image.records.size(), kMaxRecords);
    std::vector<size_t> order(image.records.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Equal codes keep their order in the vector, so the record ItemImageFind answers also comes
    // first among its duplicates in the file.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return KeyOf(image.records[a]) < KeyOf(image.records[b]); });
    size_t listEnd = kHeader + kEntry * n;
    size_t total = listEnd + image.infoBlocks.size();
    for (size_t i = 0; i < n; ++i) total += image.records[order[i]].bytes.size();
    std::vector<uint8_t> out;
    out.reserve(total);
    out.insert(out.end(), image.header.begin(), image.header.end());
    out.resize(kHeader, 0);
    DietPut16(&out[76], uint16_t(n));
    DietPut32(&out[72], 0);   // no further record list
    // Application and sort information blocks move with the end of the list.
    for (size_t field : {size_t(52), size_t(56)}) {
        // Example: a list that ended at 158 (10 records) with a block at 160 gives a distance of
        // 2; written with 12 records the list ends at 174 and the block moves to 176. Zero means
        // no block and stays zero.
        uint32_t at = DietGet32(&out[field]);
        if (at == 0) continue;
        // The block keeps its distance from the end of the list.
        DietPut32(&out[field], uint32_t(listEnd) + (at - std::min(at, image.listEnd)));
    }
    // With two records and two filler bytes the list ends at 94, so the first record starts at 96;
    // if it is 10 bytes long, the second starts at 106.
    uint32_t offset = uint32_t(listEnd + image.infoBlocks.size());
    for (size_t i = 0; i < n; ++i) {
        uint8_t e[kEntry];
        DietPut32(e, offset);
        std::memcpy(e + 4, image.records[order[i]].entry.data(), 4);
        out.insert(out.end(), e, e + kEntry);
        offset += uint32_t(image.records[order[i]].bytes.size());
    }
    out.insert(out.end(), image.infoBlocks.begin(), image.infoBlocks.end());
    for (size_t i = 0; i < n; ++i)
        out.insert(out.end(), image.records[order[i]].bytes.begin(), image.records[order[i]].bytes.end());
    return out;
}

void ItemImageTempName(const char* fileName, char* out) {
    char name[FIO_NameSize * 2];
    size_t len = std::min<size_t>(std::strlen(fileName), FIO_NameSize - 1);
    std::memcpy(name, fileName, len);
    std::memcpy(name + len, kImportingSuffix, std::strlen(kImportingSuffix) + 1);
    std::memcpy(out, name, FIO_NameSize - 1);
    out[FIO_NameSize - 1] = 0;
}

Err ItemImageCommit(const ItemImage& image, const char* fileName) {
    char temp[FIO_NameSize];
    ItemImageTempName(fileName, temp);
    std::vector<uint8_t> bytes = ItemImageBytes(image);
    FIO_Delete(kDietVolume, kDietFolder, temp);   // left by an earlier, interrupted import
    FileRec* f = nullptr;
    // The database itself is not touched before the rename below. The first error skips the
    // remaining steps, but the file is still closed, and the temporary file is then deleted.
    if (Err e = FIO_Open(&f, kDietVolume, kDietFolder, temp, FIO_ModeWrite)) return e;
    Err e = 0;
    if (FIO_Write(f, bytes.data(), int32_t(bytes.size())) != int32_t(bytes.size())) e = fioerr::shortWrite;
    if (!e) e = FIO_Flush(f);
    FIO_Close(&f);
    if (!e) e = FIO_Rename(kDietVolume, kDietFolder, temp, fileName);
    if (e) FIO_Delete(kDietVolume, kDietFolder, temp);
    return e;
}

/*
 * Splits a file or a string in memory into lines, counting them as it goes. Both sources share one
 * window, pos_ to end_, which next() consumes and fill() reloads from the file; for a string,
 * rewind() sets the window to the whole text.
 */
#include "app/interchange/linereader.h"

#include <cstring>

#include "vrax/files/fileio.h"

namespace {
constexpr size_t kChunk = 64 * 1024;
}

XchLineReader::XchLineReader(FileRec* file) : file_(file), buffer_(kChunk) {}

XchLineReader::XchLineReader(std::string text) : text_(std::move(text)) {}

bool XchLineReader::rewind() {
    line_ = 0;
    pos_ = 0;
    eof_ = false;
    failed_ = false;
    if (!file_) {
        end_ = text_.size();
        return true;
    }
    end_ = 0;
    FIO_Seek(file_, 0, 0);   // answers the old position
    return FIO_Tell(file_) == 0;
}

// Overwrites the buffer, so next() calls it only once the window is used up. Both a read error and
// the end of the file set eof_, which stops further reads until rewind(); failed_ tells them
// apart.
bool XchLineReader::fill() {
    if (!file_ || eof_) return false;
    int32_t got = FIO_Read(file_, buffer_.data(), int32_t(buffer_.size()));
    if (got < 0) failed_ = true;
    if (got <= 0) {
        eof_ = true;
        return false;
    }
    pos_ = 0;
    end_ = size_t(got);
    return true;
}

bool XchLineReader::next(std::string* line) {
    line->clear();
    bool any = false, cut = false, ended = false;
    for (;;) {
        if (pos_ >= end_ && !fill()) break;
        const char* data = file_ ? buffer_.data() : text_.data();
        any = true;
        const char* from = data + pos_;
        size_t avail = end_ - pos_;
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', avail));
        size_t take = lf ? size_t(lf - from) : avail;
        pos_ += take + (lf ? 1 : 0);
        // A NUL ends the line's text; the rest up to the line feed is skipped.
        if (!ended) {
            size_t keep = take;
            if (const void* nul = std::memchr(from, 0, take)) {
                keep = size_t(static_cast<const char*>(nul) - from);
                ended = true;
            }
            size_t room = kMaxLine - line->size();
            if (keep > room) {
                keep = room;
                cut = true;
            }
            line->append(from, keep);
        }
        if (lf) break;
    }
    // An empty line still counts as a line, since its line feed set any; a final line feed adds no
    // extra one.
    if (!any) return false;
    ++line_;
    // In a cut line the last kept character is text from the middle, so a carriage return there is
    // not a line ending.
    if (!cut && !line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

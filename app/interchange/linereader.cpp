#include "app/interchange/linereader.h"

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
    return FIO_Seek(file_, 0, 0) == 0;
}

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
    const char* data = file_ ? buffer_.data() : text_.data();
    bool any = false, cut = false, nul = false;
    for (;;) {
        if (pos_ >= end_) {
            if (!fill()) break;
            data = buffer_.data();
        }
        any = true;
        char c = data[pos_++];
        if (c == '\n') {
            ++line_;
            if (!line->empty() && line->back() == '\r' && !cut) line->pop_back();
            return true;
        }
        if (c == 0) nul = true;
        if (nul) continue;
        if (line->size() < kMaxLine)
            line->push_back(c);
        else
            cut = true;
    }
    if (!any) return false;
    ++line_;   // the last line, without a line feed
    if (!line->empty() && line->back() == '\r' && !cut) line->pop_back();
    return true;
}

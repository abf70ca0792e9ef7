// Lines of an import file: a line ends at a line feed, a carriage return
// before it is dropped, a NUL ends its text and a line longer than 300
// characters is cut (the rest up to the line feed is skipped).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FileRec;

class XchLineReader {
public:
    static constexpr size_t kMaxLine = 300;

    // Reads an open file from its start; the file stays the caller's.
    explicit XchLineReader(FileRec* file);
    // Reads a text held in memory (tests, the fuzz target).
    explicit XchLineReader(std::string text);

    // Back to the first line. False when the file cannot be read again.
    bool rewind();
    // The next line (without its end); false at the end of the input.
    bool next(std::string* line);
    // Lines delivered since the last rewind.
    int32_t lineNumber() const { return line_; }
    // True when a read of the file failed (not merely ended).
    bool failed() const { return failed_; }

private:
    bool fill();

    FileRec* file_ = nullptr;
    std::string text_;
    std::vector<char> buffer_;
    size_t pos_ = 0, end_ = 0;
    bool eof_ = false;
    bool failed_ = false;
    int32_t line_ = 0;
};

// The one reader of every text file the game reads: buffered, item by item.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class TextReader {
public:
    // gamePath uses backslashes as the game stores it.
    // With mostBytes above 0 a larger file is not opened (problem() says so).
    explicit TextReader(const std::string& gamePath, int64_t mostBytes = 0);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // Why the file is not open: "missing or unreadable" or "not a regular file".
    const std::string& problem() const { return problem_; }
    // True at the end of the file only: blank lines before it are not the
    // end, so a file ending in blank lines yields one more, empty, item.
    bool atEnd();
    // True once only blanks and line ends remain: no item is left to read.
    bool noItemsLeft();

    // Text mode: an item of at most 4096 characters, blanks inside kept.
    // The view stays valid until the next read or atEnd (it may point into
    // the buffer).
    std::string_view readText();
    // Number mode: a blank after the first character also ends the item.
    int32_t readInt();
    int8_t readByte();
    float readSingle();
    double readDouble();

private:
    int peekChar();
    int getChar();
    bool fill();
    void skipBlanks();
    void consumeEnd();
    std::string_view readItem(bool numberMode, size_t maxLength);

    FILE* file_ = nullptr;
    char buffer_[1 << 16];
    size_t pos_ = 0;
    size_t len_ = 0;
    std::string item_;
    std::string problem_;
};

// Conversions shared by the readers, exposed for the loaders' own pieces.
int32_t parseIntPrefix(std::string_view text);
double parseDecimalPrefix(std::string_view text);  // leading blanks skipped; nothing readable gives 0

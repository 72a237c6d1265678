#include "app/textio.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "app/paths.h"

namespace {
constexpr size_t kTextMax = 4096;
constexpr size_t kIntMax = 11;
constexpr size_t kRealMax = 22;

bool isBlank(int c) { return c == ' ' || c == '\t'; }
bool isLineEnd(int c) { return c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What ends an item: a comma or a line end, and in number mode a blank too.
struct ItemEnds {
    bool text[256] = {};
    bool number[256] = {};
    constexpr ItemEnds() {
        for (unsigned char c : {',', '\n', '\r'}) text[c] = number[c] = true;
        number[static_cast<unsigned char>(' ')] = number[static_cast<unsigned char>('\t')] = true;
    }
};
constexpr ItemEnds kItemEnds;
inline bool endsItem(char c, bool numberMode) {
    const unsigned char u = static_cast<unsigned char>(c);
    return numberMode ? kItemEnds.number[u] : kItemEnds.text[u];
}
}  // namespace

TextReader::TextReader(const std::string& gamePath, int64_t mostBytes) {
    file_ = openGameFileForReading(gamePath, &problem_, mostBytes);
    item_.reserve(kTextMax);
}

TextReader::~TextReader() {
    if (file_) std::fclose(file_);
}

bool TextReader::fill() {
    if (!file_) return false;
    len_ = std::fread(buffer_, 1, sizeof buffer_, file_);
    pos_ = 0;
    return len_ > 0;
}

int TextReader::peekChar() {
    if (pos_ >= len_ && !fill()) return EOF;
    return static_cast<unsigned char>(buffer_[pos_]);
}

int TextReader::getChar() {
    if (pos_ >= len_ && !fill()) return EOF;
    return static_cast<unsigned char>(buffer_[pos_++]);
}

void TextReader::skipBlanks() {
    for (;;) {
        int c = peekChar();
        if (c == EOF || (!isBlank(c) && !isLineEnd(c))) return;
        ++pos_;
    }
}

// The end test of loaders that read to the end of a file: only the file's
// last byte ends it, so trailing blank lines still yield one empty item.
bool TextReader::atEnd() { return peekChar() == EOF; }

bool TextReader::noItemsLeft() {
    skipBlanks();
    return peekChar() == EOF;
}

// Consumes what ended an item: a comma, a blank (number mode) or a line end,
// CR LF counting as one.
void TextReader::consumeEnd() {
    if (getChar() == '\r' && peekChar() == '\n') ++pos_;
}

std::string_view TextReader::readItem(bool numberMode, size_t maxLength) {
    item_.clear();
    skipBlanks();
    if (peekChar() == EOF) return {};

    if (peekChar() == '"') {
        ++pos_;
        for (;;) {
            int c = peekChar();
            if (c == EOF) break;
            if (c == '"') {
                ++pos_;
                break;
            }
            if (isLineEnd(c)) {  // an unclosed quote stops at its line end
                consumeEnd();
                return item_;
            }
            // Cut: the rest, closing quote and all, is read as the next item.
            if (item_.size() >= maxLength) return item_;
            item_.push_back(static_cast<char>(c));
            ++pos_;
        }
        while (isBlank(peekChar())) ++pos_;
        int c = peekChar();
        if (c == ',' || isLineEnd(c)) consumeEnd();
        return item_;
    }

    // Common case: the whole item and what ends it sit in the buffer, so hand
    // out a view of it without copying. An item of exactly maxLength
    // characters is not overlong: the comma or line end after it is its end.
    {
        const size_t start = pos_;
        size_t i = start;
        while (i < len_ && i - start < maxLength && !endsItem(buffer_[i], numberMode)) ++i;
        if (i < len_) {
            std::string_view view(buffer_ + start, i - start);
            if (!endsItem(buffer_[i], numberMode)) {  // cut: the rest is the next item
                pos_ = i;
                return view;
            }
            pos_ = i + 1;
            if (buffer_[i] != '\r') return view;
            if (pos_ < len_) {
                if (buffer_[pos_] == '\n') ++pos_;
                return view;
            }
            // The LF that may follow needs a refill, which would overwrite the view.
            item_.assign(view.data(), view.size());
            if (peekChar() == '\n') ++pos_;
            return item_;
        }
        item_.assign(buffer_ + start, len_ - start);
        pos_ = len_;
    }
    for (;;) {
        int c = peekChar();
        if (c == EOF) return item_;
        if (endsItem(static_cast<char>(c), numberMode)) {
            consumeEnd();
            return item_;
        }
        if (item_.size() >= maxLength) return item_;  // cut: the rest is the next item
        const size_t start = pos_;
        const size_t room = maxLength - item_.size();
        const size_t limit = len_ - start > room ? start + room : len_;
        size_t i = start;
        while (i < limit && !endsItem(buffer_[i], numberMode)) ++i;
        item_.append(buffer_ + start, i - start);
        pos_ = i;
    }
}

std::string_view TextReader::readText() { return readItem(false, kTextMax); }

int32_t TextReader::readInt() { return parseIntPrefix(readItem(true, kIntMax)); }

int8_t TextReader::readByte() {
    return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(readInt()) & 0xFFu));
}

float TextReader::readSingle() { return static_cast<float>(parseDecimalPrefix(readItem(true, kRealMax))); }

double TextReader::readDouble() { return parseDecimalPrefix(readItem(true, kRealMax)); }

int32_t parseIntPrefix(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;  // wraps like a 32-bit register on overlong digits
    for (; i < text.size() && isDigit(text[i]); ++i) value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

double parseDecimalPrefix(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            end = j;
        }
    }
    // from_chars rounds exactly as strtod does and is much quicker; strtod
    // stays for overflow and underflow, where the two report differently.
    {
        const char* first = text.data() + start;
        if (*first == '+') ++first;
        double value = 0;
        auto result = std::from_chars(first, text.data() + end, value);
        if (result.ec == std::errc() && result.ptr == text.data() + end) return value;
    }
    char local[64];
    size_t n = end - start;
    if (n < sizeof local) {
        std::memcpy(local, text.data() + start, n);
        local[n] = 0;
        return std::strtod(local, nullptr);
    }
    std::string copy(text.substr(start, n));
    return std::strtod(copy.c_str(), nullptr);
}

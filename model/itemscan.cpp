#include "model/itemscan.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/pages.h"
#include "app/paths.h"

namespace {
// The longest item; a longer one is cut there and the rest is the next item.
constexpr size_t kTextMax = 4096;

// Bytes of x that are zero get their top bit set; a flag above the lowest
// zero byte may be false, the lowest flag is always right.
inline uint64_t zeroBytes(uint64_t x) { return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull; }

// Where the item starting at text ends: the first comma, CR or LF, or n.
// Lines run to some dozens of characters, so sixteen bytes at a time where
// the processor has SSE2, eight elsewhere.
size_t firstItemEnd(const char* text, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), comma = _mm_set1_epi8(',');
    for (; i + 16 <= n; i += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, lf), _mm_cmpeq_epi8(w, cr)), _mm_cmpeq_epi8(w, comma));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask) return i + static_cast<size_t>(__builtin_ctz(mask));
    }
#endif
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, text + i, 8);
        const uint64_t hit = zeroBytes(w ^ 0x0A0A0A0A0A0A0A0Aull) | zeroBytes(w ^ 0x0D0D0D0D0D0D0D0Dull) |
                             zeroBytes(w ^ 0x2C2C2C2C2C2C2C2Cull);
        if (hit) {
            // The lowest flag in memory order; these words are read little-endian.
            if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) return i + static_cast<size_t>(__builtin_ctzll(hit)) / 8;
            break;
        }
    }
    for (; i < n; ++i)
        if (text[i] == '\n' || text[i] == '\r' || text[i] == ',') return i;
    return n;
}
}  // namespace

ItemScanner::ItemScanner(const std::string& gamePath, size_t blockBytes) : block_(blockBytes ? blockBytes : 1) {
    // Regular files only, as the text reader: a FIFO or a device never ends;
    // and no bigger than any model needs.
    file_ = openGameFileForReading(gamePath, &problem_, kMostAssetBytes);
    // Room for a whole item plus its line end behind any unread tail.
    if (file_) {
        buffer_.reserve(block_ + kTextMax + 2);
        mapPagesForWriting(buffer_.data(), buffer_.capacity());
        buffer_.resize(block_ + kTextMax + 2);
    }
}

ItemScanner::~ItemScanner() {
    if (file_) std::fclose(file_);
}

bool ItemScanner::refill() {
    if (ended_ || !file_) return false;
    std::memmove(buffer_.data(), buffer_.data() + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
    bool grew = false;
    while (len_ < buffer_.size()) {
        const size_t room = buffer_.size() - len_;
        const size_t n = std::fread(buffer_.data() + len_, 1, room < block_ ? room : block_, file_);
        if (n == 0) {
            ended_ = true;
            break;
        }
        len_ += n;
        grew = true;
        if (len_ - pos_ > kTextMax + 1) break;
    }
    return grew;
}

int ItemScanner::peek() {
    if (pos_ >= len_ && !refill()) return EOF;
    return static_cast<unsigned char>(buffer_[pos_]);
}

// An item that starts with a double quote runs to the next one (or its line
// end) and may be longer than the buffer holds; at 4096 characters it is cut
// and the rest, closing quote and all, is the next item.
std::string_view ItemScanner::quotedItem() {
    quoted_.clear();
    ++pos_;
    for (;;) {
        const int c = peek();
        if (c == EOF) break;
        if (c == '"') {
            ++pos_;
            break;
        }
        if (c == '\r' || c == '\n') {  // an unclosed quote stops at its line end
            ++pos_;
            if (c == '\r' && peek() == '\n') ++pos_;
            return quoted_;
        }
        if (quoted_.size() >= kTextMax) return quoted_;
        quoted_.push_back(static_cast<char>(c));
        ++pos_;
    }
    while (peek() == ' ' || peek() == '\t') ++pos_;
    const int c = peek();
    if (c == ',' || c == '\n') {
        ++pos_;
    } else if (c == '\r') {
        ++pos_;
        if (peek() == '\n') ++pos_;
    }
    return quoted_;
}

bool ItemScanner::next(std::string_view& item) {
    if (!file_) return false;
    // Blanks and line ends before an item.
    for (;;) {
        const char* p = buffer_.data();
        while (pos_ < len_ && (p[pos_] == ' ' || p[pos_] == '\t' || p[pos_] == '\r' || p[pos_] == '\n')) ++pos_;
        if (pos_ < len_) break;
        if (!refill()) return false;
    }
    // The whole item and the character after its end in the buffer.
    if (len_ - pos_ <= kTextMax + 1 && !ended_) refill();
    if (buffer_[pos_] == '"') {
        item = quotedItem();
        return true;
    }
    const char* start = buffer_.data() + pos_;
    const size_t available = len_ - pos_;
    // An item of exactly 4096 characters still ends at the comma or line end
    // right after it; only a longer one is cut.
    const size_t span = available < kTextMax + 1 ? available : kTextMax + 1;
    const size_t end = firstItemEnd(start, span);
    if (end == span) {
        const size_t length = span > kTextMax ? kTextMax : span;  // cut, or the file ends here
        item = std::string_view(start, length);
        pos_ += length;
        return true;
    }
    item = std::string_view(start, end);
    const char ending = start[end];
    pos_ += end + 1;
    if (ending == '\r' && pos_ < len_ && buffer_[pos_] == '\n') ++pos_;
    return true;
}

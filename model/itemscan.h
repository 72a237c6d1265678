// The model loader's own scan of a text file: the same items as the shared
// text item reader in text mode, taken from large blocks with memchr, so a
// model of millions of lines is not read one character at a time.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class ItemScanner {
public:
    // gamePath uses backslashes as the game stores it. blockBytes is the read
    // size; tests make it small to put items across the block edges.
    explicit ItemScanner(const std::string& gamePath, size_t blockBytes = size_t(1) << 20);
    ~ItemScanner();
    ItemScanner(const ItemScanner&) = delete;
    ItemScanner& operator=(const ItemScanner&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // Why the file is not open, as the text reader says it.
    const std::string& problem() const { return problem_; }
    // The next item; false at the end of the file, where only blanks and
    // line ends remain. The view stays valid until the next call.
    bool next(std::string_view& item);

private:
    bool refill();  // keeps the unread tail, reads behind it; false when nothing new came
    int peek();
    std::string_view quotedItem();

    FILE* file_ = nullptr;
    std::vector<char> buffer_;
    size_t block_;
    size_t pos_ = 0;
    size_t len_ = 0;
    bool ended_ = false;
    std::string quoted_;
    std::string problem_;
};

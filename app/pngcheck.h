// A look at a PNG's chunk lengths before the decoder sees it: a chunk that
// claims more bytes than the file holds can keep libpng reading for minutes.
#pragma once
#include <cstddef>

// True when the bytes start with the PNG signature.
bool looksLikePng(const unsigned char* data, size_t size);

// True when the bytes start like a PNG but a chunk runs past their end, or
// they end before the closing IEND chunk. Anything else is left to the decoder.
bool pngChunksOverrun(const unsigned char* data, size_t size);

// Fresh memory that is about to be filled: its pages mapped in one call.
#pragma once
#include <cstddef>

// On a virtual machine the first touch of each page costs a fault of several
// microseconds, which for a large model outweighs reading its text. Only the
// whole pages inside the range are mapped, and nothing is written; where the
// system lacks the call the pages fault one by one as before. True when the
// pages were mapped.
bool mapPagesForWriting(const void* data, size_t bytes);

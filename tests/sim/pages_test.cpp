#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "app/pages.h"

namespace {

// Pages of a fresh mapping become resident without their contents changing;
// only whole pages inside the range are mapped.
TEST(Pages, MappingForWritingMakesPagesResidentAndKeepsTheirBytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t pages = 64;
    char* base = static_cast<char*>(mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    auto resident = [&] {
        std::vector<unsigned char> flags(pages);
        EXPECT_EQ(mincore(base, pages * page, flags.data()), 0);
        size_t n = 0;
        for (unsigned char f : flags) n += f & 1;
        return n;
    };
    base[5] = 'a';  // page 0 is touched, the other 63 are not yet
    ASSERT_EQ(resident(), 1u);

    // From the middle of page 0 to the middle of page 40: pages 1 to 39 are whole.
    if (!mapPagesForWriting(base + page / 2, 40 * page)) GTEST_SKIP() << "this kernel cannot map pages ahead";
    EXPECT_EQ(resident(), 40u);
    EXPECT_EQ(base[5], 'a');
    for (size_t i = page; i < 40 * page; i += 512) EXPECT_EQ(base[i], 0) << i;
    munmap(base, pages * page);
}

}  // namespace

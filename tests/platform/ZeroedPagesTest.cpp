// Zeroed blocks faulted in at once or beside the caller: both read zero,
// the caller's writes made while the helper is still faulting pages in are
// kept, and every page is resident once the helper is done.
#include "platform/ZeroedPages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using platform::ZeroedPages;

size_t ResidentPages(const ZeroedPages& block)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((block.Bytes() + page - 1) / page);
    if (mincore(block.Data(), block.Bytes(), in.data()) != 0)
        return 0;
    size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}

TEST(ZeroedPages, ReadZeroKeepTheCallersWritesAndEndResident)
{
    constexpr size_t kBytes = 24u << 20; // three 1920x1080 layers' worth
    const size_t pages = kBytes / static_cast<size_t>(sysconf(_SC_PAGESIZE));
    for (const auto faultIn : { ZeroedPages::FaultIn::kAtOnce, ZeroedPages::FaultIn::kAside }) {
        SCOPED_TRACE(faultIn == ZeroedPages::FaultIn::kAside ? "aside" : "at once");
        ZeroedPages block(kBytes, faultIn);
        ASSERT_NE(block.Data(), nullptr);
        ASSERT_EQ(block.Bytes(), kBytes);
        // Written at once, from both ends, while a helper may still be at work;
        // most pages are left for the faulting in.
        auto* bytes = static_cast<uint8_t*>(block.Data());
        for (size_t i = 0; i < kBytes; i += 65536 + 7) {
            bytes[i] = static_cast<uint8_t>(i | 1);
            bytes[kBytes - 1 - i] = static_cast<uint8_t>(i | 1);
        }
        block.AwaitFaultedIn();
        EXPECT_EQ(ResidentPages(block), pages);
        size_t wrong = 0;
        for (size_t i = 0; i < kBytes; ++i) {
            const bool written = (i % (65536 + 7)) == 0 || ((kBytes - 1 - i) % (65536 + 7)) == 0;
            const uint8_t expected = written ? static_cast<uint8_t>((i % (65536 + 7) == 0 ? i : kBytes - 1 - i) | 1) : 0;
            wrong += bytes[i] != expected;
        }
        EXPECT_EQ(wrong, 0u);

        // Moved, and the helper's range goes with it.
        ZeroedPages moved(std::move(block));
        EXPECT_EQ(block.Data(), nullptr);
        EXPECT_EQ(moved.Bytes(), kBytes);
        moved = ZeroedPages(4096, faultIn);
        EXPECT_EQ(moved.Bytes(), 4096u);
    }
    EXPECT_EQ(ZeroedPages(0, ZeroedPages::FaultIn::kAside).Data(), nullptr);
}

} // namespace

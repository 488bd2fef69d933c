#pragma once
// A block of memory the kernel hands over zeroed, its pages faulted in by
// the one call that maps them: nothing is filled by hand, and no page
// faults later one at a time (a frame that first draws on part of a buffer
// would otherwise take its faults then). For buffers that start out all
// zero and are large enough for the fill to matter.

#include <cstddef>

namespace platform {

class ZeroedPages {
public:
    ZeroedPages() = default;
    // Empty when bytes is 0 or the memory cannot be had.
    explicit ZeroedPages(size_t bytes);
    ~ZeroedPages();
    ZeroedPages(ZeroedPages&& other) noexcept;
    ZeroedPages& operator=(ZeroedPages&& other) noexcept;
    ZeroedPages(const ZeroedPages&) = delete;
    ZeroedPages& operator=(const ZeroedPages&) = delete;

    void* Data() const { return m_data; }
    size_t Bytes() const { return m_bytes; }

private:
    void Release();

    void* m_data = nullptr;
    size_t m_bytes = 0;
};

} // namespace platform

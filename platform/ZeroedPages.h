#pragma once
// A block of memory the kernel hands over zeroed, its pages faulted in
// ahead of use: nothing is filled by hand, and no page faults later one at
// a time (a frame that first draws on part of a buffer would otherwise
// take its faults then). For buffers that start out all zero and are large
// enough for the fill to matter.
//
// Faulting in a window-sized buffer is milliseconds of the kernel's work.
// Asked to, a helper thread does it while the caller goes on; the caller
// may use the block at once (a page it reaches first is faulted in as any
// page is), and the block waits for the helper before it is unmapped.

#include <cstddef>
#include <thread>

namespace platform {

class ZeroedPages {
public:
    enum class FaultIn {
        kAtOnce, // by the call that maps the block
        kAside,  // by a helper thread; at once where the kernel cannot
    };

    ZeroedPages() = default;
    // Empty when bytes is 0 or the memory cannot be had.
    explicit ZeroedPages(size_t bytes, FaultIn faultIn = FaultIn::kAtOnce);
    ~ZeroedPages();
    ZeroedPages(ZeroedPages&& other) noexcept;
    ZeroedPages& operator=(ZeroedPages&& other) noexcept;
    ZeroedPages(const ZeroedPages&) = delete;
    ZeroedPages& operator=(const ZeroedPages&) = delete;

    void* Data() const { return m_data; }
    size_t Bytes() const { return m_bytes; }
    // Waits until the helper, if any, has faulted the pages in.
    void AwaitFaultedIn();

private:
    void Release();

    void* m_data = nullptr;
    size_t m_bytes = 0;
    std::thread m_faulting;
};

} // namespace platform

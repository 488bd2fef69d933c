#include "platform/ZeroedPages.h"

#include <sys/mman.h>

#include <system_error>
#include <utility>

namespace platform {

ZeroedPages::ZeroedPages(size_t bytes, FaultIn faultIn)
{
    if (bytes == 0)
        return;
#ifdef MADV_POPULATE_WRITE
    // Faulting in without writing: the caller's writes to pages it reaches
    // first are never overwritten.
    bool aside = faultIn == FaultIn::kAside;
#else
    (void)faultIn;
    bool aside = false;
#endif
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | (aside ? 0 : MAP_POPULATE),
        -1, 0);
    if (data == MAP_FAILED)
        return;
    m_data = data;
    m_bytes = bytes;
#ifdef MADV_POPULATE_WRITE
    if (aside) {
        try {
            m_faulting = std::thread([data, bytes] { madvise(data, bytes, MADV_POPULATE_WRITE); });
        } catch (const std::system_error&) {
            // No thread to be had: the pages fault in as they are reached.
        }
    }
#endif
}

ZeroedPages::~ZeroedPages() { Release(); }

ZeroedPages::ZeroedPages(ZeroedPages&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_bytes(std::exchange(other.m_bytes, 0))
    , m_faulting(std::move(other.m_faulting))
{
}

ZeroedPages& ZeroedPages::operator=(ZeroedPages&& other) noexcept
{
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
        m_faulting = std::move(other.m_faulting);
    }
    return *this;
}

void ZeroedPages::AwaitFaultedIn()
{
    if (m_faulting.joinable())
        m_faulting.join();
}

void ZeroedPages::Release()
{
    // The helper must be done with the range before it can be unmapped (and
    // perhaps mapped again for something else).
    AwaitFaultedIn();
    if (m_data)
        munmap(m_data, m_bytes);
    m_data = nullptr;
    m_bytes = 0;
}

} // namespace platform

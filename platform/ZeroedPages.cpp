#include "platform/ZeroedPages.h"

#include <sys/mman.h>

#include <utility>

namespace platform {

ZeroedPages::ZeroedPages(size_t bytes)
{
    if (bytes == 0)
        return;
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (data == MAP_FAILED)
        return;
    m_data = data;
    m_bytes = bytes;
}

ZeroedPages::~ZeroedPages() { Release(); }

ZeroedPages::ZeroedPages(ZeroedPages&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_bytes(std::exchange(other.m_bytes, 0))
{
}

ZeroedPages& ZeroedPages::operator=(ZeroedPages&& other) noexcept
{
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

void ZeroedPages::Release()
{
    if (m_data)
        munmap(m_data, m_bytes);
    m_data = nullptr;
    m_bytes = 0;
}

} // namespace platform

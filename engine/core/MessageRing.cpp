/*
 * Keeps a module's queued messages in a heap array used as a circular buffer, read at m_read and
 * written at m_write, doubling the array when only one slot would remain free.
 */
#include "engine/core/MessageRing.h"

namespace engine {

MessageRing::MessageRing()
    : m_buffer(std::make_unique<ModuleMessage[]>(kInitialCapacity))
    , m_capacity(kInitialCapacity)
{
}

MessageRing::~MessageRing()
{
    Clear();
}

void MessageRing::GrowTo(size_t capacity)
{
    auto grown = std::make_unique<ModuleMessage[]>(capacity);
    // Copies oldest first, so the queue is unwrapped into slots 0 to m_count - 1.
    for (size_t i = 0; i < m_count; ++i)
        grown[i] = m_buffer[(m_read + i) % m_capacity];
    m_buffer = std::move(grown);
    m_capacity = capacity;
    m_read = 0;
    m_write = m_count;
}

void MessageRing::Push(const ModuleMessage& message)
{
    // One slot always stays empty: with capacity 16, the 16th push finds 15 queued and first grows
    // to 32.
    if (m_count >= m_capacity - 1)
        GrowTo(m_capacity * 2);
    m_buffer[m_write] = message;
    m_write = (m_write + 1) % m_capacity;
    ++m_count;
}

bool MessageRing::Pop(ModuleMessage& out)
{
    if (m_count == 0)
        return false;
    out = m_buffer[m_read];
    // The vacated slot is reset so it holds no copy of the popped message.
    m_buffer[m_read] = ModuleMessage {};
    m_read = (m_read + 1) % m_capacity;
    --m_count;
    return true;
}

void MessageRing::Clear()
{
    ModuleMessage dropped;
    // Each dropped message with a release callback frees what it carries.
    while (Pop(dropped)) {
        if (dropped.release)
            dropped.release(dropped.msg, dropped.data, dropped.extra);
    }
    m_read = 0;
    m_write = 0;
}

} // namespace engine

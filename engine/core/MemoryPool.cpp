/*
 * Hands out aligned chunks carved first-fit from a chain of heap blocks, each block keeping its
 * own singly linked free list of chunks whose Chunk header sits just before the payload. Init
 * sizes the first block, and Alloc walks the blocks in list order, appending a larger block when
 * none fits. Free pushes a chunk back on its owning block's list, while Reset rebuilds the whole
 * chain and Destroy releases it. Under AddressSanitizer, free payloads can be poisoned so that
 * stray access is reported. Two process-wide atomic counters track payload bytes of live blocks
 * and bytes handed out across all pools.
 */
#include "engine/core/MemoryPool.h"

#include <atomic>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Set under AddressSanitizer, detected either by the GCC macro or by Clang's __has_feature;
// without it the poison helpers compile to nothing.
#define KBZN_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define KBZN_POOL_POISONS 1
#endif
#endif

namespace engine {

namespace {

void PoisonRegion([[maybe_unused]] const void* p, [[maybe_unused]] size_t n)
{
#ifdef KBZN_POOL_POISONS
    ASAN_POISON_MEMORY_REGION(p, n);
#endif
}

void UnpoisonRegion([[maybe_unused]] const void* p, [[maybe_unused]] size_t n)
{
#ifdef KBZN_POOL_POISONS
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

// Shared by every pool in the process: payload bytes of all live blocks, and bytes handed out and
// not yet freed or reset.
std::atomic<long long> g_bytesRequested { 0 };
std::atomic<long long> g_bytesInUse { 0 };

// Requests above 1 GiB fail before rounding, so n + kChunkHeader later cannot overflow.
constexpr size_t kLargestAlloc = size_t { 1 } << 30;

size_t RoundUp(size_t n)
{
    // Rounds up to a multiple of kAlign: 13 becomes (13 + 7) / 8 * 8 = 16, and 0 stays 0.
    return (n + MemoryPool::kAlign - 1) / MemoryPool::kAlign * MemoryPool::kAlign;
}

} // namespace

long long PoolBytesRequested()
{
    return g_bytesRequested.load();
}

long long PoolBytesInUse()
{
    return g_bytesInUse.load();
}

void MemoryPool::Poison(const void* p, size_t n) const
{
    // Unpoisoning elsewhere is unconditional, so only this step depends on PoisonFreeChunks.
    if (m_poisonFree)
        PoisonRegion(p, n);
}

MemoryPool::~MemoryPool()
{
    Destroy();
}

void MemoryPool::Init(size_t elementSize, size_t count)
{
    // Re-initialising first releases any earlier chain and its counter contributions.
    Destroy();
    // For 40-byte records and count 64 with a 16-byte chunk header, the first block is 64 * (40 +
    // 16) = 3584 bytes.
    m_nextBlockSize = count * (RoundUp(elementSize) + kChunkHeader);
    NewBlock(m_nextBlockSize);
}

MemoryPool::Block* MemoryPool::NewBlock(size_t size)
{
    // At least one chunk header must fit; a size below kChunkHeader becomes kChunkHeader, giving
    // one free chunk of zero bytes.
    size = RoundUp(size < kChunkHeader ? kChunkHeader : size);
    void* memory = ::operator new(sizeof(Block) + size);
    std::memset(memory, 0, sizeof(Block) + size);
    auto* block = static_cast<Block*>(memory);
    block->payload = size;
    auto* chunk = reinterpret_cast<Chunk*>(PayloadOf(block));
    chunk->size = size - kChunkHeader;
    chunk->next = nullptr;
    // The chunk's own header stays unpoisoned so AllocInBlock can read its size and link.
    Poison(reinterpret_cast<uint8_t*>(chunk) + kChunkHeader, chunk->size);
    block->firstFree = chunk;
    block->next = nullptr;

    // Appended at the tail so earlier blocks keep their BlockOf and BlockPayload indices.
    if (!m_firstBlock) {
        m_firstBlock = block;
    } else {
        Block* last = m_firstBlock;
        while (last->next)
            last = last->next;
        last->next = block;
    }
    g_bytesRequested += static_cast<long long>(size);
    m_freeBytes += size;
    m_totalBytes += size;
    ++m_blockCount;
    return block;
}

void* MemoryPool::AllocInBlock(Block* block, size_t n)
{
    Chunk** link = &block->firstFree;
    // First fit; link tracks the pointer that references chunk, so unlinking or replacing it works
    // for the list head too.
    for (Chunk* chunk = block->firstFree; chunk; link = &chunk->next, chunk = chunk->next) {
        if (chunk->size < n)
            continue;
        // With a 16-byte header, a 56-byte chunk asked for 48 is handed out whole, while a 64-byte
        // chunk is split into 48 used bytes and a 0-byte remainder that takes its place in the
        // list.
        if (chunk->size < n + kChunkHeader) {
            // Too small to split: the spare bytes stay unused until Reset.
            *link = chunk->next;
        } else {
            auto* rest = reinterpret_cast<Chunk*>(reinterpret_cast<uint8_t*>(chunk) + kChunkHeader + n);
            // The remainder's header lies inside bytes poisoned as free payload, so it is
            // unpoisoned before being written.
            UnpoisonRegion(rest, kChunkHeader);
            rest->size = chunk->size - n - kChunkHeader;
            rest->next = chunk->next;
            *link = rest;
        }
        // The size records n, not the chunk's real extent, and is what Free later returns to the
        // counters.
        chunk->size = n;
        chunk->next = nullptr;
        uint8_t* payload = reinterpret_cast<uint8_t*>(chunk) + kChunkHeader;
        UnpoisonRegion(payload, n);
        return payload;
    }
    return nullptr;
}

void* MemoryPool::Alloc(size_t n)
{
    if (n > kLargestAlloc)
        return nullptr;
    n = RoundUp(n);
    Block* block = m_firstBlock;
    for (;;) {
        for (; block; block = block->next) {
            if (void* payload = AllocInBlock(block, n)) {
                g_bytesInUse += static_cast<long long>(n);
                m_freeBytes -= n;
                return payload;
            }
        }
        // After Init(40, 64) the next size is 3584: a 100-byte request that fits nowhere gets a
        // 3584-byte block and the next size becomes 7168, while a 5000-byte request gets 5016. The
        // search then resumes from the new block only.
        size_t size = m_nextBlockSize > n + kChunkHeader ? m_nextBlockSize : n + kChunkHeader;
        block = NewBlock(size);
        m_nextBlockSize *= 2;
    }
}

int MemoryPool::BlockOf(const void* pointer) const
{
    auto p = reinterpret_cast<uintptr_t>(pointer);
    int index = 0;
    for (Block* block = m_firstBlock; block; block = block->next, ++index) {
        auto start = reinterpret_cast<uintptr_t>(block);
        // The range covers the block header as well as the payload, so any pointer into the
        // block's allocation matches.
        auto end = start + sizeof(Block) + block->payload;
        if (p >= start && p < end)
            return index;
    }
    return -1;
}

size_t MemoryPool::BlockPayload(size_t index) const
{
    Block* block = m_firstBlock;
    // Stops at the end of the chain, so an index past it yields 0.
    for (size_t i = 0; block && i < index; ++i)
        block = block->next;
    return block ? block->payload : 0;
}

void MemoryPool::Free(void* pointer)
{
    if (!pointer)
        return;
    auto p = reinterpret_cast<uintptr_t>(pointer);
    for (Block* block = m_firstBlock; block; block = block->next) {
        auto payloadStart = reinterpret_cast<uintptr_t>(PayloadOf(block));
        auto end = payloadStart + block->payload;
        // The pointer must leave room for a chunk header inside the payload.
        if (p < payloadStart + kChunkHeader || p > end)
            continue;
        // The header sits kChunkHeader bytes before the payload; its size is the rounded n that
        // Alloc stored.
        auto* chunk = reinterpret_cast<Chunk*>(static_cast<uint8_t*>(pointer) - kChunkHeader);
        g_bytesInUse -= static_cast<long long>(chunk->size);
        m_freeBytes += chunk->size;
        // Pushed on the front of the block's list without merging neighbours; a pointer that no
        // block covers falls out of the loop and is ignored.
        chunk->next = block->firstFree;
        block->firstFree = chunk;
        // Poisoned only after the header writes, and the header itself stays readable.
        Poison(pointer, chunk->size);
        return;
    }
}

void MemoryPool::Reset()
{
    // Everything still handed out counts as released in the global in-use figure.
    g_bytesInUse -= static_cast<long long>(m_totalBytes - m_freeBytes);
    for (Block* block = m_firstBlock; block; block = block->next) {
        // The whole payload is unpoisoned so the fresh chunk header at its start can be written.
        UnpoisonRegion(PayloadOf(block), block->payload);
        auto* chunk = reinterpret_cast<Chunk*>(PayloadOf(block));
        chunk->size = block->payload - kChunkHeader;
        chunk->next = nullptr;
        Poison(PayloadOf(block) + kChunkHeader, chunk->size);
        block->firstFree = chunk;
    }
    m_freeBytes = m_totalBytes;
}

void MemoryPool::FreeBlocks(Block* first)
{
    while (first) {
        Block* next = first->next;
        // Unpoisoned before delete so the allocator's own use of the memory is not reported.
        UnpoisonRegion(first, sizeof(Block) + first->payload);
        ::operator delete(first);
        first = next;
    }
}

void MemoryPool::Destroy()
{
    // Removes this pool's whole contribution from both globals; the totals are zero afterwards, so
    // a second Destroy, as from the destructor, changes nothing.
    g_bytesInUse -= static_cast<long long>(m_totalBytes - m_freeBytes);
    g_bytesRequested -= static_cast<long long>(m_totalBytes);
    FreeBlocks(m_firstBlock);
    m_firstBlock = nullptr;
    m_totalBytes = 0;
    m_freeBytes = 0;
    m_nextBlockSize = 0;
    m_blockCount = 0;
}

} // namespace engine

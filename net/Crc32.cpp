/*
 * Computes the reflected CRC-32 one byte at a time from a 256-entry table. Crc32BuildTable fills
 * the table, Crc32Update folds bytes into a running value, and Crc32Compute adds the 0xFFFFFFFF
 * start and the final inversion. The progress variant copies the table and data into a shared job
 * owned by a MessageThread worker, so the caller's buffers may go away. When no worker can start,
 * it computes the CRC at once instead. Crc32 uses a process-wide table that is built on first use.
 */
#include "net/Crc32.h"

#include <algorithm>
#include <array>
#include <vector>

namespace net {

uint32_t ReflectBits(uint32_t value, int n)
{
    uint32_t result = 0;
    for (int i = 0; i < n; ++i) {
        // Bits move out from the low end and in at the low end of result. For example,
        // ReflectBits(0b0001, 4) gives 0b1000.
        result = result << 1 | (value & 1);
        value >>= 1;
    }
    return result;
}

void Crc32BuildTable(uint32_t table[256])
{
    constexpr uint32_t kPolynomial = 0x04C11DB7;
    for (uint32_t i = 0; i < 256; ++i) {
        // Runs the MSB-first division on the reflected index and reflects the 32-bit result. This
        // gives the entry of the LSB-first table that Crc32Update indexes.
        uint32_t value = ReflectBits(i, 8) << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value << 1) ^ ((value & 0x80000000u) ? kPolynomial : 0);
        table[i] = ReflectBits(value, 32);
    }
}

void Crc32Update(const uint32_t table[256], const uint8_t* data, size_t length, uint32_t& crc)
{
    for (size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ table[(crc ^ data[i]) & 0xFF];
}

uint32_t Crc32Compute(const uint32_t table[256], const uint8_t* data, size_t length)
{
    // This 0 matches the real CRC of empty data: 0xFFFFFFFF inverted is 0.
    if (!data || length == 0)
        return 0;
    uint32_t crc = 0xFFFFFFFFu;
    Crc32Update(table, data, length, crc);
    return ~crc;
}

namespace {

// What the worker owns: its own copies of the table and the data, since
// the caller's may be gone before it ends.
struct Crc32Job {
    std::array<uint32_t, 256> table {};
    std::vector<uint8_t> data;
    platform::WindowHandle progress = 0;
    platform::WindowHandle parent = 0;
};

int RunCrc32Job(const Crc32Job& job, uint32_t threadId)
{
    platform::PostMessage(job.progress, kProgressSetRange, 0, 100);
    platform::PostMessage(job.progress, kProgressSetPosition, 0, 0);
    const size_t length = job.data.size();
    uint32_t crc = 0xFFFFFFFFu;
    // Example with 250000 bytes: the steps start at offsets 0, 102400 and 204800 and cover 102400,
    // 102400 and 45200 bytes. The percentages posted are 0, 40 and 81, so the worker never posts
    // 100.
    for (size_t offset = 0; offset < length; offset += kCrc32ProgressStep) {
        const size_t step = std::min(kCrc32ProgressStep, length - offset);
        Crc32Update(job.table.data(), job.data.data() + offset, step, crc);
        // offset < length, so the percentage is below 100 and the product
        // fits: a buffer in memory is far below 2^64 / 100 bytes.
        const uint64_t percent = static_cast<uint64_t>(offset) * 100 / length;
        platform::PostMessage(job.progress, kProgressSetPosition, static_cast<uintptr_t>(percent), 0);
    }
    // The receiver can match wParam against the thread id of the Crc32Run's worker.
    platform::PostMessage(job.parent, kCrc32Done, threadId, static_cast<intptr_t>(~crc));
    return 0;
}

} // namespace

Crc32Run Crc32Compute(const uint32_t table[256], const uint8_t* data, size_t length,
    platform::WindowHandle progressWindow, platform::WindowHandle parentWindow)
{
    Crc32Run run;
    if (!data || length == 0)
        return run;
    if (platform::IsWindow(progressWindow)) {
        // The lambda holds the shared_ptr, so the job lives as long as the thread's function.
        auto job = std::make_shared<Crc32Job>();
        std::copy(table, table + 256, job->table.begin());
        job->data.assign(data, data + length);
        job->progress = progressWindow;
        job->parent = parentWindow;
        auto worker = std::make_unique<platform::MessageThread>();
        // When Start fails, the job is freed and control falls through to computing the CRC at
        // once.
        if (worker->Start([job](platform::MessageQueue& queue) { return RunCrc32Job(*job, queue.ThreadId()); })) {
            run.worker = std::move(worker);
            return run;
        }
    }
    run.crc = Crc32Compute(table, data, length);
    return run;
}

uint32_t Crc32(const uint8_t* data, size_t length)
{
    struct Table {
        uint32_t entries[256];
        Table() { Crc32BuildTable(entries); }
    };
    // A function-level static, so the table is built once on the first call.
    static const Table table; // thread-safe first use
    return Crc32Compute(table.entries, data, length);
}

} // namespace net

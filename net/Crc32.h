#pragma once
// Reflected CRC-32 (polynomial 0x04C11DB7), the CRC of zlib and IEEE 802.3.

#include "platform/MessageThread.h"
#include "platform/Window.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace net {

// Reverses the low n bits of value.
uint32_t ReflectBits(uint32_t value, int n);

void Crc32BuildTable(uint32_t table[256]);

// crc = (crc >> 8) ^ table[(crc ^ byte) & 0xFF] for each byte.
void Crc32Update(const uint32_t table[256], const uint8_t* data, size_t length, uint32_t& crc);

// CRC-32 with initial value 0xFFFFFFFF and the result inverted; 0 for null
// data or length 0.
uint32_t Crc32Compute(const uint32_t table[256], const uint8_t* data, size_t length);

// Messages of the variant that reports to a progress window: the bar's
// range (wParam low, lParam high) and position (wParam) go to the progress
// window, the end to its parent (wParam the worker's thread id, lParam the
// CRC).
constexpr uint32_t kProgressSetRange = 0x406;
constexpr uint32_t kProgressSetPosition = 0x402;
constexpr uint32_t kCrc32Done = 0xADB1;
// Bytes the worker computes between two positions.
constexpr size_t kCrc32ProgressStep = 102400;

// What the progress variant gives: the CRC when it was computed at once,
// or the worker that computes it (its thread id is the wParam of
// kCrc32Done). Destroying the worker waits for it to finish.
struct Crc32Run {
    uint32_t crc = 0;
    std::unique_ptr<platform::MessageThread> worker;
};

// With a progress window that exists, the data is copied and a worker
// thread computes its CRC: it sets the bar's range to 0..100 and its
// position to 0, posts after each step of kCrc32ProgressStep bytes the
// percentage where that step began, and finally posts kCrc32Done to the
// parent. Without one (or when no thread can be started) the CRC is
// computed at once. Null data or length 0 gives a CRC of 0 and no worker.
Crc32Run Crc32Compute(const uint32_t table[256], const uint8_t* data, size_t length,
    platform::WindowHandle progressWindow, platform::WindowHandle parentWindow);

// The same over the process-wide table, built once on first use.
uint32_t Crc32(const uint8_t* data, size_t length);

} // namespace net

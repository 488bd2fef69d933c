#pragma once
// Little-endian words written into the bytes a test builds: the server's and
// the lobby's records, files, and the frames of the desktop channel. A word
// or text that would not fit is the test's own mistake: it throws, so the
// test fails there instead of writing past its buffer or growing the record
// it meant to send at an exact size.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace testsupport {

// The low 32 bits of `value` at `at`, least significant byte first.
template <std::integral T>
void PutLe32(std::span<uint8_t> bytes, size_t at, T value)
{
    if (at > bytes.size() || bytes.size() - at < 4)
        throw std::out_of_range("a word written past the test's bytes");
    const auto word = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(word >> (8 * i));
}

// A body of exactly `size` zero bytes with words and texts written at their
// offsets.
class Body {
public:
    explicit Body(size_t size)
        : m_bytes(size, 0)
    {
    }
    Body& Int(size_t offset, int32_t value)
    {
        PutLe32(m_bytes, offset, value);
        return *this;
    }
    // The text's bytes without a zero after them.
    Body& Text(size_t offset, std::string_view text)
    {
        if (offset > m_bytes.size() || m_bytes.size() - offset < text.size())
            throw std::out_of_range("a text written past the test's body");
        for (size_t i = 0; i < text.size(); ++i)
            m_bytes[offset + i] = static_cast<uint8_t>(text[i]);
        return *this;
    }
    // `count` words of `value` from `offset`.
    Body& Ints(size_t offset, size_t count, int32_t value)
    {
        for (size_t i = 0; i < count; ++i)
            Int(offset + 4 * i, value);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    const uint8_t* Data() const { return m_bytes.data(); }
    size_t Size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace testsupport

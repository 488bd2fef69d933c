/*
 * Tests a two-stage message codec and the zlib and cipher helpers beneath it. On encode the zip
 * stage and then the cipher stage each wrap the whole buffer in a block: a 20-byte head of five
 * little-endian words (flags, input length, two zero words, payload length) followed by the
 * payload. Decoding undoes the blocks by what their heads say, checks every length against the
 * bytes present, and leaves the buffer untouched on failure. Further tests cover sync-flushed zlib
 * streams, an inflater fed in pieces, the inflated-size cap, the raw cipher transform's lengths
 * and flags, and file transformation in fixed-size chunks.
 */
#include "net/MessageCodec.h"

#include "net/Aes.h"
#include "net/ZipStream.h"
#include "platform/Bytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

using net::ByteBuffer;
using net::kCipherAes;
using net::kCodecDecode;
using net::kCodecEncode;
using net::kZipZlib;
using platform::LoadLe32;
using net::MessageCodec;
using platform::StoreLe32;

namespace {

// One fixed 16-byte key shared by every codec here, so that an encoder and a decoder agree unless
// a test changes it.
const uint8_t kCodecKey[16] = { 0x3A, 0x91, 0x0C, 0x55, 0xE2, 0x17, 0x68, 0xB4, 0x09, 0xCD, 0x7F, 0x20, 0x86, 0x4B, 0xF1, 0x3E };

std::vector<uint8_t> Bytes(const ByteBuffer& b)
{
    // A zero-size buffer gives an empty vector without reading Data(), so that empty results
    // compare equal to an empty expectation.
    return b.Size() ? std::vector<uint8_t>(b.Data(), b.Data() + b.Size()) : std::vector<uint8_t>();
}

ByteBuffer FromBytes(const std::vector<uint8_t>& bytes)
{
    // Copies the vector's bytes into a new buffer; later edits to the vector do not reach it.
    return ByteBuffer(bytes.data(), bytes.size());
}

// A message's plain form: 24-byte head (zero but the message id), the body
// length, the body.
std::vector<uint8_t> PlainForm(uint32_t id, const std::vector<uint8_t>& body)
{
    // The 28 bytes of head are zeroed first, so only the id and the length words below are set. An
    // empty body gives exactly 28 bytes.
    std::vector<uint8_t> plain(28 + body.size(), 0);
    platform::StoreLe32(plain.data() + 4, id);
    platform::StoreLe32(plain.data() + 24, static_cast<uint32_t>(body.size()));
    std::copy(body.begin(), body.end(), plain.begin() + 28);
    return plain;
}

// A fixed seed makes every run produce the same bytes. Each byte is the low eight bits of one
// generator draw, so the data hardly compresses.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// Text-like bytes that compress well but not trivially.
std::vector<uint8_t> Chatter(size_t n)
{
    // The words mix multi-byte UTF-8 and ASCII. Drawing them with a fixed seed gives repeated text
    // that deflate shrinks well, yet not to a trivial run.
    static const char* const words[] = { "出牌 ", "bomb ", "friend ", "5-10-K ", "确定 ", "pass " };
    std::mt19937 random(7);
    std::vector<uint8_t> bytes;
    while (bytes.size() < n) {
        const char* w = words[random() % 6];
        bytes.insert(bytes.end(), w, w + std::strlen(w));
    }
    // Cutting to exactly n may split the last word, even inside a multi-byte character; the bytes
    // are only compared, never decoded as text.
    bytes.resize(n);
    return bytes;
}

// The five words of a block head in stored order: flags at offset 0, input length at 4, two words
// expected to be zero at 8 and 12, payload length at 16.
struct Head {
    uint32_t flags, input, zero1, zero2, payload;
};

// Needs at least 20 bytes in the buffer; callers pass only freshly encoded blocks.
Head ReadHead(const ByteBuffer& b)
{
    const uint8_t* p = b.Data();
    return { platform::LoadLe32(p), platform::LoadLe32(p + 4), platform::LoadLe32(p + 8), platform::LoadLe32(p + 12), platform::LoadLe32(p + 16) };
}

// Plain zlib inflate, as any other peer would run it.
std::vector<uint8_t> ZlibInflate(const uint8_t* data, size_t n)
{
    // A zlib stream with no end block, as produced by ZipCompress, is decoded here by stock zlib
    // calls. This shows that a peer with no code of its own can read it.
    z_stream zs {};
    EXPECT_EQ(inflateInit(&zs), Z_OK);
    std::vector<uint8_t> out;
    uint8_t window[1000];
    zs.next_in = const_cast<uint8_t*>(data);
    zs.avail_in = static_cast<uInt>(n);
    int result;
    do {
        zs.next_out = window;
        zs.avail_out = sizeof window;
        result = inflate(&zs, Z_SYNC_FLUSH);
        out.insert(out.end(), window, window + (sizeof window - zs.avail_out));
    } while (result == Z_OK && (zs.avail_in > 0 || zs.avail_out == 0));
    // Z_BUF_ERROR is accepted because a call that finds the window just drained and no input left
    // reports no progress rather than an error. Z_STREAM_END never comes, as a sync-flushed stream
    // has no end.
    EXPECT_TRUE(result == Z_OK || result == Z_BUF_ERROR) << result;
    inflateEnd(&zs);
    return out;
}

std::vector<uint8_t> ZlibFinished(const std::vector<uint8_t>& data)
{
    // compressBound gives the worst-case size, so compress2 cannot run out of room; the vector is
    // then trimmed to the bytes actually written.
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(n);
    // Level 9 and a finished stream with an end block: the form a stock zlib peer would send.
    EXPECT_EQ(compress2(out.data(), &n, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
    out.resize(n);
    return out;
}

} // namespace

TEST(MessageCodec, EmptyBodyMessageSizes)
{
    // With an empty body the plain form is just its 28-byte head.
    const auto plain = PlainForm(201001, {});
    ASSERT_EQ(plain.size(), 28u);
    MessageCodec codec(kCodecKey, 128, kCipherAes, 0);
    ByteBuffer b = FromBytes(plain);

    ASSERT_EQ(codec.ZipStage(b, kCodecEncode), 1);
    // The zip stage stores here, because no zip flags were given: 20 bytes of head plus the 28
    // plain bytes gives 48.
    ASSERT_EQ(b.Size(), 48u);
    Head zip = ReadHead(b);
    EXPECT_EQ(zip.flags, 0u);
    EXPECT_EQ(zip.input, 28u);
    EXPECT_EQ(zip.payload, 28u);

    ASSERT_EQ(codec.CipherStage(b, kCodecEncode), 1);
    // The cipher pads 48 input bytes to 48 - 0 + 16 = 64, one whole block beyond, and adds its own
    // 20-byte head: 84.
    ASSERT_EQ(b.Size(), 84u);
    Head cipher = ReadHead(b);
    EXPECT_EQ(cipher.flags, kCipherAes);
    EXPECT_EQ(cipher.input, 48u);
    EXPECT_EQ(cipher.zero1 | cipher.zero2, 0u);
    EXPECT_EQ(cipher.payload, 64u);

    // Process undoes both blocks in one call, cipher first and then zip, and gives back the 28
    // original bytes.
    ASSERT_EQ(codec.Process(b, kCodecDecode), 1);
    EXPECT_EQ(Bytes(b), plain);
}

TEST(MessageCodec, CipherStageAddsOneBlockBeyondTheLastPartialOrWholeBlock)
{
    MessageCodec codec(kCodecKey, 128, kCipherAes, 0);
    // The sizes lie just below, on and above 16-byte boundaries, so both the partial and the whole
    // last block are covered.
    for (size_t n : { 0, 1, 15, 16, 17, 31, 32, 48, 160, 1000 }) {
        SCOPED_TRACE(n);
        const auto input = RandomBytes(n, static_cast<uint32_t>(n));
        ByteBuffer b = FromBytes(input);
        ASSERT_EQ(codec.CipherStage(b, kCodecEncode), 1);
        // The last whole block plus one more: n = 17 gives 17 - 1 + 16 = 32, n = 16 also gives 32,
        // and n = 0 gives 16.
        const size_t expect = n - n % 16 + 16;
        EXPECT_EQ(b.Size(), 20 + expect);
        EXPECT_EQ(ReadHead(b).payload, expect);
        // The input length in the head records the unpadded size, and decoding uses it to drop the
        // padding again.
        EXPECT_EQ(ReadHead(b).input, n);
        ASSERT_EQ(codec.CipherStage(b, kCodecDecode), 1);
        EXPECT_EQ(Bytes(b), input);
    }
}

// A decoder follows the blocks: stored blocks pass through whatever its own
// flags say, applied stages are undone even when its own flags are off.
TEST(MessageCodec, DecoderFollowsTheBlocksNotItsOwnFlags)
{
    struct Flags {
        uint32_t cipher, zip;
    };
    // Every pairing of cipher on or off with zip on or off, used both for the sender and for the
    // receiver: 16 pairs for each of three messages.
    const Flags settings[] = { { 0, 0 }, { kCipherAes, 0 }, { 0, kZipZlib }, { kCipherAes, kZipZlib } };
    // An empty body, 5000 compressible bytes, and 70000 random bytes that deflate cannot shrink.
    const std::vector<uint8_t> messages[] = { PlainForm(7, {}), PlainForm(9, Chatter(5000)),
        PlainForm(11, RandomBytes(70000, 3)) };
    for (const Flags& sender : settings) {
        for (const Flags& receiver : settings) {
            for (const auto& plain : messages) {
                SCOPED_TRACE(testing::Message() << std::hex << "sender " << sender.cipher << "/" << sender.zip
                                                << ", receiver " << receiver.cipher << "/" << receiver.zip
                                                << std::dec << ", size " << plain.size());
                MessageCodec encoder(kCodecKey, 128, sender.cipher, sender.zip);
                MessageCodec decoder(kCodecKey, 128, receiver.cipher, receiver.zip);
                ByteBuffer b = FromBytes(plain);
                ASSERT_EQ(encoder.Process(b, kCodecEncode), 1);
                // The outermost head is the cipher stage's. In these cases its flags equal the
                // sender's cipher word, 0 when that stage only stored.
                EXPECT_EQ(ReadHead(b).flags, sender.cipher);
                ASSERT_EQ(decoder.Process(b, kCodecDecode), 1);
                EXPECT_EQ(Bytes(b), plain);
            }
        }
    }
}

TEST(MessageCodec, ZipWordWithoutTheZlibBitStores)
{
    struct Case {
        uint32_t zipFlags;
        bool compresses;
    };
    // Only the words with the zlib bit compress; any other bits alone, including the cipher's
    // flag, make the zip stage store.
    const Case cases[] = {
        { 0x0, false },
        { 0x1, false },
        { 0x2, false },
        { 0x200, false },
        { kCipherAes, false },
        { kZipZlib, true },
        { kZipZlib | kCodecEncode, true },
        { kZipZlib | kCodecDecode, true },
    };
    const auto plain = PlainForm(3, Chatter(4000));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.zipFlags);
        // The cipher stage is off here, so only the zip word varies from case to case.
        MessageCodec codec(kCodecKey, 128, 0, c.zipFlags);
        ByteBuffer b = FromBytes(plain);
        ASSERT_EQ(codec.ZipStage(b, kCodecEncode), 1);
        Head head = ReadHead(b);
        EXPECT_EQ(head.input, plain.size());
        if (c.compresses) {
            // A compressed block keeps the whole zip word in its flags, extra bits included.
            EXPECT_EQ(head.flags, c.zipFlags);
            // The plain form is 28 + 4000 = 4028 bytes, so the compressed payload must be under
            // 2014.
            EXPECT_LT(head.payload, plain.size() / 2);
        } else {
            EXPECT_EQ(head.flags, 0u);
            // A stored block carries the plain bytes unchanged right after its 20-byte head.
            EXPECT_EQ(std::vector<uint8_t>(b.Data(20), b.Data(20) + head.payload), plain);
        }
        EXPECT_EQ(b.Size(), 20 + head.payload);
        // A decoder with zip off still inflates, since it goes by the block's flags and not by its
        // own.
        MessageCodec plainDecoder(kCodecKey, 128, 0, 0);
        ASSERT_EQ(plainDecoder.ZipStage(b, kCodecDecode), 1);
        EXPECT_EQ(Bytes(b), plain);
    }
}

// Every length in a received block is checked against the bytes present; a
// block that fails leaves the buffer as it was.
TEST(MessageCodec, BlocksWhoseLengthsLieFailDecoding)
{
    struct Case {
        const char* what;
        // The other stage is configured off, so each encoded buffer holds exactly one block, and
        // its head is at offset 0.
        bool cipherOn; // which stage's block is edited (the other is off)
        void (*edit)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        { "cipher payload length one more", true, [](std::vector<uint8_t>& b) { platform::StoreLe32(b.data() + 16, platform::LoadLe32(b.data() + 16) + 1); } },
        { "cipher payload length one less", true, [](std::vector<uint8_t>& b) { platform::StoreLe32(b.data() + 16, platform::LoadLe32(b.data() + 16) - 1); } },
        { "cipher payload length huge", true, [](std::vector<uint8_t>& b) { platform::StoreLe32(b.data() + 16, 0xFFFFFFFF); } },
        { "cipher input length beyond payload", true, [](std::vector<uint8_t>& b) { platform::StoreLe32(b.data() + 4, platform::LoadLe32(b.data() + 16) + 1); } },
        { "cipher input length huge", true, [](std::vector<uint8_t>& b) { platform::StoreLe32(b.data() + 4, 0xFFFFFFF0); } },
        { "cipher payload cut short", true, [](std::vector<uint8_t>& b) { b.pop_back(); } },
        { "cipher payload with a byte more", true, [](std::vector<uint8_t>& b) { b.push_back(0); } },
        { "cipher input ends in a partial block", true,
            [](std::vector<uint8_t>& b) {
                // The plain form is 28 + 3000 = 3028 bytes, which the cipher pads to 3040. Cutting
                // 8 bytes and setting both lengths to 3032 leaves a payload that is not a multiple
                // of 16.
                b.resize(b.size() - 8);
                platform::StoreLe32(b.data() + 16, static_cast<uint32_t>(b.size() - 20));
                platform::StoreLe32(b.data() + 4, static_cast<uint32_t>(b.size() - 20));
            } },
        { "cipher flags without the AES bit", true, [](std::vector<uint8_t>& b) { platform::StoreLe32(b.data(), 0x200); } },
        { "cipher head cut", true, [](std::vector<uint8_t>& b) { b.resize(19); } },
        { "nothing at all", true, [](std::vector<uint8_t>& b) { b.clear(); } },
        { "zip payload length one more", false, [](std::vector<uint8_t>& b) { platform::StoreLe32(b.data() + 16, platform::LoadLe32(b.data() + 16) + 1); } },
        { "zip payload length one less", false, [](std::vector<uint8_t>& b) { platform::StoreLe32(b.data() + 16, platform::LoadLe32(b.data() + 16) - 1); } },
        { "zip input length one more", false, [](std::vector<uint8_t>& b) { platform::StoreLe32(b.data() + 4, platform::LoadLe32(b.data() + 4) + 1); } },
        { "zip input length one less", false, [](std::vector<uint8_t>& b) { platform::StoreLe32(b.data() + 4, platform::LoadLe32(b.data() + 4) - 1); } },
        { "zip input length beyond the cap", false, [](std::vector<uint8_t>& b) { platform::StoreLe32(b.data() + 4, 0xFFFFFFFF); } },
        { "zip stream cut short", false,
            [](std::vector<uint8_t>& b) {
                // The payload word is updated to match, so it is the cut deflate stream, not the
                // length check, that has to fail.
                b.resize(b.size() - 30);
                platform::StoreLe32(b.data() + 16, static_cast<uint32_t>(b.size() - 20));
            } },
        { "zip stream corrupt", false, [](std::vector<uint8_t>& b) { b[20] ^= 0xFF; } },
        { "zip flags without the zlib bit", false, [](std::vector<uint8_t>& b) { platform::StoreLe32(b.data(), 0x200); } },
        { "stored payload length one more", true,
            [](std::vector<uint8_t>& b) {
                // Replace the whole thing by a stored block that lies.
                std::vector<uint8_t> stored(20 + 10, 0);
                // A 30-byte buffer whose flags word of 0 marks it as stored, which claims an
                // 11-byte payload while only 10 bytes follow.
                platform::StoreLe32(stored.data() + 4, 10);
                platform::StoreLe32(stored.data() + 16, 11);
                b = stored;
            } },
        { "stored input length differs", true,
            [](std::vector<uint8_t>& b) {
                std::vector<uint8_t> stored(20 + 10, 0);
                // The lengths agree with the bytes present, but a stored block's input length of 9
                // differs from its 10-byte payload.
                platform::StoreLe32(stored.data() + 4, 9);
                platform::StoreLe32(stored.data() + 16, 10);
                b = stored;
            } },
    };
    const auto plain = PlainForm(42, Chatter(3000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly one stage is on, matching the case's cipherOn, so that stage writes the only
        // block.
        MessageCodec codec(kCodecKey, 128, c.cipherOn ? kCipherAes : 0, c.cipherOn ? 0 : kZipZlib);
        ByteBuffer coded = FromBytes(plain);
        ASSERT_EQ(c.cipherOn ? codec.CipherStage(coded, kCodecEncode) : codec.ZipStage(coded, kCodecEncode), 1);
        auto bytes = Bytes(coded);
        c.edit(bytes);
        ByteBuffer b = FromBytes(bytes);
        EXPECT_EQ(c.cipherOn ? codec.CipherStage(b, kCodecDecode) : codec.ZipStage(b, kCodecDecode), 0);
        // A failed decode must leave the edited bytes exactly as they were handed in.
        EXPECT_EQ(Bytes(b), bytes);
    }
}

TEST(MessageCodec, InflatedSizeIsCapped)
{
    // The cap is 16 MiB, 16777216 bytes: a stream that inflates to exactly that decodes, one byte
    // more does not.
    ASSERT_EQ(net::kMaxInflatedBytes, 16u * 1024 * 1024);
    struct Case {
        size_t size;
        bool decodes;
    };
    const Case cases[] = { { net::kMaxInflatedBytes, true }, { net::kMaxInflatedBytes + 1, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Zeros compress to a small stream, so only the inflated size can trip the cap here.
        const auto stream = ZlibFinished(std::vector<uint8_t>(c.size, 0));
        std::vector<uint8_t> sink;
        // InflateBuffer gives 1 on success and 0 on failure; the same limit applies whether it is
        // called alone or by the zip stage.
        EXPECT_EQ(net::InflateBuffer(sink, stream.data(), stream.size()), c.decodes ? 1 : 0);

        // The same stream as a peer's zip block claiming the true size.
        std::vector<uint8_t> block(20, 0);
        // A hand-built zip block whose input word states the stream's true inflated size, so no
        // length check rejects it first.
        platform::StoreLe32(block.data(), kZipZlib);
        platform::StoreLe32(block.data() + 4, static_cast<uint32_t>(c.size));
        platform::StoreLe32(block.data() + 16, static_cast<uint32_t>(stream.size()));
        block.insert(block.end(), stream.begin(), stream.end());
        ByteBuffer b = FromBytes(block);
        // A codec with zip off still inflates the block, because decoding follows the block's
        // flags.
        MessageCodec codec(kCodecKey, 128, 0, 0);
        ASSERT_EQ(codec.ZipStage(b, kCodecDecode), c.decodes ? 1 : 0);
        // On success the buffer becomes the inflated bytes only; on failure it keeps the whole
        // block.
        EXPECT_EQ(b.Size(), c.decodes ? c.size : block.size());
    }
}

// Our streams end in a sync flush, without an end block; any inflater must
// take them, and ours must take finished streams too.
TEST(ZipStream, SyncFlushedStreamsInflateHereAndWithPlainZlib)
{
    std::vector<uint8_t> mixed = Chatter(100000);
    const auto noise = RandomBytes(50000, 11);
    // 50000 random bytes are placed inside 100000 of text, 150000 in all, so one stream holds both
    // compressible and incompressible stretches.
    mixed.insert(mixed.begin() + 40000, noise.begin(), noise.end());
    // One byte, short text, sizes on either side of 32768, a long run of zeros, and the mixed
    // data.
    const std::vector<uint8_t> inputs[] = {
        { 'x' },
        Chatter(100),
        Chatter(32768),
        RandomBytes(32769, 5),
        std::vector<uint8_t>(300000, 0),
        mixed,
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.size());
        std::vector<uint8_t> packed;
        ASSERT_EQ(net::ZipCompress(input.data(), input.size(), packed), 1);
        ASSERT_GE(packed.size(), 6u);
        EXPECT_EQ(packed[0], 0x78); // zlib header
        // Every packed stream must end with the four bytes 00 00 FF FF that a zlib sync flush
        // writes.
        const uint8_t marker[] = { 0x00, 0x00, 0xFF, 0xFF };
        EXPECT_EQ(0, std::memcmp(packed.data() + packed.size() - 4, marker, 4));

        // Stock zlib must read the sync-flushed stream without an end block.
        EXPECT_EQ(ZlibInflate(packed.data(), packed.size()), input);
        std::vector<uint8_t> unpacked;
        ASSERT_EQ(net::ZipDecompress(packed.data(), packed.size(), unpacked), 1);
        EXPECT_EQ(unpacked, input);

        // A finished stream with its end block must decode through ZipDecompress too.
        const auto finished = ZlibFinished(input);
        ASSERT_EQ(net::ZipDecompress(finished.data(), finished.size(), unpacked), 1);
        EXPECT_EQ(unpacked, input);
    }
}

// Hands a stream over in pieces of chosen sizes.
class PiecewiseReader final : public net::StreamReader {
public:
    // Keeps a reference to data, so the vector must outlive the reader.
    PiecewiseReader(const std::vector<uint8_t>& data, std::vector<size_t> pieces)
        : m_data(data)
        , m_pieces(std::move(pieces))
    {
    }
    bool Read(void* destination, size_t capacity, size_t* countOut) override
    {
        // Never more than what is left; at the end this gives 0, and Read still returns true with
        // a count of 0.
        size_t n = std::min(capacity, m_data.size() - m_position);
        // Each listed piece limits one read in turn; once they are used up, reads take as much as
        // the caller's capacity allows.
        if (m_next < m_pieces.size())
            n = std::min(n, m_pieces[m_next++]);
        std::memcpy(destination, m_data.data() + m_position, n);
        m_position += n;
        *countOut = n;
        return true;
    }

private:
    // A reference into the caller's vector, not a copy.
    const std::vector<uint8_t>& m_data;
    std::vector<size_t> m_pieces;
    size_t m_position = 0;
    size_t m_next = 0;
};

// A read block that ends exactly where the output window fills up leaves
// inflate nothing to do on the next call; the stream must go on with the next
// block instead of ending there.
TEST(ZipStream, InflateGoesOnAfterABlockThatFilledTheWindowExactly)
{
    // Exactly one output window of 'a' bytes, flushed on its own, so that inflating the first
    // piece fills the window to the last byte.
    const std::vector<uint8_t> first(net::InflateStream::kWindow, 'a');
    const auto second = Chatter(5000);
    z_stream zs {};
    ASSERT_EQ(deflateInit(&zs, Z_DEFAULT_COMPRESSION), Z_OK);
    std::vector<uint8_t> stream(100000);
    zs.next_out = stream.data();
    zs.avail_out = static_cast<uInt>(stream.size());
    zs.next_in = const_cast<uint8_t*>(first.data());
    zs.avail_in = static_cast<uInt>(first.size());
    ASSERT_EQ(deflate(&zs, Z_SYNC_FLUSH), Z_OK);
    // total_out after the first flush is the length of the stream that encodes the first part
    // alone.
    const size_t firstPiece = zs.total_out;
    zs.next_in = const_cast<uint8_t*>(second.data());
    zs.avail_in = static_cast<uInt>(second.size());
    ASSERT_EQ(deflate(&zs, Z_SYNC_FLUSH), Z_OK);
    stream.resize(zs.total_out);
    deflateEnd(&zs);

    // The first read delivers exactly the stream for the first part; the rest arrives on the
    // following reads.
    PiecewiseReader reader(stream, { firstPiece });
    std::vector<uint8_t> out;
    net::ByteArrayWriter writer(out);
    // Run must keep reading after a call that produced nothing, and go on to the second part
    // instead of treating that call as the end.
    EXPECT_TRUE(net::InflateStream().Run(reader, writer));
    std::vector<uint8_t> expect = first;
    expect.insert(expect.end(), second.begin(), second.end());
    EXPECT_EQ(out, expect);
}

TEST(ZipStream, NothingInOrGarbageInFails)
{
    std::vector<uint8_t> out;
    // A null pointer with zero length fails both ways, with 0 as the failure result.
    EXPECT_EQ(net::ZipCompress(nullptr, 0, out), 0);
    EXPECT_EQ(net::ZipDecompress(nullptr, 0, out), 0);
    const auto garbage = RandomBytes(500, 1);
    EXPECT_EQ(net::ZipDecompress(garbage.data(), garbage.size(), out), 0);
    // A failed decompress leaves nothing in the output vector.
    EXPECT_TRUE(out.empty());
    // A valid stream followed by corruption: what came before is not enough.
    auto packed = ZlibFinished(RandomBytes(20000, 2));
    // Flipping bits in the middle of a finished stream must fail the whole call, although its
    // first half is valid.
    packed[packed.size() / 2] ^= 0x55;
    EXPECT_EQ(net::ZipDecompress(packed.data(), packed.size(), out), 0);
}

TEST(MessageCodec, DirectionsAndParameters)
{
    MessageCodec codec(kCodecKey, 128, kCipherAes, 0);
    const auto plain = PlainForm(1, {});
    // Each of these direction words makes Process return 0.
    for (uint32_t direction : { 0u, 3u, 4u, 0x100u }) {
        SCOPED_TRACE(direction);
        ByteBuffer b = FromBytes(plain);
        EXPECT_EQ(codec.Process(b, direction), 0);
    }
    ByteBuffer b = FromBytes(plain);
    EXPECT_EQ(codec.ZipStage(b, 0), 0);
    EXPECT_EQ(codec.CipherStage(b, 0x100), 0);
    // Rejected calls leave the buffer unchanged.
    EXPECT_EQ(Bytes(b), plain);

    // Encoding needs a cipher word with the AES bit, a key and key bits with
    // an AES variant.
    struct Case {
        const uint8_t* key;
        int keyBits;
        uint32_t cipherFlags;
        int result;
    };
    // Only the first byte is 9; the other 31 are zero. The array is long enough for 192- and
    // 256-bit keys.
    const uint8_t longKey[32] = { 9 };
    // In these cases 100 key bits with the 16-byte key still round-trip, while 0 bits, 160 bits, a
    // null key or a cipher word lacking the AES bit make encoding fail.
    const Case cases[] = {
        { kCodecKey, 128, kCipherAes, 1 },
        { kCodecKey, 100, kCipherAes, 1 },
        { longKey, 192, kCipherAes, 1 },
        { longKey, 256, kCipherAes | kCodecDecode, 1 },
        { kCodecKey, 128, 0x200, 0 },
        { kCodecKey, 0, kCipherAes, 0 },
        { kCodecKey, 160, kCipherAes, 0 },
        { nullptr, 128, kCipherAes, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keyBits << " " << std::hex << c.cipherFlags);
        // SetParams accepts all these combinations; a bad combination shows only when Process
        // encodes.
        EXPECT_EQ(codec.SetParams(c.key, c.keyBits, c.cipherFlags, 0), 1);
        ByteBuffer coded = FromBytes(plain);
        ASSERT_EQ(codec.Process(coded, kCodecEncode), c.result);
        // Each combination that encodes must decode back to the plain bytes with the same
        // settings.
        if (c.result) {
            ASSERT_EQ(codec.Process(coded, kCodecDecode), 1);
            EXPECT_EQ(Bytes(coded), plain);
        }
    }
}

TEST(MessageCodec, WrongKeyDoesNotDecode)
{
    MessageCodec encoder(kCodecKey, 128, kCipherAes, kZipZlib);
    uint8_t otherKey[16];
    std::memcpy(otherKey, kCodecKey, 16);
    // Only the lowest bit of the last key byte differs from the encoder's key.
    otherKey[15] ^= 1;
    MessageCodec decoder(otherKey, 128, kCipherAes, kZipZlib);
    ByteBuffer b = FromBytes(PlainForm(5, Chatter(2000)));
    ASSERT_EQ(encoder.Process(b, kCodecEncode), 1);
    // With zip also on, the wrongly decrypted bytes have to fail the decode rather than come out
    // as garbage.
    EXPECT_EQ(decoder.Process(b, kCodecDecode), 0);
}

TEST(CipherTransform, LengthsDirectionsAndFlags)
{
    net::CipherTransform transform;
    const auto input = RandomBytes(40, 9);
    // Each call writes its output length here, so one variable is reused across all the calls.
    size_t length = 0;

    // The length is reported in every call, even one that is refused.
    EXPECT_EQ(transform.Transform(kCodecKey, 128, input.data(), 40, nullptr, &length, 0x200), 0);
    // 40 input bytes give 40 - 8 + 16 = 48, although this call with flags 0x200 returns 0.
    EXPECT_EQ(length, 48u);
    // With no output buffer this call returns 1 and only reports the length: 32 bytes also give
    // 48, one whole extra block.
    EXPECT_EQ(transform.Transform(kCodecKey, 128, input.data(), 32, nullptr, &length, 0x100), 1);
    EXPECT_EQ(length, 48u);

    std::vector<uint8_t> sealed(48, 0xEE);
    // kCipherAes alone is refused even with an output buffer, and so are 129 key bits with flags
    // 0x101.
    EXPECT_EQ(transform.Transform(kCodecKey, 128, input.data(), 40, sealed.data(), &length, kCipherAes), 0);
    EXPECT_EQ(transform.Transform(kCodecKey, 129, input.data(), 40, sealed.data(), &length, 0x101), 0);
    // With flags 0x101 and 128 bits, 40 bytes are sealed into the 48-byte buffer.
    ASSERT_EQ(transform.Transform(kCodecKey, 128, input.data(), 40, sealed.data(), &length, 0x101), 1);

    // Decrypting a partial block: whole blocks decrypted, the rest zero.
    std::vector<uint8_t> opened(48, 0xEE);
    // Passing only 40 of the 48 sealed bytes: the two whole blocks, 32 bytes, open to the input,
    // and the remaining 16 output bytes are zero.
    ASSERT_EQ(transform.Transform(kCodecKey, 128, sealed.data(), 40, opened.data(), &length, 0x102), 1);
    EXPECT_EQ(length, 48u);
    EXPECT_EQ(std::vector<uint8_t>(opened.begin(), opened.begin() + 32),
        std::vector<uint8_t>(input.begin(), input.begin() + 32));
    EXPECT_EQ(std::vector<uint8_t>(opened.begin() + 32, opened.end()), std::vector<uint8_t>(16, 0));

    std::vector<uint8_t> whole(64);
    // All 48 bytes open to the 40 input bytes followed by 8 zero padding bytes. The last 16 bytes
    // of the 64-byte buffer were zero from the start.
    ASSERT_EQ(transform.Transform(kCodecKey, 128, sealed.data(), 48, whole.data(), &length, 0x102), 1);
    EXPECT_EQ(std::vector<uint8_t>(whole.begin(), whole.begin() + 40), input);
    EXPECT_EQ(std::vector<uint8_t>(whole.begin() + 40, whole.end()), std::vector<uint8_t>(24, 0));
}

TEST(MessageCodec, TransformFileRoundTripsChunks)
{
    namespace fs = std::filesystem;
    // The process id in the directory name keeps concurrent test runs from sharing the files.
    const fs::path dir = fs::path(testing::TempDir()) / ("codec-file-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto original = RandomBytes(100, 4);
    {
        // The temporary stream flushes and closes at the end of its statement, before
        // TransformFile reads the file.
        std::ofstream(dir / "plain", std::ios::binary).write(reinterpret_cast<const char*>(original.data()), 100);
    }
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    MessageCodec codec(kCodecKey, 128, kCipherAes, 0);
    // The chunk size is in plain bytes when encoding; each chunk becomes its own cipher block.
    ASSERT_EQ(codec.TransformFile(dir / "plain", dir / "sealed", 32, kCodecEncode), 1);
    // Chunks of 32, 32, 32 and 4 bytes: each its own block of 20 + 48 or 20 + 16.
    EXPECT_EQ(read(dir / "sealed").size(), 3u * 68 + 36);
    // Decoding reads chunks of 68, one whole block each. The last chunk is the short 36-byte
    // block.
    ASSERT_EQ(codec.TransformFile(dir / "sealed", dir / "opened", 68, kCodecDecode), 1);
    EXPECT_EQ(read(dir / "opened"), original);

    // Chunks that do not line up with the blocks fail instead of writing junk.
    EXPECT_EQ(codec.TransformFile(dir / "sealed", dir / "junk", 50, kCodecDecode), 0);
    EXPECT_EQ(codec.TransformFile(dir / "missing", dir / "out", 32, kCodecEncode), 0);
    EXPECT_EQ(codec.TransformFile(dir / "plain", dir / "no-such-dir" / "out", 32, kCodecEncode), 0);
    // A chunk size of zero is refused, as are a missing input file and an output path whose
    // directory does not exist.
    EXPECT_EQ(codec.TransformFile(dir / "plain", dir / "out", 0, kCodecEncode), 0);
    fs::remove_all(dir);
}

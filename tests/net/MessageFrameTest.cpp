/*
 * Drives the message framing layer through in-memory connections. Messages are sent with SendOne,
 * and the resulting wire bytes are either split into frames for inspection or fed to a receiving
 * MemoryConnection whose delivered messages are compared. The tests cover piece splitting and
 * joining at a 4000-byte chunk, CRC flagging, reassembly across arbitrary cuts, and the rejection
 * of out-of-order, hostile and malformed frames. They also cover the reply path, where a request
 * thread waits for an answer matched by wire message id. A broken or faulty frame shows up as a
 * delivered message whose id is net::kConnectionError.
 */
#include "FrameTestSupport.h"

#include "net/Crc32.h"
#include "tests/support/TestTimeouts.h"
#include "platform/Bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <random>
#include <thread>

using namespace nettest;
using net::FrameHeader;
using testsupport::TimeoutMs;

namespace {

// Builds n pseudo-random bytes from a seeded mt19937, so the same (n, seed) pair always gives the
// same body and a test can regenerate the expected body instead of keeping a copy.
std::string RandomBody(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string body(n, '\0');
    for (auto& c : body)
        c = static_cast<char>(rng());
    return body;
}

// Sends m from a fresh connection and returns the bytes on the wire.
std::string SendOne(const net::NetMessage& m, bool crc = false)
{
    // crc selects whether the sending connection flags its frames for CRC checking, which
    // MessagesOfEverySizeArriveWhole verifies frame by frame.
    MemoryConnection sender(crc);
    net::MessageContext context;
    int timedOut = -1;
    // A null reply pointer and a zero timeout send without waiting. 1 means the message went out,
    // and timedOut must be cleared to 0 from its -1 start.
    EXPECT_EQ(sender.SendRequest(context, m, nullptr, &timedOut, 0), 1);
    EXPECT_EQ(timedOut, 0);
    // Because the connection is fresh, its first message carries wire id 1 and sequence 1, which
    // several tests rely on.
    return sender.TakeSent();
}

} // namespace

TEST(MessageFrame, EmptyBodyIsOneFrameOf144Bytes)
{
    // Even an empty body produces a coded form, so an empty message still fills one whole frame.
    std::string wire = SendOne(MakeMessage(201001, ""));
    ASSERT_EQ(wire.size(), 144u); // 60 bytes of frame head + an 84-byte coded form
    auto frames = SplitFrames(wire);
    ASSERT_EQ(frames.size(), 1u);
    FrameHeader h = HeaderOf(frames[0]);
    // A fresh connection numbers its first frame, message and piece from 1. Type 1 is used for
    // ordinary messages here and type 2 for replies, as the PeerFrames(2, ...) calls below show.
    EXPECT_EQ(h.type, 1u);
    EXPECT_EQ(h.sequence, 1u);
    EXPECT_EQ(h.messageId, 1u);
    EXPECT_EQ(h.pieceIndex, 1u);
    // lastPiece is 1 because the only piece is also the final one.
    EXPECT_EQ(h.lastPiece, 1u);
    EXPECT_EQ(h.crcFlag, 0u);
}

// Pieces are written as a 4-byte little-endian length followed by that many bytes, at most 4000
// each. So 4001 bytes become a 4000-byte piece and a 1-byte one, and 0 bytes produce no piece and
// an empty output.
TEST(MessageFrame, SplitPiecesAtTheChunkEdge)
{
    struct Case {
        size_t coded;
        std::vector<uint32_t> pieces;
    } cases[] = {
        { 4000, { 4000 } },
        { 4001, { 4000, 1 } },
        { 12000, { 4000, 4000, 4000 } },
        { 0, {} },
    };
    for (const auto& c : cases) {
        net::ByteBuffer source(std::string(c.coded, 'x').data(), c.coded);
        net::ByteBuffer pieces;
        EXPECT_EQ(net::SplitPieces(source, pieces, 4000), c.pieces.size());
        // SplitPieces drains its source, leaving it empty whether or not any piece was made.
        EXPECT_EQ(source.Size(), 0u);
        size_t pos = 0;
        for (uint32_t n : c.pieces) {
            // Walks the length prefixes. For 4001 bytes pos goes 0, then 4004, then 4009, which
            // must equal the output size so that no stray bytes follow the last piece.
            ASSERT_LE(pos + 4, pieces.Size());
            EXPECT_EQ(platform::LoadLe32(pieces.Data(pos)), n);
            pos += 4 + n;
        }
        EXPECT_EQ(pos, pieces.Size());

        net::ByteBuffer joined;
        // JoinPieces returns the piece count as an int because -1 is its failure value, as the
        // next test shows.
        EXPECT_EQ(net::JoinPieces(pieces.Data(), pieces.Size(), joined, 4000), static_cast<int>(c.pieces.size()));
        EXPECT_EQ(joined.Size(), c.coded);
    }
}

// Each stream has a length prefix its data cannot satisfy: over the 4000-byte chunk limit, longer
// than the bytes that follow, or all ones (named negative because it reads as -1 when signed).
// Each must be refused with -1.
TEST(MessageFrame, JoinPiecesRejectsLyingLengths)
{
    net::ByteBuffer out;
    std::string tooLong = U32(4001) + std::string(4001, 'a');
    EXPECT_EQ(net::JoinPieces(reinterpret_cast<const uint8_t*>(tooLong.data()), tooLong.size(), out, 4000), -1);
    std::string shortData = U32(100) + std::string(10, 'a');
    EXPECT_EQ(net::JoinPieces(reinterpret_cast<const uint8_t*>(shortData.data()), shortData.size(), out, 4000), -1);
    std::string negative = U32(0xFFFFFFFF) + "abcd";
    EXPECT_EQ(net::JoinPieces(reinterpret_cast<const uint8_t*>(negative.data()), negative.size(), out, 4000), -1);
}

TEST(MessageFrame, MessagesOfEverySizeArriveWhole)
{
    // Sizes run from empty to 300000 bytes, so a message may fit one frame or need many; 300000
    // bytes alone take at least 75 pieces of 4000.
    for (size_t size : { 0u, 1u, 200u, 3947u, 3948u, 10000u, 65536u, 300000u }) {
        net::NetMessage m = MakeMessage(229580, RandomBody(size, static_cast<unsigned>(size)));
        for (bool crc : { false, true }) {
            // Every frame of a CRC-flagged send must carry the flag, not only the first.
            std::string wire = SendOne(m, crc);
            for (const auto& frame : SplitFrames(wire))
                EXPECT_EQ(HeaderOf(frame).crcFlag, crc ? 1u : 0u);

            // The same default receiver accepts both flagged and unflagged frames, so the crc
            // choice only changes the wire.
            MemoryConnection receiver;
            ASSERT_EQ(receiver.Feed(wire), 1);
            auto got = receiver.TakeDelivered();
            // Feed returns 1 while the link stays usable, and exactly one message must come out
            // however many frames the wire held.
            ASSERT_EQ(got.size(), 1u) << size;
            EXPECT_EQ(got[0].message.messageId, 229580u);
            EXPECT_EQ(got[0].Body(), RandomBody(size, static_cast<unsigned>(size)));
            // The receiver sees the sender's wire id 1 and no reply expectation, since SendOne
            // leaves the context at its defaults.
            EXPECT_EQ(got[0].context.wireMessageId, 1u);
            EXPECT_EQ(got[0].context.expectsReply, 0u);
        }
    }
}

TEST(MessageFrame, StreamCutAnywhereIsJoinedAlike)
{
    // Two messages of several frames each, fed in pieces of every awkward size.
    std::string wire = SendOne(MakeMessage(7, RandomBody(9000, 1))) + SendOne(MakeMessage(8, RandomBody(10, 2)));
    // A step of 1 splits every field. 60 and 4060 are a frame head and a head plus a full
    // 4000-byte piece, while 59, 61, 3, 4 and 5 cut just beside those edges and the length word.
    // 100000 feeds everything at once.
    for (size_t step : { 1u, 3u, 4u, 5u, 59u, 60u, 61u, 4060u, 100000u }) {
        MemoryConnection receiver;
        // substr clamps at the end, so the final feed may be shorter than step.
        for (size_t pos = 0; pos < wire.size(); pos += step)
            ASSERT_EQ(receiver.Feed(wire.substr(pos, step)), 1);
        auto got = receiver.TakeDelivered();
        ASSERT_EQ(got.size(), 2u) << step;
        EXPECT_EQ(got[0].message.messageId, 7u);
        EXPECT_EQ(got[1].message.messageId, 8u);
        // After both messages nothing may be left buffered, proving that no partial frame was held
        // back.
        EXPECT_EQ(receiver.BufferedBytes(), 0u);
    }
}

TEST(MessageFrame, CrcCoversEveryByteOnlyWhenFlagged)
{
    net::NetMessage m = MakeMessage(5, "crc");
    std::string flagged = SendOne(m, true);
    std::string plain = SendOne(m, false);
    // Setting the flag fills in the CRC word but adds no bytes, so both forms are the same size.
    ASSERT_EQ(flagged.size(), plain.size());

    // The flagged frame's CRC is the zlib CRC of the frame with flag and word zeroed.
    std::string zeroed = flagged;
    // The flag and CRC word lie within the 8 bytes starting at kFrameCrcFlagOffset. Both are
    // zeroed to rebuild the exact input the sender hashed.
    std::memset(zeroed.data() + net::kFrameCrcFlagOffset, 0, 8);
    EXPECT_EQ(platform::LoadLe32(reinterpret_cast<const uint8_t*>(flagged.data()) + net::kFrameCrcOffset),
        net::Crc32(reinterpret_cast<const uint8_t*>(zeroed.data()), zeroed.size()));

    // Each byte of the flagged frame is flipped in turn. Any change outside the skipped positions
    // must make the receiver post a connection error instead of the message.
    for (size_t i = 0; i < flagged.size(); ++i) {
        if (i < 4)
            continue; // the length is checked before the CRC (see the hostile tests)
        if (i == net::kFrameCrcFlagOffset)
            continue; // clearing the flag turns the check off, as for any unflagged frame
        std::string bad = flagged;
        bad[i] ^= 0x01;
        MemoryConnection receiver;
        // The return value is left unchecked; only the delivered error is required.
        receiver.Feed(bad);
        auto got = receiver.TakeDelivered();
        ASSERT_EQ(got.size(), 1u) << "byte " << i;
        EXPECT_EQ(got[0].message.messageId, net::kConnectionError);
    }
    // The plain frame is delivered, so only flagged frames are checked.
    MemoryConnection receiver;
    EXPECT_EQ(receiver.Feed(plain), 1);
    EXPECT_EQ(receiver.TakeDelivered().size(), 1u);
}

TEST(MessageFrame, FramesOutOfOrderCostTheirMessage)
{
    // 9000 bytes need three pieces of at most 4000.
    std::string a = SendOne(MakeMessage(7, RandomBody(9000, 3))); // 3 frames, wire id 1
    auto framesA = SplitFrames(a);
    ASSERT_EQ(framesA.size(), 3u);
    // PeerFrames(type, wire id, message) builds frames as the peer would send them. Here it uses
    // type 1 and wire id 2, so b follows a in order.
    std::string b = PeerFrames(1, 2, MakeMessage(8, RandomBody(5000, 4))); // 2 frames, wire id 2
    auto framesB = SplitFrames(b);
    ASSERT_EQ(framesB.size(), 2u);
    // small is a single frame with wire id 3 and acts as a marker that the stream still works
    // after each fault.
    std::string small = PeerFrames(1, 3, MakeMessage(9, "ok"));

    struct Case {
        const char* name;
        std::string stream;
        std::vector<uint32_t> delivered;
    } cases[] = {
        { "piece 2 with no message begun", framesA[1] + small, { 9 } },
        { "a piece skipped", framesA[0] + framesA[2] + small, { 9 } },
        { "two messages interleaved", framesA[0] + framesB[0] + framesA[1] + small, { 9 } },
        { "a new message begins mid-way", framesA[0] + framesA[1] + b + small, { 9 } },
        { "in order", a + b + small, { 7, 8, 9 } },
    };
    // In each faulty case the partial message is discarded, together with any message it was cut
    // into, while small still arrives. Only the in-order stream delivers all three.
    for (const auto& c : cases) {
        MemoryConnection receiver;
        EXPECT_EQ(receiver.Feed(c.stream), 1) << c.name; // costs the message, reports nothing
        std::vector<uint32_t> ids;
        for (auto& d : receiver.TakeDelivered())
            ids.push_back(d.message.messageId);
        EXPECT_EQ(ids, c.delivered) << c.name;
    }
}

// The length word counts the bytes after itself. A 60-byte head is 4 length bytes plus 56, so a
// frame carrying a piece has a length between 57 and 4056, and every case lies outside that range.
TEST(MessageFrame, HostileLengthsBreakTheLinkOnce)
{
    std::string good = PeerFrames(1, 1, MakeMessage(9, "after"));
    struct Case {
        const char* name;
        uint32_t length;
    } cases[] = {
        { "zero", 0 },
        { "negative", 0xFFFFFFFF },
        { "bare header (24)", 24 },
        { "no piece (56)", 56 },
        { "one past the chunk", 4000 + 57 },
        { "huge", 0x7FFFFFF0 },
    };
    for (const auto& c : cases) {
        MemoryConnection receiver;
        // Only the four length bytes: the verdict may not wait for L more.
        EXPECT_EQ(receiver.Feed(U32(c.length)), 0) << c.name;
        // The four bytes must be dropped, not kept while waiting for more.
        EXPECT_EQ(receiver.BufferedBytes(), 0u) << c.name;
        // Whatever follows is dropped and reported no more.
        EXPECT_EQ(receiver.Feed(good + std::string(100, 'z')), 1) << c.name;
        EXPECT_EQ(receiver.Feed(U32(0)), 1) << c.name;
        auto got = receiver.TakeDelivered();
        // Exactly one connection error is posted, when the length was seen; later bytes add none.
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0].message.messageId, net::kConnectionError) << c.name;
    }
}

TEST(MessageFrame, BadFramesAreDroppedAndTheStreamGoesOn)
{
    std::string good = PeerFrames(1, 2, MakeMessage(9, "after"));
    std::string base = PeerFrames(1, 1, MakeMessage(8, "x"));

    // Rewrites the header of a copy of base through FrameHeader::Store at kFrameHeaderOffset, so
    // each case changes one field and keeps the rest valid.
    auto withHeader = [&](auto edit) {
        std::string frame = base;
        FrameHeader h = HeaderOf(frame);
        edit(h);
        h.Store(reinterpret_cast<uint8_t*>(frame.data()) + net::kFrameHeaderOffset);
        return frame;
    };
    std::string lyingPiece = base;
    // Sets the piece length inside the frame to 3, which no longer matches the frame's own length
    // word.
    platform::StoreLe32(reinterpret_cast<uint8_t*>(lyingPiece.data()) + net::kFramePieceLengthOffset, 3);

    struct Case {
        const char* name;
        std::string frame;
    } cases[] = {
        { "piece length differs from the frame", lyingPiece },
        { "unknown type", withHeader([](FrameHeader& h) { h.type = 3; }) },
        { "message id 0", withHeader([](FrameHeader& h) { h.messageId = 0; }) },
        { "negative piece index", withHeader([](FrameHeader& h) { h.pieceIndex = 0x80000000; }) },
        { "reply when none was asked for", withHeader([](FrameHeader& h) { h.type = 2; h.messageId = 5; }) },
    };
    for (const auto& c : cases) {
        MemoryConnection receiver;
        // Unlike a bad length word, these faults keep the link. One connection error takes the bad
        // frame's place, and the following frame is read normally.
        receiver.Feed(c.frame + good);
        auto got = receiver.TakeDelivered();
        ASSERT_EQ(got.size(), 2u) << c.name;
        EXPECT_EQ(got[0].message.messageId, net::kConnectionError) << c.name; // where the bad frame stood
        EXPECT_EQ(got[1].message.messageId, 9u) << c.name; // the good frame after it still arrives
    }
}

TEST(MessageFrame, UndecodableMessagesAreDroppedSilently)
{
    // A plain form whose body length claims more than there is.
    net::NetMessage m = MakeMessage(9, "body");
    net::ByteBuffer plain;
    net::WritePlainForm(m, plain);
    // Bytes 24 to 27 of the plain form carry the body length; 1000 claims far more than the four
    // bytes of "body".
    platform::StoreLe32(plain.Data(24), 1000);
    // Encodes with the shared test key kKey so that only the inner length is wrong.
    net::MessageCodec coder(kKey, 128, net::kCipherAes, 0);
    ASSERT_EQ(coder.Process(plain, net::kCodecEncode), 1);
    net::ByteBuffer pieces;
    // The encoded form fits in one piece, so pieces holds one 4-byte prefix followed by its data,
    // and Data(4) skips that prefix.
    net::SplitPieces(plain, pieces, 4000);
    net::ByteBuffer wire;
    FrameHeader h;
    h.type = 1;
    h.messageId = 1;
    h.pieceIndex = 1;
    h.lastPiece = 1;
    // The frame is built by hand so the bad message passes framing, which is valid; the fault lies
    // only in decoding.
    net::WriteFrame(pieces.Data(4), static_cast<uint32_t>(pieces.Size() - 4), h, false, wire);

    MemoryConnection receiver;
    EXPECT_EQ(receiver.Feed(std::string(reinterpret_cast<char*>(wire.Data()), wire.Size())), 1);
    // A message that cannot be decoded is dropped without even a connection error, and the link
    // stays up.
    EXPECT_TRUE(receiver.TakeDelivered().empty());

    // Encrypted with another key: the stage lengths no longer hold.
    uint8_t otherKey[16] = { 1 };
    net::ByteBuffer pieces2;
    // EncodeNetMessage builds the pieces in one step with a different key. Decoding them on the
    // receiver then fails, and the message is dropped like the first one.
    ASSERT_TRUE(net::EncodeNetMessage(m, { otherKey, 128, net::kCipherAes, 0 }, 4000, pieces2));
    net::ByteBuffer wire2;
    net::WriteFrame(pieces2.Data(4), static_cast<uint32_t>(pieces2.Size() - 4), h, false, wire2);
    // The same receiver is reused, showing that the first drop left it working.
    EXPECT_EQ(receiver.Feed(std::string(reinterpret_cast<char*>(wire2.Data()), wire2.Size())), 1);
    EXPECT_TRUE(receiver.TakeDelivered().empty());
}

// ---- replies --------------------------------------------------------------

class ReplyTest : public ::testing::Test {
protected:
    // Starts a request on another thread; returns its result and reply.
    struct Pending {
        // Holds what SendRequest returned; get() blocks until the request thread ends.
        std::future<int> result;
        net::NetMessage reply;
        // Starts at -1 so a test can tell whether SendRequest wrote it.
        int timedOut = -1;
    };
    // Runs SendRequest with expectsReply set on a worker thread, then polls conn.TakeSent every
    // millisecond until frames appear. It records their wire id in lastWireId and clears
    // sentFrames so the next Start waits again. Tests feed replies only after Start returns.
    void Start(Pending& p, uint32_t requestId, int timeoutMs)
    {
        // p is captured by reference, so each test keeps its Pending alive until get() has
        // returned.
        p.result = std::async(std::launch::async, [this, &p, requestId, timeoutMs] {
            net::MessageContext context;
            context.expectsReply = 1;
            return conn.SendRequest(context, MakeMessage(requestId, "req"), &p.reply, &p.timedOut, timeoutMs);
        });
        // Wait until its frames are out: the expectation is armed by then.
        auto end = std::chrono::steady_clock::now() + testsupport::Timeout(std::chrono::milliseconds(30000));
        // Ends once frames are seen or after the scaled 30-second limit.
        while (sentFrames.empty() && std::chrono::steady_clock::now() < end) {
            std::string sent = conn.TakeSent();
            if (!sent.empty())
                sentFrames = SplitFrames(sent);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(sentFrames.empty());
        // Replies are matched by this wire id, which changes for each request on conn.
        lastWireId = HeaderOf(sentFrames[0]).messageId;
        EXPECT_EQ(HeaderOf(sentFrames[0]).expectsReply, 1u);
        sentFrames.clear();
    }
    // One connection per test, shared between the request thread and the test thread that feeds
    // replies.
    MemoryConnection conn;
    std::vector<std::string> sentFrames;
    uint32_t lastWireId = 0;
};

// The reply is fed as type 2 frames carrying the waiting wire id. Its 7000-byte body spans more
// than one 4000-byte piece, so it is joined before being handed to the waiter.
TEST_F(ReplyTest, ReplyReachesTheRequestThatWaits)
{
    Pending p;
    Start(p, 200110, TimeoutMs(30000));
    // A stale reply for an id never expected now is ignored.
    EXPECT_EQ(conn.Feed(PeerFrames(2, lastWireId, MakeMessage(1, RandomBody(7000, 5)))), 1);
    // get() waits for the request thread; 1 with timedOut 0 means the reply arrived before the
    // deadline.
    ASSERT_EQ(p.result.get(), 1);
    EXPECT_EQ(p.timedOut, 0);
    EXPECT_EQ(p.reply.messageId, 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.reply.body.get()), p.reply.bodyLength), RandomBody(7000, 5));
    EXPECT_TRUE(conn.TakeDelivered().empty()); // a reply is not posted
}

TEST_F(ReplyTest, LateReplyIsNeverTakenForTheNextRequest)
{
    Pending first;
    // After 50 ms with no reply, SendRequest returns 0 and sets timedOut to 1.
    Start(first, 201001, 50);
    EXPECT_EQ(first.result.get(), 0);
    EXPECT_EQ(first.timedOut, 1);
    // firstId is kept because the next Start overwrites lastWireId.
    uint32_t firstId = lastWireId;

    Pending second;
    Start(second, 201002, TimeoutMs(30000));
    // The first request's answer comes now: it is ignored, without an error.
    EXPECT_EQ(conn.Feed(PeerFrames(2, firstId, MakeMessage(111, "late"))), 1);
    // Only the reply carrying the second request's own id is accepted.
    EXPECT_EQ(conn.Feed(PeerFrames(2, lastWireId, MakeMessage(222, "right"))), 1);
    ASSERT_EQ(second.result.get(), 1);
    EXPECT_EQ(second.reply.messageId, 222u);
    EXPECT_TRUE(conn.TakeDelivered().empty());

    // A late reply with nothing waiting is ignored too.
    EXPECT_EQ(conn.Feed(PeerFrames(2, firstId, MakeMessage(111, "later"))), 1);
    EXPECT_TRUE(conn.TakeDelivered().empty());
}

TEST_F(ReplyTest, ReplyFromTheFutureIsALinkError)
{
    Pending p;
    Start(p, 201001, 100);
    // lastWireId + 5 was never sent, so a reply for it breaks the link. The request is then left
    // to reach its 100 ms deadline and reports a timeout.
    conn.Feed(PeerFrames(2, lastWireId + 5, MakeMessage(1, "")));
    EXPECT_EQ(p.result.get(), 0);
    EXPECT_EQ(p.timedOut, 1);
    auto got = conn.TakeDelivered();
    ASSERT_EQ(got.size(), 1u);
    // The break is reported once, as a delivered kConnectionError, and the bad reply itself is not
    // delivered.
    EXPECT_EQ(got[0].message.messageId, net::kConnectionError);
}

TEST(MessageFrameSend, PartialFrameBreaksTheLink)
{
    MemoryConnection conn;
    conn.LimitSends(100); // the first frame (144 bytes) goes out in part
    net::MessageContext context;
    int timedOut = -1;
    // Returns 0 because only 100 of the 144 bytes went out.
    EXPECT_EQ(conn.SendRequest(context, MakeMessage(1, ""), nullptr, &timedOut, 0), 0);
    // -1 lifts the limit, so a later failure can only come from the broken link.
    conn.LimitSends(-1);
    // Nothing more goes out on a link the peer can no longer parse.
    EXPECT_EQ(conn.SendRequest(context, MakeMessage(2, ""), nullptr, &timedOut, 0), 0);
    // Exactly the 100 partial bytes were sent; the second request added nothing.
    EXPECT_EQ(conn.TakeSent().size(), 100u);
    auto got = conn.TakeDelivered();
    ASSERT_EQ(got.size(), 1u);
    // One connection error is posted for the break, and none for the refused second send.
    EXPECT_EQ(got[0].message.messageId, net::kConnectionError);
}

TEST(MessageFrameSend, CountersNumberMessagesAndFrames)
{
    MemoryConnection conn;
    net::MessageContext context;
    int timedOut;
    // 5000 bytes take two frames and "x" takes one, three in all.
    ASSERT_EQ(conn.SendRequest(context, MakeMessage(1, RandomBody(5000, 1)), nullptr, &timedOut, 0), 1);
    ASSERT_EQ(conn.SendRequest(context, MakeMessage(2, "x"), nullptr, &timedOut, 0), 1);
    auto frames = SplitFrames(conn.TakeSent());
    ASSERT_EQ(frames.size(), 3u);
    // sequence counts every frame on the connection and id counts messages. piece restarts at 1
    // for each message, and last is 1 only on a message's final frame.
    uint32_t expect[][4] = { { 1, 1, 1, 0 }, { 2, 1, 2, 1 }, { 3, 2, 1, 1 } }; // sequence, id, piece, last
    for (size_t i = 0; i < 3; ++i) {
        FrameHeader h = HeaderOf(frames[i]);
        EXPECT_EQ(h.sequence, expect[i][0]);
        EXPECT_EQ(h.messageId, expect[i][1]);
        EXPECT_EQ(h.pieceIndex, expect[i][2]);
        EXPECT_EQ(h.lastPiece, expect[i][3]);
    }
}

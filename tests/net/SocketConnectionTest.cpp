// The message connection over loopback against the scripted game server,
// whose wire code is written independently of ours.

#include "FrameTestSupport.h"

#include "net/SocketConnection.h"

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/MessageQueue.h"
#include "platform/Socket.h"
#include "tests/support/TestTimeouts.h"
#include "tools/scripted/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using nettest::MakeMessage;
using testsupport::TimeoutMs;

namespace {

// The scripted server's stages and the connection's codec in SetUp get this same key, so both ends
// code frames alike.
const tools::AesKey kServerKey = tools::CountingKey();
// Built with an explicit length, so the trailing NUL byte is part of the hello. That makes the 21
// bytes passed to Connect and Attach, and the bytes compared with what the server recorded.
const std::string kHello("Hello! Game Channel.\0", 21);

// A received WM_NETMSG with its two records adopted.
struct Received {
    // Owns the context taken from the posted message's wParam; the message field owns the one from
    // lParam. Both are freed when the Received is dropped.
    std::unique_ptr<net::MessageContext> context;
    std::unique_ptr<net::NetMessage> message;
    uint32_t Id() const { return message->messageId; }
    std::string Body() const
    {
        // A zero bodyLength gives an empty string without reading body at all.
        return message->bodyLength ? std::string(reinterpret_cast<char*>(message->body.get()), message->bodyLength)
                                   : std::string();
    }
};

class ConnectionTest : public ::testing::Test {
protected:
    // Each call makes a fresh server and connection. PeerFaultsGiveOneNoticeEach calls it again
    // per case, and reassigning the unique_ptrs destroys the previous pair.
    void SetUp() override
    {
        tools::ServerOptions options;
        options.stages.key = kServerKey;
        m_server = std::make_unique<tools::ScriptedServer>(options);
        ASSERT_TRUE(m_server->Start());
        // Built with a null key and zero codec values. Those are set by SetCodecParams on the next
        // line, before any Connect.
        m_connection = std::make_unique<net::SocketConnection>(nullptr, 0, 0, 0, true, net::kMaxChunk);
        m_connection->SetCodecParams(kServerKey.data(), 128, net::kCipherAes, 0);
    }

    int Connect()
    {
        // Passes this thread's queue id, so notices and pushed messages are posted here, where
        // Next picks them up. The 21 is kHello's length including its NUL.
        return m_connection->Connect("127.0.0.1", m_server->Port(), 10, m_queue.ThreadId(), false,
            reinterpret_cast<const uint8_t*>(kHello.data()), 21, 10000);
    }

    // The next message posted to this thread, or nothing within timeoutMs.
    std::optional<Received> Next(int timeoutMs = TimeoutMs(30000))
    {
        // This manual-reset event is never set, so the wait can end only when a message arrives on
        // this thread or the time-out passes.
        platform::Event never(platform::EventReset::kManual);
        platform::Event* events[] = { &never };
        if (platform::WaitForEventsOrMessage(events, timeoutMs).kind != platform::WaitResult::kMessage)
            return std::nullopt;
        platform::Message m;
        // Any message other than WM_NETMSG fails the test, since its parameters would not be these
        // two pointers.
        if (!m_queue.Peek(m, platform::PeekMode::kRemove) || m.message != net::WM_NETMSG) {
            ADD_FAILURE() << "unexpected message " << m.message;
            return std::nullopt;
        }
        // wParam carries the context and lParam the message; wrapping them here hands their
        // ownership to the test.
        return Received { std::unique_ptr<net::MessageContext>(reinterpret_cast<net::MessageContext*>(m.wParam)),
            std::unique_ptr<net::NetMessage>(reinterpret_cast<net::NetMessage*>(m.lParam)) };
    }

    // Replies and notices that must come are waited for within limits, not
    // timings; a test that expects a time-out names its own.
    int Request(
        uint32_t id, const std::string& body, net::NetMessage& reply, int& timedOut, int timeoutMs = TimeoutMs(30000))
    {
        // expectsReply marks the request as one that waits for an answer. The one-way sends in
        // StalledPeerBreaksTheLinkInsteadOfCorruptingIt use a default context instead.
        net::MessageContext context;
        context.expectsReply = 1;
        // Per the tests, this yields 1 with reply filled when an answer came in time, and 0 with
        // timedOut set to 1 when it did not.
        return m_connection->SendRequest(context, MakeMessage(id, body), &reply, &timedOut, timeoutMs);
    }

    platform::MessageQueue m_queue;
    std::unique_ptr<tools::ScriptedServer> m_server;
    std::unique_ptr<net::SocketConnection> m_connection;
};

} // namespace

TEST_F(ConnectionTest, ConnectSendsTheHelloAndWaitsForNothing)
{
    // Connect returns 1 once the hello is sent, without waiting for any answer. The server is
    // asked separately whether the hello reached it.
    ASSERT_EQ(Connect(), 1);
    EXPECT_TRUE(m_connection->IsConnected());
    EXPECT_NE(m_connection->GetConnectionId(), 0u);
    ASSERT_TRUE(m_server->WaitForHello(TimeoutMs(30000)));
    EXPECT_EQ(m_server->Hello(), kHello);
    // After Close the socket reads -1 and the connection id reads 0, as before any connect.
    m_connection->Close();
    EXPECT_EQ(m_connection->GetSocket(), -1);
    EXPECT_EQ(m_connection->GetConnectionId(), 0u);
}

// The system keeps no connect time for a socket: the connection notes the
// clock when it connects or takes a socket over, and counts from there.
TEST_F(ConnectionTest, ConnectTimeCountsFromTheConnectOrTheAttach)
{
    // The destructor restores the real tick even when an ASSERT returns early, so later tests
    // never run on a fixed clock.
    struct ClockReset {
        ~ClockReset() { platform::SetFixedTick(std::nullopt); }
    } reset;
    EXPECT_EQ(m_connection->GetConnectTime(), -1) << "not connected yet";
    // 0xFFFFF000 is 4096 ticks below the 32-bit wrap. Adding 7999 crosses the wrap, yet the time
    // reads 7, so the elapsed time survives the wrap and is truncated to whole seconds (7999 ms
    // gives 7).
    platform::SetFixedTick(0xFFFFF000u); // a connect just before the tick wraps
    ASSERT_EQ(Connect(), 1);
    EXPECT_EQ(m_connection->GetConnectTime(), 0);
    platform::SetFixedTick(0xFFFFF000u + 7999u);
    EXPECT_EQ(m_connection->GetConnectTime(), 7);
    m_connection->Close();
    EXPECT_EQ(m_connection->GetConnectTime(), -1);

    platform::Socket listener = platform::ListenTcp("127.0.0.1", 0, 1);
    platform::Socket client = platform::Socket::CreateTcp();
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(platform::LocalPort(listener.Fd()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    platform::SetFixedTick(50000);
    // Attach takes over a socket that is already connected. Release hands the descriptor over, so
    // the local Socket does not close it.
    ASSERT_EQ(m_connection->Attach(client.Release(), m_queue.ThreadId(), false,
                  reinterpret_cast<const uint8_t*>(kHello.data()), 21, 1000, "", 0, 5),
        1);
    // That is 180500 ms after the attach, read as 180 whole seconds.
    platform::SetFixedTick(50000 + 3 * 60 * 1000 + 500);
    EXPECT_EQ(m_connection->GetConnectTime(), 180);
    m_connection->Close();
}

TEST_F(ConnectionTest, ConnectFailsWhereNothingListens)
{
    // Listening on port 0 lets the system choose a free port. Closing the listener leaves that
    // port with nothing behind it, so the connect is refused and returns 0.
    platform::Socket probe = platform::ListenTcp("127.0.0.1", 0, 1);
    uint16_t port = platform::LocalPort(probe.Fd());
    probe.Close();
    EXPECT_EQ(m_connection->Connect("127.0.0.1", port, 2, m_queue.ThreadId(), false,
                  reinterpret_cast<const uint8_t*>(kHello.data()), 21, 1000),
        0);
    EXPECT_EQ(m_connection->GetSocket(), -1);
}

TEST_F(ConnectionTest, RequestAndReply)
{
    // The first field of each scripted reply comes back as reply.messageId: 0 for the 9000-byte
    // body, 60031 for the UTF-8 one.
    m_server->SetReply(201001, { 0, std::string(9000, 'r') });
    m_server->SetReply(200110, { 60031, "房间已满" });
    ASSERT_EQ(Connect(), 1);

    net::NetMessage reply;
    int timedOut = -1;
    ASSERT_EQ(Request(201001, "version 1.1", reply, timedOut), 1);
    EXPECT_EQ(timedOut, 0);
    EXPECT_EQ(reply.messageId, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply.body.get()), reply.bodyLength), std::string(9000, 'r'));

    ASSERT_EQ(Request(200110, "", reply, timedOut), 1);
    EXPECT_EQ(reply.messageId, 60031u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply.body.get()), reply.bodyLength), "房间已满");

    auto requests = m_server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Id(), 201001u);
    EXPECT_EQ(requests[0].message.body, "version 1.1");
    EXPECT_TRUE(requests[0].expectsReply);
    // gtest builds the streamed message only when the expectation fails, so Errors()[0] is read
    // only when the list is not empty.
    EXPECT_TRUE(m_server->Errors().empty()) << m_server->Errors()[0];
}

// A reply just under the receiver's limit, joined from thousands of frames,
// arrives whole.
TEST_F(ConnectionTest, ReplyNearTheSizeLimitArrivesWhole)
{
    std::string body(15'000'000, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7 + i / 4000);
    m_server->SetReply(201030, { 0, body });
    ASSERT_EQ(Connect(), 1);
    net::NetMessage reply;
    int timedOut = -1;
    // The request's time-out is a limit here, not a timing: 15 MB coded and
    // decoded under the sanitizers on a machine busy with other builds has
    // taken over 40 s.
    ASSERT_EQ(Request(201030, "", reply, timedOut, TimeoutMs(300000)), 1);
    EXPECT_EQ(timedOut, 0);
    ASSERT_EQ(reply.bodyLength, body.size());
    // Compares each char with a uint8_t through a cast, so bytes above 127 still compare equal.
    EXPECT_TRUE(std::equal(body.begin(), body.end(), reply.body.get(),
        [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
}

TEST_F(ConnectionTest, RequestWithoutAnswerTimesOutAndItsLateReplyIsIgnored)
{
    // Scripted to answer late, after the 150 ms request has already given up.
    m_server->SetReply(201020, { 0, "late", 400 });
    m_server->SetReply(201001, { 0, "right" });
    ASSERT_EQ(Connect(), 1);

    net::NetMessage reply;
    int timedOut = -1;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Request(201020, "", reply, timedOut, 150), 0);
    EXPECT_EQ(timedOut, 1);
    // The failed request waited out its limit. The bound sits slightly under 150 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 140ms);

    // The late reply arrives while this request waits: it must not be taken.
    ASSERT_EQ(Request(201001, "", reply, timedOut), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply.body.get()), reply.bodyLength), "right");
    // A reply to a request that already timed out is dropped without a notice.
    EXPECT_FALSE(Next(100)); // and no error notice for it
}

TEST_F(ConnectionTest, RepliesWithWrongIds)
{
    m_server->SetReply(3, { 0, "first" });
    m_server->SetReply(1, { 0, "stale", 0, false, -1 });
    // The fifth field shifts the reply's id: -1 answers a message already answered, +1 answers one
    // not yet sent.
    m_server->SetReply(2, { 0, "ahead", 0, false, +1 });
    ASSERT_EQ(Connect(), 1);
    net::NetMessage reply;
    int timedOut = -1;
    ASSERT_EQ(Request(3, "", reply, timedOut), 1);
    // A reply to an older message is ignored: the request times out quietly.
    EXPECT_EQ(Request(1, "", reply, timedOut, 200), 0);
    EXPECT_EQ(timedOut, 1);
    EXPECT_FALSE(Next(100));
    // A reply to a message never sent breaks the read: one error notice.
    EXPECT_EQ(Request(2, "", reply, timedOut, 300), 0);
    auto notice = Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->Id(), net::kConnectionError);
    // The notice's context carries the connection id, so a receiver can tell which connection
    // failed.
    EXPECT_EQ(notice->context->connectionId, m_connection->GetConnectionId());
}

TEST_F(ConnectionTest, NotificationsArriveInOrderAndComplete)
{
    ASSERT_EQ(Connect(), 1);
    ASSERT_TRUE(m_server->WaitForHello(TimeoutMs(30000)));
    // 10000 pushes cycle through 500 ids, and each body is its index. Any loss, duplicate or
    // reordering fails at the first index it affects.
    constexpr int kCount = 10000;
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(m_server->Push(229000 + static_cast<uint32_t>(i % 500), std::to_string(i)));
    for (int i = 0; i < kCount; ++i) {
        auto r = Next(TimeoutMs(30000));
        ASSERT_TRUE(r) << "notification " << i << " missing";
        ASSERT_EQ(r->Id(), 229000u + static_cast<uint32_t>(i % 500));
        ASSERT_EQ(r->Body(), std::to_string(i));
        ASSERT_EQ(r->context->expectsReply, 0u);
    }
    EXPECT_FALSE(Next(50));
}

TEST_F(ConnectionTest, PeerFaultsGiveOneNoticeEach)
{
    // laterPushesArrive says whether reading goes on after the fault. A bad CRC costs one frame,
    // while an oversize length or garbage ends the stream, so the "after" push must not show.
    struct Case {
        const char* what;
        std::function<bool(tools::ScriptedServer&)> fault;
        bool laterPushesArrive;
    } cases[] = {
        { "bad CRC", [](tools::ScriptedServer& s) { return s.PushWithBadCrc(229001, "x"); }, true },
        { "oversize length", [](tools::ScriptedServer& s) { return s.SendOversizeLength(0x7FFFFFFF); }, false },
        { "garbage", [](tools::ScriptedServer& s) { return s.SendRaw(std::string(64, '\xEE')); }, false },
    };
    for (auto& c : cases) {
        // Replaces the server and connection so each case starts on a fresh link; the Close at the
        // end of the loop shuts down the previous one.
        SetUp();
        ASSERT_EQ(Connect(), 1) << c.what;
        ASSERT_TRUE(m_server->WaitForHello(TimeoutMs(30000)));
        ASSERT_TRUE(c.fault(*m_server)) << c.what;
        m_server->Push(229002, "after");
        auto first = Next();
        ASSERT_TRUE(first) << c.what;
        EXPECT_EQ(first->Id(), net::kConnectionError) << c.what;
        // A quiet spell where nothing may come; a wait where it must.
        auto second = c.laterPushesArrive ? Next() : Next(300);
        if (c.laterPushesArrive) {
            ASSERT_TRUE(second) << c.what;
            EXPECT_EQ(second->Id(), 229002u) << c.what;
        } else {
            EXPECT_FALSE(second) << c.what;
        }
        m_connection->Close();
    }
}

TEST_F(ConnectionTest, ServerClosingMidFrameGivesOneError)
{
    ASSERT_EQ(Connect(), 1);
    ASSERT_TRUE(m_server->WaitForHello(TimeoutMs(30000)));
    ASSERT_TRUE(m_server->CloseMidFrame(229003, std::string(3000, 'c')));
    auto notice = Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->Id(), net::kConnectionError);
    // A frame cut off by the close yields the error notice and no closed notice after it.
    EXPECT_FALSE(Next(200));
}

TEST_F(ConnectionTest, ServerClosingCleanlyGivesOneClosedNotice)
{
    ASSERT_EQ(Connect(), 1);
    ASSERT_TRUE(m_server->WaitForHello(TimeoutMs(30000)));
    m_server->Push(229004, "bye");
    // The push is written before the close, so its delivery ahead of kConnectionClosed shows that
    // data sent before a clean close is not lost.
    m_server->CloseClient();
    auto last = Next();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Id(), 229004u);
    auto notice = Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->Id(), net::kConnectionClosed);
    EXPECT_FALSE(Next(200));
}

TEST_F(ConnectionTest, CloseWhileARequestWaitsReturnsAtOnce)
{
    m_server->SetNoAnswer(201125);
    ASSERT_EQ(Connect(), 1);
    net::NetMessage reply;
    int timedOut = -1;
    // The request runs on another thread with a one-minute limit, so Close can be called while it
    // is blocked waiting for a reply.
    auto waiting = std::async(std::launch::async, [&] { return Request(201125, "", reply, timedOut, 60000); });
    // Waiting until the server holds the request ensures Close arrives while SendRequest waits,
    // not before it has sent.
    ASSERT_TRUE(m_server->WaitForRequests(1, TimeoutMs(30000)));
    auto start = std::chrono::steady_clock::now();
    m_connection->Close();
    EXPECT_EQ(waiting.get(), 0);
    EXPECT_EQ(timedOut, 1);
    // Long before the request's own minute: a close that left it waiting
    // would take that long, which no busy machine comes near.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    // A closed connection refuses requests and can be started again.
    EXPECT_EQ(Request(201001, "", reply, timedOut, 100), 0);
    m_server->SetReply(201001, { 0, "again" });
    ASSERT_EQ(Connect(), 1);
    EXPECT_EQ(Request(201001, "", reply, timedOut), 1);
}

TEST_F(ConnectionTest, StalledPeerBreaksTheLinkInsteadOfCorruptingIt)
{
    ASSERT_EQ(Connect(), 1);
    ASSERT_TRUE(m_server->WaitForHello(TimeoutMs(30000)));
    m_server->Stall(tools::ScriptedServer::kForever);
    net::MessageContext context;
    int timedOut = -1;
    // Far more than the socket buffers hold: a frame goes out in part.
    net::NetMessage big = MakeMessage(221080, std::string(12 << 20, 'b'));
    // A null reply pointer and a zero limit make a one-way send. It returns 0 because the write
    // cannot complete.
    EXPECT_EQ(m_connection->SendRequest(context, big, nullptr, &timedOut, 0), 0);
    auto notice = Next(TimeoutMs(30000));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->Id(), net::kConnectionError);
    // After the error, the connection refuses further sends instead of sending behind a
    // half-written frame.
    EXPECT_EQ(m_connection->SendRequest(context, MakeMessage(1, ""), nullptr, &timedOut, 0), 0);
    m_server->Resume();
}

TEST(ConnectionAcceptSide, KeepsTheFrameThatCameWithTheHello)
{
    platform::MessageQueue queue;
    platform::Socket listener = platform::ListenTcp("127.0.0.1", 0, 1);
    uint16_t port = platform::LocalPort(listener.Fd());

    platform::Socket client = platform::Socket::CreateTcp();
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    platform::Socket accepted = platform::AcceptTcp(listener.Fd());
    ASSERT_TRUE(accepted.Valid());

    // The hello and the first frame in one write.
    std::string bytes = nettest::U32(21) + kHello + nettest::PeerFrames(1, 1, MakeMessage(42, "first"));
    ASSERT_TRUE(platform::SendAllBlocking(client.Fd(), bytes.data(), bytes.size(), TimeoutMs(30000)));

    net::SocketConnection server(nettest::kKey, 128, net::kCipherAes, 0, false, net::kMaxChunk);
    // true selects the accept side, which waits for the peer's hello instead of sending one; hence
    // nullptr and 0 for the hello.
    ASSERT_EQ(server.Attach(accepted.Release(), queue.ThreadId(), true, nullptr, 0, TimeoutMs(30000), "", 0, 5), 1);

    platform::Event never(platform::EventReset::kManual);
    platform::Event* events[] = { &never };
    ASSERT_EQ(platform::WaitForEventsOrMessage(events, TimeoutMs(30000)).kind, platform::WaitResult::kMessage);
    platform::Message m;
    ASSERT_TRUE(queue.Peek(m, platform::PeekMode::kRemove));
    std::unique_ptr<net::MessageContext> context(reinterpret_cast<net::MessageContext*>(m.wParam));
    std::unique_ptr<net::NetMessage> message(reinterpret_cast<net::NetMessage*>(m.lParam));
    EXPECT_EQ(message->messageId, 42u);
    server.Close();
}

TEST(ConnectionAcceptSide, NoHelloMeansNoStart)
{
    platform::MessageQueue queue;
    platform::Socket listener = platform::ListenTcp("127.0.0.1", 0, 1);
    platform::Socket client = platform::Socket::CreateTcp();
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(platform::LocalPort(listener.Fd()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    platform::Socket accepted = platform::AcceptTcp(listener.Fd());
    net::SocketConnection server(nettest::kKey, 128, net::kCipherAes, 0, false, net::kMaxChunk);
    // No hello arrives within 200 ms, so Attach returns 0 and lets the socket go; GetSocket then
    // reads -1.
    EXPECT_EQ(server.Attach(accepted.Release(), queue.ThreadId(), true, nullptr, 0, 200, "", 0, 5), 0);
    EXPECT_EQ(server.GetSocket(), -1);
}

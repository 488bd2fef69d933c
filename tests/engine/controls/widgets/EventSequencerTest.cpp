// The event sequencer: one event released at a time through the object
// module's posted events, payload copies handed to the receiver or freed
// with the sequencer.

#include "tests/engine/objects/HostFixture.h"

#include "engine/controls/widgets/EventSequencer.h"
#include "tests/support/ScopedEnv.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace objectstest;

namespace {

// Records what reaches it and frees the payload copies as their owner.
class Handler : public BoundObject {
public:
    struct Got {
        int code;
        std::string bytes;
        MessageWord param;
        MessageWord data;
    };
    int OnEvent(const EngineEvent& event) override
    {
        const auto* bytes = FromWord<const char>(event.param);
        got.push_back({ event.code, bytes ? std::string(bytes, event.data) : std::string(), event.param, event.data });
        FreeEventBlock(event.param);
        return 1;
    }
    std::vector<int> Codes() const
    {
        std::vector<int> out;
        for (const Got& g : got)
            out.push_back(g.code);
        return out;
    }
    std::vector<Got> got;
};

class SequencerHost : public HostEngine {
protected:
    void SetUp() override
    {
        HostEngine::SetUp();
        if (IsSkipped())
            return;
        handler = static_cast<Handler*>(root->RegisterObject(std::make_unique<Handler>()));
        sequencer = static_cast<EventSequencer*>(root->RegisterObject(std::make_unique<EventSequencer>()));
        ASSERT_TRUE(handler && sequencer);
    }
    int Post(int code, const std::string& payload = {})
    {
        return sequencer->Post(handler->GetId(), code, payload.data(), static_cast<int>(payload.size()));
    }
    Handler* handler = nullptr;
    EventSequencer* sequencer = nullptr;
};

TEST_F(SequencerHost, ReleasesOneEventPerNextInOrderOnLaterFrames)
{
    EXPECT_EQ(Post(1, "end of match"), 1);
    EXPECT_EQ(Post(2, "result"), 1);
    EXPECT_EQ(Post(3), 1);
    // Posted, not sent: nothing arrives before the next frame.
    EXPECT_TRUE(handler->got.empty());
    Frames(3);
    ASSERT_EQ(handler->Codes(), std::vector<int> { 1 });
    EXPECT_EQ(handler->got[0].bytes, "end of match");
    EXPECT_EQ(handler->got[0].data, 12u);

    EXPECT_EQ(sequencer->Next(), 1);
    Frames(3);
    EXPECT_EQ(handler->Codes(), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(handler->got[1].bytes, "result");
    EXPECT_EQ(sequencer->Next(), 1);
    Frames(3);
    ASSERT_EQ(handler->Codes(), (std::vector<int> { 1, 2, 3 }));
    // No payload: a null parameter and data 0.
    EXPECT_EQ(handler->got[2].param, 0u);
    EXPECT_EQ(handler->got[2].data, 0u);

    EXPECT_EQ(sequencer->Next(), 0);
    EXPECT_FALSE(sequencer->IsBusy());
    Post(4);
    Frames(2);
    EXPECT_EQ(handler->Codes(), (std::vector<int> { 1, 2, 3, 4 }));
}

TEST_F(SequencerHost, StopHoldsEverythingUntilNext)
{
    sequencer->Stop();
    Post(7, "held");
    Frames(3);
    EXPECT_TRUE(handler->got.empty());
    EXPECT_EQ(sequencer->QueuedCount(), 1u);
    EXPECT_EQ(sequencer->Next(), 1);
    Frames(2);
    ASSERT_EQ(handler->Codes(), std::vector<int> { 7 });
    EXPECT_EQ(handler->got[0].bytes, "held");
}

TEST_F(SequencerHost, PayloadIsCopiedAtPostTime)
{
    std::string payload = "first";
    Post(1);
    sequencer->Post(handler->GetId(), 2, payload.data(), static_cast<int>(payload.size()));
    payload = "later";
    sequencer->Next();
    Frames(3);
    ASSERT_EQ(handler->got.size(), 2u);
    EXPECT_EQ(handler->got[1].bytes, "first");
}

TEST_F(SequencerHost, LengthWithoutBytesSendsNoCopy)
{
    for (int length : { 5, -3 }) {
        handler->got.clear();
        sequencer->Post(handler->GetId(), 9, length > 0 ? nullptr : "abc", length);
        Frames(2);
        ASSERT_EQ(handler->got.size(), 1u) << length;
        EXPECT_EQ(handler->got[0].param, 0u);
        EXPECT_EQ(handler->got[0].data, 0u);
        sequencer->Next();
    }
}

TEST_F(SequencerHost, DestroyingFreesQueuedCopiesAndPostsNothing)
{
    sequencer->Stop();
    Post(1, "one");
    Post(2, "two");
    Post(3);
    root->RemoveObject(sequencer, 0);
    sequencer = nullptr;
    Frames(3);
    // The leak checker of the sanitizer build sees any copy left behind.
    EXPECT_TRUE(handler->got.empty());
}

// Whether the leak checker finds blocks that nothing points to any more,
// with the suppressions the run was given; false without it.
bool LeakCheckerFindsLeaksNow()
{
#if defined(__SANITIZE_ADDRESS__)
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

bool HasLeakChecker()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

// A released event waits in the engine's queue of posted events until the
// object module's next turn. When the engine ends first, or the receiver
// goes before it, the event's copy has nobody to free it but the engine.
TEST(EventSequencerUndelivered, TheEngineFreesCopiesItNeverDelivers)
{
    if (!HasLeakChecker())
        GTEST_SKIP() << "needs the leak checker of the sanitizer build";
    testsupport::HeadlessDrivers drivers;
    {
        // What the system's libraries keep from their first use is there
        // before the check starts; the run's suppressions cover it.
        tools::TestHost warmUp;
        if (!warmUp.Create("sequencer", 100, 80) || !warmUp.Init(std::make_unique<Root>()))
            GTEST_SKIP() << "no video driver";
    }
    if (LeakCheckerFindsLeaksNow())
        GTEST_SKIP() << "the leak checker sees leaks before the test (run it with the suppressions of "
                        "scripts/lsan-system.supp in LSAN_OPTIONS)";

    struct Case {
        const char* name;
        bool removeReceiver; // the receiver goes, the engine runs on
    };
    for (const Case c : { Case { "the engine ends first", false }, Case { "the receiver goes first", true } }) {
        SCOPED_TRACE(c.name);
        auto host = std::make_unique<tools::TestHost>();
        if (!host->Create("sequencer", 100, 80))
            GTEST_SKIP() << "no video driver";
        auto owned = std::make_unique<Root>();
        Root* root = owned.get();
        ASSERT_TRUE(host->Init(std::move(owned)));
        auto* handler = static_cast<Handler*>(root->RegisterObject(std::make_unique<Handler>()));
        auto* sequencer = static_cast<EventSequencer*>(root->RegisterObject(std::make_unique<EventSequencer>()));
        ASSERT_TRUE(handler && sequencer);

        // The first is released into the engine at once, the second waits
        // in the sequencer.
        const std::string payload = "end of match";
        sequencer->Post(handler->GetId(), 1, payload.data(), static_cast<int>(payload.size()));
        sequencer->Post(handler->GetId(), 2, payload.data(), static_cast<int>(payload.size()));
        ASSERT_EQ(sequencer->QueuedCount(), 1u);
        if (c.removeReceiver) {
            root->RemoveObject(handler, 0);
            // Frames on the settable clock, each past the modules' interval.
            for (uint32_t tick = 100000; tick < 100100; tick += 20) {
                platform::SetFixedTick(tick);
                host->RunFrame();
            }
            platform::SetFixedTick(std::nullopt);
        } else {
            EXPECT_TRUE(handler->got.empty());
        }
        host.reset();
        EXPECT_FALSE(LeakCheckerFindsLeaksNow()) << "an undelivered event's copy was left behind";
    }
}

TEST(EventSequencerAlone, AnUnregisteredSequencerFreesWhatItCannotPost)
{
    EventSequencer sequencer;
    EXPECT_EQ(sequencer.Post(5, 6, "payload", 7), 1);
    EXPECT_TRUE(sequencer.IsBusy());
    EXPECT_EQ(sequencer.Post(5, 6, "queued", 6), 1);
    EXPECT_EQ(sequencer.Next(), 1);
    EXPECT_EQ(sequencer.QueuedCount(), 0u);
}

} // namespace

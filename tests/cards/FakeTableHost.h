#pragma once
// The table view as its parts see it, kept in memory for the parts' own
// tests: the timers a part starts (event, interval, whether it repeats, its
// parameter), the actions it cancels, the engine's time as the test sets
// it, the view's sizes and rectangle. It makes no engine objects: a part
// that draws is tested on the view itself.

#include "cards/CardTableLinks.h"

#include <map>
#include <vector>

namespace cards::testing {

// The views' host interface, named in full: the card tests have a fixture
// of the same name.
class FakeTableHost : public ::cards::CardTableHost {
public:
    struct Timer {
        int code;
        uint32_t ms;
        bool repeats;
        int param;
    };

    uint64_t RepeatViewEvent(int code, uint32_t intervalMs) override
    {
        timers.push_back({ code, intervalMs, true, 0 });
        return ++lastId;
    }
    uint64_t RepeatViewEventBatched(int code, uint32_t intervalMs) override
    {
        timers.push_back({ code, intervalMs, true, 0 });
        return ++lastId;
    }
    uint64_t DelayViewEvent(int code, uint32_t delayMs, int param) override
    {
        timers.push_back({ code, delayMs, false, param });
        return ++lastId;
    }
    void CancelViewAction(uint64_t action) override { cancelled.push_back(action); }
    uint32_t ViewTime() override { return now; }
    engine::CanvasObject* MakeCanvas(int, int) override { return nullptr; }
    void LookupPicture(engine::PictureDesc&, std::string_view, int) override { }
    engine::SpriteObject* MakeSprite(const engine::PictureDesc&) override { return nullptr; }
    void DecodeAhead(std::initializer_list<std::string_view>) override { }
    int ViewProperty(int id) override { return properties[id]; }
    CardArea TableArea() const override { return area; }
    uint64_t PlayViewFrames(engine::SpriteObject&, int, int, int, int) override { return ++lastId; }
    void CancelActionsOn(const engine::EngineObject&) override { }
    void ForwardInput(engine::EngineObject&, int, int, int) override { }
    std::string FigurePicture(int, int) override { return {}; }

    // The events of the timers started, in order.
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Timer& t : timers)
            codes.push_back(t.code);
        return codes;
    }

    std::vector<Timer> timers;
    std::vector<uint64_t> cancelled;
    uint64_t lastId = 0;
    uint32_t now = 0;
    std::map<int, int> properties;
    CardArea area;
};

} // namespace cards::testing

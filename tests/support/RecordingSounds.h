#pragma once
// Sound calls for a test host's music module that note each sound's name
// instead of playing it, so a test can check what the table asked to hear.

#include "engine/objects/SoundCalls.h"

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The names noted since the list was last cleared (one list per program).
inline std::vector<std::string>& RecordedSounds()
{
    static std::vector<std::string> log;
    return log;
}

inline engine::SoundCalls RecordingSoundCalls()
{
    engine::SoundCalls calls;
    calls.playSound = [](engine::ModuleBase&, std::string_view name, int, const engine::EngineEvent*) {
        RecordedSounds().emplace_back(name);
        return 1;
    };
    return calls;
}

} // namespace testsupport

#pragma once
// An environment variable set for the life of a scope and restored (or
// removed again) when the scope ends. Not copyable or movable, so that each
// variable is restored exactly once. A test changes the process environment
// only through these: the tests of one program share the process, and a
// variable left behind steers every test that runs after it.

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

// A value that only stands in where the variable is not set: the run's own
// choice (a driver named on the command line) wins.
enum class IfUnset { kNo, kYes };

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value, IfUnset ifUnset = IfUnset::kNo)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_saved = old;
        if (!m_saved || ifUnset == IfUnset::kNo)
            setenv(name, value.c_str(), 1);
    }
    // Removes the variable for the scope.
    ScopedEnv(const char* name, std::nullopt_t)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_saved = old;
        unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv()
    {
        if (m_saved)
            setenv(m_name, m_saved->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_saved;
};

// SDL's headless drivers where the run named none: windows off any screen,
// sound into nothing.
class HeadlessDrivers {
public:
    HeadlessDrivers() = default;
    HeadlessDrivers(const HeadlessDrivers&) = delete;
    HeadlessDrivers& operator=(const HeadlessDrivers&) = delete;

private:
    ScopedEnv m_video { "SDL_VIDEODRIVER", "offscreen", IfUnset::kYes };
    ScopedEnv m_audio { "SDL_AUDIODRIVER", "dummy", IfUnset::kYes };
};

} // namespace testsupport

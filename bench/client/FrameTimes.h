#pragma once
// The client's frame times (its test switch KBZN_FRAME_TIMES) as
// bench_client reads them, and the wakes it picks from them. Kept apart
// from the benchmark's processes so that the tests read the same lines the
// benchmark does (tests/bench/client).

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace clientbench {

// One line of the client's frame times: when the frame started
// (monotonic ms), its CPU and wall time with the paint that showed it, and
// the thread's CPU since the frame shown before it (messages, timers).
struct FrameTime {
    long long at = 0;
    double cpuMs = 0;
    double wallMs = 0;
    double beforeMs = 0;
    long long shownPixels = 0;  // handed to the window by the paint
    long long windowPixels = 0; // 0 from older clients
    double entryMs = 0;         // the first frame's: from the window's making; 0 from older clients
    long long faults = -1;      // the window thread's minor faults in the wake; -1 from older clients
    long long decoded = -1;     // pictures decoded in the wake at their first use (none asked ahead); -1 from older clients
};

// The lines of a frame-times file; a line that does not start with three
// numbers is passed over, and the fields an older client did not write
// keep their defaults.
inline std::vector<FrameTime> ParseFrameTimes(const std::string& text)
{
    std::vector<FrameTime> frames;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        long long cpuUs = 0;
        long long wallUs = 0;
        long long beforeUs = 0;
        long long entryUs = 0;
        FrameTime frame;
        if (!(fields >> frame.at >> cpuUs >> wallUs))
            continue;
        // Each read that fails leaves its field as it was and the rest unread.
        fields >> beforeUs >> frame.shownPixels >> frame.windowPixels >> entryUs >> frame.faults >> frame.decoded;
        frame.cpuMs = static_cast<double>(cpuUs) / 1000.0;
        frame.wallMs = static_cast<double>(wallUs) / 1000.0;
        frame.beforeMs = static_cast<double>(beforeUs) / 1000.0;
        frame.entryMs = static_cast<double>(entryUs) / 1000.0;
        frames.push_back(frame);
    }
    return frames;
}

// The wake where the player sits down. The pictures first shown at the
// table (the player's own portrait and ready sign, the others' portraits,
// the round's information box) are decoded at their first use, in the wakes
// that first draw them, whenever those come: the wake after the entry at
// rest; when the entry's frame is still running as the server deals and the
// seat's records wait behind it, the two after it, one a line after the
// other (the player's own seat, then the others), or the entry's frame
// itself for the player's own seat. The sit-down's wakes are the first after
// the entry's frame (the first line) that decoded pictures and those that
// decoded pictures on the lines right after it; the next picture decoded
// (the first turn's, after the deal's show) comes after wakes that decoded
// none. Pictures decoded ahead on the worker (the card faces) are only
// taken in a wake, so a wake that shows them first does not count.
struct SitDown {
    size_t wake = 0; // the index in frames of the one that decoded the most
    int wakes = 0;   // how many wakes after the entry decoded the sit-down's pictures
};

// None when no wake after the entry decoded a picture, or the client does
// not count them.
inline std::optional<SitDown> SitDownWake(const std::vector<FrameTime>& frames)
{
    std::optional<SitDown> found;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].decoded <= 0) {
            if (found)
                break;
            continue;
        }
        if (!found) {
            found = SitDown { i, 1 };
            continue;
        }
        ++found->wakes;
        if (frames[i].decoded > frames[found->wake].decoded)
            found->wake = i;
    }
    return found;
}

} // namespace clientbench

#include "engine/text/GbkCut.h"

#include "platform/Gbk.h"

#include <algorithm>
#include <cstdint>

namespace engine {

size_t GbkCutLength(std::string_view text, size_t maxBytes)
{
    // Walked even when the text fits: a lead byte with nothing after it
    // would join whatever the program appends next.
    const size_t limit = std::min(text.size(), maxBytes);
    size_t i = 0;
    while (i < limit) {
        size_t step = platform::Gbk::IsLeadByte(static_cast<uint8_t>(text[i])) ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return i;
}

} // namespace engine

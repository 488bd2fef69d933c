/*
 * Allocates and frees event payload blocks.
 */
#include "engine/core/EngineEvent.h"

namespace engine {

uint8_t* AllocEventBlock(size_t size)
{
    // Zeroed; a size of 0 still yields a 1-byte block.
    return new uint8_t[size > 0 ? size : 1]();
}

void FreeEventBlock(MessageWord block)
{
    delete[] FromWord<uint8_t>(block);
}

void ReleaseParamBlock(const EngineEvent& event)
{
    FreeEventBlock(event.param);
}

} // namespace engine

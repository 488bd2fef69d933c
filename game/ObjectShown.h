#pragma once
// Shows or hides an engine object and marks its place to be drawn again, so
// that a hidden object's pixels leave the screen; nothing without one.

#include "engine/core/EngineObject.h"

namespace game {

inline void SetShown(engine::EngineObject* object, bool shown)
{
    if (!object)
        return;
    if (shown)
        object->Show();
    else
        object->Hide();
    object->Invalidate();
}

} // namespace game

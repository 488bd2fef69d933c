#pragma once
// An engine without a window: a core with only an object module, for tests
// that register stand-in views and attach them to an application the way
// the main view attaches its children, with no video driver. Removing an
// object deletes it, as the engine deletes a view the program closes.

#include "engine/core/EngineObject.h"
#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"

#include <memory>

namespace frametest {

class HeadlessEngine {
public:
    HeadlessEngine()
    {
        m_core.Init(nullptr);
        auto objects = std::make_unique<engine::ObjectModule>();
        m_objects = objects.get();
        m_core.LoadModule(std::move(objects), true, false);
    }
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    // Registers the object (which runs its OnCreate) and answers it as made.
    template <class T>
    T* Add(std::unique_ptr<T> object, engine::EngineObject* parent = nullptr)
    {
        T* made = object.get();
        m_objects->AddObject(std::move(object), parent);
        return made;
    }
    void Remove(const engine::EngineObject& object) { m_objects->RemoveObject(object.GetId()); }

private:
    engine::GameCore m_core;
    engine::ObjectModule* m_objects = nullptr;
};

} // namespace frametest

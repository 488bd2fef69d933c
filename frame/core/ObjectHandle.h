#pragma once
// A typed handle to an engine object, taken where the object is made: the
// holder keeps the type it made instead of finding the object again by name
// and casting it back.
//
// The object module owns the object and may delete it at any time (alone,
// with an owning parent, or when the window goes). The handle therefore
// never reaches the object through its own pointer: it keeps the object's
// id and asks the holder's object module whether that id still holds the
// same object. A module never gives an id twice, so a match is the live
// object and anything else reads as null.
//
// User-interface thread only, like the engine objects.

#include "engine/core/EngineObject.h"
#include "engine/core/ObjectModule.h"

#include <memory>

namespace frame {

template <class T>
class ObjectHandle {
public:
    ObjectHandle() = default;
    // `object` is registered (it has an id); `typed` is the same object as
    // the holder uses it.
    ObjectHandle(engine::EngineObject* object, T* typed)
        : m_object(object && typed ? object : nullptr)
        , m_typed(m_object ? typed : nullptr)
        , m_id(m_object ? m_object->GetId() : 0)
    {
    }
    template <class Object>
    static ObjectHandle Of(Object* object)
    {
        return ObjectHandle(object, object);
    }

    // The object while `module` (the holder's, which registered it) still
    // holds it; null before a handle was taken and once the object is gone.
    T* Get(const engine::ObjectModule* module) const
    {
        if (!module || m_id == 0 || module->FindById(m_id) != m_object)
            return nullptr;
        return m_typed;
    }
    // The same, for a holder that is an engine object itself.
    T* Get(const engine::EngineObject& holder) const { return Get(holder.GetObjectModule()); }

    // The object as the engine knows it, on the same terms.
    engine::EngineObject* GetObject(const engine::EngineObject& holder) const
    {
        return Get(holder) ? m_object : nullptr;
    }

    void Reset() { *this = ObjectHandle(); }

private:
    engine::EngineObject* m_object = nullptr; // compared, never followed
    T* m_typed = nullptr;
    int m_id = 0;
};

// Registers `object` under `owner` and answers it as made, or null when
// the owner refused it (the owner then deleted it).
template <class T>
T* RegisterTyped(engine::EngineObject& owner, std::unique_ptr<T> object)
{
    T* typed = object.get();
    return owner.RegisterObject(std::move(object)) ? typed : nullptr;
}

} // namespace frame

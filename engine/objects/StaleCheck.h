#pragma once
// The host window's stale-drawing check, a test switch
// (KBZN_STALE_CHECK=<file>): the engine draws again only what was
// invalidated, so a change nobody invalidated (a canvas drawn on, a frame
// set, an object hidden behind the object module's back) leaves its old
// pixels on the screen until something else happens to draw there. After
// each frame that drew, the check composes the whole view anew from every
// registered, drawable object as it stands now (not from the draw list's
// idea of it), with the paint module's own drawing, into a buffer of its
// own, and holds it against the frame the window shows. A still screen,
// whose window wakes only now and then, is looked at about once a second.
//
// A difference may be a change made after the frame's render pass, whose
// invalidation waits for the next one; so the window runs one more frame
// and looks again. A place (a tile of kTile pixels square) is stale when it
// differed at both looks and the frame shown at the second still has
// pixels that are neither what the objects show now nor what they showed
// at the first look: the pass between drew nothing of the change there.
// Each stale area is written once while it stays, with the objects whose
// bounds meet it, to the file (appended: several processes may share it)
// and to standard error.
//
// Made only when the switch is set: the window holds none otherwise.

#include "engine/core/ObjectGeometry.h"
#include "engine/core/RenderList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GdiPaintModule;
class ObjectModule;

class StaleCheck {
public:
    // The switch's variable.
    static constexpr const char* kSwitch = "KBZN_STALE_CHECK";
    // The check the switch asks for, or none when it is not set.
    static std::unique_ptr<StaleCheck> FromEnvironment();

    // Records go to the file at path (appended) and to standard error.
    explicit StaleCheck(const std::string& path);
    ~StaleCheck();
    StaleCheck(const StaleCheck&) = delete;
    StaleCheck& operator=(const StaleCheck&) = delete;

    // After an engine frame (now: the engine's clock, ms): looks when a
    // render pass drew since the last look, when the last look found an
    // area to look at again, or when the last look is kStillLookMs old (a
    // change nobody invalidated on a still screen wakes nothing).
    void AfterFrame(ObjectModule& objects, GdiPaintModule& paint, uint32_t now);
    // An area differed at the last look and waits for the next frame's.
    bool WantsFrame() const { return m_awaiting; }
    // Stale areas recorded so far.
    size_t Records() const { return m_records; }

    // Tiles the frame is compared in.
    static constexpr int kTile = 16;
    // A screen nothing drew on is looked at again after this long.
    static constexpr uint32_t kStillLookMs = 1000;
    // At most this many objects are listed for an area.
    static constexpr size_t kListedObjects = 24;

private:
    void Look(ObjectModule& objects, GdiPaintModule& paint);
    // Writes the area with the objects that meet it.
    void Record(const Rect& area, ObjectModule& objects);
    void Write(const std::string& text);

    int m_fd = -1;
    uint64_t m_passes = 0; // the object module's drawn passes at the last look
    bool m_looked = false;
    uint32_t m_lookedAt = 0; // the engine's clock at the last look
    bool m_awaiting = false;
    size_t m_records = 0;
    uint64_t m_looks = 0;
    int m_width = 0;
    int m_height = 0;
    std::vector<DrawItem> m_items;
    std::vector<uint32_t> m_whole; // the view composed at this look
    std::vector<uint32_t> m_before; // and at the look before
    std::vector<uint8_t> m_differed; // per tile: differed at the last look
    std::vector<uint8_t> m_recorded; // per tile: part of an area already written, and differing since
    std::vector<uint8_t> m_now;
};

} // namespace engine

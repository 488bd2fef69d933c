#pragma once
// Pictures decoded on a worker thread before anyone asks for them, so that
// their first use (a large sheet of card faces, say) does not stall the
// frame that shows it. The picture cache hands over the resource bytes of a
// picture it expects to need and takes the decoded record back at the
// picture's first use, filing it then as it would file one decoded on the
// spot.
//
// The pictures a window needs as it is first built can be decoded ahead of
// any resource module: the worker then reads their bytes from the skin's
// packs itself (QueueFromPacks), while the program's start goes on, and the
// window's picture cache takes the decoder over (PictureCache::UseAhead).
//
// Queue, QueueFromPacks, Has, Take and Clear are called from one thread (the
// user-interface thread, or the thread that starts the program before it);
// the worker sees nothing but the jobs it is handed and the packs' paths.

#include "engine/core/NameKey.h"
#include "engine/core/PictureData.h"
#include "engine/modules/ResourcePack.h"
#include "platform/MessageThread.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class PictureDecodeAhead {
public:
    PictureDecodeAhead() = default;
    // Stops the worker once the picture it is decoding is done.
    ~PictureDecodeAhead();
    PictureDecodeAhead(const PictureDecodeAhead&) = delete;
    PictureDecodeAhead& operator=(const PictureDecodeAhead&) = delete;

    // Queues the bytes of key (as the resource module holds them: length
    // bytes and a zero after them) for decoding by the hash of their own
    // extension; the worker starts with the first job. The bytes are taken
    // only when they are queued: false (bytes left where they are) when key
    // is already queued or no worker can be started.
    bool Queue(const NameKey& key, std::unique_ptr<char[]>& bytes, size_t length, uint32_t extension);
    // Queues keys, in the order given, for the worker to read from the packs
    // (host paths, '\' or '/' separators) and decode: the first pack holding
    // a key gives its bytes, as the first pack loaded into a resource module
    // does. Keys already queued are passed over. The packs are the worker's
    // for good once given; a later call's packs are not read. False when no
    // worker can be started.
    bool QueueFromPacks(std::vector<std::string> packs, const std::vector<NameKey>& keys);
    bool Has(const NameKey& key) const { return m_jobs.count(key) != 0; }
    // The outcome of key's decoding, waited for when the worker is on it and
    // decoded here when it has not begun it yet: 1 with the record in out,
    // 0 for bytes that give no picture, -1 when key was not queued, and -2
    // for a key queued from the packs that the worker had not begun or that
    // no pack holds (the caller decodes it from its own resources).
    // For a picture read from a pack, source is set to the pack's record of
    // it (a zero key otherwise), so that the caller can tell whether its own
    // resources would have given the same bytes. The job is forgotten
    // whichever the outcome.
    int Take(const NameKey& key, PictureData& out, PackDirEntry* source = nullptr);
    // Forgets every job, waiting for the one the worker is on.
    void Clear();
    size_t Size() const { return m_jobs.size(); }

private:
    struct Job {
        NameKey key;
        std::unique_ptr<char[]> bytes; // freed by whoever decodes
        size_t length = 0;
        uint32_t extension = 0;
        bool fromPack = false; // bytes read by the worker from m_packs
        bool read = false;     // by the worker, from source
        PackDirEntry source;   // the pack's record, once read
        // Under m_lock: begun by the worker, and done with the outcome set.
        bool begun = false;
        bool done = false;
        int ok = 0;
        PictureData record;
    };

    // The packs' records by key, the first pack's winning; the worker's own.
    struct PackIndex;

    bool StartWorker();
    void Work();
    static void Decode(Job& job);
    // Reads a pack job's bytes (the worker only).
    static void ReadFromPacks(Job& job, PackIndex& index);

    platform::MessageThread m_worker;
    bool m_started = false;
    std::map<NameKey, std::shared_ptr<Job>, NameKeyOrder> m_jobs; // user-interface thread

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Job>> m_queue; // under m_lock, not yet begun
    bool m_stop = false;                      // under m_lock
    std::vector<std::string> m_packs;         // under m_lock; set once
};

} // namespace engine

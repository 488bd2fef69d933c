/*
 * Runs one worker thread that decodes queued picture bytes, or first reads them from packs, into
 * records the owning thread later collects with Take. m_jobs is touched only by the calling thread
 * and maps each key to a shared Job. m_queue, under m_lock, holds the jobs the worker has not
 * begun. The worker sets begun and done under the lock and signals m_changed. Take either pulls an
 * unbegun job back and decodes it on the calling thread, or waits for the worker to finish it.
 */
#include "engine/modules/PictureDecodeAhead.h"

#include "engine/modules/PictureCache.h"
#include "platform/Event.h"

#include <algorithm>
#include <utility>

namespace engine {

// The worker's directory of every pack it could open, built at its first pack job.
struct PictureDecodeAhead::PackIndex {
    struct Place {
        size_t reader = 0;  // in readers
        uint32_t index = 0; // of the record in its pack
        PackDirEntry record;
    };
    std::vector<std::unique_ptr<PackReader>> readers;
    std::map<NameKey, Place, NameKeyOrder> records;
};

PictureDecodeAhead::~PictureDecodeAhead()
{
    {
        // Emptying the queue under the lock lets the worker finish only its current job before it
        // sees m_stop.
        std::lock_guard guard(m_lock);
        m_stop = true;
        m_queue.clear();
    }
    m_changed.notify_all();
    m_worker.Join(platform::kInfinite);
}

bool PictureDecodeAhead::StartWorker()
{
    // Started on the first queued job, so a decoder never used has no thread.
    if (!m_started) {
        if (!m_worker.Start([this](platform::MessageQueue&) {
                Work();
                return 0;
            }))
            return false;
        m_started = true;
    }
    return true;
}

bool PictureDecodeAhead::Queue(const NameKey& key, std::unique_ptr<char[]>& bytes, size_t length, uint32_t extension)
{
    if (Has(key) || !StartWorker())
        return false;
    auto job = std::make_shared<Job>();
    job->key = key;
    // The caller's bytes are moved only after the duplicate and start checks pass.
    job->bytes = std::move(bytes);
    job->length = length;
    job->extension = extension;
    // Registered in m_jobs before the worker can see it, so Has reports it at once.
    m_jobs.emplace(key, job);
    {
        std::lock_guard guard(m_lock);
        m_queue.push_back(std::move(job));
    }
    m_changed.notify_all();
    return true;
}

bool PictureDecodeAhead::QueueFromPacks(std::vector<std::string> packs, const std::vector<NameKey>& keys)
{
    if (!StartWorker())
        return false;
    std::vector<std::shared_ptr<Job>> queued;
    for (const NameKey& key : keys) {
        if (Has(key))
            continue;
        auto job = std::make_shared<Job>();
        job->key = key;
        job->fromPack = true;
        m_jobs.emplace(key, job);
        queued.push_back(std::move(job));
    }
    {
        std::lock_guard guard(m_lock);
        // Only the first call's pack list is kept; the index built from it is never rebuilt.
        if (m_packs.empty())
            m_packs = std::move(packs);
        m_queue.insert(m_queue.end(), queued.begin(), queued.end());
    }
    m_changed.notify_all();
    return true;
}

int PictureDecodeAhead::Take(const NameKey& key, PictureData& out, PackDirEntry* source)
{
    if (source)
        *source = PackDirEntry {};
    auto it = m_jobs.find(key);
    if (it == m_jobs.end())
        return -1;
    // The shared pointer keeps the job alive for the worker after it leaves m_jobs.
    std::shared_ptr<Job> job = std::move(it->second);
    m_jobs.erase(it);
    bool decodeHere = false;
    {
        std::unique_lock guard(m_lock);
        // begun is read under the lock, so the worker cannot pick the job up between this check
        // and its removal from the queue.
        if (!job->begun) {
            // Waiting behind the pictures queued before it would cost more
            // than decoding it now.
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), job));
            if (job->fromPack)
                return -2; // its bytes are the worker's to read
            decodeHere = true;
        } else {
            // Work sets done and notifies under this same lock.
            m_changed.wait(guard, [&] { return job->done; });
        }
    }
    // Decoding here runs outside the lock so the worker is not held up.
    if (decodeHere)
        Decode(*job);
    if (job->fromPack && !job->read)
        return -2; // the packs do not hold it: perhaps the caller's resources do
    if (source && job->fromPack)
        *source = job->source;
    // out is written only on success; on 0 it keeps its previous contents.
    if (job->ok)
        out = std::move(job->record);
    return job->ok;
}

void PictureDecodeAhead::Clear()
{
    std::unique_lock guard(m_lock);
    m_queue.clear();
    // The worker may still be writing the record of the job it is on.
    m_changed.wait(guard, [&] {
        // Only jobs begun and not finished are waited for; unbegun ones were just dropped from the
        // queue.
        return std::all_of(m_jobs.begin(), m_jobs.end(), [](const auto& job) { return !job.second->begun || job.second->done; });
    });
    guard.unlock();
    m_jobs.clear();
}

void PictureDecodeAhead::Work()
{
    std::unique_ptr<PackIndex> index; // made at the first pack job
    std::unique_lock guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        std::shared_ptr<Job> job = std::move(m_queue.front());
        m_queue.pop_front();
        job->begun = true;
        // Pack paths are copied under the lock, and only while the index is still to be built.
        const std::vector<std::string> packs = job->fromPack && !index ? m_packs : std::vector<std::string> {};
        guard.unlock();
        if (job->fromPack) {
            if (!index) {
                index = std::make_unique<PackIndex>();
                for (const std::string& path : packs) {
                    auto reader = std::make_unique<PackReader>(path);
                    if (!reader->IsOpen())
                        continue; // a missing pack is no error: its pictures are simply absent
                    const size_t at = index->readers.size();
                    // Walks the pack's directory in order, keeping each entry's index for
                    // ReadEntry.
                    for (uint32_t i = 0; i < reader->EntryCount(); reader->NextEntry(0), ++i) {
                        PackIndex::Place place { at, reader->CurrentIndex(), {} };
                        if (reader->CurrentEntry(place.record))
                            index->records.emplace(place.record.key, place);
                    }
                    index->readers.push_back(std::move(reader));
                }
            }
            ReadFromPacks(*job, *index);
        }
        Decode(*job);
        // The outcome fields are set before done is published under the lock, where Take and Clear
        // read it.
        guard.lock();
        job->done = true;
        m_changed.notify_all();
    }
}

void PictureDecodeAhead::ReadFromPacks(Job& job, PackIndex& index)
{
    const auto found = index.records.find(job.key);
    if (found == index.records.end())
        return; // no bytes: no picture
    const PackIndex::Place& place = found->second;
    // A failed read leaves read false, so Take returns -2 and the caller decodes from its own
    // resources.
    job.bytes = index.readers[place.reader]->ReadEntry(place.index);
    if (!job.bytes)
        return;
    job.read = true;
    job.source = place.record;
    job.length = place.record.length;
    job.extension = place.record.extension;
}

void PictureDecodeAhead::Decode(Job& job)
{
    PictureData record;
    job.ok = PictureCache::DecodeImage(reinterpret_cast<const uint8_t*>(job.bytes.get()), job.length, job.extension, record);
    // Bytes are released right after decoding, whatever the result; a pack job that found nothing
    // decodes null bytes and gets 0.
    job.bytes.reset();
    if (job.ok)
        job.record = std::move(record);
}

} // namespace engine

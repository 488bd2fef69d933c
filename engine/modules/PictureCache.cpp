/*
 * Decodes and caches engine pictures under the NameKey of their name plus ".imge", keeping each
 * record in a pool chunk whose address stays fixed while it is cached. A lookup goes FindImage →
 * LoadImageByKey. That first takes any result from the decode-ahead worker. Otherwise it loads the
 * resource module's bytes, decodes them by extension (the pps codec, or the platform decoder
 * through PictureFromImage) and files the record with CacheInsert, which stamps a rising serial.
 * Handles carry that serial: RemoveImage empties a record and returns its chunk, and
 * RevalidatePicture later repoints a handle at a freshly filed record of the same key.
 */
#include "engine/modules/PictureCache.h"

#include "engine/modules/PpsCodec.h"
#include "engine/modules/ResourceModule.h"
#include "platform/ImageDecoder.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>

namespace engine {

namespace {

// Suffix appended to every picture name before hashing; FindImage and LoadImage expect names that
// already carry it.
constexpr std::string_view kPictureCategory = ".imge";
constexpr uint32_t kDefaultFrameDelay = 40; // ms, for frames that give none
constexpr uint32_t kUnlistedDelay = 100;

std::string WithCategory(std::string_view name)
{
    std::string full(name);
    full += kPictureCategory;
    return full;
}

// Whether the resource module gives the bytes of the pack's record for its
// key.
bool SamePackRecord(ResourceModule* resources, const PackDirEntry& record)
{
    // With no resource module nothing matches; otherwise the entry must be packed and agree on
    // offset, length and extension.
    const ResourceEntry* entry = resources ? resources->FindEntry(record.key) : nullptr;
    return entry && entry->kind == kResourcePacked && entry->offset == record.offset
        && entry->length == record.length && entry->extension == record.extension;
}

// The image decoder's type code of an extension hash; 0 for none.
int TypeCodeOf(uint32_t extension)
{
    static const struct {
        const char* ext;
        int type;
    } kTypes[] = {
        { ".gif", platform::kImageGif },
        { ".bmp", platform::kImageBmp },
        { ".png", platform::kImagePng },
        { ".jpg", platform::kImageJpg },
        { ".jpeg", platform::kImageJpg },
        { ".ico", platform::kImageIco },
        { ".tif", platform::kImageTif },
        { ".tga", platform::kImageTga },
        { ".mng", platform::kImageMng },
        { ".pcx", platform::kImagePcx },
        { ".wbmp", platform::kImageWbmp },
        { ".wmf", platform::kImageWmf },
    };
    // Hashes each listed extension on every call and returns the first match; ".jpg" and ".jpeg"
    // both give the JPEG code.
    for (const auto& t : kTypes) {
        if (NameHash(t.ext) == extension)
            return t.type;
    }
    return 0;
}

bool IsIco(uint32_t extension)
{
    return extension == NameHash(".ico");
}

} // namespace

PictureCache::PictureCache(ModuleBase& owner)
    : m_owner(owner)
{
    m_pool.Init(sizeof(PictureData), 64);
}

PictureCache::~PictureCache()
{
    Clear();
}

ResourceModule* PictureCache::Resources() const
{
    return dynamic_cast<ResourceModule*>(m_owner.FindModule(MODULE_RESOURCE));
}

void PictureCache::GetImageInfo(PictureDesc& out, std::string_view name, int frame)
{
    // Reset first so every early return leaves an all-zero descriptor.
    out = PictureDesc {};
    std::string full = WithCategory(name);
    PictureData* record = FindImage(full);
    if (!record || record->frameCount == 0)
        return;
    int count = record->frameCount;
    // Example: frame -1 with 4 frames gives -1 % 4 = -1, then 3; frame 9 gives 1.
    int shown = frame % count;
    if (shown < 0)
        shown += count; // a negative frame would point before the pixels
    out.serial = record->serial;
    out.record = record;
    out.sourceX = 0;
    out.sourceY = 0;
    out.width = record->frameWidth;
    out.height = record->frameHeight;
    out.frame = shown;
    out.matteColour = kNoMatte;
    // The key is stored so RevalidatePicture can find or reload the record later.
    out.key = MakeNameKey(full);
}

PictureData* PictureCache::FindImage(std::string_view name)
{
    NameKey key = MakeNameKey(name);
    // A cached hit returns without touching the decode-ahead worker.
    auto it = m_cache.find(key);
    if (it != m_cache.end())
        return it->second;
    if (!LoadImageByKey(key))
        return nullptr;
    // Looked up again because LoadImageByKey reports only 1 or 0, not the record.
    it = m_cache.find(key);
    return it == m_cache.end() ? nullptr : it->second;
}

int PictureCache::LoadImageByKey(const NameKey& key)
{
    PictureData ahead;
    PackDirEntry source;
    // taken is 1 (record in ahead), 0 (bytes gave no picture), -1 (never queued) or -2 (pack job
    // not begun or not in any pack); source has a zero key unless the picture came from a pack.
    const int taken = m_ahead->Take(key, ahead, &source);
    ResourceModule* resources = Resources();
    // A picture read from a pack the resource module does not take it from
    // (an earlier pack or a loose file holds it there) is decoded again from
    // the module's own bytes.
    const bool sameBytes = !(source.key == key) || SamePackRecord(resources, source);
    // Only a usable ahead record with matching bytes is filed as is, with serial and framesPerRow
    // reset exactly as for a record decoded here.
    if (taken == 1 && sameBytes) {
        ahead.serial = 0;
        ahead.framesPerRow = 1;
        CacheInsert(key, std::move(ahead));
        return 1;
    }
    // A worker failure on the same bytes is final; a failure on a pack record that differs still
    // falls through to the module's bytes.
    if (taken == 0 && sameBytes)
        return 0;
    // Reached by -1, -2, and by pack results whose record differs from the module's.
    if (!resources || !resources->Exists(key))
        return 0;
    ResourceEntry* entry = resources->LoadEntry(key);
    if (!entry)
        return 0;
    PictureData record;
    int ok = DecodeImage(reinterpret_cast<const uint8_t*>(entry->data.get()), entry->length, entry->extension, record);
    // The bytes are ours now whatever the outcome; the resource module reads
    // them again on the next demand.
    entry->data.reset();
    if (!ok)
        return 0;
    record.serial = 0;
    record.framesPerRow = 1;
    CacheInsert(key, std::move(record));
    // Only keys never queued count; -2 and mismatched pack results are decoded here without
    // counting.
    m_decodedUnasked += taken == -1 ? 1 : 0;
    return 1;
}

int PictureCache::LoadImage(std::string_view name)
{
    return LoadImageByKey(MakeNameKey(name));
}

void PictureCache::DecodeAhead(std::initializer_list<std::string_view> names)
{
    ResourceModule* resources = Resources();
    if (!resources)
        return;
    for (std::string_view name : names) {
        const NameKey key = MakeNameKey(WithCategory(name));
        // Skipping cached, already queued and absent names keeps at most one job per key.
        if (m_cache.count(key) || m_ahead->Has(key) || !resources->Exists(key))
            continue;
        ResourceEntry* entry = resources->LoadEntry(key);
        if (!entry || !entry->data)
            continue;
        // Queue moves entry->data out only when it accepts the job; a refused job leaves the bytes
        // with the entry.
        m_ahead->Queue(key, entry->data, entry->length, entry->extension);
    }
}

NameKey PictureCache::PictureKey(std::string_view name)
{
    return MakeNameKey(WithCategory(name));
}

void PictureCache::UseAhead(std::unique_ptr<PictureDecodeAhead> ahead)
{
    if (!ahead)
        return;
    // The old decoder waits for its worker's current job; none of its queued keys carry over to
    // the new one.
    m_ahead->Clear();
    m_ahead = std::move(ahead);
}

void PictureCache::AddImage(const PictureDesc& desc, std::string_view name)
{
    // A descriptor with no record, such as one GetImageInfo zeroed, adds nothing.
    if (!desc.record)
        return;
    PictureData record;
    CopyPicture(record, *desc.record);
    // If the key is already cached, CacheInsert keeps the cached record and frees this copy.
    CacheInsert(MakeNameKey(WithCategory(name)), std::move(record));
}

int PictureCache::DecodeImage(const uint8_t* data, size_t length, uint32_t extension, PictureData& out)
{
    if (!data)
        return 0;
    // pps is checked before the table, which has no pps entry.
    if (extension == NameHash(".pps"))
        return DecodePpsImage(data, length, out) ? 1 : 0;
    int type = TypeCodeOf(extension);
    if (type == 0)
        return 0;
    platform::DecodedImage image;
    if (!platform::ImageDecoder::Decode(data, length, type, image))
        return 0;
    // .ico files keep only their first frame.
    return PictureFromImage(image, IsIco(extension), out);
}

int PictureCache::PictureFromImage(const platform::DecodedImage& image, bool firstFrameOnly, PictureData& out)
{
    // A picture must fit the record's 16-bit sizes and counts.
    size_t frames = firstFrameOnly ? std::min<size_t>(1, image.frames.size()) : image.frames.size();
    // Example: a width of 70000 is rejected, while 65535 still fits the uint16_t fields.
    if (image.width <= 0 || image.height <= 0 || image.width > 0xffff || image.height > 0xffff || frames == 0
        || frames > 0xffff)
        return 0;
    size_t pixels = static_cast<size_t>(image.width) * image.height;

    PictureData record;
    record.frameWidth = static_cast<uint16_t>(image.width);
    record.frameHeight = static_cast<uint16_t>(image.height);
    record.frameCount = static_cast<uint16_t>(frames);
    // Indexed images key a palette index; true-colour images key an RGB value, but alpha, when
    // valid, decides each pixel's alpha instead.
    bool transparent = image.indexed ? image.transparentIndex >= 0 : image.hasTransparentColour;
    bool alpha = !image.indexed && image.alphaValid;
    if (transparent)
        record.flags |= kPictureColourKey;
    if (alpha)
        record.flags |= kPictureAlpha;
    if (frames > 1) {
        record.flags |= kPictureDelays;
        // Each entry is overwritten in the frame loop with the frame's own delay, or 40 ms when it
        // gives 0.
        record.frameDelays.assign(frames, kUnlistedDelay);
    }
    size_t counted = 0;
    if (image.indexed) {
        record.flags |= kPicturePalette;
        // Three bytes per palette entry: 768 bytes give 256 entries.
        record.paletteCount = static_cast<uint16_t>(image.palette.size() / 3);
        record.palette = image.palette;
        record.colourKey = transparent ? static_cast<uint32_t>(image.transparentIndex) : kNoPaletteKey;
        // Frames are stored back to back, one byte per pixel when indexed and four otherwise;
        // frame f starts at f * width * height (times 4).
        record.pixels.assign(frames * pixels, 0);
    } else {
        record.colourKey = transparent ? image.transparentColour : 0;
        record.pixels.assign(frames * pixels * 4, 0);
    }
    for (size_t f = 0; f < frames; ++f) {
        const platform::ImageFrame& frame = image.frames[f];
        if (frames > 1)
            record.frameDelays[f] = frame.delayMs ? frame.delayMs : kDefaultFrameDelay;
        if (image.indexed) {
            // A frame shorter than the full image fails the whole decode, leaving out untouched.
            if (frame.pixels.size() < pixels)
                return 0;
            uint8_t* out8 = record.pixels.data() + f * pixels;
            for (size_t i = 0; i < pixels; ++i) {
                out8[i] = frame.pixels[i];
                if (transparent && frame.pixels[i] == image.transparentIndex)
                    ++counted;
            }
        } else {
            if (frame.pixels.size() < pixels * 4)
                return 0;
            uint8_t* out32 = record.pixels.data() + f * pixels * 4;
            for (size_t i = 0; i < pixels; ++i) {
                const uint8_t* p = &frame.pixels[i * 4];
                out32[i * 4] = p[0];
                out32[i * 4 + 1] = p[1];
                out32[i * 4 + 2] = p[2];
                if (alpha) {
                    out32[i * 4 + 3] = p[3];
                } else if (transparent && static_cast<uint32_t>(p[2] | p[1] << 8 | p[0] << 16) == image.transparentColour) {
                    out32[i * 4 + 3] = 0;
                    ++counted;
                } else {
                    out32[i * 4 + 3] = 255;
                }
            }
        }
    }
    // counted spans every frame, so the key is dropped only when no pixel of any frame uses it.
    if (!alpha && counted == 0)
        record.flags &= ~kPictureColourKey;
    out = std::move(record);
    return 1;
}

uint32_t PictureCache::DecodePpsImage(const uint8_t* data, size_t length, PictureData& out)
{
    if (!data)
        return 0;
    PictureData record;
    uint32_t size = DecodePps(data, length, record);
    // Pictures with a 32-byte palette block are not drawable; what the
    // decoder allocated goes with the local record.
    if (size == 0 || (record.flags & kPicturePalette32))
        return 0;
    out = std::move(record);
    return size;
}

void PictureCache::CopyPicture(PictureData& destination, const PictureData& source)
{
    CopyPictureData(&source, &destination, true);
}

PictureData* PictureCache::CacheInsert(const NameKey& key, PictureData&& record)
{
    auto it = m_cache.find(key);
    // A duplicate key keeps the existing record, so handles pointing at it stay valid, and the new
    // record is freed.
    if (it != m_cache.end()) {
        FreePicture(&record);
        return it->second;
    }
    void* storage = m_pool.Alloc(sizeof(PictureData));
    // When the pool gives no chunk the record is freed and nothing is filed, so FindImage returns
    // null.
    if (!storage) {
        FreePicture(&record);
        return nullptr;
    }
    // A chunk that held a removed record still holds that (emptied) record:
    // constructing over it releases nothing.
    PictureData* filed = new (storage) PictureData(std::move(record));
    // m_serial starts at 1, so the first record is stamped 2 and no filed record carries 0 or 1,
    // the serials RevalidatePicture refuses.
    filed->serial = ++m_serial;
    filed->time = m_owner.GetFrameTime();
    m_cache.emplace(key, filed);
    return filed;
}

void PictureCache::Destroy(PictureData* record)
{
    // The record is emptied, not destroyed: stale handles may still read its
    // serial (now 0), and the next record filed in this chunk replaces it.
    FreePicture(record);
    m_pool.Free(record);
}

void PictureCache::RemoveImage(std::string_view name)
{
    auto it = m_cache.find(MakeNameKey(WithCategory(name)));
    if (it == m_cache.end())
        return;
    // Destroy runs before erase because it needs the record pointer the iterator holds.
    Destroy(it->second);
    m_cache.erase(it);
}

int PictureCache::RevalidatePicture(PictureRef& handle)
{
    PictureDesc desc = handle.GetDesc();
    // Serial 0 marks an empty descriptor and 1 is below every serial CacheInsert stamps; neither
    // is repaired.
    if (desc.serial == 0 || desc.serial == 1)
        return 0;
    uint32_t now = m_owner.GetFrameTime();
    // Unsigned subtraction stays correct across a wrap of the frame time: last 0xFFFFFF00 and now
    // 0x100 give 512, under the 1000 ms interval.
    if (now - handle.GetLastCheck() < kRepairIntervalMs)
        return 0;
    // The check time is recorded before the lookup, so a picture that cannot be decoded is retried
    // at most once per interval.
    handle.SetLastCheck(now);
    auto it = m_cache.find(desc.key);
    PictureData* record = nullptr;
    if (it != m_cache.end()) {
        record = it->second;
    } else if (LoadImageByKey(desc.key)) {
        it = m_cache.find(desc.key);
        record = it == m_cache.end() ? nullptr : it->second;
    }
    if (!record)
        return 0;
    // The handle takes the record's serial: it is valid again and drawn.
    desc.record = record;
    desc.serial = record->serial;
    if (record->frameCount)
        desc.frame = ((desc.frame % record->frameCount) + record->frameCount) % record->frameCount;
    handle.SetDesc(desc);
    return 1;
}

void PictureCache::FreePicture(PictureData* record)
{
    FreePictureData(record);
}

void PictureCache::Clear()
{
    // Forgets all decode-ahead jobs, waiting for the one the worker is on.
    m_ahead->Clear();
    for (auto& [key, record] : m_cache) {
        FreePicture(record);
        // Records are emptied and destroyed before the pool releases their chunks; re-initialising
        // the pool leaves the cache usable after Clear.
        record->~PictureData();
    }
    m_cache.clear();
    m_pool.Destroy();
    m_pool.Init(sizeof(PictureData), 64);
}

} // namespace engine

/*
 * Writes screenshots as JPEG files. WriteScreenJpeg captures the screen, or falls back to a
 * window's finished back buffer, converts the bitmap to packed RGB and passes it to WriteRgbJpeg,
 * which compresses it with libjpeg into a file. Compress expects the RGB rows bottom first, the
 * order BitmapFromPixels lays them out in. Fatal libjpeg errors come back to Compress through
 * setjmp and longjmp. Failures to open, compress or close the file go to the caller's report or to
 * a message box on the main window, and a partly written file is removed.
 */
#include "frame/core/ScreenshotWriter.h"

#include "engine/core/ModuleMessage.h"
#include "engine/modules/GdiPaintModule.h"
#include "engine/objects/COrbitVaneWnd.h"
#include "frame/core/CGameFrameApp.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <span>

#include <jpeglib.h>

namespace frame {

namespace {

void DefaultReport(const std::string& text)
{
    // The main window's box: the table goes on behind it.
    CGameFrameApp* app = CGameFrameApp::Current();
    engine::COrbitVaneWnd* window = app ? app->GetMainWindow() : nullptr;
    // Without an app or a window, the box has no owner and an empty title.
    platform::OpenMessageBox(window ? &window->GetWindow() : nullptr, text, app ? app->GetGameName() : std::string(),
        platform::kMbOk, nullptr);
}

void Report(const JpegFailureReport& report, const std::string& text)
{
    // A given report replaces the box entirely.
    if (report)
        report(text);
    else
        DefaultReport(text);
}

// The standard error manager, except that a fatal error returns to the
// writer (longjmp) with the compressor's message kept, instead of ending
// the process.
struct JpegErrors {
    // The manager must stay the first member: OnJpegFatal casts info->err, which points at it,
    // back to the whole JpegErrors.
    jpeg_error_mgr manager;
    std::jmp_buf resume;
    char message[JMSG_LENGTH_MAX];
};

// One compression: the compressor and its error manager live outside the
// frame that calls setjmp, so nothing that frame must read after a jump
// back was changed in it.
struct JpegJob {
    jpeg_compress_struct info;
    JpegErrors errors;
};

void OnJpegFatal(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->resume, 1);
}

// Compresses the rows into the open file. Nothing here has a destructor:
// a fatal error jumps back into this frame from inside libjpeg. False with
// the compressor's message in job.errors.message.
bool Compress(JpegJob& job, std::FILE* file, const uint8_t* rgb, int width, int height, int quality)
{
    jpeg_compress_struct& info = job.info;
    // The handler is installed before jpeg_create_compress, so errors from creation already jump
    // back here.
    info.err = jpeg_std_error(&job.errors.manager);
    job.errors.manager.error_exit = OnJpegFatal;
    job.errors.message[0] = '\0';
    // setjmp gives 0 on the first pass and nonzero after OnJpegFatal's longjmp. The file stays
    // open for the caller to close.
    if (setjmp(job.errors.resume) != 0) {
        jpeg_destroy_compress(&job.info);
        return false;
    }
    jpeg_create_compress(&info);
    // The compressor writes into the caller's open FILE; the caller keeps it and closes it.
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE limits the quantization tables to baseline values.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);

    // The buffer holds the bottom row first; the file the top row first.
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // The row is drawn from libjpeg's image pool, which jpeg_destroy_compress frees, so a jump
    // leaks nothing.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
        static_cast<JDIMENSION>(rowBytes), 1);
    while (info.next_scanline < info.image_height) {
        // With height 480, scanline 0 copies buffer row 479, and scanline 479 copies row 0.
        const size_t source = static_cast<size_t>(height) - 1 - info.next_scanline;
        std::memcpy(row[0], rgb + source * rowBytes, rowBytes);
        jpeg_write_scanlines(&info, row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool WriteRgbJpeg(const std::string& path, const uint8_t* rgb, int width, int height, int quality,
    const JpegFailureReport& report)
{
    // Bad input returns false without a report.
    if (rgb == nullptr || width <= 0 || height <= 0)
        return false;
    const std::string native = platform::NativePath(path);
    std::FILE* file = std::fopen(native.c_str(), "wb");
    if (file == nullptr) {
        Report(report, "JpegFile :\nCan't open " + path + "\n");
        return false;
    }
    JpegJob job {};
    const bool compressed = Compress(job, file, rgb, width, height, quality);
    // errno is taken right after fclose, before another call can change it.
    const int closeError = std::fclose(file) == 0 ? 0 : errno;
    if (compressed && closeError == 0)
        return true;
    std::remove(native.c_str());
    // The text is libjpeg's message for a failed compression, or the close error's description.
    const std::string why = !compressed ? job.errors.message : std::strerror(closeError);
    Report(report, "JpegFile :\nCan't write " + path + "\n" + why + "\n");
    return false;
}

uint8_t Expand5To8(unsigned value)
{
    // Only the low 5 bits count. Examples: 0 gives 0, 1 gives 16, 30 gives 248 and 31 gives 255.
    value &= 31;
    if (value == 0)
        return 0;
    if (value == 31)
        return 255;
    return static_cast<uint8_t>(8 * value + 8);
}

std::optional<std::vector<uint8_t>> ScreenBitmapToRgb(const platform::ScreenBitmap& bitmap)
{
    const int depth = bitmap.bitsPerPixel;
    // Only 32- and 16-bit pixels are converted.
    if ((depth != 32 && depth != 16) || bitmap.width <= 0 || bitmap.height <= 0)
        return std::nullopt;
    const size_t width = static_cast<size_t>(bitmap.width);
    const size_t height = static_cast<size_t>(bitmap.height);
    // The division avoids overflowing stride × height. Since width > 0 and depth ≥ 16, the first
    // test ensures the stride is at least 2 before dividing.
    if (bitmap.stride < width * static_cast<size_t>(depth) / 8 || bitmap.bits.size() / bitmap.stride < height)
        return std::nullopt;

    std::vector<uint8_t> rgb(width * height * 3);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* source = bitmap.bits.data() + y * bitmap.stride;
        uint8_t* out = rgb.data() + y * width * 3;
        for (size_t x = 0; x < width; ++x, out += 3) {
            if (depth == 32) {
                const uint8_t* p = source + x * 4;
                // 32-bit pixels are stored blue, green, red, unused, and are swapped here to red,
                // green, blue.
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
            } else {
                // A 16-bit pixel is little-endian with red in bits 10–14, green in 5–9 and blue in
                // 0–4, and bit 15 is masked away. For example, 0x7C00 gives 255, 0, 0.
                const unsigned p = source[x * 2] | source[x * 2 + 1] << 8;
                out[0] = Expand5To8(p >> 10);
                out[1] = Expand5To8(p >> 5);
                out[2] = Expand5To8(p);
            }
        }
    }
    return rgb;
}

platform::ScreenBitmap BitmapFromPixels(const uint32_t* pixels, int width, int height)
{
    platform::ScreenBitmap bitmap;
    if (pixels == nullptr || width <= 0 || height <= 0)
        return bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPerPixel = 32;
    bitmap.stride = platform::ScreenBitmap::StrideFor(width, 32);
    bitmap.bits.resize(bitmap.stride * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uint32_t* source = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        // Source row y lands in buffer row height − 1 − y, so the buffer holds the bottom row
        // first.
        uint8_t* row = bitmap.bits.data() + static_cast<size_t>(height - 1 - y) * bitmap.stride;
        for (int x = 0; x < width; ++x, row += 4) {
            // The pixel is read as 0x00RRGGBB with blue stored first: 0x00FF8000 becomes bytes 00,
            // 80, FF, 0 and converts to RGB FF, 80, 00.
            row[0] = static_cast<uint8_t>(source[x]);
            row[1] = static_cast<uint8_t>(source[x] >> 8);
            row[2] = static_cast<uint8_t>(source[x] >> 16);
            row[3] = 0;
        }
    }
    return bitmap;
}

std::optional<platform::ScreenBitmap> BackBufferOf(engine::COrbitVaneWnd* window)
{
    if (window == nullptr)
        return std::nullopt;
    // A paint module of another type also gives null.
    const auto* paint = dynamic_cast<const engine::GdiPaintModule*>(window->GetCore().FindModule(engine::MODULE_PAINT));
    if (paint == nullptr)
        return std::nullopt;
    const std::span<const uint32_t> frame = paint->FinishedFrame();
    const int width = paint->GetWidth();
    const int height = paint->GetHeight();
    // The frame must hold at least width × height pixels.
    if (width <= 0 || height <= 0 || frame.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return std::nullopt;
    return BitmapFromPixels(frame.data(), width, height);
}

bool WriteScreenJpeg(const std::string& path, int quality, const ScreenSource& fallback,
    const JpegFailureReport& report)
{
    std::optional<platform::ScreenBitmap> screen = platform::CaptureScreen();
    // The fallback runs only when the capture gives nothing.
    if (!screen && fallback)
        screen = fallback();
    if (!screen)
        return false;
    const std::optional<std::vector<uint8_t>> rgb = ScreenBitmapToRgb(*screen);
    if (!rgb)
        return false;
    return WriteRgbJpeg(path, rgb->data(), screen->width, screen->height, quality, report);
}

bool WriteScreenJpeg(const std::string& path, int quality, engine::COrbitVaneWnd* client)
{
    // The window is examined only when the screen capture fails.
    return WriteScreenJpeg(path, quality, [client] { return BackBufferOf(client); });
}

} // namespace frame

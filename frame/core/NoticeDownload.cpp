/*
 * Fetches a notice file over HTTP into a local file and hands the request back to its window.
 * MakeNotifyRequest builds the request, and StartNotifyDownload moves it onto a background thread
 * that runs DownloadNotice and then DeliverNotice. Ownership of the request passes from the caller
 * to the thread, then to the posted message, whose disposer frees it if the message is dropped.
 * The local file is created only once the body's first eight bytes match the marker, and it is
 * removed again when the transfer or the close fails.
 */
#include "frame/core/NoticeDownload.h"

#include "platform/BackgroundWork.h"
#include "platform/Files.h"
#include "platform/HttpGet.h"

#include <cstdio>
#include <strings.h>

namespace frame {

namespace {

constexpr char kMarker[] = "<notify>";
constexpr size_t kMarkerSize = sizeof(kMarker) - 1;
constexpr int kDownloadTimeoutSec = 30;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

std::unique_ptr<NotifyDownloadRequest> MakeNotifyRequest(platform::WindowHandle window, const std::string& host,
    int gameId, const std::string& tempDir, int roomWord12)
{
    auto job = std::make_unique<NotifyDownloadRequest>();
    job->window = window;
    job->host = host.substr(0, 63);
    job->path = "/notify/game/" + std::to_string(gameId) + ".txt";
    // The temp directory is joined without a separator, so it must end with one: room word 5 and
    // game 12 in "/tmp/" give "/tmp/5_12.txt".
    job->localFile = tempDir + std::to_string(roomWord12) + "_" + std::to_string(gameId) + ".txt";
    return job;
}

void DownloadNotice(NotifyDownloadRequest& job, const std::function<bool()>& cancelled)
{
    job.downloaded = false;
    // The marker is judged on the first eight bytes received, however the
    // network cuts them.
    std::string head;
    std::unique_ptr<std::FILE, FileCloser> file;
    // Until the file exists, chunks collect in head, and returning false stops the transfer. With
    // chunks of 3 and 6 bytes, the first call keeps 3 bytes and returns true; the second makes 9,
    // compares the first 8, opens the file and writes all 9.
    const auto sink = [&](const char* data, size_t size) {
        if (!file) {
            head.append(data, size);
            if (head.size() < kMarkerSize)
                return true;
            if (strncasecmp(head.data(), kMarker, kMarkerSize) != 0)
                return false;
            file.reset(std::fopen(platform::NativePath(job.localFile).c_str(), "wb"));
            if (!file)
                return false;
            // Writing from head rather than the current chunk also saves the bytes held back from
            // earlier chunks.
            data = head.data();
            size = head.size();
        }
        return std::fwrite(data, 1, size, file.get()) == size;
    };
    const std::string url = "http://" + job.host + "/" + job.path;
    const bool complete = platform::HttpGet(url, sink, kDownloadTimeoutSec, cancelled);
    if (!file)
        return; // refused, empty, shorter than the marker, or unreachable
    // The pointer is released so the closer does not close the file a second time; fclose is
    // checked because buffered writes can still fail at close.
    const bool closed = std::fclose(file.release()) == 0;
    job.downloaded = complete && closed;
    if (!job.downloaded)
        std::remove(platform::NativePath(job.localFile).c_str());
}

void DisposeNotifyPost(const platform::Message& message)
{
    delete reinterpret_cast<NotifyDownloadRequest*>(message.wParam);
}

void DeliverNotice(std::unique_ptr<NotifyDownloadRequest> job)
{
    NotifyDownloadRequest* raw = job.get();
    // If the post fails, job still owns the request and frees it on return. It is released only
    // after a successful post.
    if (raw
        && platform::PostMessage(raw->window, WM_FRAME_NOTIFYFILE, reinterpret_cast<uintptr_t>(raw), 0,
            DisposeNotifyPost))
        job.release(); // the window owns it now
}

bool StartNotifyDownload(std::unique_ptr<NotifyDownloadRequest> job)
{
    // Background work: the program's end stops the download and waits for
    // the thread before exit's teardown frees what it posts to.
    return platform::BackgroundWork::Process().Start(
        [job = std::move(job)](const platform::BackgroundWork::StopTest& stopRequested) mutable {
            DownloadNotice(*job, stopRequested);
            // Delivery follows every run, so the window also receives failed or stopped downloads,
            // with downloaded false.
            DeliverNotice(std::move(job));
        });
}

} // namespace frame

/*
 * Packs the upload's texts into one fixed-size job record and runs the transfer either on a thread
 * the caller owns (FtpUploadThread) or as the process's background work (StartFtpUpload). Both go
 * through MakeJob and then RunUpload. RunUpload tries the transfer only when every text fitted,
 * marks the job done and, when there is a receiver, hands the job to that thread inside a posted
 * message. A unique_ptr owns the job until the moment it is posted. When there is no receiver, or
 * the post fails, the worker deletes the job itself.
 */
#include "engine/modules/FtpUploadThread.h"

#include "platform/BackgroundWork.h"
#include "platform/MessageQueue.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace engine {

namespace {

// Copies text with its terminating zero into a fixed field; false (and an
// empty field) when it does not fit.
template <size_t N>
bool CopyField(char (&field)[N], std::string_view text)
{
    // The terminating zero needs one slot, so a field of 32 takes at most 31 characters. A text
    // with a zero inside would be cut short when read back, so it is refused too.
    if (text.size() >= N || text.find('\0') != std::string_view::npos) {
        field[0] = '\0';
        return false;
    }
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
    return true;
}

// The disposer handed to PostThreadMessage. It turns wParam back into the job pointer that
// RunUpload put there and deletes it.
void DisposeJob(const platform::Message& m)
{
    delete reinterpret_cast<FtpUploadJob*>(m.wParam);
}

void RunUpload(std::unique_ptr<FtpUploadJob> job, bool textsFit, uint16_t port,
    const std::function<bool()>& cancelled = {})
{
    int result = 0;
    // When a text did not fit, no connection is tried. The result stays 0, but the completion is
    // still reported.
    if (textsFit) {
        std::string remotePath = std::string(job->remoteDirectory) + job->remoteName;
        result = platform::FtpUpload(job->server, port, job->user, job->password, job->localFile, remotePath,
                     cancelled)
            ? 1
            : 0;
    }
    // Set before the post, so a receiver always sees 1 in the job it gets.
    job->done = 1;
    if (job->receiver == 0)
        return; // the job goes with the unique_ptr
    uint32_t receiver = job->receiver;
    uint32_t message = job->message;
    // The ownership leaves the unique_ptr before the post, because the message now carries the
    // pointer. A failed post takes it back.
    FtpUploadJob* raw = job.release();
    if (!platform::PostThreadMessage(receiver, message, reinterpret_cast<uintptr_t>(raw), result, &DisposeJob))
        delete raw; // the receiver has gone
}

// The job of one upload; fit tells whether every text fitted its field.
std::unique_ptr<FtpUploadJob> MakeJob(std::string_view localFile, std::string_view server,
    std::string_view remoteDirectory, std::string_view remoteName, std::string_view user, std::string_view password,
    uint32_t receiver, uint32_t message, bool& fit)
{
    auto job = std::make_unique<FtpUploadJob>();
    // Zeroes the reserved field and every unused byte of the text fields.
    std::memset(job.get(), 0, sizeof(FtpUploadJob));
    job->receiver = receiver;
    job->message = message;
    // Each CopyField is called before the && is tested, so every field is filled even after an
    // earlier one failed. A field is either its full text or empty.
    fit = CopyField(job->server, server);
    fit = CopyField(job->remoteDirectory, remoteDirectory) && fit;
    fit = CopyField(job->remoteName, remoteName) && fit;
    fit = CopyField(job->localFile, localFile) && fit;
    fit = CopyField(job->user, user) && fit;
    fit = CopyField(job->password, password) && fit;
    return job;
}

} // namespace

std::thread FtpUploadThread(std::string_view localFile, std::string_view server, std::string_view remoteDirectory,
    std::string_view remoteName, std::string_view user, std::string_view password, uint32_t receiver,
    uint32_t message, uint16_t port)
{
    bool fit = false;
    auto job = MakeJob(localFile, server, remoteDirectory, remoteName, user, password, receiver, message, fit);
    // mutable lets the lambda move the job on into RunUpload.
    return std::thread([job = std::move(job), fit, port]() mutable { RunUpload(std::move(job), fit, port); });
}

bool StartFtpUpload(std::string_view localFile, std::string_view server, std::string_view remoteDirectory,
    std::string_view remoteName, std::string_view user, std::string_view password, uint16_t port)
{
    bool fit = false;
    // Receiver 0, so RunUpload deletes the job itself once the transfer ends.
    auto job = MakeJob(localFile, server, remoteDirectory, remoteName, user, password, 0, 0, fit);
    return platform::BackgroundWork::Process().Start(
        [job = std::move(job), fit, port](const platform::BackgroundWork::StopTest& stopRequested) mutable {
            // The background work's stop test becomes the transfer's cancel test, so a program
            // that is ending can stop the upload.
            RunUpload(std::move(job), fit, port, stopRequested);
        });
}

} // namespace engine

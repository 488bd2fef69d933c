/*
 * Uploads one local file to an FTP server through libcurl's easy interface. The host is first
 * checked by IsPlainHost and the remote path percent-encoded by EncodePath, and both are joined
 * into an ftp URL. The local file is opened and measured before the handle is set up, so curl is
 * told the exact size it will read. OnUploadProgress lets the caller's cancel test abort the
 * transfer. The FILE and CURL handles are owned by unique_ptrs with FileCloser and CurlCleanup, so
 * every return path releases them.
 */
#include "platform/FtpUpload.h"

#include "platform/Files.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// A host name, an IPv4 address or a bracketed IPv6 address: nothing that
// could carry further URL parts into the request.
bool IsPlainHost(const std::string& host)
{
    if (host.empty())
        return false;
    if (host.front() == '[') {
        // At least one character must sit between the brackets: "[]" (size 2) is refused, "[::1]"
        // passes.
        if (host.size() < 3 || host.back() != ']')
            return false;
        for (size_t i = 1; i + 1 < host.size(); ++i) {
            unsigned char c = host[i];
            if (!std::isxdigit(c) && c != ':' && c != '.')
                return false;
        }
        return true;
    }
    for (unsigned char c : host) {
        // '@', ':', '/' and '?' all fall outside this set, so neither credentials, a port nor a
        // path can ride in through the host, which is spliced raw into the URL.
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_')
            return false;
    }
    return true;
}

// Percent-encodes every byte but unreserved characters and '/', so any
// byte of the remote path (GBK included) reaches the server unchanged.
std::string EncodePath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        // '/' is kept so separators still split directories; everything else is escaped, e.g. a
        // space gives "%20" and the byte 0xB0 gives "%B0".
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble first: 0xB0 >> 4 = 11 selects 'B', 0xB0 & 0xF = 0 selects '0'.
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
int OnUploadProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // context is the address of FtpUpload's cancelled parameter, which lives until
    // curl_easy_perform returns.
    const auto* cancelled = static_cast<const std::function<bool()>*>(context);
    // A nonzero return makes curl abort the transfer, so perform fails and FtpUpload returns
    // false.
    return (*cancelled)() ? 1 : 0;
}

struct CurlCleanup {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

} // namespace

bool FtpUpload(const std::string& host, uint16_t port, const std::string& user, const std::string& password,
    const std::string& localFile, const std::string& remotePath, const std::function<bool()>& cancelled)
{
    static std::once_flag once;
    // curl_global_init must precede any easy handle; call_once runs it a single time even when
    // several threads upload at once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    if (!IsPlainHost(host) || port == 0 || remotePath.empty())
        return false;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(NativePath(localFile).c_str(), "rb"));
    if (!file)
        return false;
    // The size is found by seeking to the end, then the file is rewound so curl's reads start at
    // byte 0.
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;

    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl)
        return false;
    std::string url = "ftp://" + host + ":" + std::to_string(port) + "/" + EncodePath(remotePath);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    // No read function is set, so curl's default reader pulls bytes from this FILE* with fread.
    curl_easy_setopt(c, CURLOPT_READDATA, file.get());
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    // Store under the path as given, in one command.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    // Active mode: the server connects back to the address of the control
    // connection.
    curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // Bounds the wait for the server's connection back in active mode.
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, 30000L);
    // Together with the next line: the upload is aborted once it stays below 1 byte per second for
    // 60 seconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    if (cancelled) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnUploadProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &cancelled);
    }
    return curl_easy_perform(c) == CURLE_OK;
}

} // namespace platform

/*
 * Turns a URL, and for a post a list of fields, into one libcurl transfer and runs it to an
 * HttpResponse on the calling thread. Get and PostForm each make an easy handle with NewRequest,
 * set the method, then pass it to Run with a Transfer on their own stack. Run drives that handle
 * through a multi handle, so its waits can be cut to the deadline, while OnBody and OnHeader fill
 * the Transfer. When the loop ends, Run turns the outcome into the response. Requests share
 * nothing but the result of the one-time set-up in GlobalInit.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

namespace hr {
namespace {

using Clock = std::chrono::steady_clock;

/// Longest deadline accepted; anything longer (or infinite) waits this long.
constexpr double kLongestWaitSeconds = 24 * 3600.0;

/// libcurl's process-wide set-up runs once, the first time a request is made.
bool GlobalInit() {
    // A static local is initialised once even when several threads arrive together. A failure is
    // remembered too, so later requests fail without another try.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;
using ListPtr = std::unique_ptr<curl_slist, ListDeleter>;

/// What the callbacks collect while the answer arrives.
struct Transfer {
    std::string body;
    std::string reason;  ///< the text after the code on the last status line
    bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The body never grows past kMaxBody, so the subtraction cannot wrap below zero. Comparing
    // with the room left also avoids a sum that could overflow.
    if (n > HttpClient::kMaxBody - t->body.size()) {
        t->tooLarge = true;
        return 0;  // a count other than n aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    // Each redirect hop brings its own status line, so the reason is cleared and read again,
    // leaving the final answer's text.
    if (line.starts_with("HTTP/")) {
        // "HTTP/1.1 404 Not Found\r\n": the reason follows the second space (absent in HTTP/2).
        t->reason.clear();
        const size_t code = line.find(' ');
        // For "HTTP/1.1 404 Not Found" the spaces found are at 8 and 12, so the reason starts at
        // 13. With no first space, npos is carried over and the reason stays empty.
        const size_t text = code == std::string_view::npos ? code : line.find(' ', code + 1);
        if (text != std::string_view::npos) {
            std::string_view reason = line.substr(text + 1);
            while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n'))
                reason.remove_suffix(1);
            t->reason = reason;
        }
    }
    return n;
}

// "%g" drops trailing zeros: 30.0 gives "30" and 2.5 gives "2.5", where std::to_string would give
// "30.000000".
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

/// A readable reason for a failed transfer: what went wrong, then libcurl's own detail.
std::string DescribeFailure(CURLcode code, long osErrno, const char* detail) {
    std::string what;
    switch (code) {
        case CURLE_COULDNT_CONNECT:
            what = osErrno == ECONNREFUSED ? "connection refused" : "cannot connect";
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
            what = "cannot resolve the host name";
            break;
        case CURLE_COULDNT_RESOLVE_PROXY:
            what = "cannot resolve the proxy name";
            break;
        case CURLE_URL_MALFORMAT:
            what = "malformed address";
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            what = "unsupported protocol (only http and https are allowed)";
            break;
        case CURLE_FILESIZE_EXCEEDED:
            what = "answer larger than " + std::to_string(HttpClient::kMaxBody) + " bytes";
            break;
        case CURLE_TOO_MANY_REDIRECTS:
            what = "more than " + std::to_string(HttpClient::kMaxRedirects) + " redirects";
            break;
        case CURLE_GOT_NOTHING:
            what = "the server closed the connection without an answer";
            break;
        default:
            what = curl_easy_strerror(code);
            break;
    }
    // The buffer may be empty even after a failure; then the text stands alone, without a dangling
    // colon.
    if (detail != nullptr && detail[0] != '\0') {
        std::string d = detail;
        while (!d.empty() && (d.back() == '\n' || d.back() == '\r'))
            d.pop_back();
        what += ": " + d;
    }
    return what;
}

HttpResponse Fail(std::string error) {
    HttpResponse r;
    r.error = std::move(error);
    return r;
}

/// Runs one prepared transfer on the calling thread until it ends or the deadline passes,
/// sleeping in the kernel (curl_multi_poll) between socket events.
HttpResponse Run(CURL* easy, Transfer& transfer, double timeoutSeconds) {
    // libcurl keeps a pointer to this buffer and writes into it during the transfer, so it has to
    // outlive the loop below.
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    // This refuses an answer whose announced length is over the limit; OnBody counts the bytes
    // that really arrive, which covers answers that announce none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(HttpClient::kMaxBody));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(HttpClient::kMaxRedirects));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals, which would affect the whole process and not just the
    // calling thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "HaulRoute/" HR_VERSION);

    // NaN passes through std::clamp unchanged and has no valid conversion to a clock duration, so
    // it becomes 0 first. Infinity is clamped to 86400 s, which keeps the deadline within the
    // clock's range.
    double wait = std::isnan(timeoutSeconds) ? 0.0 : timeoutSeconds;
    wait = std::clamp(wait, 0.0, kLongestWaitSeconds);
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(wait));

    MultiPtr multi(curl_multi_init());
    if (!multi) return Fail("cannot start the HTTP client");
    if (curl_multi_add_handle(multi.get(), easy) != CURLM_OK)
        return Fail("cannot start the HTTP request");

    bool done = false;
    bool timedOut = false;
    CURLcode result = CURLE_OK;
    std::string loopError;
    for (;;) {
        int running = 0;
        // Performing comes before the deadline check, so even a wait of 0 gets one pass.
        CURLMcode mc = curl_multi_perform(multi.get(), &running);
        if (mc != CURLM_OK) {
            loopError = curl_multi_strerror(mc);
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                done = true;
                // The result is copied out here because the message does not survive the removal
                // of the easy handle after the loop.
                result = msg->data.result;
            }
        }
        // Completion is tested before the deadline, so an answer finished in this pass counts even
        // if time has just run out.
        if (done) break;
        if (running == 0) {
            loopError = "the request ended without a result";
            break;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            timedOut = true;
            break;
        }
        // Rounded up, so 0.4 ms left polls for 1 ms; rounding down would give 0 and spin until the
        // deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        mc = curl_multi_poll(multi.get(), nullptr, 0,
                             static_cast<int>(std::min<long long>(left, INT_MAX)), nullptr);
        if (mc != CURLM_OK) {
            loopError = curl_multi_strerror(mc);
            break;
        }
    }
    // Every way out of the loop comes through here: the easy handle belongs to the caller and must
    // leave the multi handle before either is cleaned up.
    curl_multi_remove_handle(multi.get(), easy);

    HttpResponse r;
    if (timedOut || (done && result == CURLE_OPERATION_TIMEDOUT)) {
        r.timedOut = true;
        r.error = "timed out after " + Seconds(wait) + " s";
        return r;
    }
    if (!done) {
        r.error = loopError;
        return r;
    }
    // Tested before the general failure, because the abort from OnBody reaches libcurl as a write
    // error, which would hide the real cause.
    if (transfer.tooLarge) {
        r.error = DescribeFailure(CURLE_FILESIZE_EXCEEDED, 0, nullptr);
        return r;
    }
    if (result != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
        r.error = DescribeFailure(result, osErrno, detail);
        return r;
    }
    r.transportOk = true;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
    r.body = std::move(transfer.body);
    // An answer such as 404 still counts as transport success: status and body are kept, and error
    // becomes "HTTP 404 Not Found", or "HTTP 404" without a reason.
    if (r.status < 200 || r.status >= 300) {
        r.error = "HTTP " + std::to_string(r.status);
        if (!transfer.reason.empty()) r.error += " " + transfer.reason;
    }
    return r;
}

EasyPtr NewRequest(const std::string& url) {
    if (!GlobalInit()) return nullptr;
    EasyPtr easy(curl_easy_init());
    // libcurl copies the URL string, so `url` need not outlive this call.
    if (easy) curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    return easy;
}

}  // namespace

HttpResponse HttpClient::Get(const std::string& url, double timeoutSeconds) {
    EasyPtr easy = NewRequest(url);
    if (!easy) return Fail("cannot start the HTTP client");
    curl_easy_setopt(easy.get(), CURLOPT_HTTPGET, 1L);
    Transfer transfer;
    return Run(easy.get(), transfer, timeoutSeconds);
}

HttpResponse HttpClient::PostForm(const std::string& url,
                                  const std::vector<std::pair<std::string, std::string>>& fields,
                                  double timeoutSeconds, const std::vector<std::string>& headers) {
    EasyPtr easy = NewRequest(url);
    if (!easy) return Fail("cannot start the HTTP client");
    std::string body;
    for (const auto& [name, value] : fields) {
        // After the first field the body holds at least "=", even for an empty name, so testing
        // for empty places the separators correctly. Fields (a, "1 2") and (b, "") give
        // "a=1%202&b=".
        if (!body.empty()) body += '&';
        body += Escape(name);
        body += '=';
        body += Escape(value);
    }
    // A line break would end the header early and turn the rest into another one. Checking before
    // the list is built means there is nothing to free on this return.
    for (const std::string& h : headers)
        if (h.find_first_of("\r\n") != std::string::npos)
            return Fail("a request header holds a line break");
    curl_slist* list =
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    // No "Expect: 100-continue" round trip before a large body.
    if (list) list = curl_slist_append(list, "Expect:");
    for (const std::string& h : headers)
        if (list) list = curl_slist_append(list, h.c_str());
    // libcurl keeps only the pointer to the list, so this owner has to live until Run returns.
    ListPtr headerList(list);
    if (!headerList) return Fail("cannot start the HTTP request");
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(easy.get(), CURLOPT_POST, 1L);
    // A moved endpoint (301, 302, an http address moved to https) still gets the upload; only
    // 303 turns it into a GET, as it asks.
    curl_easy_setopt(easy.get(), CURLOPT_POSTREDIR,
                     static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
    // With an explicit size libcurl does not look for a terminating zero to find the end of the
    // body.
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // The bytes are not copied: `body` must stay alive and unchanged until Run returns, also
    // because a redirect may send them again.
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, body.data());
    Transfer transfer;
    return Run(easy.get(), transfer, timeoutSeconds);
}

std::string HttpClient::Escape(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        // Where char is signed, bytes from 0x80 up would be negative and index outside kHex. As
        // unsigned, 0xC3 splits into 12 and 3 and gives "%C3"; a space gives "%20", not "+".
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                                (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' ||
                                b == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

}  // namespace hr

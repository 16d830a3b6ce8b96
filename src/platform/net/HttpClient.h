#pragma once
// A blocking HTTP client on libcurl: the request runs on the calling thread (no threads of our
// own), waiting in the kernel for the socket, until the answer or the deadline.
#include <string>
#include <utility>
#include <vector>

namespace hr {

struct HttpResponse {
    /// False when no HTTP answer arrived (connection refused, time-out, bad address, too big).
    bool transportOk = false;
    bool timedOut = false;
    long status = 0;    ///< HTTP status code when transportOk
    std::string body;   ///< the answer's body (empty when !transportOk)
    std::string error;  ///< a readable reason when !transportOk (or the status line's text)
    /// True for a transport success with a 2xx status.
    bool Success() const { return transportOk && status >= 200 && status < 300; }
};

class HttpClient {
  public:
    /// Largest answer body accepted; a larger one fails the request.
    static constexpr size_t kMaxBody = 4 * 1024 * 1024;
    /// Redirects followed before a request fails; every hop is http or https.
    static constexpr int kMaxRedirects = 5;

    /// GET `url`, giving up after `timeoutSeconds` of real time (0 or less: one attempt
    /// without waiting; at most a day), following up to kMaxRedirects redirects; only http
    /// and https.
    static HttpResponse Get(const std::string& url, double timeoutSeconds);
    /// POST an application/x-www-form-urlencoded body made of `fields`; a 301, 302, 307 or
    /// 308 redirect posts the same body to the new address (303 asks for a GET). `headers`
    /// are added as they are ("Name: value" lines without CR or LF); an Authorization header
    /// among them is not sent on to another host or port when redirected.
    static HttpResponse PostForm(const std::string& url,
                                 const std::vector<std::pair<std::string, std::string>>& fields,
                                 double timeoutSeconds,
                                 const std::vector<std::string>& headers = {});
    /// Percent-encodes a query or form value (RFC 3986 unreserved characters stay).
    static std::string Escape(const std::string& value);
};

}  // namespace hr

// TEMPORARY local stand-in until the HTTP client lands on main; never committed.
#include <curl/curl.h>

#include <cctype>
#include <cstdio>

#include "platform/net/HttpClient.h"

namespace hr {
namespace {
// Appends straight into the response body. Returning 0 for a non-empty chunk makes libcurl abort,
// so a body of exactly kMaxBody bytes is still accepted.
size_t Write(char* p, size_t s, size_t n, void* u) {
    auto* b = static_cast<std::string*>(u);
    if (b->size() + s * n > HttpClient::kMaxBody) return 0;
    b->append(p, s * n);
    return s * n;
}
// Takes over the handle and frees it before returning, so callers must not touch it afterwards.
HttpResponse Run(CURL* c, double t) {
    HttpResponse r;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(t * 1000));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) {
        r.transportOk = true;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
        // The transfer itself worked, so a 404 keeps transportOk and its body and only gains an
        // error text.
        if (!r.Success()) r.error = "HTTP/1.1 " + std::to_string(r.status);
    } else {
        r.timedOut = rc == CURLE_OPERATION_TIMEDOUT;
        r.error = curl_easy_strerror(rc);
    }
    curl_easy_cleanup(c);
    return r;
}
}  // namespace
HttpResponse HttpClient::Get(const std::string& url, double t) {
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    return Run(c, t);
}
HttpResponse HttpClient::PostForm(const std::string& url,
                                  const std::vector<std::pair<std::string, std::string>>& f,
                                  double t) {
    std::string body;
    for (auto& [k, v] : f)
        body += (body.empty() ? "" : "&") + Escape(k) + "=" + Escape(v);
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // libcurl keeps the pointer, so `body` must live until Run returns. It measures the length up
    // to the first zero byte, which is fine here because Escape writes such bytes as "%00".
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    return Run(c, t);
}
std::string HttpClient::Escape(const std::string& v) {
    std::string o;
    for (unsigned char ch : v) {
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            o += char(ch);
        } else {
            char b[4];
            // Exactly fits '%', two hex digits and the terminator; a space gives "%20".
            std::snprintf(b, 4, "%%%02X", ch);
            o += b;
        }
    }
    return o;
}
}  // namespace hr

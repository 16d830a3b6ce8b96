// The ad server's endpoints: any request (method, path, query, headers, form fields and body
// made of the input) gets one answer of a known status, never a crash; nothing but checked
// uploads reaches the store.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzTempDir.h"
#include "adserver/AdConfigServer.h"

namespace {

/// The input cut at NUL bytes.
std::vector<std::string> Pieces(std::string_view bytes) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= bytes.size(); ++i)
        if (i == bytes.size() || bytes[i] == '\0') {
            pieces.emplace_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const hrfuzz::TempDir dir;
    static hr::adserver::AdConfigServer server([] {
        hr::adserver::AdConfigServerOptions o;
        o.storeDir = dir.path() + "/store";
        o.log = [](const std::string&) {};
        return o;
    }());
    std::vector<std::string> p =
        Pieces(std::string_view(reinterpret_cast<const char*>(data), size));
    p.resize(std::max<size_t>(p.size(), 6));
    hr::adserver::Request request;
    request.method = p[0];
    request.path = p[1];
    request.query = p[2];
    request.headers = {{"If-None-Match", p[3]}, {"Authorization", p[4]}};
    request.body = p[5];
    request.isForm = !p[5].empty() && p[5][0] == 'f';
    for (size_t i = 6; i + 1 < p.size(); i += 2)
        request.form.emplace_back(p[i], p[i + 1]);
    const hr::adserver::Reply reply = server.Answer(request);
    if (reply.status < 200 || reply.status > 599) __builtin_trap();
    return 0;
}

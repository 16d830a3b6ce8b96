// The ad server's request handling: any bytes on a connection are framed (whole, incomplete or
// refused) and any whole request gets one HTTP answer, never a crash; nothing but checked
// uploads reaches the store.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzTempDir.h"
#include "adserver/AdConfigServer.h"
#include "adserver/HttpGate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const hrfuzz::TempDir dir;
    static hr::adserver::AdConfigServer server([] {
        hr::adserver::AdConfigServerOptions o;
        o.storeDir = dir.path() + "/store";
        o.log = [](const std::string&) {};
        return o;
    }());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const hr::adserver::RequestFrame frame =
        hr::adserver::FrameRequest(bytes, 64 * 1024, hr::adserver::AdConfigServer::kMaxUpload);
    using State = hr::adserver::RequestFrame::State;
    if (frame.state == State::Whole || frame.state == State::HeadersOnly) {
        if (frame.length > size || frame.headerLength > frame.length) __builtin_trap();
        const std::string request =
            hr::adserver::WithoutExpect(bytes.substr(0, frame.length), frame.headerLength);
        const hr::adserver::GateReply reply = server.Answer(request);
        if (!reply.bytes.empty() && !std::string_view(reply.bytes).starts_with("HTTP/1.1 "))
            __builtin_trap();
    }
    return 0;
}

// The device-settings JSON as a remote configuration may deliver it: read or refused with a
// reason, and a document that is read writes back to text that reads the same.
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "kit/DeviceSettingsJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetEcho(false);
    using Json = kit::DeviceSettingsJson;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Result result = Json::Parse(text);
    if (result.kind == Json::Result::Kind::Invalid && result.error.empty()) __builtin_trap();
    if (result.kind != Json::Result::Kind::Document) return 0;
    const std::string written = Json::Write(result.settings);
    Json::Result again = Json::Parse(written);
    if (again.kind != Json::Result::Kind::Document || Json::Write(again.settings) != written) __builtin_trap();
    return 0;
}

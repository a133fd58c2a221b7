/*
 * Formats a clock time as UTC text to the second; gmtime_r fills a local struct, so threads share
 * no buffer.
 */
#include "engine/remote/FetchInfo.h"

#include <ctime>

namespace engine {

std::string FetchInfo::TimeText(Clock::time_point time) {
    const std::time_t seconds = Clock::to_time_t(time);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

}  // namespace engine

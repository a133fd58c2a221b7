#pragma once

namespace engine {

// What the engine analytics answers to a custom event.
enum class AnalyticsResult {
    Ok = 0,
    InvalidData = 1,  // the event has no name
    NotWritten = 2,   // the event could not be stored
};

}  // namespace engine

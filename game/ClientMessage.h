#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Reflection.h"
#include "game/Size.h"

namespace game {

// One job offered by a client; stored as part of the client-message list.
struct ClientMessage {
    std::string clientName;
    std::string clientMajboori;  // the client's plight, one line
    std::string clientMessage;
    std::int32_t bodyCount = 0;
    Size bloodLevel = Size::Small;
    std::int32_t missionPayment = 0;
    Size locationSize = Size::Small;
    bool isCompleted = false;

    static void Reflect(engine::TypeBuilder<ClientMessage>& t) {
        t.Field("clientName", &ClientMessage::clientName)
            .Field("clientMajboori", &ClientMessage::clientMajboori)
            .Field("clientMessage", &ClientMessage::clientMessage)
            .Field("bodyCount", &ClientMessage::bodyCount)
            .Field("bloodLevel", &ClientMessage::bloodLevel)
            .Field("missionPayment", &ClientMessage::missionPayment)
            .Field("locationSize", &ClientMessage::locationSize)
            .Field("isCompleted", &ClientMessage::isCompleted);
    }
};

}  // namespace game

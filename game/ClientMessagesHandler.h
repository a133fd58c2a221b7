#pragma once
#include <vector>

#include "engine/core/Reflection.h"
#include "game/ClientMessage.h"
#include "game/Singleton.h"

namespace game {

// The client-message list of the gameplay scene, stored under "ClientMessages".
class ClientMessagesHandler : public Singleton<ClientMessagesHandler> {
public:
    static constexpr const char* StoredKey = "ClientMessages";

    std::vector<ClientMessage> clientMessages;  // in order

    // Stores clientMessages as {"list":[...]} under StoredKey.
    void Save();

    static void Reflect(engine::TypeBuilder<ClientMessagesHandler>& t) {
        t.Field("clientMessages", &ClientMessagesHandler::clientMessages).Op("Save", &ClientMessagesHandler::Save);
    }
};

}  // namespace game

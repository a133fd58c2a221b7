#include "game/ClientMessagesHandler.h"

#include "engine/storage/StoredList.h"

namespace game {

void ClientMessagesHandler::Save() { engine::StoredList::Save(StoredKey, clientMessages); }

}  // namespace game

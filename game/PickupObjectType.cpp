/*
 * Registers the enum's names by position: "none" stands for 0 and "lamp", the fifth, for 4. A
 * value added to the enum needs its name at the same place in this list.
 */
#include "game/PickupObjectType.h"

#include "engine/core/Reflection.h"

namespace game {

void RegisterPickupObjectTypeNames() {
    engine::RegisterEnumSequence<PickupObjectType>(
        {"none",       "sofa",        "deadBody",     "sofaChair",   "lamp",         "pinkSofa",
         "SimpleChair", "SideShelf",  "SimpleTable",  "BrownSofa",   "Flowers",      "Cabinet",
         "WhiteSofa",  "YellowWallPiece", "BlueLamp", "BlueMiniSofa", "BigClock",    "GreenLamp",
         "GreenStool", "GreenChair",  "Microwave",    "AnotherChair", "AnotherBeautifulTable",
         "CafeChair",  "CafeChair1",  "MediumClock",  "Guitar"});
}

}  // namespace game

#pragma once
#include <cstdint>

namespace game {

// Matches a held thing to the place that accepts it.
enum class PickupObjectType : std::int32_t {
    none = 0,
    sofa = 1,
    deadBody = 2,
    sofaChair = 3,
    lamp = 4,
    pinkSofa = 5,
    SimpleChair = 6,
    SideShelf = 7,
    SimpleTable = 8,
    BrownSofa = 9,
    Flowers = 10,
    Cabinet = 11,
    WhiteSofa = 12,
    YellowWallPiece = 13,
    BlueLamp = 14,
    BlueMiniSofa = 15,
    BigClock = 16,
    GreenLamp = 17,
    GreenStool = 18,
    GreenChair = 19,
    Microwave = 20,
    AnotherChair = 21,
    AnotherBeautifulTable = 22,
    CafeChair = 23,
    CafeChair1 = 24,
    MediumClock = 25,
    Guitar = 26,
};

// Makes the value names known to scene files; called by RegisterTypes().
void RegisterPickupObjectTypeNames();

}  // namespace game

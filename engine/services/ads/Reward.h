#pragma once
#include <string>

namespace engine::ads {

// What a rewarded ad gives the user who watched it.
struct Reward {
    std::string type;
    double amount = 0;
};

}  // namespace engine::ads

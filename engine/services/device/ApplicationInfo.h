#pragma once
#include <string>

namespace engine {

// What the running application says about itself.
struct ApplicationInfo {
    std::string productName = "Crime Scene Cleaner";
    std::string version = "1.0";                      // the version text analytics reports
    std::string identifier = "com.scrubline.crimescene";  // the package identifier
};

}  // namespace engine

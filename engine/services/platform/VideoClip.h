#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// A video clip as the player knows it: a name and a length. Clip assets are small JSON files
// ("*.clip.json": {"lengthSeconds": 12.5, "width": 640, "height": 360}) standing in for the
// encoded video.
struct VideoClip {
    std::string name;
    double lengthSeconds = 0;  // real seconds
    int width = 0;             // pixels
    int height = 0;

    // The clip asset in file; nothing (logged, naming the file and the problem) when it cannot be
    // read, is not valid JSON or has no positive length. The name is the file name without
    // ".clip.json".
    static std::optional<VideoClip> Load(const std::filesystem::path& file);
    static VideoClip OfLength(std::string name, double lengthSeconds) { return VideoClip{std::move(name), lengthSeconds}; }
};

}  // namespace engine

/*
 * Reads a clip's JSON through a ConfigReader that gathers problems along the way; a clip comes out
 * only if none were found.
 */
#include "engine/services/platform/VideoClip.h"

#include "engine/services/ConfigReader.h"

namespace engine {

std::optional<VideoClip> VideoClip::Load(const std::filesystem::path& file) {
    ConfigReader reader(file.string());
    std::optional<VideoClip> clip;
    if (auto document = reader.Load(file)) {
        VideoClip c;
        c.name = file.filename().string();
        // "intro.clip.json" becomes "intro"; a name without the suffix is kept whole.
        if (const auto suffix = c.name.rfind(".clip.json"); suffix != std::string::npos) c.name.resize(suffix);
        if (!document->contains("lengthSeconds")) reader.Problem("required member lengthSeconds is missing");
        c.lengthSeconds = reader.Number(*document, "lengthSeconds", 0, 0.001, 24 * 3600.0);
        c.width = static_cast<int>(reader.Integer(*document, "width", 0, 0, 16384));
        c.height = static_cast<int>(reader.Integer(*document, "height", 0, 0, 16384));
        if (reader.Ok()) clip = c;
    }
    // Reached on success and failure alike, so a failed load is reported here too.
    reader.LogProblems("video clip");
    return clip;
}

}  // namespace engine

#pragma once
#include <sys/types.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/platform/LinkOpener.h"

namespace engine {

// The link opener of this platform. Accepts only "market://" and "http://" / "https://" links
// (scheme in any case) without white space or control characters; logs "Opening link <url>" and
// records each accepted one, and refuses the rest with a log line. Only when launching is
// switched on does it hand a link to xdg-open, as one argument of an argument vector
// (posix_spawnp; never a shell).
class SystemLinkOpener : public LinkOpener {
public:
    explicit SystemLinkOpener(bool launchDesktopOpener = false);
    ~SystemLinkOpener() override;

    bool OpenUrl(std::string_view url) override;

    // Empty when url may be opened, else why not.
    static std::string Refusal(std::string_view url);
    std::vector<std::string> Opened() const;  // the accepted links, in order
    void SetLaunchDesktopOpener(bool on);

private:
    bool Launch(const std::string& url);
    void ReapChildren();

    mutable std::mutex mutex;
    bool launch;
    std::vector<std::string> opened;
    std::vector<pid_t> children;  // launched openers not yet reaped
};

}  // namespace engine

/*
 * Turns the command line into options and runs the app with them; rejected options exit with 2, a
 * help request with 0.
 */
#include <cstdio>

#include "app/App.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::AppOptions options;
    if (auto error = app::ParseOptions(args, options)) {
        std::fprintf(stderr, "scrubline: %s\n%s", error->c_str(), app::Usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(app::Usage().c_str(), stdout);
        return 0;
    }
    return app::Run(options);
}

/*
 * Times how long the mail screen takes to appear from a stored message list, at two list sizes.
 * Setup puts two small scene files in a temporary root and saves the list, which must be there
 * before the first load because the screen builds its buttons from it. Each iteration loads the
 * mail scene and, with the clock paused, counts the buttons and switches to an empty scene so the
 * next one builds from nothing. Settings and temporary files are deleted at the end.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectMemory.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Settings.h"
#include "engine/storage/StoredList.h"
#include "game/ClientMessage.h"
#include "game/ClientMessagesHandler.h"
#include "game/CrimeMailBtn.h"
#include "game/GameTypes.h"
#include "kit/KitTypes.h"

namespace {

// The mail screen started on a stored "ClientMessages" list of range(0) messages, every tenth one
// completed: the load of the scene and its first frame, in which the screen makes its buttons.
void BM_MailScreenStart(benchmark::State& state) {
    namespace fs = std::filesystem;
    engine::Log::SetEcho(false);
    engine::RegisterTypes();
    kit::RegisterTypes();
    game::RegisterTypes();
    // The process id keeps simultaneous runs apart. Both list sizes use this same path in turn,
    // since each run removes it when done.
    const fs::path root = fs::temp_directory_path() / ("scrubline-mailbench-" + std::to_string(::getpid()));
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes" / "Mail.json") << R"({"objects": [{"template": "SoundManager"}, {"template": "MailScreen"}]})";
    engine::Resources::AddRootFirst(root);

    const auto count = static_cast<size_t>(state.range(0));
    std::vector<game::ClientMessage> messages(count);
    for (size_t i = 0; i < count; ++i) {
        messages[i].clientName = "Client Number " + std::to_string(i);
        messages[i].clientMajboori = "plight " + std::to_string(i);
        messages[i].clientMessage = "a message long enough to be like the real ones, for client " + std::to_string(i);
        // Of 1,000 messages, those at 0, 10, ... 990 are completed, 100 in all.
        messages[i].isCompleted = i % 10 == 0;
    }
    engine::StoredList::Save(game::ClientMessagesHandler::StoredKey, messages);

    std::ofstream(root / "scenes" / "Empty.json") << R"({"objects": []})";
    engine::Runtime rt;
    rt.Build().push_back({"Mail", "scenes/Mail.json"});
    rt.Build().push_back({"Empty", "scenes/Empty.json"});
    size_t buttons = 0;
    long blocks = 0;
    // Taken once the runtime exists, so its own start-up blocks stay out of the object_MB counter.
    const long blocksBefore = engine::ObjectMemory::BlocksInUse();
    for (auto _ : state) {
        rt.LoadScene(0);
        rt.Frame();  // the load
        rt.Frame();  // the screen's start
        state.PauseTiming();
        auto handlers = rt.FindObjectsOfType<game::ClientMessagesHandler>(true);
        // A missing handler or content transform counts as zero buttons, which the check after the
        // loop reports as an error.
        buttons = handlers.empty() || !handlers.front()->contentTransform ? 0 : handlers.front()->contentTransform->ChildCount();
        blocks = engine::ObjectMemory::BlocksInUse() - blocksBefore;
        // Tearing the screen down is not part of building it.
        rt.LoadScene(1);
        rt.Frame();
        state.ResumeTiming();
    }
    if (buttons != count) state.SkipWithError("the mail screen did not make one button per message");
    state.counters["buttons"] = static_cast<double>(buttons);
    state.counters["object_MB"] = 2.0 * static_cast<double>(blocks);  // carved 2 MB blocks the screen's objects fill
    engine::Settings::DeleteAll();
    fs::remove_all(root);
}
BENCHMARK(BM_MailScreenStart)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

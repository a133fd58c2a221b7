/*
 * Kills a process while it is paying out ad revenue and checks that the files it leaves behind
 * still add up. The parent starts its own executable again with a filter for the child test, hands
 * over the folder and an optional point of death through environment variables, and waits for it
 * to end. It then adds the totals reported in cloud.jsonl to the one still stored in settings.db.
 * That sum must equal the first k payments for some k. Both processes work out payment i from the
 * same formula, so no amounts have to be passed between them.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/analytics/CloudAnalytics.h"
#include "engine/services/analytics/FileCloudAnalytics.h"
#include "engine/services/analytics/FileEngineAnalytics.h"
#include "engine/services/decimal/Decimal.h"
#include "engine/services/device/SimulatedDeviceInfo.h"
#include "engine/storage/Settings.h"
#include "kit/CorvelindAnalysisManager.h"
#include "kit/KitServices.h"
#include "kit/KitTypes.h"
#include "tests/common/TempFolder.h"
#include "tests/kit/AnalyticsTestSupport.h"

// POSIX leaves it to the program to declare this variable. StartChild copies it, so the child
// keeps the parent's environment.
extern char** environ;

namespace {

using engine::Decimal;

constexpr const char* ChildFolderVariable = "SCRUBLINE_REVENUE_CHILD_FOLDER";
// "before:N" or "after:N": the child kills itself just before or just after its N-th report.
constexpr const char* ChildDeathVariable = "SCRUBLINE_REVENUE_CHILD_DEATH";
// Used both as the number of payments the child makes and as the highest k that CountedPayments
// tries.
constexpr int Payments = 400;

// Distinct values of 1,000 to 4,999 micro-units, so that every few payments reach one cent.
std::int64_t MicrosOf(int i) { return 1000 + (i * 7919) % 4000; }

// Turns micro-units into whole units: payment 0 is 1000 micro-units or 0.001, and payment 1 is
// 1000 + 3919 = 4919 or 0.004919. Sums are compared exactly later on, so this has to give the same
// decimals as the code under test adds up.
Decimal ValueOf(int i) { return *Decimal::FromFloat(static_cast<float>(MicrosOf(i)) / 1000000.0f); }

// Without a format, to_chars writes the shortest text that reads back as the same double. A
// reported 0.0107 therefore becomes the decimal 0.0107 and not its long binary expansion, which
// would spoil the exact comparison.
Decimal FromJsonNumber(const nlohmann::json& number) {
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, number.get<double>()).ptr;
    return *Decimal::Parse(std::string_view(text, static_cast<std::size_t>(end - text)));
}

// The payments that a run counted: the reported totals plus the stored one must be the exact sum
// of the first k payments. A payment counted twice (or a total reported and kept) breaks it.
std::optional<int> CountedPayments(const std::filesystem::path& folder) {
    Decimal counted;
    for (const kittest::Event& e : kittest::Events(folder / "cloud.jsonl"))
        if (e.name == "paid_ad_impressions_new") counted += FromJsonNumber(e.params.at("value"));
    // The store is opened only after the child has ended, so this reads what a restarted app would
    // find.
    engine::Settings::Open(folder / "settings.db");
    // A child killed before it stored anything leaves no key, which counts as a total of zero.
    const std::string stored = engine::Settings::GetString("tROASBANNER", "0");
    engine::Settings::Close();
    std::optional<Decimal> total = Decimal::Parse(stored);
    if (!total) {
        ADD_FAILURE() << "torn stored total: \"" << stored << "\"";
        return std::nullopt;
    }
    counted += *total;
    Decimal prefix;
    // At each comparison the prefix is the sum of the first k payments. All payments are positive,
    // so at most one k can match. Payment 0 counted twice would give 0.002, which lies between
    // 0.001 for k = 1 and 0.005919 for k = 2 and so matches nothing.
    for (int k = 0; k <= Payments; ++k) {
        if (prefix == counted) return k;
        // The last payment has the index Payments - 1, so nothing is added once k has reached the
        // end.
        if (k < Payments) prefix += ValueOf(k);
    }
    return std::nullopt;
}

// The cloud analytics of the child: the file's, with a death at a chosen report.
class DyingCloud : public engine::CloudAnalytics {
public:
    DyingCloud(engine::CloudAnalytics& inner, const char* death) : inner(inner) {
        // With no death asked for, dieAt stays 0. The report counter is raised before it is
        // compared and so starts at 1, which means the two never meet.
        if (!death) return;
        const std::string text(death);
        const auto colon = text.find(':');
        // "after:5" splits at the colon into before = false and dieAt = 5.
        before = text.substr(0, colon) == "before";
        dieAt = std::atoi(text.c_str() + colon + 1);
    }

protected:
    void Send(std::string_view name, const std::vector<engine::AnalyticsParameter>& parameters) override {
        // The name is tested first, so the counter rises for revenue reports alone and other
        // events do not shift the chosen one.
        const bool dies = name == "paid_ad_impressions_new" && ++reports == dieAt;
        // SIGKILL cannot be caught, so no destructor or buffered write gets a chance to tidy up.
        // Dying here loses the report, while dying after LogEvent leaves it handed over but stops
        // whatever the caller would have done next.
        if (dies && before) raise(SIGKILL);
        inner.LogEvent(name, parameters);
        if (dies) raise(SIGKILL);
    }

private:
    engine::CloudAnalytics& inner;
    bool before = false;
    int dieAt = 0;
    int reports = 0;
};

pid_t StartChild(const std::filesystem::path& folder, const std::string& death = "") {
    std::string filter = "--gtest_filter=RevenueChildProcess.*";
    std::string variable = std::string(ChildFolderVariable) + "=" + folder.string();
    std::string deathVariable = std::string(ChildDeathVariable) + "=" + death;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(variable.data());
    // The variable is left out when no death is wanted, so that getenv in the child returns null
    // and DyingCloud stays passive.
    if (!death.empty()) env.push_back(deathVariable.data());
    // The environment list must end with a null pointer. Its entries point into the local strings
    // above, which have to stay alive until posix_spawn has returned.
    env.push_back(nullptr);
    // On Linux this path leads to the running executable, so the child is the same test binary
    // whatever the working directory is.
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, env.data()) != 0) return -1;
    return pid;
}

// Runs only as the child process of the test below: pays out until done or killed.
TEST(RevenueChildProcess, PaysUntilDoneOrKilled) {
    const char* folderText = std::getenv(ChildFolderVariable);
    // In a normal run of the whole suite the variable is not set, and this test steps aside.
    if (!folderText) GTEST_SKIP() << "runs only as the child of RevenueCrashTest";
    const std::filesystem::path folder(folderText);
    engine::Log::SetEcho(false);
    engine::RegisterTypes();
    kit::RegisterTypes();
    ASSERT_TRUE(engine::Settings::Open(folder / "settings.db"));
    engine::SimulatedDeviceInfo device(engine::DeviceFacts{});
    engine::FileCloudAnalytics file(folder / "cloud.jsonl");
    DyingCloud cloud(file, std::getenv(ChildDeathVariable));
    engine::FileEngineAnalytics engineAnalytics(folder / "engine.jsonl");
    kit::KitServices::Use({.device = &device, .cloud = &cloud, .engine = &engineAnalytics});
    engine::Runtime runtime;
    engine::GameObject::Create("Ads")->AddComponent<kittest::PaidEventsController>();
    auto* manager = engine::GameObject::Create("Analytics")->AddComponent<kit::CorvelindAnalysisManager>();
    manager->analyticsType = kit::AnalyticsType::CLOUD;
    for (int i = 0; i < Payments; ++i)
        manager->PaidAdAnalytics("BANNER", {"r", "engine.ads.mediation.Network1Adapter"},
                                 {MicrosOf(i), "USD", engine::ads::PaidPrecision::Precise});
    // The services are local objects that were registered by pointer, so they are unregistered
    // before they go out of scope.
    kit::KitServices::Use({});
    engine::Settings::Close();
}

TEST(RevenueCrashTest, KilledRunNeitherTearsATotalNorCountsAPaymentTwice) {
    // A run to the end first: every payment counted exactly once.
    {
        test::TempFolder folder;
        pid_t child = StartChild(folder.Path());
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that skipped its test would also exit with 0. The full count checked next rules
        // that out.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(CountedPayments(folder.Path()), Payments);
    }
    // Killed right before and right after a report goes out.
    for (const std::string death : {"before:2", "after:2", "after:5"}) {
        // Every run gets its own folder, so reports and stored totals of different runs never mix.
        test::TempFolder folder;
        pid_t child = StartChild(folder.Path(), death);
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Makes sure the child died at the chosen report. One that ran to the end would pass the
        // sum check without testing a crash.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << death;
        std::optional<int> counted = CountedPayments(folder.Path());
        // Any k will do, since the point is consistency and not how many payments got through.
        EXPECT_TRUE(counted.has_value()) << "killed " << death << ": the counted revenue is no sum of the first payments";
    }
    // Killed at moments the run does not choose.
    for (int delayMs : {60, 250, 700}) {
        test::TempFolder folder;
        pid_t child = StartChild(folder.Path());
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        // The child may have finished by now. Its process id stays reserved until waitpid collects
        // it, so the signal can't hit another process, and the exit status is left unchecked for
        // the same reason.
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        std::optional<int> counted = CountedPayments(folder.Path());
        EXPECT_TRUE(counted.has_value()) << "killed after " << delayMs
                                         << " ms: the counted revenue is no sum of the first payments";
    }
}

}  // namespace

/*
 * Turns the game's and the ads' reports into named analytics events. Events that go through Typed
 * follow analyticsType, while some others are sent straight to the engine or cloud client whatever
 * that setting is. Cloud sends pass through GuardedCloud, which turns a thrown standard exception
 * into a logged false. Paid impressions take a longer path on the cloud back end: their values are
 * added to a total kept in the settings per ad word, and an event goes out only once that total
 * reaches a threshold.
 */
#include "kit/CorvelindAnalysisManager.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/analytics/CloudAnalytics.h"
#include "engine/services/analytics/EngineAnalytics.h"
#include "engine/services/decimal/Decimal.h"
#include "engine/services/decimal/NumberFormat.h"
#include "engine/services/device/DeviceInfo.h"
#include "engine/storage/Settings.h"
#include "kit/AdController.h"
#include "kit/KitServices.h"

namespace kit {
namespace {

using engine::AnalyticsParameter;
using engine::Decimal;

std::string Version() { return KitServices::Device().Application().version; }

engine::NumberFormat CurrentNumberFormat() { return engine::NumberFormat::ForCulture(KitServices::Device().CultureName()); }

// The word is appended without a separator, so BANNER is stored under "tROASBANNER". Changing the
// prefix or a word leaves the totals already saved under the old key uncounted.
std::string RevenueKey(const std::string& word) { return CorvelindAnalysisManager::RevenueKeyPrefix + word; }

// The default "0" makes an ad word that was never stored parse as a zero total instead of being
// reported as unreadable.
std::string getAdValue(const std::string& word) { return engine::Settings::GetString(RevenueKey(word), "0"); }

void setAdValue(const std::string& word, const std::string& value) { engine::Settings::SetString(RevenueKey(word), value); }

// The stored total of an ad kind. A total written under another number format is still read
// (no format writes group separators, so the one separator in the text is the decimal one); a
// text that is no number at all is kept aside under its key + ".unreadable", and counting
// starts again from 0.
Decimal StoredTotal(const std::string& word, const engine::NumberFormat& format) {
    const std::string text = getAdValue(word);
    // The device's culture can change between runs, so a total saved as "0,004" may be read under
    // a format that uses a point. The current format is tried first, then the invariant one, then
    // this copy of it with a comma.
    engine::NumberFormat comma = engine::NumberFormat::Invariant();
    comma.decimalSeparator = ",";
    for (const engine::NumberFormat& f : {format, engine::NumberFormat::Invariant(), comma})
        if (std::optional<Decimal> value = Decimal::Parse(text, f)) return *value;
    const std::string key = RevenueKey(word);
    engine::Log::Error("stored revenue total " + key + " is not a number: \"" + text + "\"; it is kept under " + key +
                       ".unreadable and counting starts again from 0");
    // The text is copied aside before returning because the caller goes on to write a new total
    // over the original key.
    engine::Settings::SetString(key + ".unreadable", text);
    return Decimal(0);
}

// Without a live ad controller the answer is no, so paid impressions are then dropped.
bool PaidEventsOn() {
    AdController* controller = AdController::instance.Get();
    return controller && controller->sendAdPaidEvents;
}

}  // namespace

void CorvelindAnalysisManager::Awake() {
    // A scene that carries its own ad controller object (a test scene) makes a second manager
    // when it is reached after the kit's first scene; that copy dies with the controller's copy,
    // so it must not take the place of the manager that lives on.
    if (!Instance) Instance = engine::Ref<CorvelindAnalysisManager>(this);
    engine::DontDestroyOnLoad(GetGameObject());
}

// Callers that keep state depend on the result: GameVersion leaves its flag set and
// AccumulateCloudRevenue restores its total when this returns false. Only exceptions derived from
// std::exception are caught here.
bool CorvelindAnalysisManager::GuardedCloud(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    try {
        KitServices::Cloud().LogEvent(name, parameters);
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return false;
    }
}

void CorvelindAnalysisManager::AddEngineEvent(const std::string& EventName, const Dictionary& values) {
    KitServices::Engine().CustomEvent(EventName, values);
}

// The two back ends get separate names and payloads because they differ for some events. The
// result of the cloud send is ignored, so a typed event that fails is logged and not repeated.
void CorvelindAnalysisManager::Typed(const std::string& name, const Dictionary& engineValues, const std::string& cloudName,
                                     const std::vector<AnalyticsParameter>& cloudParameters) {
    switch (analyticsType) {
        case AnalyticsType::ENGINE: AddEngineEvent(name, engineValues); break;
        case AnalyticsType::CLOUD: GuardedCloud(cloudName, cloudParameters); break;
        case AnalyticsType::SOCIAL: break;
        case AnalyticsType::NONE: engine::Log::Info("No analytics sent"); break;
    }
}

void CorvelindAnalysisManager::AdAnalysis(const std::string& adType) {
    Typed("Ads_Analysis", {{Version(), adType}}, "Ads_Analysis", {{"Ads", adType}});
    // The flag stays set until a version event has gone out, so after a failed send the next ad
    // report tries again. This event goes to the cloud even when analyticsType selects another
    // back end.
    if (isFirstTime) GameVersion();
}

void CorvelindAnalysisManager::GameVersion() {
    if (GuardedCloud("Game_Version", {{"Version", "V_" + Version()}})) isFirstTime = false;
}

void CorvelindAnalysisManager::DeviceSettings(const std::string& Analysis) {
    Typed("Device_Settings", {{"Type", Analysis}}, "Device_Settings", {{"Device_Type", Analysis}});
}

void CorvelindAnalysisManager::checkGraphicMemory(const std::string& deviceModel, const std::string& DeviceGraphicsMemory) {
    GuardedCloud("Graphic_Memory", {{"Device_Info_Memory", deviceModel + "_" + DeviceGraphicsMemory}});
}

void CorvelindAnalysisManager::CustomEvent(const std::string& text) { GuardedCloud(text, {}); }

void CorvelindAnalysisManager::miniEvents(const std::string& eventType) {
    Typed("Mini_Events", {{"Events", eventType}}, "Mini_Events", {{"Events", eventType}});
}

// The engine back end gets one event name per outcome, while the cloud gets the single event
// "Levels" with the outcome as the parameter name. LevelStartAnalysis("3") becomes level_start
// with level_index "3", or Levels with Started "3".
void CorvelindAnalysisManager::LevelEvent(const std::string& engineName, const std::string& cloudParameter,
                                          const std::string& level) {
    Typed(engineName, {{"level_index", level}}, "Levels", {{cloudParameter, level}});
}

void CorvelindAnalysisManager::LevelStartAnalysis(const std::string& level) { LevelEvent("level_start", "Started", level); }
void CorvelindAnalysisManager::LevelCompleteAnalysis(const std::string& level) {
    LevelEvent("level_complete", "Completed", level);
}
void CorvelindAnalysisManager::LevelWinAnalysis(const std::string& level) { LevelEvent("level_Win", "Win", level); }
void CorvelindAnalysisManager::LevelLoseAnalysis(const std::string& level) { LevelEvent("level_Lose", "Lose", level); }

// Goes to the engine analytics under any analyticsType. The application version is the dictionary
// key and the ad word its value, so the entries are grouped by version.
void CorvelindAnalysisManager::AdStates(const std::string& adType) { AddEngineEvent("Ads_States", {{Version(), adType}}); }

void CorvelindAnalysisManager::CrossPromoAds(const std::string& adType, const std::string& status) {
    AddEngineEvent("CrossPromotions", {{Version(), adType + "_" + status}});
}

void CorvelindAnalysisManager::sendRemoteConfigAnalytics(const std::string&) {}
void CorvelindAnalysisManager::sendRemoteConfigDeviceAnalytics(const std::string&) {}
void CorvelindAnalysisManager::AttributionConnect() {}

// The engine back end reports each impression at once with its raw micro-unit value as text; only
// the cloud back end goes through the stored total.
void CorvelindAnalysisManager::PaidAdAnalytics(const std::string& adString, const engine::ads::AdResponseInfo& info,
                                               const engine::ads::PaidValue& args) {
    if (!PaidEventsOn()) return;
    switch (analyticsType) {
        case AnalyticsType::ENGINE:
            AddEngineEvent("paid_ad_impressions", {{"valueMicros", std::to_string(args.valueMicros)},
                                                   {"currency", args.currencyCode},
                                                   {"precision", std::string(engine::ads::PaidPrecisionName(args.precision))},
                                                   {"network", info.GetMediationAdapterClassName()}});
            return;
        case AnalyticsType::CLOUD: AccumulateCloudRevenue(adString, info, args); return;
        case AnalyticsType::SOCIAL: return;
        case AnalyticsType::NONE: engine::Log::Info("No analytics sent"); return;
    }
}

void CorvelindAnalysisManager::AccumulateCloudRevenue(const std::string& adString, const engine::ads::AdResponseInfo& info,
                                                      const engine::ads::PaidValue& args) {
    const engine::NumberFormat format = CurrentNumberFormat();
    // Single-precision division first, then 7 significant digits: the value as the SDK's float.
    const float units = static_cast<float>(args.valueMicros) / 1000000.0f;
    const std::optional<Decimal> current = Decimal::FromFloat(units);
    // Leaving before the store is read or written keeps the saved total intact when the value
    // cannot be represented.
    if (!current) {
        engine::Log::Error("paid value of " + adString + " is out of range: " + std::to_string(args.valueMicros) +
                           " micro-units; not counted");
        return;
    }
    engine::Log::Info("currentImpressionRevenue    " + current->ToString(format));
    const Decimal previous = StoredTotal(adString, format);
    engine::Log::Info("previousTroasCache    " + previous.ToString(format));
    Decimal total;
    try {
        // Nothing has been written yet at this point, so an overflow leaves the earlier total in
        // the settings as it was.
        total = previous + *current;
    } catch (const std::overflow_error&) {
        engine::Log::Error("revenue total " + RevenueKey(adString) + " would overflow; this impression is not counted");
        return;
    }
    engine::Log::Info("currentTroasCache    " + total.ToString(format));
    // Small amounts wait in the settings until they add up. From a stored "0", an impression of
    // 2500 micro-units gives 0.0025, which is saved and not sent; one of 4000 then makes it
    // 0.0065. Once the total is no longer below the threshold, the whole sum is reported as one
    // value, with the currency, precision and network of the impression that completed it.
    if (total < Decimal(1, 2)) {
        setAdValue(adString, total.ToString(format));
        return;
    }
    // The total is cleared before it is reported: a process killed between the two steps may
    // lose this report, but never reports the same revenue twice.
    setAdValue(adString, "0");
    const bool sent = GuardedCloud("paid_ad_impressions_new",
                                   {{"value", total.ToDouble()},
                                    {"currency", args.currencyCode},
                                    {"precision", std::string(engine::ads::PaidPrecisionName(args.precision))},
                                    {"network", info.GetMediationAdapterClassName()}});
    // A refused send puts back the total read at the start of this call, undoing the clearing
    // above, so the revenue gathered earlier stays available for a later report.
    if (!sent) setAdValue(adString, previous.ToString(format));
}

}  // namespace kit

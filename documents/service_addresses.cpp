/*
 * Looks up each service address in the "Services" settings and falls back to a default. Some
 * lookups read the settings file afresh, while the cloud gateways use the store their caller has
 * loaded.
 */
#include "documents/service_addresses.h"

#include "documents/global_preferences.h"
#include "platform/settings_store.h"

namespace {

// A missing, non-text or empty value all give the fallback, so blanking a setting restores its
// default.
std::string Setting(const CSettingsStore& store, const char* name, const char* fallback) {
  const SettingValue* value = store.GetValue("Services", name);
  return value && value->kind == SettingKind::kText && !value->bytes.empty() ? value->bytes : fallback;
}

// The setting as the settings file holds it now.
std::string Setting(const char* name, const char* fallback) {
  // Loaded on each call, so an edit to the file shows at the next lookup.
  CSettingsStore store(SettingsFilePath());
  if (store.Load() != 0) return fallback;
  return Setting(store, name, fallback);
}

// The scheme and authority of an address ("https://host:port"), the whole when it has no path.
std::string Origin(const std::string& address) {
  const std::size_t scheme = address.find("://");
  const std::size_t path = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return address.substr(0, path);
}

}  // namespace

std::string UpdateFeedAddress() {
  return Setting("UpdateFeed", "https://secure.updates.brantovale.invalid/services/get_update_info.php");
}

std::string NewsFeedAddress() {
  // The default follows the configured update feed, so redirecting UpdateFeed moves this address
  // too unless NewsFeed is set.
  return Setting("NewsFeed", (Origin(UpdateFeedAddress()) + "/services/news_feed.php").c_str());
}

std::string ParseErrorReportAddress() {
  return Setting("ParseErrorReport", (Origin(UpdateFeedAddress()) + "/xml_parse_error.php").c_str());
}

std::string SupportEmailAddress() { return Setting("SupportEmail", "support@brantovale.invalid"); }

std::string CloudGatewayAddress(const CSettingsStore& settings) {
  return Setting(settings, "CloudGateway", "https://now.brantovale.invalid/services/bvnow/");
}

std::string WelcomeMessageHost() { return Setting("WelcomeMessage", ""); }

std::string CloudGatewaySecondaryAddress(const CSettingsStore& settings) {
  return Setting(settings, "CloudGatewaySecondary", "https://services.brantovale.invalid/services/bvnow/");
}

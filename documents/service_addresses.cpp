#include "documents/service_addresses.h"

#include "documents/global_preferences.h"
#include "platform/settings_store.h"

namespace {

std::string Setting(const char* name, const char* fallback) {
  CSettingsStore store(SettingsFilePath());
  if (store.Load() != 0) return fallback;
  const SettingValue* value = store.GetValue("Services", name);
  return value && value->kind == SettingKind::kText && !value->bytes.empty() ? value->bytes : fallback;
}

}  // namespace

std::string UpdateFeedAddress() {
  return Setting("UpdateFeed", "https://secure.updates.brantovale.invalid/services/get_update_info.php");
}

std::string CloudGatewayAddress() { return Setting("CloudGateway", "https://now.brantovale.invalid/services/bvnow/"); }

std::string WelcomeMessageHost() { return Setting("WelcomeMessage", ""); }

std::string CloudGatewaySecondaryAddress() {
  return Setting("CloudGatewaySecondary", "https://services.brantovale.invalid/services/bvnow/");
}

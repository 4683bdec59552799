/*
 * Keeps the picture's type and the preference in the document globals, and the picture itself as a
 * file named after the company, so finding it takes both the folder and the stored type.
 * Installing a picture returns its new path but does not store its type; that is a separate call.
 * While gGlobal is null the getters give 0 and the setters do nothing.
 */
#include "enquiry/analysiswin/navigator_background.h"

#include <filesystem>
#include <system_error>

#include "documents/global.h"
#include "enquiry/analysiswin/navigator_panels.h"
#include "foundation/str_case.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

FourCharCode NavigatorBackgroundType() {
  return gGlobal ? static_cast<FourCharCode>(gGlobal->Long(kLongNavigatorBackgroundType)) : 0;
}

void SetNavigatorBackgroundType(FourCharCode type) {
  if (gGlobal) gGlobal->SetLong(kLongNavigatorBackgroundType, static_cast<std::int32_t>(type));
}

std::int16_t NavigatorBackgroundPreference() { return gGlobal ? gGlobal->Short(kShortNavigatorBackground) : 0; }

void SetNavigatorBackgroundPreference(std::int16_t preference) {
  if (gGlobal) gGlobal->SetShort(kShortNavigatorBackground, preference);
}

FourCharCode NavigatorPictureType(const std::string& path) {
  const std::string extension = Lower(std::filesystem::path(path).extension().string());
  if (extension == ".jpg" || extension == ".jpeg") return MakeFourCharCode("JPEG");
  if (extension == ".png") return MakeFourCharCode("PNG ");
  return 0;
}

std::string FindCompanyBackground(const std::string& folder, const std::string& company, FourCharCode type) {
  if (type == 0 || folder.empty()) return {};
  const std::string name = NavigatorSafeCompanyName(company);
  std::error_code error;
  // A folder that cannot be opened sets error and gives an empty loop, so the result is "" rather
  // than an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    const std::filesystem::path& path = entry.path();
    if (StrCaseEqual(path.stem().string(), name) && NavigatorPictureType(path.string()) == type) return path.string();
  }
  return {};
}

std::string InstallCompanyBackground(const std::string& chosen, const std::string& folder, const std::string& company,
                                     std::string& error) {
  const std::string safe = NavigatorSafeCompanyName(company);
  // Tested before anything is deleted, so a refused ".gif" leaves the company's earlier picture in
  // place.
  if (NavigatorPictureType(chosen) == 0) {
    error = "The picture must be a JPEG or PNG file";
    return {};
  }
  std::error_code failure;
  // All three extensions go, because a leftover "Duvi.jpg" would still be found for 'JPEG' after
  // "Duvi.png" is installed.
  for (const char* extension : {".jpg", ".jpeg", ".png"})
    std::filesystem::remove(std::filesystem::path(folder) / (safe + extension), failure);
  const std::string copy =
      (std::filesystem::path(folder) / (safe + Lower(std::filesystem::path(chosen).extension().string()))).string();
  // The copy sets failure afresh, so the test below sees only its outcome and not that of the
  // removals.
  std::filesystem::copy_file(chosen, copy, std::filesystem::copy_options::overwrite_existing, failure);
  if (failure) {
    error = failure.message();
    return {};
  }
  return copy;
}

std::string NavigatorBackgroundFor(const std::string& panelPath, const std::string& companyBackground,
                                   std::int16_t preference, bool remoteSession) {
  if (preference <= 0 || remoteSession) return {};
  if (!companyBackground.empty()) return companyBackground;
  // Built from the panel's path alone; whether the picture exists is not checked here.
  return (std::filesystem::path(panelPath).parent_path() / "background.jpg").string();
}

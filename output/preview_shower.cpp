#include "output/preview_shower.h"

#include "foundation/process_state.h"

namespace {

SpoolPreviewShower sShower = nullptr;
const ProcessStateReset kResetShower([] { sShower = nullptr; });

}  // namespace

void InstallSpoolPreviewShower(SpoolPreviewShower shower) { sShower = shower; }

bool ShowSpoolPreview(const std::string& spoolPath, const std::string& title, float scale,
                      const std::string& reportPath) {
  return sShower && !spoolPath.empty() && sShower(spoolPath, title, scale, reportPath);
}

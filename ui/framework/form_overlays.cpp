// Overlays: the items scripts add to built-in record windows (form.h's AppendOverlays).
// An overlay is a custom window definition of a loaded script named after the window's
// form ("F_NAME_overlay"); its header gives only its design size, its items are placed as
// the form's own are, moved to the overlay's place.
#include <string>
#include <vector>

#include "foundation/helper_script.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "ui/framework/form.h"
#include "ui/framework/form_resource.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

namespace {

OSErr ReadDefinitionBytes(const std::string& bytes, FormHeader& header, std::vector<CTemplate>& templates) {
  Handle handle = NewHandle(bytes.size());
  if (!handle) return kFormNotFound;
  std::copy(bytes.begin(), bytes.end(), *handle);
  const OSErr err = ReadFormDefinition(handle, header, templates);
  DisposeHandle(handle);
  return err;
}

std::int32_t ContentWidth(const CForm& form) {
  Rect client;
  form.window->GetFrame(client);
  return client.Width();
}

}  // namespace

void CForm::AppendOverlays() {
  if (!window || formName.empty()) return;
  if (!gHelperScript) return;
  const std::vector<std::string> definitions = gHelperScript->OverlayDefinitions(formName + "_overlay");
  if (definitions.empty()) return;
  widthBeforeOverlays = ContentWidth(*this);
  Point offset{widthBeforeOverlays, formToolbar ? ScaleRound(64, scale) : 0};
  std::int32_t extra = 0;
  for (const std::string& bytes : definitions) {
    FormHeader header;
    std::vector<CTemplate> templates;
    if (const OSErr err = ReadDefinitionBytes(bytes, header, templates); err != noErr) {
      LogMessage("[ERROR] The overlay %s_overlay could not be read (error %d)", formName.c_str(), err);
      continue;
    }
    const std::int32_t wanted = widthBeforeOverlays + ScaleRound(header.bounds.right - header.bounds.left, scale);
    if (const std::int32_t now = ContentWidth(*this); now < wanted) {
      extra += wanted - now;
      SetWidthPinned(wanted);
    }
    const auto first = static_cast<std::int16_t>(items.size());
    appendingOverlays = true;
    AppendItems(templates, first, offset);
    appendingOverlays = false;
    for (std::size_t i = static_cast<std::size_t>(first); i < items.size(); ++i)
      if (items[i].pane) items[i].pane->overlayItem = true;
    offset.y += ScaleRound(header.bounds.bottom - header.bounds.top, scale);
  }
  sizeLimits.left += extra;
}

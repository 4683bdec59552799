// The picture item of a print window that shows the chosen layout by its preview picture
// (forms/layout_preview.h): the Print Forms/Labels and Print Form windows. The item only
// shows; nothing is dropped, pasted or cut there. Main thread.
#pragma once

#include <cstdint>
#include <string>

class CForm;

// Shows the layout's preview picture in the form's picture item, or empties the item when
// the layout has none (or path is empty).
void ShowLayoutPreview(CForm& form, std::int16_t item, const std::string& path);

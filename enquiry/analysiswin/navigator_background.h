// The Navigator's company background picture: a JPEG or PNG file in the "Navigator
// Extras" folder named after the company (NavigatorSafeCompanyName), found when the
// Navigator fills its panels and installed there, replacing the one before, when the user
// chooses a picture. Which picture a report or form panel is drawn over follows the
// background rule (NavigatorBackgroundFor). Files only; no windows. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

// The document's picture type of the company background ('JPEG', 'PNG ', or 0 for none)
// and the background preference (negative: the plain ground; 0: none set; positive:
// pictures), in the document globals.
FourCharCode NavigatorBackgroundType();
void SetNavigatorBackgroundType(FourCharCode type);
std::int16_t NavigatorBackgroundPreference();
void SetNavigatorBackgroundPreference(std::int16_t preference);

// The picture type of a path by its extension ("jpg" and "jpeg": 'JPEG', "png": 'PNG '),
// ignoring case; 0 for any other.
FourCharCode NavigatorPictureType(const std::string& path);

// The company background in folder: a file whose name without its extension equals the
// company's safe name ignoring case and whose picture type is type; "" when none is (or
// type is 0).
std::string FindCompanyBackground(const std::string& folder, const std::string& company, FourCharCode type);

// Installs the chosen picture as the company's background in folder: the company's earlier
// ".jpg", ".jpeg" and ".png" pictures there are deleted and the chosen file copied in as
// the safe name with the chosen file's extension. The copy's path, or "" with error set
// when the chosen file is no JPEG or PNG or cannot be copied.
std::string InstallCompanyBackground(const std::string& chosen, const std::string& folder, const std::string& company,
                                     std::string& error);

// The background rule of a report or form panel: "background.jpg" beside the panel file,
// unless the company background (when given) stands in for it. "" when the ground is to
// stay plain: a preference that is not positive, or a remote-desktop session.
std::string NavigatorBackgroundFor(const std::string& panelPath, const std::string& companyBackground,
                                   std::int16_t preference, bool remoteSession);

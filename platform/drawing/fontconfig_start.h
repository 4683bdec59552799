// Fontconfig's configuration, loaded once for the process: every use of fontconfig starts here.
#pragma once

// Loads fontconfig's configuration on the first call; false when it could not be loaded.
bool StartFontconfig();

#include "platform/drawing/fontconfig_start.h"

#include <fontconfig/fontconfig.h>

bool StartFontconfig() {
  static const bool started = FcInit();
  return started;
}

#if defined(__SANITIZE_ADDRESS__)
#define BV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BV_LEAK_CHECKED 1
#endif
#endif
#ifdef BV_LEAK_CHECKED
// Fontconfig loses a few blocks of its own while it parses its configuration; the leak
// checker is told so, and still reports every other block. It lives here, with the start
// every user of fontconfig calls, so that each program using fontconfig links it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

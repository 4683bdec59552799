/*
 * Adds the user's own certificate authorities at program start, if their file is there.
 */
#include "web/trusted_authorities.h"

#include <sys/stat.h>

#include "foundation/log.h"
#include "platform/startup_code.h"
#include "storage/settings_key.h"
#include "web/http_request.h"

std::string TrustedAuthoritiesPath() { return SettingsFolder() + "trusted_authorities.pem"; }

BV_STARTUP_CODE void InstallTrustedAuthorities() {
  const std::string path = TrustedAuthoritiesPath();
  struct stat info{};
  // stat follows symbolic links, so a link to a regular file counts; a folder or a missing file
  // leaves the trust setting unchanged.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  SetTrustedCAFile(path);
  LogMessage("[INFO] trusting the certificate authorities of %s besides the system's", path.c_str());
}

/*
 * Loads a package into a temporary host, looks up the private key of the signer found while
 * loading, and exports the scripts as a folder, returning a message instead of throwing its own
 * errors.
 */
#include "scriptide/packages/package_conversion.h"

#include "foundation/log.h"
#include "script/compiler/native_helper_script.h"
#include "scriptide/packages/code_signature.h"
#include "scriptide/packages/script_exporter.h"
#include "scriptide/packages/script_loader.h"

std::string ConvertPackageToFolder(const std::string& source, const std::string& folder) {
  NativeHelperScript host;
  host.mNoCompile = true;
  host.mName = source;
  std::string signer;
  LoadExternalScriptOrPackage(&host, source, true, false, nullptr, &signer);
  // A file that held no script (unreadable, or not a package at all) converts to nothing.
  if (host.mScripts.empty()) return "no scripts in package " + source;
  SigningKey key = IdentityPrivateKey(signer);
  if (!key) LogMessage("[ERROR] no signing key for identity %s: the package folder is written unsigned", signer.c_str());
  const OSErr error = ExportPackageFolder(&host, folder, signer, key.get());
  // Done before the error is examined, so the loaded scripts are released after a failed export
  // too.
  host.DisposeScripts();
  if (error != noErr) return "could not write package folder (" + std::to_string(error) + ")";
  return {};
}

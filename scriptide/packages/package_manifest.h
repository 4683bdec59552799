// The manifest "manifest.bvpkgd" of a package folder: text lines, each ended by LF.
//   "manifest:sig:" identity ":" signature   first line, only when signed; it signs every
//                                            byte after its own LF
//   <name>.bvform[ sig:identity:signature]   one per window definition
//   <file>[ disabled][ sig:identity:signature]  one per script; <file> is the name and
//                                            ".rororudu", or the name alone when it holds '.'
// Reading: a line holding "manifest:" is no item; one of 7 characters or more holding
// ".bvform" is a window; any other a script. The file name runs to the first blank, the
// tail follows it; a last line without its LF is not read. A file name that is empty,
// holds '/' or '\\' or is "." or ".." names no file of the folder and is refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr char kManifestName[] = "manifest.bvpkgd";

struct ManifestLine {
  bool window = false;
  std::string fileName;
  std::string itemName;
  std::string tail;      // after the first blank ("" when none)
  bool active = true;    // scripts: false when the tail says "disabled"
  bool safeName = true;  // false: the file name could leave the folder
};

// The manifest split at its first LF into the signature line (with every "manifest:"
// removed) and the signed rest. A manifest without a signature line gives "" and the
// whole text as rest only when its first line holds no "manifest:".
struct ManifestParts {
  std::string signatureText;
  std::string signedRest;
};
ManifestParts SplitManifest(std::string_view manifest);

// The item lines of a manifest in order.
std::vector<ManifestLine> ReadManifestLines(std::string_view manifest);

// The file name of a script item: the name, and ".rororudu" unless it holds a '.'.
std::string ScriptFileName(const std::string& name);
// A window's: the name and ".bvform".
std::string WindowFileName(const std::string& name);

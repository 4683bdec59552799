/*
 * Splits a package folder's manifest into its signature and the text it signs, parses the item
 * lines, and builds the file names that the exporter writes into them. The functions share no
 * state. Parsing only judges whether a file name stays in the folder; the loader must check
 * safeName before it opens the file.
 */
#include "scriptide/packages/package_manifest.h"

namespace {

constexpr std::string_view kWindowExtension = ".bvform";
constexpr std::string_view kScriptExtension = ".rororudu";

std::string RemoveAll(std::string text, std::string_view part) {
  // The search resumes where the last copy was cut out, so copies standing side by side are
  // removed too.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
  return text;
}

bool IsSafeFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

}  // namespace

ManifestParts SplitManifest(std::string_view manifest) {
  ManifestParts parts;
  const std::size_t end = manifest.find('\n');
  const std::string_view first = manifest.substr(0, end);
  parts.signatureText = RemoveAll(std::string(first), "manifest:");
  parts.signedRest = end == std::string_view::npos ? std::string() : std::string(manifest.substr(end + 1));
  return parts;
}

std::vector<ManifestLine> ReadManifestLines(std::string_view manifest) {
  std::vector<ManifestLine> lines;
  std::size_t start = 0;
  for (std::size_t end = manifest.find('\n'); end != std::string_view::npos;
       start = end + 1, end = manifest.find('\n', start)) {
    const std::string_view text = manifest.substr(start, end - start);
    if (text.find("manifest:") != std::string_view::npos) continue;
    ManifestLine line;
    line.window = text.size() >= 7 && text.find(kWindowExtension) != std::string_view::npos;
    const std::size_t blank = text.find(' ');
    // For "Tools.rororudu disabled" this gives fileName "Tools.rororudu", tail "disabled" and,
    // with the extension taken out, itemName "Tools". With no blank, substr runs to the line's end
    // and tail stays empty.
    line.fileName = std::string(text.substr(0, blank));
    if (blank != std::string_view::npos) line.tail = std::string(text.substr(blank + 1));
    line.itemName = RemoveAll(line.fileName, line.window ? kWindowExtension : kScriptExtension);
    line.active = line.window || !(line.tail.size() >= 8 && line.tail.find("disabled") != std::string::npos);
    line.safeName = IsSafeFileName(line.fileName);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string ScriptFileName(const std::string& name) {
  return name.find('.') != std::string::npos ? name : name + std::string(kScriptExtension);
}

std::string WindowFileName(const std::string& name) { return name + std::string(kWindowExtension); }

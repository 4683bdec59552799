// The clipboard of the window layer: Unicode text and data of registered formats. Formats
// are four-character names ('itms', 'BVfi', 'QDRX'); on X11 they travel as the MIME types
// "application/x-brantovale-<name>" (HTML and RTF as "text/html" and "text/rtf") next to
// text as UTF8_STRING. Two implementations: an
// in-memory clipboard (headless runs, tests) and the X11 host's CLIPBOARD selection.
// One thread uses a clipboard.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

class MClipboard {
 public:
  virtual ~MClipboard() = default;
  // Replaces the whole clipboard with this text (UTF-8); false when it cannot be owned.
  virtual bool SetText(std::string_view text) = 0;
  // The text on the clipboard (as UTF-8), or nothing when it holds none.
  virtual std::optional<std::string> GetText() = 0;
  // Adds data of a format next to what is there (SetText and Clear empty the clipboard).
  virtual bool SetData(std::string_view format, std::string_view bytes) = 0;
  virtual std::optional<std::string> GetData(std::string_view format) = 0;
  virtual void Clear() = 0;
};

// The formats of HTML and Rich Text Format, which go to other programs under their
// standard MIME types "text/html" and "text/rtf".
constexpr std::string_view kHTMLClipFormat = "HTML";
constexpr std::string_view kRTFClipFormat = "RTF ";
// Files copied in a file manager: an uri-list, under the standard type "text/uri-list".
constexpr std::string_view kFileListClipFormat = "FILE";

// The MIME type a registered format travels as between programs.
std::string ClipboardMimeType(std::string_view format);

// Replaces the clipboard with the text of an HTML fragment or document as plain text and
// as HTML (report output and scripts).
inline void PutClipboardHTML(MClipboard& clipboard, std::string_view html) {
  if (clipboard.SetText(html)) clipboard.SetData(kHTMLClipFormat, html);
}
// The same for Rich Text Format source.
inline void PutClipboardRTF(MClipboard& clipboard, std::string_view rtf) {
  if (clipboard.SetText(rtf)) clipboard.SetData(kRTFClipFormat, rtf);
}

// The clipboard of one process, in memory.
class CMemoryClipboard : public MClipboard {
 public:
  bool SetText(std::string_view text) override;
  std::optional<std::string> GetText() override { return GetData(kTextFormat); }
  bool SetData(std::string_view format, std::string_view bytes) override;
  std::optional<std::string> GetData(std::string_view format) override;
  void Clear() override { mData.clear(); }

  static constexpr std::string_view kTextFormat = "text";

 private:
  std::map<std::string, std::string, std::less<>> mData;
};

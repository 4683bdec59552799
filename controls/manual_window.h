// The user manual: HTML pages installed with the program (share/brantovale/Manual beside
// it, or the build's manual folder), shown one at a time in the single Help window (FORM
// 3018 F_MANUAL, its one item a web view), or, while a modal window runs, by the desktop's
// browser. Which page answers for a window or a word is the data table help_topics.tsv.
// Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

class CWebView;

constexpr std::int16_t kManualForm = 3018;
constexpr std::int16_t kManualWebItem = 1;
inline constexpr char kManualUserAgent[] = "Brantovale_Manual_Viewer/Linux";
inline constexpr char kManualIndexPage[] = "index.html";

class CManualForm : public CForm {
 public:
  bool Before(void* parameter) override;
  void Dispose() override;
  CWebView* WebView() const;
};

// The folder that holds the manual, "" when it is not installed.
std::string ManualFolder();
// The file: address of a page ("page.html" or "page.html#anchor") of the installed
// manual; "" when the manual is missing.
std::string ManualAddress(const std::string& page);
// Shows the page, in the Help window (made, or brought to the front and navigated) or,
// while a modal window runs, in the desktop's browser. A missing manual is said so in an
// alert. True when the page was handed on.
bool ShowManualPage(const std::string& page);
// The open Help window, or null.
CManualForm* ManualWindow();
// The page for the window of that form name (the index when none is listed), and for a
// word (matched ignoring case; "" when it has none).
std::string HelpPageForWindow(const std::string& formName);
std::string HelpPageForWord(const std::string& word);

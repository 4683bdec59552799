// CAbout: the About box (Help > About, command 256; FORM 29729 "F_ABOUT"): the program's
// version, build and architecture above the credits page, and a System Info page with the
// configuration text of the computer and the open document, which can be printed (to the
// PDF printer or any destination of the report device) or saved as a text file. Modal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

constexpr std::int16_t kAboutForm = 29729;

class CAbout : public CForm {
 public:
  void Dispose() override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;

  std::int16_t Page() const { return mPage; }
  const std::string& ConfigurationText() const { return mText; }

 private:
  void ShowPage(std::int16_t page);
  std::int16_t mPage = 1;
  std::string mText;
};

// The version, build and architecture lines of the credits page.
std::string AboutVersionText();
std::string AboutBuildText();
std::string AboutArchitectureText();

// Prints text line by line in a fixed-pitch font through the report device to destination
// (kReportPDF with path, kReportTextInMemory with textResult ...); the file written or "".
// A text without a final line break prints its last line too; an empty text prints no line.
std::string PrintConfigurationText(const std::string& text, std::int32_t destination, const std::string& path,
                                   std::string* textResult = nullptr);
// The lines PrintConfigurationText prints: CR LF and CR become LF.
std::vector<std::string> ConfigurationLines(const std::string& text);

// Runs the About box modally.
bool ShowAboutBox();

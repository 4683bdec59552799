// CAccountsSetup: the Accounts QuickSetup window (FORM 18408 "F_ACCOUNTSSETUP"), the
// chart step of the new-document assistant. The user picks the localisation (and for
// Canada the province) and the kind of business and sees the chart it gives: "Minimal" is
// the built-in minimal chart of the country, every other kind a chart template of the
// program that serves the country, read in the country's tax-code column with the tax
// named as the country names it. Use makes the localisation the document's and replaces its
// chart with that chart. Without a document the window only shows the templates of the
// program's country, and its Done changes nothing but the kind remembered. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

class CAccSetupPreviewList;

constexpr std::int16_t kAccountsSetupForm = 18408;

// The localisation popup's country letters in item order (item 1 is "N").
constexpr const char kLocalisationLetters[] = "NAGEUCXSVMF";

class CAccountsSetup : public CForm {
 public:
  enum Item : std::int16_t { kView = 1, kNew, kUse, kCancel, kPreview, kCompanyType, kPrint, kLocalisation, kProvince };

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;

  // Whether the window only shows the templates (no document is open).
  bool TemplatesOnly() const { return mTemplatesOnly; }
  CAccSetupPreviewList* Preview() const { return mPreview; }
  // The country letter of the localisation popup's choice (without a document, the
  // program's country).
  char ChosenLetter();
  // The province popup's choice for Canada; empty for another country.
  std::string ChosenProvince();
  // The chart the chosen localisation and kind of business give, as plain chart text.
  std::string ChosenChart();

 private:
  // The chosen chart text as the preview shows it: a template with the tax named as the
  // country names it, or the minimal chart.
  std::string ChosenText();
  // The word for the tax in the chosen country.
  std::string ChosenTaxLabel();
  void RefreshPreview();
  // Refills the kind-of-business popup for the chosen country, choosing again the kind whose
  // name begins with previous (else "Minimal").
  void FillCompanyTypes(const std::string& previous);
  std::vector<std::string> mTemplates;  // resource names of the popup's items from item 3 on
  CAccSetupPreviewList* mPreview = nullptr;
  bool mTemplatesOnly = false;
};

// Registers the program's chart templates (resources "COAT") once.
void RegisterChartTemplatesOnce();
// Shows the chart templates of the program's country without a document (the Help menu's
// command); refused (false) while a document is open, whose chart the window would replace.
bool RunChartTemplatesWindow();

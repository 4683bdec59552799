// CEnquiryStock: the window "Stock Enquiry" (FORM 30164 F_ENQSTOCK, Enquiries > Stock
// Enquiry, Ctrl+9) over stock_figures.h: for one item its stock on hand, what is committed
// to customers, on order from suppliers and in transfer, and the effective stock they
// give; in Historic mode those figures hide and the tabs list the posted lines going out,
// coming in and transferred. Changing tab refilters the lines of the last calculation. One
// window per document unless forced (command 12535). Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "books/enquiries/stock_figures.h"
#include "enquiry/windows/enquiry_base.h"
#include "dialogs/rec_list.h"

class CToolbar;

constexpr std::int16_t kStockEnquiryForm = 30164;
constexpr std::int32_t kStockEnquiryCommand = 12532, kNewStockEnquiryCommand = 12535;

class CEnquiryStock : public CEnquiryBase {
 public:
  FormRecordList lines;  // the Detail lines the front tab lists
  CToolbar* toolbar = nullptr;

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Dispose() override;
  bool CodeExists(const std::string& code) override;
  void ShowRequested() override;
  std::int16_t CodeItem() const override;
  std::string GetTitle();

  void Calculate();
  bool Historic();
  // The figures of the last calculation (none before one, or for an unknown item).
  const std::optional<StockFigures>& Figures() const { return mFigures; }
  // Sum Selection over the highlighted lines.
  StockLinesSum SumSelected();

 private:
  void ModeChosen();
  void FillList();
  void CodeTyped();
  std::optional<StockFigures> mFigures;
  bool mBusy = false;
  bool mForwarding = false;  // a command handed to the list, which hands back what it does not take
};

// The item the next Stock Enquiry opened shows.
void RequestStockEnquiryCode(const std::string& code);
// Opens the window (forceNew: another beside the open one), or brings the open one to the
// front, and shows what was requested; the window, or null without a document.
CEnquiryStock* OpenStockEnquiry(bool forceNew);
CEnquiryStock* OpenedStockEnquiry();

// CFormErrors: the "Errors" window (FORM 29187 "F_FORMERRORS") listing the errors found
// while a form layout (or a custom report) was evaluated, one row each, "Object n, " and
// the message. Open Form (or a double click on a row) goes to the object of the chosen
// row: the layout file is queued to open with that object to select (or the designer
// window brought forward), and the number is the window's answer to its caller. Opened
// after printing a layout with errors, and by the designer over its own layout. Modal,
// main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

class CSessionList;
class CWindow;

constexpr std::int16_t kFormErrorsForm = 29187;

// What the window lists and where Open Form goes: the layout file to open, or the designer
// window to bring forward, or neither (the button hidden).
struct FormErrorsRequest {
  std::vector<std::string> errors;
  std::string name;              // the form or report, shown in the message
  std::string file;              // the layout file, empty for none
  CWindow* designer = nullptr;   // not owned
  std::int16_t objectToSelect = 0;  // out: the object Open Form went to (0: none)
};

// The object number of an error row ("Object 7, ..." gives 7); 0 when the row does not
// begin so.
std::int16_t ErrorObjectNumber(const std::string& row);

class CFormErrors : public CForm {
 public:
  enum Item : std::int16_t { L_LIST = 1, B_OK = 2, T_MSG = 3, B_EDIT = 4 };

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  CSessionList* List() const { return mList; }

 private:
  bool HasTarget() const;

  FormErrorsRequest* mRequest = nullptr;
  CSessionList* mList = nullptr;
};

// Runs the window on the request (nothing when it lists no error); the object Open Form
// went to, 0 for none.
std::int16_t ShowFormErrors(FormErrorsRequest request);

// Web view items of FORM windows (item kind 14): the embedded browser comes with the web
// services; until then the item is a white, framed area that keeps its address or page
// and shows the address as text.
#pragma once

#include <string>

#include "ui/framework/pane.h"

class CForm;
struct FormItemSpec;

class CWebView : public CPane {
 public:
  std::string address;  // the address, or "" for a page of HTML
  std::string html;

  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec);
  void Draw(const Rect& r) override;
  std::string ValueText() override { return address; }
};

#include "controls/form_items.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "controls/border.h"
#include "controls/edit_text.h"
#include "controls/icon_pane.h"
#include "controls/popup.h"
#include "controls/slider.h"
#include "controls/static_text.h"
#include "controls/tab_control.h"
#include "controls/web_view.h"
#include "controls/x_button.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/window.h"

namespace {

constexpr char kMenuLetters[] = "FELCSQRWH";
constexpr char kOmega[] = "\xCE\xA9";  // "Ω"

std::string Localised(const std::string& text) {
  Str255 p;
  StringToPStr(text, p);
  LocaliseSpelling(p);
  return PStrToString(p);
}

FormItemSpec SpecOf(const CForm& form, const CTemplate& item, Point offset) {
  FormItemSpec spec;
  spec.kind = item.kind;
  spec.flags = item.flags;
  spec.itemID = item.itemID;
  spec.title = item.title;
  spec.text = item.text;
  spec.comment = item.comment;
  spec.hSizing = item.hSizing;
  spec.vSizing = item.vSizing;
  const bool small = item.fontsize < 12;
  spec.fontCode = small ? 3 : 0;
  spec.fontSize = small ? 9 : 12;
  spec.fontStyle = item.fontstyle;
  spec.bounds = Rect{ScaleRound(item.bounds.left, form.scale), ScaleRound(item.bounds.top, form.scale),
                     ScaleRound(item.bounds.right, form.scale), ScaleRound(item.bounds.bottom, form.scale)}
                    .Offset(offset.x, offset.y);
  spec.just = item.just;
  spec.groupNumber = spec.resId = item.res_id;
  spec.framePat = item.framePat;
  spec.fillPat = item.fillPat;
  spec.titleWidth = item.titleWidth;
  spec.format = item.format;
  spec.type = item.type;
  spec.layer = item.layer;
  return spec;
}

CXRadioGroup* GroupOf(CForm& form, std::int16_t number, bool& made) {
  made = false;
  for (std::int32_t i = 1; i <= form.radioGroups->Count(); ++i) {
    auto* group = static_cast<CXRadioGroup*>(form.radioGroups->ItemAt(i));
    if (group->groupNumber == number) return group;
  }
  auto* group = new CXRadioGroup(&form, number);
  form.radioGroups->Append(group);
  made = true;
  return group;
}

void Reserve(std::set<char>& used, char c) { used.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(c)))); }

}  // namespace

void AssignMnemonic(CXButton& button, std::set<char>& used) {
  if (auto* push = dynamic_cast<CXOButton*>(&button); push && (push->isDefault || push->isCancel)) return;
  const std::string title = button.storedTitle;
  const std::size_t start = title.rfind("Customer", 0) == 0 ? 1 : 0;
  for (std::size_t i = start; i < title.size(); ++i) {
    const auto c = static_cast<unsigned char>(title[i]);
    if (!std::isalnum(c)) continue;
    const char upper = static_cast<char>(std::toupper(c));
    if (used.count(upper)) continue;
    used.insert(upper);
    if (!gModalRunning) button.SetMnemonic(upper);
    return;
  }
}

void AppendFormItems(CForm& form, const std::vector<CTemplate>& templates, std::int16_t first, Point offset) {
  CXWindow* window = form.Window();
  if (!window) return;
  std::set<char> used;
  if (!gModalRunning)
    for (const char* c = kMenuLetters; *c; ++c) used.insert(*c);
  if (first > 0) {
    for (const CForm::Item& existing : form.items) {
      if (auto* button = dynamic_cast<CXButton*>(existing.pane); button && existing.kind >= 1 && existing.kind <= 5 &&
                                                                  button->GetMnemonic())
        Reserve(used, button->GetMnemonic());
      if (auto* tabs = dynamic_cast<CTabControl*>(existing.pane))
        for (const std::string& title : tabs->titles)
          for (const char c : title)
            if (std::isalnum(static_cast<unsigned char>(c))) Reserve(used, c);
    }
  } else {
    used.insert('O');
  }
  form.currentTab = nullptr;
  form.items.resize(static_cast<std::size_t>(first) + templates.size());
  const double s = form.scale;
  for (std::size_t n = 0; n < templates.size(); ++n) {
    FormItemSpec spec = SpecOf(form, templates[n], offset);
    const auto item = static_cast<std::int16_t>(first + static_cast<std::int16_t>(n) + 1);
    form.ItemHook(spec);
    CView* parent = form.GetItemParent(window, form.currentTab, spec);
    std::int16_t kind = spec.kind;
    CPane* pane = nullptr;
    IconTitle icon;
    switch (spec.kind) {
      case 1:
      case 2:
      case 3:
        if (spec.title == "@SLID") {
          auto* slider = new CSlider;
          slider->InitFromItem(parent, form, spec, item);
          pane = slider;
        } else if (ParseIconTitle(spec.title, icon)) {
          auto* button = new CXIconPane;
          button->InitFromItem(icon.inWindow ? window : parent, form, spec, item, icon.icon);
          button->ApplyTitle(icon);
          pane = button;
          kind = 13;
        } else {
          spec.bounds.top -= ScaleRound(2, s);
          spec.bounds.bottom += ScaleRound(2, s);
          auto* button = new CXOButton;
          button->isCancel = spec.kind == 2;
          button->InitFromItem(parent, form, spec, item, spec.kind == 1);
          if (spec.kind == 1) form.defaultItem = item;
          if (spec.kind == 2) form.cancelItem = item;
          if (spec.title.rfind("OK", 0) == 0) used.erase('O');
          AssignMnemonic(*button, used);
          pane = button;
        }
        break;
      case 15: {
        auto* slider = new CSlider;
        slider->InitFromItem(parent, form, spec, item);
        pane = slider;
        break;
      }
      case 4: {
        spec.title = Localised(spec.title);
        spec.text = Localised(spec.text);
        auto* box = new CXCheckBox;
        box->InitFromItem(parent, form, spec, item);
        AssignMnemonic(*box, used);
        pane = box;
        break;
      }
      case 5: {
        spec.title = Localised(spec.title);
        spec.text = Localised(spec.text);
        bool made = false;
        CXRadioGroup* group = GroupOf(form, spec.groupNumber, made);
        auto* radio = new CXRadioButton;
        radio->InitFromItem(parent, form, group, spec, item);
        if (made) CXRadioGroup::SelectButton(group, radio);
        AssignMnemonic(*radio, used);
        pane = radio;
        break;
      }
      case 6: {
        spec.text = Localised(spec.text);
        if (!spec.title.empty() && spec.title.back() == '.') spec.title.back() = ' ';
        spec.titleWidth = static_cast<std::int16_t>(spec.titleWidth * s);
        if (form.formID == -1) spec.bounds = spec.bounds.Offset(0, ScaleRound(2, s));
        const std::int32_t h = ScaleRound(4, s);
        spec.bounds.top += 4 - h;
        spec.bounds.bottom += h - 4;
        spec.bounds = spec.bounds.Offset(0, ScaleRound(2, s) - 2);
        if (spec.title.empty() && ScaleRound(25, s) >= spec.bounds.Width()) {
          spec.bounds.right = spec.bounds.left + static_cast<std::int32_t>(GetSysMetricValue(SM_CXVSCROLL) / s);
          spec.titleWidth = 0;
        } else if (templates[n].fontsize < 10) {
          spec.bounds = spec.bounds.Offset(0, ScaleRound(3, s) - 3);
          spec.titleWidth = static_cast<std::int16_t>(spec.titleWidth + ScaleRound(6, s) - 6);
        }
        auto* popup = new CPopup;
        popup->InitFromItem(parent, form, spec, item);
        pane = popup;
        break;
      }
      case 7: {
        auto* text = !spec.text.empty() && spec.text.back() == '@' ? new CURLText : new CXStaticText;
        const bool omega = spec.text == kOmega;
        if (auto* link = dynamic_cast<CURLText*>(text)) {
          spec.text = Localised(spec.text.substr(0, spec.text.size() - 1));
          link->InitFromItem(parent, form, spec, item);
          link->SplitLink();
        } else {
          if (omega) spec.text.clear();
          else spec.text = Localised(spec.text);
          text->InitFromItem(parent, form, spec, item);
        }
        if (omega) {
          text->sizeTag = true;
          Rect content;
          window->GetFrame(content);
          form.sizeLimits.left = spec.bounds.right;
          form.sizeLimits.top = std::min(spec.bounds.bottom, content.Height() - ScaleRound(16, s));
        }
        pane = text;
        break;
      }
      case 8: {
        form.hasNoEditItems = false;
        auto* edit = new CXEditText;
        edit->InitFromItem(parent, form, spec, item);
        pane = edit;
        break;
      }
      case 9:
      case 10:
        if (spec.kind == 9 && spec.framePat == 99) {
          auto* bevel = new CBevelBorder;
          bevel->InitFromItem(parent, form, spec);
          pane = bevel;
        } else {
          auto* border = new CXBorder;
          border->InitFromItem(parent, form, spec);
          pane = border;
        }
        break;
      case 11:
        pane = form.InstallListPane(spec, item);
        break;
      case 12:
        pane = form.InstallPicturePane(spec, item);
        break;
      case 14: {
        auto* web = new CWebView;
        web->InitFromItem(parent, form, spec);
        pane = web;
        break;
      }
      case 16: {
        auto* tabs = new CTabControl;
        tabs->InitFromItem(parent, form, spec, item);
        form.currentTab = tabs;
        if (!form.firstTab) form.firstTab = tabs;
        else if (!form.secondTab) form.secondTab = tabs;
        pane = tabs;
        break;
      }
      default:
        // Definitions also come from scripts and files: a kind no window has is refused.
        LogMessage("[ERROR] missing item: kind %d of item %d (CForm::AppendItemsFromBlob)", spec.kind, item);
        form.abortOpening = true;
        continue;
    }
    if (!pane) continue;
    if (form.formID < 0) {
      if (!(spec.flags & kItemEnabled)) pane->DisableAll();
      if (!(spec.flags & kItemVisible)) pane->Hide();
    }
    pane->name = spec.itemID;
    pane->helpText = spec.comment;
    pane->layer = spec.layer;
    if (pane->hwnd == window->hwnd || pane->TopWindow() == window) pane->Refresh();
    form.items[static_cast<std::size_t>(item - 1)] = {pane, kind};
  }
}

void InstallFormItems() { SetFormItemBuilder(AppendFormItems); }

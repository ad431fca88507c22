#include "classlib/DialogKeys.h"

#include <algorithm>

#include "classlib/StdCtrls.h"

namespace classlib {
namespace {

// The windowed children of Parent in the order of their places: top down, then left to right.
std::vector<TWinControl*> ChildrenInPlaceOrder(const TWinControl& Parent) {
  std::vector<TWinControl*> children;
  for (TControl* child : Parent.Controls())
    if (auto* win = dynamic_cast<TWinControl*>(child)) children.push_back(win);
  std::stable_sort(children.begin(), children.end(), [](const TWinControl* a, const TWinControl* b) {
    return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
  });
  return children;
}

// Every windowed control under Root in tab order, whether it can take the focus or not.
void CollectInPlaceOrder(const TWinControl& Root, std::vector<TWinControl*>& Out) {
  for (TWinControl* child : ChildrenInPlaceOrder(Root)) {
    Out.push_back(child);
    CollectInPlaceOrder(*child, Out);
  }
}

// The radio buttons of Radio's group (its parent's) that can take the focus, in tab order.
std::vector<TRadioButton*> RadioGroup(const TWinControl& Radio) {
  std::vector<TRadioButton*> group;
  if (!Radio.Parent()) return group;
  for (TWinControl* child : ChildrenInPlaceOrder(*Radio.Parent()))
    if (auto* radio = dynamic_cast<TRadioButton*>(child); radio && radio->CanFocus()) group.push_back(radio);
  return group;
}

// The radio button that stands for Radio's group in the tab order.
const TRadioButton* GroupStop(const TRadioButton& Radio) {
  const std::vector<TRadioButton*> group = RadioGroup(Radio);
  for (const TRadioButton* radio : group)
    if (radio->Checked()) return radio;
  return group.empty() ? nullptr : group.front();
}

}  // namespace

std::vector<TWinControl*> TabOrder(const TWinControl& Root) {
  std::vector<TWinControl*> all, stops;
  CollectInPlaceOrder(Root, all);
  for (TWinControl* control : all) {
    if (!control->TabStop() || !control->CanFocus()) continue;
    if (auto* radio = dynamic_cast<TRadioButton*>(control); radio && GroupStop(*radio) != radio) continue;
    stops.push_back(control);
  }
  return stops;
}

TWinControl* NextTabControl(const TWinControl& Root, const TWinControl* Current, bool Forward) {
  const std::vector<TWinControl*> stops = TabOrder(Root);
  if (stops.empty()) return nullptr;
  // A radio button of a group stands at its group's place.
  if (auto* radio = dynamic_cast<const TRadioButton*>(Current)) Current = GroupStop(*radio);
  const auto at = std::find(stops.begin(), stops.end(), Current);
  if (at == stops.end()) return Forward ? stops.front() : stops.back();
  const std::size_t i = static_cast<std::size_t>(at - stops.begin()), n = stops.size();
  return stops[Forward ? (i + 1) % n : (i + n - 1) % n];
}

TWinControl* NextRadioInGroup(const TWinControl& Radio, bool Forward) {
  if (!dynamic_cast<const TRadioButton*>(&Radio)) return nullptr;
  const std::vector<TRadioButton*> group = RadioGroup(Radio);
  const auto at = std::find(group.begin(), group.end(), &Radio);
  if (at == group.end() || group.size() < 2) return nullptr;
  const std::size_t i = static_cast<std::size_t>(at - group.begin()), n = group.size();
  return group[Forward ? (i + 1) % n : (i + n - 1) % n];
}

TButton* EnterButton(const TWinControl& Root) {
  TButton* found = nullptr;
  ForEachControl(Root, [&](TControl& control) {
    auto* button = dynamic_cast<TButton*>(&control);
    if (!button || !button->CanFocus()) return;
    if (button->Focused())
      found = button;
    else if (button->Default() && !found)
      found = button;
  });
  return found;
}

TButton* ShownCancelButton(const TWinControl& Root) {
  TButton* found = nullptr;
  ForEachControl(Root, [&](TControl& control) {
    auto* button = dynamic_cast<TButton*>(&control);
    if (!found && button && button->Cancel() && button->Showing()) found = button;
  });
  return found;
}

char AccessKey(const std::string& Caption) {
  for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != '&') continue;
    if (Caption[i + 1] != '&') {
      char key[2] = {Caption[i + 1], '\0'};
      CharUpperA(key);
      return key[0];
    }
    ++i;  // "&&": a letter "&"
  }
  return 0;
}

TWinControl* AccessKeyControl(const TWinControl& Root, char Key) {
  char upper[2] = {Key, '\0'};
  CharUpperA(upper);
  if (upper[0] == 0) return nullptr;
  std::vector<TWinControl*> all;
  CollectInPlaceOrder(Root, all);
  for (TWinControl* control : all) {
    TWinControl* target = nullptr;
    if (dynamic_cast<TButton*>(control) || dynamic_cast<TRadioButton*>(control))
      target = control;
    else if (auto* text = dynamic_cast<TStaticText*>(control); text && text->Showing())
      target = text->FocusControl();
    if (target && target->CanFocus() && AccessKey(control->Caption()) == upper[0]) return target;
  }
  return nullptr;
}

}  // namespace classlib

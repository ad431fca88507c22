#include "classlib/DialogKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "classlib/Application.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"

namespace {

using namespace classlib;

// A wizard-like form: a page with a memo, a group of three radio buttons (the last disabled)
// and a static text that names the second; a hidden page with a button and a radio button of
// its own; below, Back (disabled), Next (default) and Cancel. The button row is made first, so
// that creation order and the order of places differ.
class DialogKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetClientSize(300, 260);
    buttons = &Make<TPanel>(form.get(), 0, 200, 300, 60);
    back = &Button(buttons, "&Back", 10);
    back->SetEnabled(false);
    next = &Button(buttons, "&Next", 100);
    next->SetDefault(true);
    cancel = &Button(buttons, "&Cancel", 190);
    cancel->SetCancel(true);

    page = &Make<TPanel>(form.get(), 0, 0, 300, 200);
    memo = &Make<TMemo>(page, 10, 10, 150, 60);
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + "\r\n";
    memo->SetText(lines);
    for (int i = 0; i < 3; ++i) {
      radios[i] = &Make<TRadioButton>(page, 10, 80 + 25 * i, 100, 20);
      radios[i]->SetCaption("Option " + std::to_string(i));
      radios[i]->OnClick = [this](TObject*) { ++radioClicks; };
    }
    radios[0]->SetChecked(true);
    radios[2]->SetEnabled(false);
    label = &Make<TStaticText>(page, 120, 105, 100, 20);
    label->SetCaption("&Second option");
    label->SetFocusControl(radios[1]);

    hiddenPage = &Make<TPanel>(form.get(), 0, 0, 300, 200);
    hiddenPage->SetVisible(false);
    remove = &Button(hiddenPage, "&Remove", 10);
    hiddenRadio = &Make<TRadioButton>(hiddenPage, 10, 40, 100, 20);
    hiddenRadio->SetCaption("&Update");
    form->Show();
    radioClicks = 0;
  }

  template <class T>
  T& Make(TWinControl* parent, int left, int top, int width, int height) {
    T& control = CreateOwned<T>(*form);
    control.SetBounds(left, top, width, height);
    control.SetParent(parent);
    return control;
  }
  TButton& Button(TWinControl* parent, const std::string& caption, int left) {
    TButton& button = Make<TButton>(parent, left, 10, 80, 25);
    button.SetCaption(caption);
    button.OnClick = [this, &button](TObject*) { clicked += button.Caption() + ";"; };
    return button;
  }
  TWinControl* Focused() const { return TWinControl::FromHandle(GetFocus()); }

  std::unique_ptr<TForm> form;
  TPanel *buttons = nullptr, *page = nullptr, *hiddenPage = nullptr;
  TButton *back = nullptr, *next = nullptr, *cancel = nullptr, *remove = nullptr;
  TMemo* memo = nullptr;
  TRadioButton* radios[3] = {};
  TRadioButton* hiddenRadio = nullptr;
  TStaticText* label = nullptr;
  std::string clicked;
  int radioClicks = 0;
};

// Tab stops follow the places, page before buttons; a group of radio buttons is one stop (its
// checked one); disabled and hidden controls are left out.
TEST_F(DialogKeysTest, TheTabOrderFollowsThePlacesAndSkipsWhatCannotTakeTheFocus) {
  EXPECT_EQ(TabOrder(*form), (std::vector<TWinControl*>{memo, radios[0], next, cancel}));
  radios[1]->SetChecked(true);
  EXPECT_EQ(TabOrder(*form), (std::vector<TWinControl*>{memo, radios[1], next, cancel}));
  page->SetVisible(false);
  hiddenPage->SetVisible(true);
  EXPECT_EQ(TabOrder(*form), (std::vector<TWinControl*>{remove, hiddenRadio, next, cancel}));
  buttons->SetEnabled(false);  // a disabled parent takes its controls out
  EXPECT_EQ(TabOrder(*form), (std::vector<TWinControl*>{remove, hiddenRadio}));
}

TEST_F(DialogKeysTest, TabAndShiftTabGoRoundTheStopsAndWrapAtBothEnds) {
  const struct {
    TShiftState shift;
    TWinControl* expected;
  } keys[] = {{0, memo},      {0, radios[0]},    {0, next},       {0, cancel},
              {0, memo},      {ssShift, cancel}, {ssShift, next}, {ssShift, radios[0]},
              {ssShift, memo}};
  for (const auto& key : keys) {
    EXPECT_TRUE(form->DialogKey(VK_TAB, key.shift));
    EXPECT_EQ(Focused(), key.expected);
  }
  // From a radio button that is not its group's stop, on to the control after the group.
  radios[1]->SetFocus();
  EXPECT_EQ(NextTabControl(*form, radios[1], true), next);
  EXPECT_EQ(NextTabControl(*form, radios[1], false), memo);
  EXPECT_FALSE(form->DialogKey(VK_TAB, ssCtrl));
}

TEST_F(DialogKeysTest, EnterPressesTheFocusedButtonElseTheDefaultOneAndOnlyAnEnabledOne) {
  memo->SetFocus();
  EXPECT_TRUE(next->Active());
  EXPECT_TRUE(form->DialogKey(VK_RETURN, 0));
  cancel->SetFocus();
  EXPECT_TRUE(cancel->Active());
  EXPECT_FALSE(next->Active());  // the default look goes with the focus
  EXPECT_TRUE(form->DialogKey(VK_RETURN, 0));
  EXPECT_EQ(clicked, "&Next;&Cancel;");
  radios[0]->SetFocus();
  next->SetEnabled(false);
  EXPECT_FALSE(form->DialogKey(VK_RETURN, 0));
  EXPECT_EQ(clicked, "&Next;&Cancel;");
}

TEST_F(DialogKeysTest, EscapeAndClosingTheWindowPressCancelOnlyWhileItCanBePressed) {
  bool closed = false;
  form->OnClose = [&](TObject*) { closed = true; };
  EXPECT_TRUE(form->DialogKey(VK_ESCAPE, 0));
  SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(clicked, "&Cancel;&Cancel;");
  EXPECT_FALSE(closed);
  EXPECT_TRUE(form->Visible());

  // While Cancel cannot be pressed, neither Escape nor a close does anything.
  cancel->SetEnabled(false);
  EXPECT_FALSE(form->DialogKey(VK_ESCAPE, 0));
  SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(clicked, "&Cancel;&Cancel;");
  EXPECT_FALSE(closed);

  // The program's own close request presses nothing.
  PostMessageA(form->Handle(), TApplication::CloseRequestMessage(), 0, 0);
  MSG msg;
  while (PeekMessageA(&msg, form->Handle(), 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(clicked, "&Cancel;&Cancel;");

  // Without a Cancel button on show, closing closes.
  form->Show();
  closed = false;
  cancel->SetVisible(false);
  SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(closed);
}

TEST(DialogKeys, TheAccessKeyIsTheCharacterAfterASingleAmpersand) {
  const struct {
    const char* caption;
    char key;
  } cases[] = {{"&Next", 'N'}, {"Re&pair", 'P'}, {"a&&b", 0},   {"&&&x", 'X'},
               {"end&", 0},    {"none", 0},      {"&zur", 'Z'}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(AccessKey(c.caption), c.key) << c.caption;
}

TEST_F(DialogKeysTest, AnAccessKeyActsOnlyOnAControlThatCanTakeTheFocus) {
  EXPECT_EQ(AccessKeyControl(*form, 'n'), next);
  EXPECT_EQ(AccessKeyControl(*form, 'B'), nullptr);  // Back is disabled
  EXPECT_EQ(AccessKeyControl(*form, 'r'), nullptr);  // on the hidden page
  EXPECT_EQ(AccessKeyControl(*form, 'u'), nullptr);
  EXPECT_EQ(AccessKeyControl(*form, 's'), radios[1]);  // through its static text

  EXPECT_TRUE(form->DialogChar('n', true));
  EXPECT_EQ(clicked, "&Next;");
  EXPECT_TRUE(form->DialogChar('s', true));
  EXPECT_EQ(Focused(), radios[1]);
  EXPECT_TRUE(radios[1]->Checked());
  EXPECT_FALSE(radios[0]->Checked());
  EXPECT_FALSE(form->DialogChar('x', true));
  // Without Alt: taken while the focus is on a button or option, not while it is in a text.
  EXPECT_TRUE(form->DialogChar('c', false));
  memo->SetFocus();
  EXPECT_FALSE(form->DialogChar('c', false));
  EXPECT_EQ(clicked, "&Next;&Cancel;");

  page->SetVisible(false);
  hiddenPage->SetVisible(true);
  EXPECT_TRUE(form->DialogChar('r', true));
  EXPECT_TRUE(form->DialogChar('u', true));
  EXPECT_TRUE(hiddenRadio->Checked());
  EXPECT_EQ(clicked, "&Next;&Cancel;&Remove;");
}

TEST_F(DialogKeysTest, ArrowsMoveAmongTheGroupsRadioButtonsAndSelectThem) {
  radios[0]->SetFocus();
  const struct {
    WORD key;
    TRadioButton* expected;
  } keys[] = {{VK_DOWN, radios[1]}, {VK_RIGHT, radios[0]}, {VK_UP, radios[1]}, {VK_LEFT, radios[0]}};
  for (const auto& key : keys) {
    EXPECT_TRUE(form->DialogKey(key.key, 0));
    EXPECT_EQ(Focused(), key.expected);
    EXPECT_TRUE(key.expected->Checked());
  }
  EXPECT_EQ(radioClicks, 4);
  EXPECT_FALSE(radios[2]->Checked());  // the disabled one is passed over
  // On a button the arrows do nothing.
  next->SetFocus();
  EXPECT_FALSE(form->DialogKey(VK_DOWN, 0));
}

// Space is the focused control's own key: the system's button presses on its release, and the
// radio button is selected.
TEST_F(DialogKeysTest, SpacePressesTheFocusedButtonAndSelectsTheFocusedOption) {
  const auto space = [](TWinControl& control) {
    control.SetFocus();
    ASSERT_EQ(GetFocus(), control.Handle());
    MSG down{};
    down.hwnd = control.Handle();
    down.message = WM_KEYDOWN;
    down.wParam = VK_SPACE;
    down.lParam = 0x00390001;
    EXPECT_FALSE(TForm::PreviewKeyMessage(down));  // left to the control
    SendMessageA(control.Handle(), WM_KEYDOWN, VK_SPACE, 0x00390001);
    SendMessageA(control.Handle(), WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001u));
  };
  space(*radios[1]);
  EXPECT_TRUE(radios[1]->Checked());
  EXPECT_FALSE(radios[0]->Checked());
  EXPECT_EQ(radioClicks, 1);
  space(*cancel);
  EXPECT_EQ(clicked, "&Cancel;");
}

TEST_F(DialogKeysTest, TheMemoScrollsWithTheArrowAndPageKeysWhileItHasTheFocus) {
  const auto firstLine = [&] { return SendMessageA(memo->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0); };
  EXPECT_FALSE(form->DialogKey(VK_DOWN, 0));  // not focused: not its key
  EXPECT_EQ(firstLine(), 0);
  memo->SetFocus();
  EXPECT_TRUE(form->DialogKey(VK_DOWN, 0));
  EXPECT_EQ(firstLine(), 1);
  EXPECT_TRUE(form->DialogKey(VK_NEXT, 0));
  const LRESULT paged = firstLine();
  EXPECT_GT(paged, 2);
  EXPECT_TRUE(form->DialogKey(VK_UP, 0));
  EXPECT_EQ(firstLine(), paged - 1);
  EXPECT_TRUE(form->DialogKey(VK_END, 0));
  EXPECT_GT(firstLine(), 80);
  EXPECT_TRUE(form->DialogKey(VK_HOME, 0));
  EXPECT_EQ(firstLine(), 0);
  // Tab still leaves it.
  EXPECT_TRUE(form->DialogKey(VK_TAB, 0));
  EXPECT_EQ(Focused(), radios[0]);
}

}  // namespace

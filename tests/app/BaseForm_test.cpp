// The base form in real windows under the display: its layout against the window's own client
// area, its window class found by other programs, its colour by Windows version, the Japanese
// character set, the help button and the Alt-key repaint. The test program lies in a folder of
// its own, whose Help folder the help-button test fills.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/BaseForm.h"
#include "classlib/Application.h"
#include "foundation/WinLib.h"

namespace {

using classlib::CreateForm;

// Gives the tests what the base form lacks: a class name of their choice, a text and a button on
// the body panel, and a log of the key releases that reach the form. The form owns both controls,
// so the plain pointers last as long as it does.
class TTestForm : public app::TfrmBaseForm {
 public:
  explicit TTestForm(classlib::TComponent* Owner, std::string className = "TfrmBaseTestSenkora KX5100")
      : TfrmBaseForm(Owner), className_(std::move(className)) {
    text = &classlib::CreateOwned<classlib::TStaticText>(*this);
    text->SetParent(pnlBody);
    button = &classlib::CreateOwned<classlib::TButton>(*this);
    button->SetParent(pnlBody);
  }
  std::string GetCustomClassName() override {
    // An empty name stands for a derived form that fails to give one, which lets a test see what
    // class the window gets then.
    if (className_.empty()) throw std::runtime_error("no class name");
    return className_;
  }
  void FormKeyUp(foundation::TObject* Sender, WORD& Key, classlib::TShiftState Shift) override {
    // Logged before the base handler runs, which still does its own work on the key.
    keys.push_back(Key);
    TfrmBaseForm::FormKeyUp(Sender, Key, Shift);
  }
  classlib::TStaticText* text = nullptr;
  classlib::TButton* button = nullptr;
  std::vector<WORD> keys;

 private:
  std::string className_;
};

// A client rectangle starts at 0,0, so its bottom is the height and its right the width.
int ClientHeight(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return r.bottom;
}

int ClientWidth(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return r.right;
}

struct Box {
  int left, top, width, height;
  bool operator==(const Box&) const = default;
};
Box BoxOf(const classlib::TControl& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }
// GoogleTest finds this by the argument's type and uses it to print a box in a failed comparison.
void PrintTo(const Box& b, std::ostream* os) { *os << b.left << "," << b.top << " " << b.width << "x" << b.height; }

// ---- Layout ----

TEST(BaseFormLayout, HeightsComeFromTheControlsWithoutPictures) {
  auto form = CreateForm<TTestForm>(nullptr);
  form->Show();
  EXPECT_EQ(form->BannerHeight(), 43);
  EXPECT_EQ(form->BodyHeight(), 400);
  EXPECT_EQ(form->FooterHeight(), 53);
  // The banner and footer heights count even with no picture to show: 43 + 400 + 53 = 496.
  EXPECT_EQ(ClientHeight(form->Handle()), 496);
  EXPECT_EQ(ClientWidth(form->Handle()), 500);
  // No pictures: neither image takes room, the body starts at the top.
  EXPECT_EQ(BoxOf(*form->imgBanner), (Box{0, 0, 0, 0}));
  EXPECT_EQ(BoxOf(*form->pnlBody), (Box{0, 0, 500, 400}));
  EXPECT_EQ(BoxOf(*form->imgFooter), (Box{0, 0, 0, 0}));
  // The label marks the body's last pixel, 500 - 1 and 400 - 1, with no size of its own.
  EXPECT_EQ(BoxOf(*form->lblRB), (Box{499, 399, 0, 0}));
}

// A shown footer starts one pixel below the body: 45 + 400 + 1 = 446, or 401 when the banner is
// off. An image that is off shrinks to nothing, and the body moves up only when that image is the
// banner. A width of 0 keeps the form's own 500.
TEST(BaseFormLayout, PicturesGiveTheImagesTheirHeights) {
  struct Case {
    const char* what;
    bool banner, footer;
    WORD cWidth;
    Box banner_, body, footer_;
    int clientWidth;
  } cases[] = {
      {"banner and footer", true, true, 0, {0, 0, 500, 45}, {0, 45, 500, 400}, {0, 446, 500, 48}, 500},
      {"no banner", false, true, 0, {0, 0, 0, 0}, {0, 0, 500, 400}, {0, 401, 500, 48}, 500},
      {"no footer", true, false, 0, {0, 0, 500, 45}, {0, 45, 500, 400}, {0, 45, 0, 0}, 500},
      {"a width for all three", true, true, 619, {0, 0, 619, 45}, {0, 45, 619, 400}, {0, 446, 619, 48}, 619},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = CreateForm<TTestForm>(nullptr);
    form->LoadBannerBitmaps(GetModuleHandleA(nullptr), "BASEBANNER", "BASEFOOTER");
    // Loading alone sets the heights, before the form is shown and whatever the two switches say
    // later.
    EXPECT_EQ(form->BannerHeight(), 45);
    EXPECT_EQ(form->FooterHeight(), 48);
    form->SetBanner(c.banner);
    form->SetFooter(c.footer);
    form->SetCWidth(c.cWidth);
    form->Show();
    EXPECT_EQ(BoxOf(*form->imgBanner), c.banner_);
    EXPECT_EQ(BoxOf(*form->pnlBody), c.body);
    EXPECT_EQ(BoxOf(*form->imgFooter), c.footer_);
    EXPECT_EQ(ClientWidth(form->Handle()), c.clientWidth);
    // The client height holds all three heights, shown or not.
    EXPECT_EQ(ClientHeight(form->Handle()), 400 + 45 + 48);
    EXPECT_EQ(form->lblRB->Left(), c.body.width - 1);
    // Writing the body's height lays the form out again.
    form->SetBodyHeight(300);
    // With the new body height this is 300 + 45 + 48 = 393, and the label follows to 300 - 1.
    EXPECT_EQ(ClientHeight(form->Handle()), 300 + 45 + 48);
    EXPECT_EQ(form->pnlBody->Height(), 300);
    EXPECT_EQ(form->lblRB->Top(), 299);
  }
}

TEST(BaseFormLayout, AMissingBitmapLeavesItsImageAndHeightAlone) {
  auto form = CreateForm<TTestForm>(nullptr);
  // With no module to load from, neither bitmap is found and the call must simply leave the images
  // empty.
  form->LoadBannerBitmaps(nullptr, "BASEBANNER", "BASEFOOTER");
  EXPECT_TRUE(form->imgBanner->Picture().Empty());
  // The two bitmaps are independent: a missing footer does not keep the banner from loading.
  form->LoadBannerBitmaps(GetModuleHandleA(nullptr), "BASEBANNER", "NOSUCHBITMAP");
  EXPECT_FALSE(form->imgBanner->Picture().Empty());
  EXPECT_TRUE(form->imgFooter->Picture().Empty());
  // Loading again keeps the picture an image shows.
  form->LoadBannerBitmaps(GetModuleHandleA(nullptr), "BASEFOOTER", "BASEFOOTER");
  // Had the second load replaced the banner, its height would now be the footer bitmap's 48.
  EXPECT_EQ(form->imgBanner->Picture().Height(), 45);
  EXPECT_EQ(form->imgFooter->Picture().Height(), 48);
  form->Show();
  EXPECT_EQ(ClientHeight(form->Handle()), 45 + 400 + 48);
}

// ---- Window class ----

TEST(BaseFormClass, OtherProgramsFindTheWindowByTheDerivedFormsClassName) {
  auto form = CreateForm<TTestForm>(nullptr);
  // Creates the window without showing it; a search by class finds hidden windows too.
  form->HandleNeeded();
  EXPECT_EQ(FindWindowA("TfrmBaseTestSenkora KX5100", nullptr), form->Handle());

  // A class name of 70 characters is cut to 63, and another program has to search for the cut
  // name.
  const std::string longName(70, 'L');
  auto longForm = CreateForm<TTestForm>(nullptr, longName);
  longForm->HandleNeeded();
  EXPECT_EQ(foundation::GetWindowClassName(longForm->Handle()), longName.substr(0, 63));
  EXPECT_EQ(FindWindowA(longName.substr(0, 63).c_str(), nullptr), longForm->Handle());

  auto nameless = CreateForm<TTestForm>(nullptr, "");
  nameless->HandleNeeded();
  ASSERT_NE(nameless->Handle(), nullptr);
  // The name function threw, yet the window exists: the form falls back to the library's own
  // class.
  EXPECT_EQ(foundation::GetWindowClassName(nameless->Handle()), "ClasslibContainer");
  // The help button of the caption: no minimise or maximise button beside it.
  EXPECT_NE(GetWindowLongA(form->Handle(), GWL_EXSTYLE) & WS_EX_CONTEXTHELP, 0);
  EXPECT_EQ(GetWindowLongA(form->Handle(), GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
}

// ---- Colour and fonts ----

// SETUP_EXPECT_FACE: "suite" on Windows XP and later, "button" before.
TEST(BaseFormLook, ColourByWindowsVersionAndTheSuitesFont) {
  const char* expected = std::getenv("SETUP_EXPECT_FACE");
  // Without the variable the test fails rather than guess which colour this system should give.
  ASSERT_NE(expected, nullptr);
  auto form = CreateForm<TTestForm>(nullptr);
  EXPECT_EQ(form->Color(), std::string(expected) == "suite" ? 0xF6F7F8u : classlib::clBtnFace)
      << foundation::Win32VersionName(foundation::GetWin32Version());
  EXPECT_EQ(form->Font().Name(), "Microsoft Sans Serif");
  EXPECT_EQ(form->Font().Color(), classlib::clWindowText);
  EXPECT_TRUE(form->Banner());
  EXPECT_TRUE(form->Footer());
}

// The locale is set before each form is created, so each one is built under it. Only 0x0411,
// Japanese, changes the form's own labels; the text the test added and the form's font keep the
// default character set under all three.
TEST(BaseFormLook, JapaneseThreadLocaleGivesTheLabelsShiftJis) {
  const LCID saved = GetThreadLocale();
  for (LCID locale : {0x0411u, 0x0413u, 0x0419u}) {
    SCOPED_TRACE(locale);
    ASSERT_TRUE(SetThreadLocale(locale));
    auto form = CreateForm<TTestForm>(nullptr);
    const BYTE labels = locale == 0x0411 ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
    EXPECT_EQ(form->lblLT->Font().Charset(), labels);
    EXPECT_EQ(form->lblRB->Font().Charset(), labels);
    EXPECT_EQ(form->text->Font().Charset(), DEFAULT_CHARSET);
    EXPECT_EQ(form->Font().Charset(), DEFAULT_CHARSET);
  }
  // The locale belongs to the thread, which later tests share.
  SetThreadLocale(saved);
}

// ---- Help button ----

struct HelpCall {
  std::string file;
  UINT command;
  std::string topic;
  bool operator==(const HelpCall&) const = default;
};
// Global because the help call is a plain function pointer with no room for an object.
std::vector<HelpCall> g_helpCalls;

// Takes the place of the real help call. The data argument carries the address of the topic's
// text, which is copied into the record so that it outlasts the call.
HWND WINAPI RecordHelp(HWND caller, LPCSTR file, UINT command, DWORD_PTR data) {
  EXPECT_EQ(caller, nullptr);
  g_helpCalls.push_back({file, command, reinterpret_cast<const char*>(data)});
  return nullptr;
}

// The path is cut at its last backslash, which is dropped too: C:\t\a.exe gives C:\t.
std::string OwnFolder() {
  char path[MAX_PATH];
  const std::string program(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
  return program.substr(0, program.rfind('\\'));
}

// SETUP_EXPECT_HELP: the help file the user's language gets.
TEST(BaseFormHelp, TheHelpButtonOpensTheTopicWhenTheHelpFileExists) {
  const char* expected = std::getenv("SETUP_EXPECT_HELP");
  ASSERT_NE(expected, nullptr);
  const std::string helpDir = OwnFolder() + "\\Help", helpFile = helpDir + "\\" + expected;
  // A file left by an earlier run would make the first press below open help.
  DeleteFileA(helpFile.c_str());
  app::SetHtmlHelpCall(RecordHelp);
  g_helpCalls.clear();
  auto form = CreateForm<TTestForm>(nullptr);
  // The form names its help file even while that file does not exist.
  EXPECT_EQ(form->HelpFile(), helpFile);
  form->HandleNeeded();
  form->HelpKeyword = "inst_in.htm";
  SendMessageA(form->Handle(), WM_NCLBUTTONDOWN, HTHELP, 0);
  EXPECT_TRUE(g_helpCalls.empty()) << "no help file, no help";

  CreateDirectoryA(helpDir.c_str(), nullptr);
  // An empty file will do, since the call is only recorded and the form only needs the file to
  // exist.
  HANDLE file = CreateFileA(helpFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // The same form now opens help, so the file is looked for at each press and not once at
  // creation.
  SendMessageA(form->Handle(), WM_NCLBUTTONDOWN, HTHELP, 0);
  EXPECT_EQ(g_helpCalls, (std::vector<HelpCall>{{helpFile, 0, "inst_in.htm"}}));
  // The two presses that follow must add no call: one has no topic, the other has a topic but
  // lands in the client area. The count therefore stays at 1.
  form->HelpKeyword.clear();
  SendMessageA(form->Handle(), WM_NCLBUTTONDOWN, HTHELP, 0);
  form->HelpKeyword = "inst_un.htm";
  SendMessageA(form->Handle(), WM_NCLBUTTONDOWN, HTCLIENT, 0);
  EXPECT_EQ(g_helpCalls.size(), 1u);
  app::SetHtmlHelpCall(nullptr);
  DeleteFileA(helpFile.c_str());
  RemoveDirectoryA(helpDir.c_str());
}

// ---- Alt key ----

bool NeedsPaint(HWND window) {
  RECT r{};
  return GetUpdateRect(window, &r, FALSE) && !IsRectEmpty(&r);
}

TEST(BaseFormKeys, ReleasingAltRepaintsButtonsAndTextsOnly) {
  auto form = CreateForm<TTestForm>(nullptr);
  form->text->SetCaption("&Text");
  form->button->SetCaption("&Button");
  form->button->SetTop(40);
  form->Show();
  // All painting due from showing the form is finished first and the three windows are marked as
  // valid, so any area found later comes from the keys.
  UpdateWindow(form->Handle());
  classlib::Application().ProcessMessages();
  for (HWND window : {form->text->Handle(), form->button->Handle(), form->pnlBody->Handle()})
    ValidateRect(window, nullptr);

  // A key release meant for the button reaches the form first.
  PostMessageA(form->button->Handle(), WM_KEYUP, 'A', 0xC01E0001);
  classlib::Application().ProcessMessages();
  EXPECT_EQ(form->keys, std::vector<WORD>{'A'});
  // An ordinary key is logged like Alt but must not cause a repaint.
  EXPECT_FALSE(NeedsPaint(form->text->Handle()));

  // Windows reports the release of Alt as WM_SYSKEYUP with VK_MENU.
  PostMessageA(form->button->Handle(), WM_SYSKEYUP, VK_MENU, 0xC0380001);
  // Taken from the queue by hand, so that the repaint it asks for is seen before it happens.
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, form->button->Handle(), WM_SYSKEYUP, WM_SYSKEYUP, PM_REMOVE));
  // Only the form's preview runs here; the message is never dispatched, so the button's own
  // handling cannot be what asks for the repaint.
  classlib::TForm::PreviewKeyMessage(msg);
  EXPECT_EQ(form->keys, (std::vector<WORD>{'A', VK_MENU}));
  EXPECT_TRUE(NeedsPaint(form->text->Handle()));
  EXPECT_TRUE(NeedsPaint(form->button->Handle()));
  EXPECT_FALSE(NeedsPaint(form->pnlBody->Handle()));
}

}  // namespace

/*
 * Exercises controls against live windows: layout, font inheritance, painting, and when a window
 * is made, moved and destroyed. Tests on the fixture start from a form that is already shown, so
 * giving a control a parent there makes its window at once; the others build an unshown form to
 * watch windows being made later. Creation failures are provoked by swapping one entry in the
 * table from WindowApi(), which is shared by the whole program and has to be put back after each
 * use.
 */
#include "classlib/Control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "tests/support/WindowCapture.h"

namespace {

using namespace classlib;

struct AlignCase {
  TAlign align;
  RECT expected;  // in the 300 x 200 client of the parent, after a 20-high top bar
};

// Gives each test a fresh, visible form with a 300 x 200 client area; the expected rectangles
// below depend on that size.
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    // The form's window is made inside the try so that a machine without a usable display fails
    // here with the DISPLAY value in the message, instead of somewhere inside a test body.
    try {
      form->HandleNeeded();
    } catch (const ECreateWindowError& e) {
      FAIL() << e.Message() << ", DISPLAY=" << (getenv("DISPLAY") ? getenv("DISPLAY") : "(none)");
    }
    form->SetClientSize(300, 200);
    form->Show();
  }
  std::unique_ptr<TForm> form;
};

TEST_F(ControlTest, AlignedChildrenShareTheClientAreaInOrderTopBottomLeftRightClient) {
  auto& top = CreateOwned<TPanel>(*form);
  top.SetHeight(20);
  top.SetAlign(TAlign::alTop);
  top.SetParent(form.get());
  auto& bottom = CreateOwned<TPanel>(*form);
  bottom.SetHeight(30);
  bottom.SetAlign(TAlign::alBottom);
  bottom.SetParent(form.get());
  auto& left = CreateOwned<TImage>(*form);
  left.SetWidth(50);
  left.SetAlign(TAlign::alLeft);
  left.SetParent(form.get());
  auto& right = CreateOwned<TPanel>(*form);
  right.SetWidth(40);
  right.SetAlign(TAlign::alRight);
  right.SetParent(form.get());
  auto& client = CreateOwned<TPanel>(*form);
  client.SetAlign(TAlign::alClient);
  client.SetParent(form.get());

  // Top and bottom take the full width first, leaving y 20 to 170. Left and right then cut 50 and
  // 40 from the sides, so the client panel gets x 50 to 260, which is 210 x 150.
  const struct {
    TControl* control;
    RECT expected;
  } cases[] = {{&top, {0, 0, 300, 20}},
               {&bottom, {0, 170, 300, 200}},
               {&left, {0, 20, 50, 170}},
               {&right, {260, 20, 300, 170}},
               {&client, {50, 20, 260, 170}}};
  for (const auto& c : cases) {
    RECT r = c.control->BoundsRect();
    EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.control->Width() << "x" << c.control->Height();
  }
  // The windows themselves sit where the objects say.
  RECT window{};
  GetWindowRect(client.Handle(), &window);
  // GetWindowRect answers in screen coordinates. Mapping from nullptr, the screen, to the form
  // treats the RECT as two points and makes it comparable with the control's own bounds.
  MapWindowPoints(nullptr, form->Handle(), reinterpret_cast<POINT*>(&window), 2);
  EXPECT_EQ(window.left, 50);
  EXPECT_EQ(window.top, 20);

  // A new height of an aligned control realigns its siblings; hiding one frees its room.
  bottom.SetHeight(50);
  // 200 less the top bar's 20 and the new 50 leaves 130.
  EXPECT_EQ(client.Height(), 130);
  top.SetVisible(false);
  EXPECT_EQ(client.Top(), 0);
  // With the top bar out of the layout only the bottom's 50 is taken off: 200 - 50 = 150.
  EXPECT_EQ(client.Height(), 150);
}

TEST_F(ControlTest, ChildrenFollowTheParentFontUntilTheyGetTheirOwn) {
  auto& panel = CreateOwned<TPanel>(*form);
  panel.SetParent(form.get());
  auto& follower = CreateOwned<TStaticText>(panel);
  follower.SetParent(&panel);
  auto& own = CreateOwned<TStaticText>(panel);
  own.SetParent(&panel);
  // Changing any property through the control's own font is enough to cut it loose from the
  // parent; no separate call clears ParentFont.
  own.Font().SetName("Courier New");
  EXPECT_FALSE(own.ParentFont());

  panel.Font().SetHeight(-20);
  panel.Font().SetBold(true);
  EXPECT_EQ(follower.Font().Height(), -20);
  EXPECT_TRUE(follower.Font().Bold());
  EXPECT_TRUE(follower.ParentFont());
  // The panel's -20 did not reach it; only its font name was changed, so the height is still -11.
  EXPECT_EQ(own.Font().Height(), -11);
  // The window uses the font object of the control.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(follower.Handle(), WM_GETFONT, 0, 0)),
            follower.Font().Handle());
}

TEST_F(ControlTest, ChildrenCreatedBeforeTheirParentHasAWindowGetOneWithIt) {
  TFrame frame(nullptr);
  auto& button = CreateOwned<TButton>(frame);
  button.SetParent(&frame);
  EXPECT_FALSE(button.HandleAllocated());
  // The form has a window and is shown, so this one call makes the frame's window and then that of
  // the button waiting inside it.
  frame.SetParent(form.get());
  ASSERT_TRUE(frame.HandleAllocated());
  ASSERT_TRUE(button.HandleAllocated());
  EXPECT_EQ(GetParent(button.Handle()), frame.Handle());
}

TEST_F(ControlTest, DestroyingAParentReleasesTheChildrenWindowsOnce) {
  HWND child = nullptr;
  HWND frameWindow = nullptr;
  {
    // The frame lives on the stack and owns the text, so the closing brace destroys both objects
    // and their windows. The raw handles are kept outside to be tested afterwards.
    TFrame frame(nullptr);
    frame.SetParent(form.get());
    auto& text = CreateOwned<TStaticText>(frame);
    text.SetParent(&frame);
    child = text.Handle();
    frameWindow = frame.Handle();
    ASSERT_TRUE(IsWindow(child));
  }
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(frameWindow));
  // The frame also has to leave the form's list of children, or the form would keep a pointer to a
  // dead object.
  EXPECT_TRUE(form->Controls().empty());
}

// Filled by the exception handler, which captures nothing, and read by the test after the click.
std::string g_caught;

TEST_F(ControlTest, AnExceptionInAClickHandlerStopsAtTheWindowProcedure) {
  SetExceptionHandler([](std::exception_ptr error) {
    try {
      // An exception_ptr cannot be looked into directly; rethrowing it is the way to reach the
      // message.
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      g_caught = e.what();
    }
  });
  auto& button = CreateOwned<TButton>(*form);
  button.SetParent(form.get());
  button.OnClick = [](TObject*) { throw std::runtime_error("click failed"); };
  // SendMessageA returns only after the click handler has run, so the exception has been caught
  // and reported by the next line.
  SendMessageA(button.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(g_caught, "click failed");
  // The handler is not tied to the form and would outlast this test if it were not taken out.
  SetExceptionHandler(nullptr);
}

TEST_F(ControlTest, GraphicChildrenArePaintedByTheirParent) {
  auto& panel = CreateOwned<TPanel>(*form);
  panel.SetBevelOuter(TBevelCut::bvNone);
  panel.SetColor(RGB(0, 0, 255));
  panel.SetBounds(0, 0, 100, 100);
  panel.SetParent(form.get());
  auto& image = CreateOwned<TImage>(panel);
  image.SetBounds(10, 10, 20, 20);
  image.SetStretch(true);
  HDC screen = GetDC(nullptr);
  // Made from the screen DC, because a bitmap compatible with a fresh memory DC would be
  // monochrome and lose the red.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 2);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 2, 2};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  DeleteObject(red);
  // A bitmap can be selected into only one DC at a time, so it is released here before the image
  // gets to draw it.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  image.Picture().SetHandle(bitmap);
  image.SetParent(&panel);

  testsupport::Pixels pixels(100, 100);
  testsupport::CaptureClient(panel.Handle(), pixels);
  // The 2 x 2 red bitmap is stretched over x and y 10 to 29. Thus 15 and 29 are red, while 5 and
  // 31 show the panel's blue.
  EXPECT_EQ(pixels.At(5, 5), RGB(0, 0, 255));
  EXPECT_EQ(pixels.At(15, 15), RGB(255, 0, 0));
  EXPECT_EQ(pixels.At(29, 29), RGB(255, 0, 0));
  EXPECT_EQ(pixels.At(31, 31), RGB(0, 0, 255));
  image.SetVisible(false);
  testsupport::CaptureClient(panel.Handle(), pixels);
  EXPECT_EQ(pixels.At(15, 15), RGB(0, 0, 255));
}

// A control's window is made when the control is first shown or its window is asked for: a form
// nobody sees has its own window alone.
TEST(ControlWindows, AreMadeWhenTheirControlIsFirstShownOrAskedFor) {
  TForm form(nullptr);
  auto& panel = CreateOwned<TPanel>(form);
  panel.SetParent(&form);
  auto& button = CreateOwned<TButton>(form);
  button.SetParent(&panel);
  auto& hidden = CreateOwned<TPanel>(form);
  hidden.SetVisible(false);
  hidden.SetParent(&form);
  auto& radio = CreateOwned<TRadioButton>(form);
  radio.SetParent(&hidden);
  auto& asked = CreateOwned<TStaticText>(form);
  asked.SetParent(&hidden);
  const std::vector<TWinControl*> all = {&form, &panel, &button, &hidden, &radio, &asked};
  // The steps build on each other, so their order matters. Asking for the static text's window
  // also makes that of its hidden parent, but not that of the radio button beside it, which waits
  // until the panel is shown.
  const struct {
    const char* step;
    std::function<void()> act;
    std::vector<TWinControl*> made;  // the controls with a window after the step
  } steps[] = {
      {"the form's window", [&] { form.HandleNeeded(); }, {&form}},
      {"a window asked for", [&] { ASSERT_NE(asked.Handle(), nullptr); }, {&form, &hidden, &asked}},
      {"the form shown", [&] { form.Show(); }, {&form, &panel, &button, &hidden, &asked}},
      {"a hidden panel shown", [&] { hidden.SetVisible(true); }, all},
  };
  for (const auto& s : steps) {
    s.act();
    for (TWinControl* control : all) {
      // Comparing for equality catches a window made too early as well as one that is absent.
      const bool made = std::find(s.made.begin(), s.made.end(), control) != s.made.end();
      EXPECT_EQ(control->HandleAllocated(), made) << s.step << ": " << typeid(*control).name();
    }
  }
  // Each window sits in its parent's, and the window system shows those of shown controls.
  EXPECT_EQ(GetParent(button.Handle()), panel.Handle());
  EXPECT_EQ(GetParent(asked.Handle()), hidden.Handle());
  EXPECT_TRUE(IsWindowVisible(radio.Handle()));
  EXPECT_TRUE(IsWindowVisible(asked.Handle()));
}

TEST(ControlWindows, AreAllMadeAtOnceWhenAProgramAsksForThem) {
  TForm form(nullptr);
  auto& hidden = CreateOwned<TPanel>(form);
  hidden.SetVisible(false);
  hidden.SetParent(&form);
  auto& button = CreateOwned<TButton>(form);
  button.SetParent(&hidden);
  form.CreateHandles();
  EXPECT_TRUE(form.HandleAllocated());
  EXPECT_TRUE(hidden.HandleAllocated());
  ASSERT_TRUE(button.HandleAllocated());
  EXPECT_EQ(GetParent(button.Handle()), hidden.Handle());
  // Having a window does not make the hidden panel visible.
  EXPECT_FALSE(IsWindowVisible(hidden.Handle()));
}

TEST(ControlWindows, LeadToTheirControlUntilTheyGo) {
  TForm form(nullptr);
  form.HandleNeeded();
  // The form has a window but is not shown, so this frame gets a parent and still no window.
  TFrame later(nullptr);
  later.SetParent(&form);
  HWND window = nullptr;
  {
    TButton button(nullptr);
    button.SetParent(&form);
    // Asking for the handle makes the button's window, although the form is not on show.
    window = button.Handle();
    EXPECT_EQ(TWinControl::FromHandle(window), &button);
    EXPECT_EQ(TWinControl::FromHandle(form.Handle()), &form);
    // A control with a window that moves to a parent without one keeps it: the parent gets its
    // window first.
    ASSERT_FALSE(later.HandleAllocated());
    button.SetParent(&later);
    ASSERT_TRUE(later.HandleAllocated());
    EXPECT_EQ(button.Handle(), window);
    EXPECT_EQ(GetParent(window), later.Handle());
    EXPECT_EQ(TWinControl::FromHandle(window), &button);
  }
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(TWinControl::FromHandle(window), nullptr);
  EXPECT_EQ(TWinControl::FromHandle(nullptr), nullptr);
}

// Window creation that fails for one window class with a given error, through the library's seam.
std::string g_failingClass;
// Left as the thread's last error by the failing call, as the real function would do.
DWORD g_failingError = 0;

// Has the signature of CreateWindowExA so that it can stand in the table. The class name is
// compared without regard to case, as Windows does; other classes go through SystemWindowCalls(),
// not WindowApi(), which would lead straight back here.
HWND WINAPI FailingCreateWindow(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (lstrcmpiA(className, g_failingClass.c_str()) == 0) {
    SetLastError(g_failingError);
    return nullptr;
  }
  return SystemWindowCalls().CreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent,
                                             menu, instance, param);
}

// Makes creation fail for one class during its own lifetime. Class and error sit in globals
// because the replacement is a plain function, so two of these must not overlap.
class FailingWindows {
 public:
  FailingWindows(const std::string& className, DWORD error) {
    g_failingClass = className;
    g_failingError = error;
    WindowApi().CreateWindowExA = FailingCreateWindow;
  }
  // Restores the entire table, also when an exception leaves the scope.
  ~FailingWindows() { WindowApi() = SystemWindowCalls(); }
};

TEST_F(ControlTest, AWindowThatCannotBeCreatedRaisesAnErrorNamingItsClassAndTheSystemCode) {
  TForm lonelyForm(nullptr);
  TFrame frame(nullptr);
  TFrame holder(nullptr);
  // The holder has no window yet, so the button waits without one. In the last case the holder's
  // own window succeeds and the error comes from the child made along with it.
  auto& inner = CreateOwned<TButton>(holder);
  inner.SetParent(&holder);
  TButton button(nullptr);
  const struct {
    const char* what;
    const char* failingClass;
    DWORD error;
    std::function<void()> create;
    TWinControl* without;  // the control left without a window
  } cases[] = {
      {"a form", "ClasslibContainer", ERROR_NOT_ENOUGH_MEMORY, [&] { lonelyForm.Show(); }, &lonelyForm},
      {"a frame", "ClasslibContainer", ERROR_NO_SYSTEM_RESOURCES, [&] { frame.SetParent(form.get()); }, &frame},
      {"a button", "BUTTON", ERROR_INVALID_WINDOW_HANDLE, [&] { button.SetParent(form.get()); }, &button},
      {"a button made with its frame", "BUTTON", ERROR_ACCESS_DENIED, [&] { holder.SetParent(form.get()); }, &inner},
  };
  for (const auto& c : cases) {
    // Built anew in each pass, so the previous case's failure is gone before the next one is set
    // up.
    FailingWindows failing(c.failingClass, c.error);
    try {
      c.create();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ECreateWindowError& e) {
      EXPECT_EQ(e.ClassName(), c.failingClass) << c.what;
      EXPECT_EQ(e.ErrorCode(), c.error) << c.what;
      const std::string text = e.Message();
      // For the last case the text must contain "BUTTON" in quotes and "error 5", the value of
      // ERROR_ACCESS_DENIED.
      EXPECT_NE(text.find(std::string("\"") + c.failingClass + "\""), std::string::npos) << text;
      EXPECT_NE(text.find("error " + std::to_string(c.error)), std::string::npos) << text;
    }
    EXPECT_FALSE(c.without->HandleAllocated()) << c.what;
  }
  // The library's own classes and the standard ones work again with the system's call.
  lonelyForm.Show();
  // Clearing the parent first makes the next line a real change of parent, whatever the failed
  // attempt left set.
  button.SetParent(nullptr);
  button.SetParent(form.get());
  EXPECT_TRUE(lonelyForm.HandleAllocated());
  EXPECT_TRUE(button.HandleAllocated());
}

}  // namespace

// Localised texts, the dialog font, the message boxes, the library errors and
// context help.
#include "controls/Label.h"
#include "controls/PictureBox.h"
#include "explorer/ExplorerComponent.h"
#include "host/Help.h"
#include "host/HostTestSupport.h"
#include "host/Localise.h"
#include "host/MessageBox.h"

namespace kov::host {
namespace {

// Fixture that builds a fresh ExplorerComponent on the shared host doubles for each test, so
// messages, fonts and the four-button box start from a known state.
class MessagesTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    component = std::make_unique<explorer::ExplorerComponent>(kernel, desktop, userDir);
    // The library error titles asserted below embed this explorer title.
    component->presentation.explorerTitle = "Library Explorer";
  }
  void TearDown() override {
    // The component is released before the base teardown because it was built from the kernel,
    // desktop and user directory that the base owns.
    component.reset();
    HostTest::TearDown();
  }
  std::unique_ptr<explorer::ExplorerComponent> component;
};

// Form whose tagged and untagged labels and picture box exercise LocaliseForm's per-control
// lookup.
class TaggedForm : public controls::Form {
 public:
  TaggedForm()
      : controls::Form("frmTagged"), lblKnown("lblKnown"), lblUnknown("lblUnknown"), lblPlain("lblPlain"), pic("pic") {
    // Registers each child in turn so that form.controls() reports all four to the font check.
    for (controls::Control* c : std::initializer_list<controls::Control*>{&lblKnown, &lblUnknown, &lblPlain, &pic})
      addControl(*c);
  }
  controls::Label lblKnown, lblUnknown, lblPlain;
  controls::PictureBox pic;
};

// Controls whose tag is found in the profile messages take the message text as caption. Every
// control takes the dialog font's face, charset and final flag but keeps its own size. The form's
// own caption follows the same rule once the form has a tag.
TEST_F(MessagesTest, LocaliseFormLooksUpTaggedCaptionsAndAppliesTheDialogFont) {
  component->services.profile.messages().add("5076", "Bibliothek");
  component->services.profile.messages().add("10301", "Lade...");
  component->presentation.dialogFont = DialogFont{"Arial", 8, 161, false};
  TaggedForm form;
  form.setCaption("Design caption");
  form.lblKnown.setCaption("Library Explorer");
  form.lblKnown.setTag("5076");
  form.lblUnknown.setCaption("Keeps its text");
  // This tag has no message entry, so the design caption must survive.
  form.lblUnknown.setTag("424242");
  form.lblPlain.setCaption("Loading application...");  // no tag: not looked up
  // The picture box has a known tag, yet its caption is still expected to stay empty.
  form.pic.setTag("10301");
  form.lblPlain.setFont(controls::ControlFont{"Courier", 12, 0, true});

  LocaliseForm(component->services, component->presentation, form);

  EXPECT_EQ(form.caption(), "Design caption");
  EXPECT_EQ(form.lblKnown.caption(), "Bibliothek");
  EXPECT_EQ(form.lblUnknown.caption(), "Keeps its text");
  EXPECT_EQ(form.lblPlain.caption(), "Loading application...");
  EXPECT_EQ(form.pic.caption(), "");
  // The size 12 is kept from the label's font, while the face, the charset 161 and the final flag
  // come from the dialog font (Arial, 8, 161, false).
  EXPECT_EQ(form.lblPlain.font(), (controls::ControlFont{"Arial", 12, 161, false}));
  for (const controls::Control* control : form.controls()) EXPECT_EQ(control->font().name, "Arial") << control->name();

  // At the first call the form had no tag, which is why its caption was left alone.
  form.setTag("5076");
  form.setCaption("Library Explorer");
  LocaliseForm(component->services, component->presentation, form);
  EXPECT_EQ(form.caption(), "Bibliothek");
}

struct FontCase {
  uint32_t locale;
  std::set<std::string> installed;
  std::string iconTitle;
  std::string face;
  int size;
  int charset;
};

// For locale 1033 the face is taken from the installed fonts in the order MS Sans Serif, Arial,
// System, then the icon title face, then "Sans Serif". The match ignores case ("ms sans serif"
// gives "MS Sans Serif"). Every other listed locale gets a fixed face with size 9 and its own
// charset.
TEST_F(MessagesTest, DialogFontFollowsTheSystemLocale) {
  const std::set<std::string> western = {"Arial", "System"};
  const std::vector<FontCase> rows = {
      {1033, western, "", "Arial", 8, 0},      {1033, {"ms sans serif", "Arial"}, "", "MS Sans Serif", 8, 0},
      {1033, {"System"}, "", "System", 8, 0},  {1033, {}, "DejaVu Sans", "DejaVu Sans", 8, 0},
      {1033, {}, "", "Sans Serif", 8, 0},      {1041, western, "", "ＭＳ Ｐゴシック", 9, 128},
      {1028, western, "", "新細明體", 9, 136}, {2052, western, "", "宋体", 9, 134},
      {1042, western, "", "굴림", 9, 129},     {2066, western, "", "굴림", 9, 129},
  };
  for (const FontCase& row : rows) {
    SCOPED_TRACE(row.locale);
    desktop.locale = row.locale;
    desktop.installedFonts = row.installed;
    desktop.iconTitleFace = row.iconTitle;
    // For these rows the desktop charset is 238, which differs from every expected charset, so
    // those locales cannot be taking it from the desktop.
    desktop.charset = row.locale == 1033 ? 0 : 238;
    // The placeholder font is reset on every row, so a kept value would show up as "Before".
    component->presentation.dialogFont = DialogFont{"Before", 12, 7, false};
    ChooseDialogFont(component->services, component->presentation);
    EXPECT_EQ(component->presentation.dialogFont.name, row.face);
    EXPECT_EQ(component->presentation.dialogFont.size, row.size);
    EXPECT_EQ(component->presentation.dialogFont.charset, row.charset);
  }
  // Other Chinese sublanguages keep the font; other Korean ones keep the face.
  desktop.locale = 3076;
  component->presentation.dialogFont = DialogFont{"Before", 12, 7, false};
  ChooseDialogFont(component->services, component->presentation);
  EXPECT_EQ(component->presentation.dialogFont.name, "Before");
  EXPECT_EQ(component->presentation.dialogFont.size, 12);
  EXPECT_EQ(component->presentation.dialogFont.charset, 7);
  // The font is not reset here; it is still the untouched placeholder from the 3076 call, so only
  // the size and charset change while the face stays "Before".
  desktop.locale = 3090;
  ChooseDialogFont(component->services, component->presentation);
  EXPECT_EQ(component->presentation.dialogFont.name, "Before");
  EXPECT_EQ(component->presentation.dialogFont.size, 9);
  EXPECT_EQ(component->presentation.dialogFont.charset, 129);
}

// Flags 35 and 64 go to the desktop message box, while 40 (which has the 8 bit set) opens the
// frmTVRMsgBox form modally and records no desktop box.
TEST_F(MessagesTest, MessageBoxExChoosesTheStandardOrTheFourButtonBox) {
  desktop.messageBoxAnswers = {6};
  EXPECT_EQ(MessageBoxEx(component->services, component->presentation, "Overwrite?", 35), 6);
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  EXPECT_EQ(desktop.messageBoxes[0].flags, 35);
  EXPECT_EQ(desktop.messageBoxes[0].title, "TavroCAD");
  // No scripted answer remains for this box, and the result is expected to be 1. A title passed
  // explicitly replaces the default "TavroCAD".
  EXPECT_EQ(MessageBoxEx(component->services, component->presentation, "Note", 64, std::string("Own title")), 1);
  EXPECT_EQ(desktop.messageBoxes[1].title, "Own title");
  EXPECT_TRUE(desktop.modalForms.empty());

  // Closing the four-button form without pressing a button yields 2.
  desktop.modalActions = {test::ScriptedDesktop::closeForm()};
  EXPECT_EQ(MessageBoxEx(component->services, component->presentation, "Element R1 exists. Overwrite?", 40), 2);
  EXPECT_EQ(desktop.messageBoxes.size(), 2u);
  EXPECT_EQ(desktop.modalForms, std::vector<std::string>{"frmTVRMsgBox"});
  EXPECT_EQ(component->msgBox().flags, 40);
  // After the box answers, the form is unloaded again while the flags it was shown with are still
  // readable.
  EXPECT_FALSE(component->msgBox().loaded());
}

// Buttons 0 to 3 give 6, 7, 8 and 2. Closing the form or doing nothing also gives 2. In every case
// ShowMe leaves the box hidden and unloaded.
TEST_F(MessagesTest, FourButtonBoxGivesTheResultOfEachButtonAndHides) {
  frmTVRMsgBox& box = component->msgBox();
  struct Row {
    test::ScriptedDesktop::ModalAction action;
    int result;
    bool hides;  // the action itself ends the modal showing
  };
  const std::vector<Row> rows = {
      {test::ScriptedDesktop::clickButton("cmdBut", 0), 6, true},
      {test::ScriptedDesktop::clickButton("cmdBut", 1), 7, true},
      {test::ScriptedDesktop::clickButton("cmdBut", 2), 8, true},
      {test::ScriptedDesktop::clickButton("cmdBut", 3), 2, true},
      {test::ScriptedDesktop::closeForm(), 2, true},
      {[](controls::Form&) {}, 2, false},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    bool shownBefore = false;
    bool shownAfter = false;
    // The wrapper records visibility around each scripted action. This shows that the form is
    // visible while modal and tells actions that end the showing apart from the no-op row.
    desktop.modalActions = {[&, i](controls::Form& form) {
      shownBefore = form.visible();
      rows[i].action(form);
      shownAfter = form.visible();
    }};
    int result = -1;
    // This overload reports its answer through the result out-parameter; the -1 start value proves
    // it is written.
    box.ShowMe("Replace?", 8 | 48, "Copy", result);
    EXPECT_EQ(result, rows[i].result);
    EXPECT_TRUE(shownBefore);
    EXPECT_EQ(shownAfter, !rows[i].hides);
    EXPECT_FALSE(box.visible());
    EXPECT_FALSE(box.loaded());
  }
}

// The 0x100 and 0x200 bits of the flags choose the first button: 8 | 0x200 starts the tab order at
// button 2 and wraps to {2, 3, 0, 1}. That first button gets the focus and is the only default
// button.
TEST_F(MessagesTest, FourButtonBoxShowsPromptTitleAndDefaultButton) {
  frmTVRMsgBox& box = component->msgBox();
  struct Row {
    int32_t flags;
    std::vector<int> order;
  };
  const std::vector<Row> rows = {
      {8, {0, 1, 2, 3}}, {8 | 0x100, {1, 2, 3, 0}}, {8 | 0x200, {2, 3, 0, 1}}, {8 | 0x300, {3, 0, 1, 2}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    desktop.modalActions = {[&](controls::Form& form) {
      EXPECT_EQ(form.caption(), "Title");
      EXPECT_EQ(box.lblPrompt.caption(), "Prompt");
      EXPECT_EQ(box.flags, row.flags);
      EXPECT_EQ(box.tabOrder, row.order);
      EXPECT_EQ(form.focusedControl(), &box.cmdBut[static_cast<std::size_t>(row.order.front())]);
      for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(box.cmdBut[i].isDefault(), static_cast<int>(i) == row.order.front());
      // Centred on the screen.
      const double screenWidth = (desktop.screenRect.right - desktop.screenRect.left) * desktop.twipsPerPixelX();
      // Screen size is turned into twips with the desktop's per-axis factor, because form
      // positions are in twips.
      const double screenHeight = (desktop.screenRect.bottom - desktop.screenRect.top) * desktop.twipsPerPixelY();
      EXPECT_DOUBLE_EQ(form.left() + form.width() / 2, screenWidth / 2);
      EXPECT_DOUBLE_EQ(form.top() + form.height() / 2, screenHeight / 2);
    }};
    box.ShowMe("Prompt", row.flags, "Title");
  }
}

// A character key picks the button whose letter it matches, in either case. A letter with no
// button ('x') falls through to the cancel value 2. A key-down of 'T' with no modifier picks
// button 2, but the same kind of key with Ctrl held does not.
TEST_F(MessagesTest, FourButtonBoxKeysChooseTheUnderlinedButtons) {
  frmTVRMsgBox& box = component->msgBox();
  struct Row {
    int character;
    int result;
  };
  const std::vector<Row> rows = {{'y', 6}, {'N', 7}, {'t', 8}, {'c', 2}, {'x', 2}};
  for (const Row& row : rows) {
    desktop.modalActions = {[&](controls::Form&) { box.userKeyPress(row.character); }};
    EXPECT_EQ(box.ShowMe("Replace?", 8, "Copy"), row.result) << static_cast<char>(row.character);
  }
  desktop.modalActions = {[&](controls::Form& form) { form.userKeyDown('T', 0); }};
  EXPECT_EQ(box.ShowMe("Replace?", 8, "Copy"), 8);
  desktop.modalActions = {[&](controls::Form& form) { form.userKeyDown('Y', controls::kCtrlMask); }};
  EXPECT_EQ(box.ShowMe("Replace?", 8, "Copy"), 2);
}

// While the box is shown the screen pointer is Default; the Hourglass is restored afterwards. A
// 300-character prompt with two extra lines makes the form taller than its design height and moves
// the buttons below the prompt label.
TEST_F(MessagesTest, FourButtonBoxRestoresThePointerAndGrowsForLongPrompts) {
  frmTVRMsgBox& box = component->msgBox();
  desktop.setScreenPointer(controls::MousePointer::Hourglass);
  controls::MousePointer during = controls::MousePointer::Hourglass;
  double shortHeight = 0;
  double longHeight = 0;
  double longButtonTop = 0;
  desktop.modalActions = {[&](controls::Form& form) {
    during = desktop.screenPointer();
    shortHeight = form.height();
  }};
  box.ShowMe("Short", 8, "T");
  EXPECT_EQ(during, controls::MousePointer::Default);
  // The pointer set before the call is restored after it.
  EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Hourglass);

  desktop.modalActions = {[&](controls::Form& form) {
    longHeight = form.height();
    longButtonTop = box.cmdBut[0].top();
    EXPECT_GE(box.cmdBut[0].top(), box.lblPrompt.top() + box.lblPrompt.height());
  }};
  box.ShowMe(std::string(300, 'x') + "\nline two\nline three", 8, "T");
  EXPECT_DOUBLE_EQ(shortHeight, frmTVRMsgBox::kDesignHeight);
  EXPECT_GT(longHeight, shortHeight);
  EXPECT_GT(longButtonTop, frmTVRMsgBox::kButtonTop);
}

// Message 39173 replaces the caption of button 2. Its "&a" accelerator makes the 'a' key choose
// that button, so the answer is 8.
TEST_F(MessagesTest, FourButtonBoxCaptionsAreLocalised) {
  component->services.profile.messages().add("39173", "Ja für &alle");
  desktop.modalActions = {[&](controls::Form&) { component->msgBox().userKeyPress('a'); }};
  EXPECT_EQ(component->msgBox().ShowMe("?", 8, "T"), 8);
  EXPECT_EQ(component->msgBox().cmdBut[2].caption(), "Ja für &alle");
}

struct LibraryErrorCase {
  int number;
  const char* text;
  int32_t flags;
};

// The library name is put into each known error text, and error 1 appends localised message 60172.
// Numbers outside the listed set (0, 100, 9999) give "Unknown Error" with flags 16 | 0x1000
// instead of 48 | 0x1000. The title wraps the question title in parentheses, which is empty until
// set.
TEST_F(MessagesTest, LibraryErrorsInsertTheNameAndChooseTheIcon) {
  component->services.profile.messages().add("60172", " in keinem Element");
  const std::vector<LibraryErrorCase> rows = {
      {1, "Symbol/Package: RES in keinem Element", 48 | 0x1000},
      {2, "Can't quit at this time", 48 | 0x1000},
      {6, "Can't find Symbol/Package: RES", 48 | 0x1000},
      {18, "Can't delete Element: RES from disk library", 48 | 0x1000},
      {17, "Element with name: RES", 48 | 0x1000},
      {122, "Model Template File Invalid.\nRES", 48 | 0x1000},
      {200, "Library File: RES not found", 48 | 0x1000},
      {300, "Library Browser Options Error RES", 48 | 0x1000},
      {100, "Unknown Error", 16 | 0x1000},
      {0, "Unknown Error", 16 | 0x1000},
      {9999, "Unknown Error", 16 | 0x1000},
  };
  // The recorded boxes are cleared on every row so that index 0 is always this error's box.
  for (const LibraryErrorCase& row : rows) {
    desktop.messageBoxes.clear();
    ShowLibraryError(component->services, component->presentation, row.number, "RES");
    ASSERT_EQ(desktop.messageBoxes.size(), 1u) << row.number;
    EXPECT_EQ(desktop.messageBoxes[0].prompt, row.text) << row.number;
    EXPECT_EQ(desktop.messageBoxes[0].flags, row.flags) << row.number;
    EXPECT_EQ(desktop.messageBoxes[0].title, "TavroCAD - Library Explorer ()") << row.number;
  }
  component->presentation.questionTitle = "Delete";
  EXPECT_EQ(libraryErrorTitle(component->services, component->presentation), "TavroCAD - Library Explorer (Delete)");
}

// The prompt names the file. The error text becomes the title, and when the error text is empty
// the title is "TavroCAD".
TEST_F(MessagesTest, WriteErrorNamesTheFile) {
  ShowWriteError(component->services, component->presentation, "/l/A.PART", "Permission denied");
  ShowWriteError(component->services, component->presentation, "/l/B.PART", "");
  ASSERT_EQ(desktop.messageBoxes.size(), 2u);
  EXPECT_EQ(desktop.messageBoxes[0].prompt, "Can't create/write to file: /l/A.PART");
  EXPECT_EQ(desktop.messageBoxes[0].title, "Permission denied");
  EXPECT_EQ(desktop.messageBoxes[0].flags, 48);
  EXPECT_EQ(desktop.messageBoxes[1].title, "TavroCAD");
}

// The rows imply: only m gives (m-1)*13301+1; adding s gives +2+(s-1)*133; adding t gives
// +3+(s-1)*133+(t-1)*12; all four give +4+...+(u-1). Example: {1,2,3,0} gives 3+133+24 = 160. A
// zero m, or a level set under an empty one, gives 0.
TEST(HelpTopics, TopicNumbersFromMenuAndToolPositions) {
  struct Row {
    int32_t m, s, t, u, topic;
  };
  const std::vector<Row> rows = {
      {1, 2, 3, 0, 160}, {2, 0, 0, 0, 13302}, {1, 0, 0, 0, 1},
      {0, 0, 0, 0, 0},   {1, 1, 1, 1, 4},     {2, 3, 4, 5, 13301 + 4 + 266 + 36 + 4},
      {1, 2, 0, 0, 135}, {0, 2, 3, 0, 0},     {1, 0, 3, 0, 0},
      {1, 2, 0, 4, 0},   {0, 5, 0, 0, 0},     {11, 100, 11, 11, 10 * 13301 + 4 + 99 * 133 + 120 + 10},
  };
  for (const Row& r : rows) EXPECT_EQ(helpTopicNumber(r.m, r.s, r.t, r.u), r.topic) << r.m << r.s << r.t << r.u;
}

// The topic is always stored. It is shown only when the last argument is true or the kernel help
// mode is nonzero. Out-of-range numbers show a limit message and leave the stored topic alone.
TEST_F(MessagesTest, HelpContextShowsTopicsInHelpModeAndReportsLimits) {
  std::vector<int32_t> shown;
  // The real help display is replaced so the test can capture which topics are shown and from
  // which file.
  real.setHelpDisplay([&](int32_t, const std::string& file, int32_t topic) {
    EXPECT_EQ(file, "/opt/KOVexplr.HLP");
    shown.push_back(topic);
  });
  component->presentation.helpFilePath = "/opt/KOVexplr.HLP";

  HelpContext(component->services, component->presentation, 1, 2, 3, 0, false);
  EXPECT_EQ(component->presentation.helpTopic, 160);
  EXPECT_TRUE(shown.empty());
  // The last argument true shows the topic even though the help mode is still 0.
  HelpContext(component->services, component->presentation, 2, 0, 0, 0, true);
  EXPECT_EQ(shown, std::vector<int32_t>{13302});
  real.setHelpMode(1);
  HelpContext(component->services, component->presentation, 1, 2, 0, 0, false);
  EXPECT_EQ(shown, (std::vector<int32_t>{13302, 135}));
  // By now two help calls are recorded, and the second one carries the window position command.
  ASSERT_EQ(desktop.helpCalls.size(), 2u);
  EXPECT_EQ(desktop.helpCalls[1].command, "PositionWindow(600, 150, 400, 800, 1, \"main\")");

  // Menu 12 and submenu 101 exceed the limits 11 and 100, so a message box appears and the stored
  // topic stays 135.
  HelpContext(component->services, component->presentation, 12, 101, 3, 0, true);
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  EXPECT_EQ(desktop.messageBoxes[0].prompt, "Menu No: exceeds 11 SubMenu No. exceeds 100");
  EXPECT_EQ(component->presentation.helpTopic, 135);
  HelpContext(component->services, component->presentation, 1, 1, 12, 12, true);
  EXPECT_EQ(desktop.messageBoxes[1].prompt, "Tool No: exceeds 11 SubTool No: exceeds 11");
  // The rejected calls showed nothing.
  EXPECT_EQ(shown.size(), 2u);

  // ContextHelp shows the topic stored by the last accepted call again.
  ContextHelp(component->services, component->presentation);
  EXPECT_EQ(shown.back(), 135);
  // Quitting help sends a call with an empty command that still names the help file.
  quitHelp(component->services, component->presentation);
  EXPECT_EQ(desktop.helpCalls.back().command, "");
  EXPECT_EQ(desktop.helpCalls.back().helpFile, "/opt/KOVexplr.HLP");
}

TEST_F(MessagesTest, HelpModeComesFromTheKernelSystemTable) {
  EXPECT_EQ(helpMode(component->services), 0);
  real.setHelpMode(7);
  EXPECT_EQ(helpMode(component->services), 7);
  // When the system table call fails, helpMode falls back to 0 rather than keeping the last value
  // read.
  kernel.failOn("E_SysTable");
  EXPECT_EQ(helpMode(component->services), 0);
}

}  // namespace
}  // namespace kov::host

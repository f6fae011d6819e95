/*
 * Sets up windows for the system's language. ChooseDialogFont picks a face, size and character set
 * from the locale and stores them in the context. LocaliseForm then applies that face, character
 * set and boldness to a form and its controls, and replaces each tagged caption through the
 * message lookup. ChooseDialogFont has to run first, or forms get the default empty face.
 */
#include "host/core/Localise.h"

#include <array>
#include <string_view>

#include "controls/Form.h"
#include "host/core/Conversions.h"

namespace kov {

namespace {

constexpr uint32_t kLangChinese = 4;
constexpr uint32_t kLangJapanese = 17;
constexpr uint32_t kLangKorean = 18;
constexpr std::size_t kFaceNameLimit = 80;

// Where neither the preferred faces nor the icon-title font can be had.
constexpr std::string_view kStockGuiFace = "Sans Serif";

// Tries the preferred faces in order, then the icon-title font, then the stock face.
std::string defaultFace(const Desktop& desktop) {
  constexpr std::array<std::string_view, 3> preferred = {"MS Sans Serif", "Arial", "System"};
  for (std::string_view face : preferred) {
    if (desktop.fontInstalled(std::string(face))) return std::string(face);
  }
  std::string iconTitle = desktop.iconTitleFontFace();
  return iconTitle.empty() ? std::string(kStockGuiFace) : iconTitle;
}

// Only the face, character set and boldness change; the control keeps its own size.
void applyFont(const DialogFont& dialogFont, ui::Control& control) {
  ui::ControlFont font = control.font();
  font.name = dialogFont.name;
  font.charset = dialogFont.charset;
  font.bold = dialogFont.bold;
  control.setFont(std::move(font));
}

void localiseCaption(const ExplorerContext& ctx, ui::Control& control) {
  // Untagged controls and controls without a caption keep their text; the current caption is the
  // default for the lookup.
  if (control.tag().empty() || !control.hasCaption()) return;
  control.setCaption(ctx.message(control.caption(), control.tag()));
}

}  // namespace

void ChooseDialogFont(ExplorerContext& ctx) {
  const uint32_t locale = ctx.desktop.systemLocale();
  // The low 10 bits are the primary language and the rest is the sublanguage. For example, 0x0411
  // gives primary 17 (Japanese) and sub 1.
  const uint32_t primary = locale & 0x3FF;
  const uint32_t sub = locale >> 10;
  DialogFont& font = ctx.dialogFont;
  switch (primary) {
    case kLangChinese:
      // A Chinese sublanguage other than 1 or 2 leaves the font exactly as it was.
      if (sub == 1) {
        font.name = "新細明體";
        font.size = 9;
        font.charset = 136;
      } else if (sub == 2) {
        font.name = "宋体";
        font.size = 9;
        font.charset = 134;
      }
      break;
    case kLangJapanese:
      font.name = "ＭＳ Ｐゴシック";
      font.size = 9;
      font.charset = 128;
      break;
    case kLangKorean:
      // Every Korean sublanguage gets size 9 and its character set, but only sublanguages 1 and 2
      // change the face.
      if (sub == 1 || sub == 2) font.name = "굴림";
      font.size = 9;
      font.charset = 129;
      break;
    default:
      font.name = defaultFace(ctx.desktop);
      font.size = 8;
      font.charset = ctx.desktop.defaultCharset();
      break;
  }
  // The limit applies to every branch, including a face kept unchanged from before.
  font.name = TruncateCharacters(font.name, kFaceNameLimit);
}

void LocaliseForm(const ExplorerContext& ctx, ui::Form& form) {
  // The form itself is handled first, then each control in the order the form lists them.
  localiseCaption(ctx, form);
  // The models carry no back colour: the light-grey rule has nothing to change.
  applyFont(ctx.dialogFont, form);
  for (ui::Control* control : form.controls()) {
    applyFont(ctx.dialogFont, *control);
    localiseCaption(ctx, *control);
  }
}

}  // namespace kov

/*
 * Picks the dialog font from the desktop's system locale, then applies it, together with
 * message-table captions, to a form and all its controls. ChooseDialogFont must run before
 * LocaliseForm, which reads presentation.dialogFont.
 */
#include "host/Localise.h"

#include <array>
#include <string_view>

#include "controls/Form.h"
#include "host/Conversions.h"

namespace kov::host {

namespace {

constexpr uint32_t kLangChinese = 4;
constexpr uint32_t kLangJapanese = 17;
constexpr uint32_t kLangKorean = 18;
constexpr std::size_t kFaceNameLimit = 80;

// Where neither the preferred faces nor the icon-title font can be had.
constexpr std::string_view kStockGuiFace = "Sans Serif";

std::string defaultFace(const Desktop& desktop) {
  constexpr std::array<std::string_view, 3> preferred = {"MS Sans Serif", "Arial", "System"};
  for (std::string_view face : preferred) {
    // The first preferred face that is installed wins; otherwise the icon-title face is used, and
    // the stock face when that is empty.
    if (desktop.fontInstalled(std::string(face))) return std::string(face);
  }
  std::string iconTitle = desktop.iconTitleFontFace();
  return iconTitle.empty() ? std::string(kStockGuiFace) : iconTitle;
}

void applyFont(const DialogFont& dialogFont, controls::Control& control) {
  controls::ControlFont font = control.font();
  font.name = dialogFont.name;
  font.charset = dialogFont.charset;
  font.bold = dialogFont.bold;
  control.setFont(std::move(font));
}

void localiseCaption(const Services& services, controls::Control& control) {
  // A control without a tag or without a caption keeps its text; the tag is the message identifier
  // and the current caption is the default text.
  if (control.tag().empty() || !control.hasCaption()) return;
  control.setCaption(services.message(control.caption(), control.tag()));
}

}  // namespace

void ChooseDialogFont(const Services& services, Presentation& presentation) {
  const uint32_t locale = services.desktop.systemLocale();
  // The low 10 bits are the primary language and the bits above are the sublanguage; e.g. 0x0411
  // gives primary 17 and sub 1.
  const uint32_t primary = locale & 0x3FF;
  const uint32_t sub = locale >> 10;
  DialogFont& font = presentation.dialogFont;
  switch (primary) {
    case kLangChinese:
      // A Chinese sublanguage other than 1 or 2 leaves the font as it was.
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
      // For Korean, size and charset are set for every sublanguage, but the face only for
      // sublanguages 1 and 2.
      if (sub == 1 || sub == 2) font.name = "굴림";
      font.size = 9;
      font.charset = 129;
      break;
    default:
      font.name = defaultFace(services.desktop);
      font.size = 8;
      font.charset = services.desktop.defaultCharset();
      break;
  }
  font.name = truncateCharacters(font.name, kFaceNameLimit);
}

void LocaliseForm(const Services& services, const Presentation& presentation, controls::Form& form) {
  localiseCaption(services, form);
  // The models carry no back colour: the light-grey rule has nothing to change.
  applyFont(presentation.dialogFont, form);
  for (controls::Control* control : form.controls()) {
    applyFont(presentation.dialogFont, *control);
    localiseCaption(services, *control);
  }
}

}  // namespace kov::host

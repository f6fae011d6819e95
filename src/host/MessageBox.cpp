/*
 * Shows message boxes through the desktop, or through the presentation's own callback for
 * four-button boxes. It also builds the texts and titles of numbered library errors and file-write
 * errors from the message table. ShowLibraryError and ShowWriteError both end in MessageBoxEx.
 */
#include "host/MessageBox.h"

namespace kov::host {

int MessageBoxEx(Services& services, const Presentation& presentation, const std::string& prompt, int32_t flags,
                 const std::optional<std::string>& title) {
  // An absent title falls back to the kernel's PRODUCT_NAME string, but a present empty title is
  // shown as empty.
  const std::string shownTitle = title ? *title : services.kernelString("PRODUCT_NAME");
  // Every bit of kMbFourButtons must be set, not just one of them.
  if ((flags & kMbFourButtons) == kMbFourButtons) {
    // Without the box nobody can answer: as if it was closed.
    return presentation.fourButtonBox ? presentation.fourButtonBox(prompt, flags, shownTitle) : kIdCancel;
  }
  return services.desktop.messageBox(prompt, flags, shownTitle);
}

LibraryErrorText libraryErrorMessage(const Services& services, int number, const std::string& name) {
  // Each piece is looked up by its own identifier, with the English text as the default, and the
  // name is placed between the pieces.
  auto m = [&](std::string_view text, std::string_view id) { return services.message(text, id); };
  std::string text;
  switch (number) {
    case 1: text = m("Symbol/Package: ", "991282") + name + m(" is not used in any Element", "60172"); break;
    case 2: text = m("Can't quit at this time", "99362"); break;
    case 5: text = m("Can't load Symbol/Package: ", "99357") + name; break;
    case 6: text = m("Can't find Symbol/Package: ", "99350") + name; break;
    case 7: text = m("Symbol/Package with name: ", "991280") + name + m(" already loaded", "99197"); break;
    case 8: text = m("Can't Read Browser Profile", "99394"); break;
    case 10: text = m("Can't save Symbol/Package: ", "99380") + name; break;
    case 13: text = m("Can't find Element: ", "6016") + name; break;
    case 14: text = m("Can't read Element: ", "6074") + name; break;
    case 15: text = m("Can't load Element: ", "6018") + name; break;
    case 17: text = m("Element with name: ", "60173") + name; break;
    case 18: text = m("Can't delete Element: ", "60174") + name + m(" from disk library", "99708"); break;
    case 19: text = m("Can't rename Symbol/Package: ", "99360") + name; break;
    case 20: text = m("Can't save Element: ", "60175") + name; break;
    case 21: text = m("Can't delete Symbol/Package: ", "99342") + name + m(" from disk library", "99708"); break;
    case 70: text = m("No Element File selected", "60176"); break;
    case 76: text = m("Can't create temporary Padstack", "99328"); break;
    case 77: text = m("Can't find Symbol in the search sequence: ", "5094") + name; break;
    case 78: text = m("Can't find Package in the search sequence: ", "5095") + name; break;
    case 79: text = m("Can't find Padstack in the search sequence: ", "5096") + name; break;
    case 80: text = m("Can't open library: ", "99361") + name; break;
    case 120: text = m("Element Template File Invalid.", "99648"); break;
    // Case 122 puts the name on a line of its own.
    case 122: text = m("Model Template File Invalid.", "99899") + "\n" + name; break;
    case 200: text = m("Library File: ", "3341") + name + m(" not found", "99962"); break;
    case 300: text = m("Library Browser Options Error ", "5060") + name; break;
    // An unknown number drops the name and uses the stop icon instead of the exclamation icon.
    default: return {m("Unknown Error", "991362"), kMbIconStop};
  }
  return {std::move(text), kMbIconExclamation};
}

std::string libraryErrorTitle(const Services& services, const Presentation& presentation) {
  // E.g. with explorerTitle "Explorer" and questionTitle "Q", the title is the PRODUCT_NAME string
  // followed by " - Explorer (Q)".
  return services.kernelString("PRODUCT_NAME") + " - " + presentation.explorerTitle + " (" +
         presentation.questionTitle + ")";
}

void ShowLibraryError(Services& services, const Presentation& presentation, int number, const std::string& name) {
  const LibraryErrorText error = libraryErrorMessage(services, number, name);
  // Library errors are always system modal and carry their own title.
  MessageBoxEx(services, presentation, error.text, error.icon | kMbSystemModal,
               libraryErrorTitle(services, presentation));
}

void ShowWriteError(Services& services, const Presentation& presentation, const std::string& path,
                    const std::string& errorText) {
  std::optional<std::string> title;
  // An empty error text gives no title, so the product name is shown; otherwise the error text
  // becomes the title.
  if (!errorText.empty()) title = errorText;
  MessageBoxEx(services, presentation, services.message("Can't create/write to file: ", "99335") + path,
               kMbIconExclamation, title);
}

}  // namespace kov::host

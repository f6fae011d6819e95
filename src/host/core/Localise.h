#pragma once
// Localised windows: the locale's dialog font and the captions looked up by
// the message identifiers in the tags.
#include "host/core/ExplorerContext.h"

namespace kov {

namespace ui {
class Form;
}

// Sets the dialog font from the desktop's system locale.
void ChooseDialogFont(ExplorerContext& ctx);

// Caption of the form and of every control with a tag through the message
// lookup; font face, character set and boldness of the form and every
// control from the dialog font (sizes stay).
void LocaliseForm(const ExplorerContext& ctx, ui::Form& form);

}  // namespace kov

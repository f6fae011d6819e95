#pragma once
// Localised windows: the locale's dialog font and the captions looked up by
// the message identifiers in the tags.
#include "host/Presentation.h"
#include "host/Services.h"

namespace kov::controls {
class Form;
}

namespace kov::host {

// Sets the dialog font from the desktop's system locale.
void ChooseDialogFont(const Services& services, Presentation& presentation);

// Caption of the form and of every control with a tag through the message
// lookup; font face, character set and boldness of the form and every
// control from the dialog font (sizes stay).
void LocaliseForm(const Services& services, const Presentation& presentation, controls::Form& form);

}  // namespace kov::host

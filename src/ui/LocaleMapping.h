#pragma once
// The process locale as the suite's language identifiers: primary language in
// the low 10 bits, sublanguage above (1033 = English, United States), and the
// character set number that goes with it.
#include <QLocale>
#include <cstdint>

namespace kov::ui {

// The C locale reads as English, United States.
uint32_t languageIdentifier(const QLocale& locale);
// 0 (western) for languages without a character set of their own.
int localeCharset(const QLocale& locale);

}  // namespace kov::ui

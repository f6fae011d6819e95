/*
 * Turns a QLocale into the suite's language identifier and a character set number.
 * languageIdentifier looks the language up in kPrimary and adds a sublanguage chosen from the
 * territory and, for Chinese, the script. localeCharset picks its number by language and reuses
 * the Chinese sublanguage split. Both functions read nothing but the locale passed in.
 */
#include "ui/LocaleMapping.h"

namespace kov::ui {

namespace {

// Primary must fit in 10 bits; a larger value would spill into the sublanguage bits.
constexpr uint32_t make(uint32_t primary, uint32_t sub) { return primary | (sub << 10); }

// One row mapping Qt's language enum to a primary number; the table is searched linearly and the
// first match wins.
struct PrimaryEntry {
  QLocale::Language language;
  uint32_t primary;
};

// Primary language numbers of the suite's language identifiers.
constexpr PrimaryEntry kPrimary[] = {
    {QLocale::Arabic, 1},      {QLocale::Bulgarian, 2},   {QLocale::Catalan, 3},     {QLocale::Chinese, 4},
    {QLocale::Czech, 5},       {QLocale::Danish, 6},      {QLocale::German, 7},      {QLocale::Greek, 8},
    {QLocale::English, 9},     {QLocale::Spanish, 10},    {QLocale::Finnish, 11},    {QLocale::French, 12},
    {QLocale::Hebrew, 13},     {QLocale::Hungarian, 14},  {QLocale::Icelandic, 15},  {QLocale::Italian, 16},
    {QLocale::Japanese, 17},   {QLocale::Korean, 18},     {QLocale::Dutch, 19},      {QLocale::NorwegianBokmal, 20},
    {QLocale::Polish, 21},     {QLocale::Portuguese, 22}, {QLocale::Romanian, 24},   {QLocale::Russian, 25},
    {QLocale::Croatian, 26},   {QLocale::Slovak, 27},     {QLocale::Albanian, 28},   {QLocale::Swedish, 29},
    {QLocale::Thai, 30},       {QLocale::Turkish, 31},    {QLocale::Indonesian, 33}, {QLocale::Ukrainian, 34},
    {QLocale::Belarusian, 35}, {QLocale::Slovenian, 36},  {QLocale::Estonian, 37},   {QLocale::Latvian, 38},
    {QLocale::Lithuanian, 39}, {QLocale::Vietnamese, 42},
};

// A traditional script, or the territory Taiwan, Hong Kong or Macao, gives 3 for Hong Kong, 5 for
// Macao and 1 otherwise. Any other locale gives 4 for Singapore and 2 elsewhere, so a
// traditional-script locale in Singapore still yields 1.
uint32_t chineseSublanguage(const QLocale& locale) {
  const QLocale::Territory territory = locale.territory();
  if (locale.script() == QLocale::TraditionalChineseScript || territory == QLocale::Taiwan ||
      territory == QLocale::HongKong || territory == QLocale::Macao) {
    if (territory == QLocale::HongKong) return 3;
    if (territory == QLocale::Macao) return 5;
    return 1;
  }
  return territory == QLocale::Singapore ? 4 : 2;
}

// Languages without a case here always get sublanguage 1, whatever the territory. Portuguese
// reverses the pattern: Brazil gives 1 and every other territory 2.
uint32_t sublanguage(const QLocale& locale) {
  const QLocale::Territory t = locale.territory();
  switch (locale.language()) {
    case QLocale::Chinese: return chineseSublanguage(locale);
    case QLocale::English:
      switch (t) {
        case QLocale::UnitedKingdom: return 2;
        case QLocale::Australia: return 3;
        case QLocale::Canada: return 4;
        case QLocale::NewZealand: return 5;
        case QLocale::Ireland: return 6;
        default: return 1;
      }
    case QLocale::German:
      switch (t) {
        case QLocale::Switzerland: return 2;
        case QLocale::Austria: return 3;
        default: return 1;
      }
    case QLocale::French:
      switch (t) {
        case QLocale::Belgium: return 2;
        case QLocale::Canada: return 3;
        case QLocale::Switzerland: return 4;
        default: return 1;
      }
    case QLocale::Spanish: return t == QLocale::Mexico ? 2 : 1;
    case QLocale::Portuguese: return t == QLocale::Brazil ? 1 : 2;
    default: return 1;
  }
}

}  // namespace

uint32_t languageIdentifier(const QLocale& locale) {
  // AnyLanguage is treated the same as the C locale.
  if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return make(9, 1);
  for (const PrimaryEntry& entry : kPrimary) {
    // For example, German in Austria gives make(7, 3) = 7 | 3072 = 3079.
    if (entry.language == locale.language()) return make(entry.primary, sublanguage(locale));
  }
  // A language the table does not know: neutral primary 0 with the default sublanguage.
  return make(0, 1);
}

int localeCharset(const QLocale& locale) {
  switch (locale.language()) {
    // Chinese sublanguages 2 and 4 share one number, and 1, 3 and 5 share the other.
    case QLocale::Chinese: return chineseSublanguage(locale) == 2 || chineseSublanguage(locale) == 4 ? 134 : 136;
    case QLocale::Japanese: return 128;
    case QLocale::Korean: return 129;
    case QLocale::Greek: return 161;
    case QLocale::Turkish: return 162;
    case QLocale::Hebrew: return 177;
    case QLocale::Arabic: return 178;
    // Languages under one run of case labels share one number; anything unlisted, German and
    // English included, falls to 0.
    case QLocale::Estonian:
    case QLocale::Latvian:
    case QLocale::Lithuanian: return 186;
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Bulgarian:
    case QLocale::Belarusian: return 204;
    case QLocale::Thai: return 222;
    case QLocale::Czech:
    case QLocale::Polish:
    case QLocale::Hungarian:
    case QLocale::Slovak:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
    case QLocale::Albanian: return 238;
    default: return 0;
  }
}

}  // namespace kov::ui

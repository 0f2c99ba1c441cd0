#pragma once

#include <QStringList>

// The game speaks Japanese, its own language, or English. Its Japanese texts are the source texts,
// so Japanese needs no translation of our own; English comes from the translation built into the
// program. Qt's own texts (the buttons of its message boxes) follow in the same language.
enum class InterfaceLanguage { Japanese, English };

// The first of the user's interface languages, in their order of preference, that the game
// speaks decides; C and POSIX, the locales of no language, keep the game's own Japanese, and so
// does a list that names neither language.
InterfaceLanguage chooseLanguage(const QStringList& uiLanguages);

// Loads the translations for the language the system's locale prefers. Needs the application
// object; call it before any window is built.
InterfaceLanguage installTranslations();

// Puts the given language in place of whichever was installed before.
void installTranslations(InterfaceLanguage language);

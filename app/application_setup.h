#pragma once
// The program's type and Qt's own texts in Chinese: main() and the window
// tests set up the application alike.
class QApplication;

namespace taotu::app {

// The window's CJK font at 12 pixels, the one the layout is drawn for.
void UseProgramFont(QApplication& application);

// Qt's own texts (the folder dialog, the message boxes' buttons, the edit
// boxes' context menus) in Chinese, from Qt's installed translations
// (Debian's qt6-translations-l10n). False when they are not installed: Qt
// then speaks English.
bool LoadQtTranslations(QApplication& application);

}  // namespace taotu::app

// Qt's own dialogs in the window's language.
#pragma once

class QCoreApplication;
class QString;

namespace platform {

// The Debian package that holds Qt's Japanese translation.
inline constexpr const char* kQtJapanesePackage = "qt6-translations-l10n";

// Makes Qt's own dialogs (the file dialogs and the question before replacing a file, the
// standard buttons of message boxes) speak the window's language, Japanese, whatever the
// user's locale: installs Qt's Japanese translation ("qtbase_ja") from Qt's translations
// folder, or from folder, on the application, and makes Japanese Qt's default locale (the
// kinds of files the file dialogs list). Where the translation cannot be loaded, nothing changes:
// those dialogs stay in English and one line on stderr says so and names the package; true
// when it was installed. The process's C locale (LC_NUMERIC) is left as it is.
bool InstallJapaneseQtDialogs(QCoreApplication& application);
bool InstallJapaneseQtDialogs(QCoreApplication& application, const QString& folder);

}  // namespace platform

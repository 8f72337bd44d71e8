#include "QtDialogLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <cstdio>

namespace platform {

bool InstallJapaneseQtDialogs(QCoreApplication& application) {
    return InstallJapaneseQtDialogs(application, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool InstallJapaneseQtDialogs(QCoreApplication& application, const QString& folder) {
    // Japanese whatever LANG says: the rest of the window speaks nothing else, and a
    // dialog in the user's locale would be a third language beside it.
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator)) {
        // The kinds of files the file dialogs list, beside their words (their sizes and
        // dates follow the system's locale). Qt's default locale only: the process's,
        // LC_NUMERIC above all, stays as it is.
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        return true;
    }
    delete translator;
    std::fprintf(stderr,
                 "qortex: the Japanese translation of Qt's dialogs (qtbase_ja.qm) was not found in "
                 "%s; they stay in English. Install the package %s.\n",
                 folder.toUtf8().constData(), kQtJapanesePackage);
    return false;
}

}  // namespace platform

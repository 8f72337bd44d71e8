#include <QApplication>
#include <clocale>
#include <string>
#include <vector>

#include "QtDialogLanguage.h"
#include "QtRoles.h"
#include "ktGlWidget.h"
#include "ktModeler.h"

int main(int argc, char** argv) {
    // The GL format must be the default before the first widget exists.
    ktSetDefaultSurfaceFormat();
    QApplication application(argc, argv);
    // Number text everywhere is read and written in the "C" form, whatever Qt chose.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName(QString::fromUtf8(kSettingsOrganization));
    QApplication::setApplicationName(QString::fromUtf8(kSettingsApplication));
    // Qt's own dialogs in the window's language; without the translation they speak English.
    platform::InstallJapaneseQtDialogs(application);

    std::vector<std::string> arguments;
    const QStringList list = QApplication::arguments();
    for (qsizetype i = 1; i < list.size(); ++i) arguments.push_back(platform::FromQt(list[i]));

    ktModeler modeler;
    const int started = modeler.Start(platform::FromQt(QApplication::applicationFilePath()), arguments);
    if (started != 0) {
        modeler.Stop();
        return started;
    }
    const int code = QApplication::exec();
    modeler.Stop();
    return code;
}

// The window tests' main: a real QApplication on the X display (Xvfb in the test run),
// started the way the program starts, Qt's own dialogs in Japanese included.
#include <QApplication>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "CQortexApp.h"
#include "QtDialogLanguage.h"
#include "ktGlWidget.h"

namespace {

// Mesa unloads its GL driver at exit, and the leak checker then finds the driver's own
// leaks with no module to name, so no suppression could match them: keep it loaded.
void KeepGlDriverLoaded() {
    void* glx = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    if (glx == nullptr) return;
    link_map* map = nullptr;
    if (dlinfo(glx, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return;
    std::string dir = map->l_name;
    dir.erase(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
    dlopen((dir + "/dri/swrast_dri.so").c_str(), RTLD_NOW | RTLD_NODELETE);
}

}  // namespace

int main(int argc, char** argv) {
    KeepGlDriverLoaded();
    // Each session's scratch folder is also the cache home: no shader cache there.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    ktSetDefaultSurfaceFormat();
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName(QString::fromUtf8(kSettingsOrganization));
    QApplication::setApplicationName(QString::fromUtf8(kSettingsApplication));
    platform::InstallJapaneseQtDialogs(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "ModelerSession.h"

#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "ktGlWidget.h"
#include "znWorld.h"

namespace session {

ModelerSession::ModelerSession(bool qtMessageBoxes) {
    modeler_ = std::make_unique<ktModeler>(
        ktModelerRoles{qtMessageBoxes ? nullptr : &messages, &dialogs, &recentStore, &tablet});
}

ModelerSession::~ModelerSession() {
    modeler_.reset();
    // A start-up that failed half way leaves a world the termination never saw.
    while (zn_World != nullptr) {
        zn_World->Shutdown();
        znWorld::Release();
    }
}

int ModelerSession::Start(const std::vector<std::string>& arguments) {
    const int result = modeler_->Start(home_.File("qortex"), arguments);
    if (result != 0) return result;
    if (!QTest::qWaitForWindowExposed(&Frame())) return -1;
    // Key events go to the active window only.
    Frame().activateWindow();
    if (!QTest::qWaitForWindowActive(&Frame())) return -1;
    return 0;
}

bool ModelerSession::Open(const std::string& path) { return Doc().OpenDocumentFile(path); }

QImage ModelerSession::GrabFrame() {
    QApplication::processEvents();
    return Frame().View()->grabFramebuffer();
}

bool IsBackground(QRgb pixel, const QColor& background) {
    const int tolerance = 4;
    return std::abs(qRed(pixel) - background.red()) <= tolerance &&
           std::abs(qGreen(pixel) - background.green()) <= tolerance &&
           std::abs(qBlue(pixel) - background.blue()) <= tolerance;
}

PixelCensus Classify(const QImage& image, const QColor& background, const QRect& area) {
    const QRect rect = area.isEmpty() ? image.rect() : area.intersected(image.rect());
    PixelCensus census;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (IsBackground(image.pixel(x, y), background))
                ++census.background;
            else
                ++census.model;
        }
    }
    return census;
}

}  // namespace session

// The real modeler window in a test: fake (or the program's own) message boxes, fake
// dialogs, recent-file store and tablet, a scratch folder of its own, and helpers to open
// files, grab the GL view's frame and sort its pixels into background and model. A
// QApplication must exist.
#pragma once

#include <QColor>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "FakeRoles.h"
#include "ScratchHome.h"
#include "ktModeler.h"

namespace session {

struct PixelCensus {
    int background = 0;
    int model = 0;
};

class ModelerSession {
  public:
    // With qtMessageBoxes the program's own message boxes come up, for a test to answer
    // as a user would; otherwise messages records them.
    explicit ModelerSession(bool qtMessageBoxes = false);
    ~ModelerSession();
    ModelerSession(const ModelerSession&) = delete;
    ModelerSession& operator=(const ModelerSession&) = delete;

    // Starts as the program does, with the arguments as its command line, and waits until
    // the window is on the screen; the program's start-up result.
    int Start(const std::vector<std::string>& arguments = {});
    bool Open(const std::string& path);
    // The GL view's frame as it is drawn now.
    QImage GrabFrame();

    ktModeler& Modeler() { return *modeler_; }
    CQortexFrm& Frame() { return modeler_->Frame(); }
    CQortexDoc& Doc() { return modeler_->Doc(); }
    std::string File(const std::string& name) const { return home_.File(name); }

    fakeroles::Messages messages;
    fakeroles::Dialogs dialogs;
    fakeroles::RecentStore recentStore;
    fakeroles::Tablet tablet;

  private:
    scratchhome::ScratchHome home_;
    std::unique_ptr<ktModeler> modeler_;
};

// A pixel within a few levels of the colour on every channel is background.
bool IsBackground(QRgb pixel, const QColor& background);
// The pixels of the area (the whole image when empty) sorted by IsBackground.
PixelCensus Classify(const QImage& image, const QColor& background, const QRect& area = QRect());

}  // namespace session

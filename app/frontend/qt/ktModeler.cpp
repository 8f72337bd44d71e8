#include "ktModeler.h"

ktModeler::ktModeler(ktModelerRoles roles)
    : qtStore_(kSettingsOrganization, kSettingsApplication),
      messages_(roles.messages != nullptr ? *roles.messages : qtMessages_),
      dialogs_(roles.dialogs != nullptr ? *roles.dialogs : qtDialogs_),
      tablet_(roles.tablet != nullptr ? *roles.tablet : qtTablet_),
      recent_(roles.recentStore != nullptr ? *roles.recentStore : qtStore_, kRecentFileCount),
      app_(messages_),
      doc_(ktDocumentRoles{messages_, wait_, dialogs_, recent_}) {
    frame_ = std::make_unique<CQortexFrm>(app_, doc_, dialogs_, recent_, keys_, messages_, wait_);
    qtMessages_.SetOwner(frame_.get());
    qtDialogs_.SetOwner(frame_.get());
    keyFilter_ = std::make_unique<platform::QtKeyStateFilter>(keys_, [this] { frame_->UpdateKeyPane(); });
}

ktModeler::~ktModeler() {
    Stop();
    keyFilter_.reset();
    frame_.reset();
}

int ktModeler::Start(const std::string& executablePath, const std::vector<std::string>& arguments) {
    if (!app_.StartSystem(executablePath)) return 1;
    // No tablet is no error: the pen tools just receive no samples.
    app_.ProbeTablet(tablet_);
    if (!app_.ProcessCommandLine(doc_, arguments)) return 1;
    frame_->show();
    return 0;
}

void ktModeler::Stop() {
    if (stopped_) return;
    stopped_ = true;
    app_.ExitInstance();
}

#include "CQortexFrm.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <set>

#include "CAboutDlg.h"
#include "CQortexApp.h"
#include "CQortexDoc.h"
#include "QtRoles.h"
#include "RecentFiles.h"
#include "ktGlWidget.h"
#include "ktToolImages.h"

using platform::ToQt;

namespace {

// Buttons are a little larger than their images, as the bars have always been.
constexpr int kButtonWidth = 39;
constexpr int kButtonHeight = 38;

const std::vector<int> kStandardButtons = {ktCmd::FileNew, ktCmd::FileOpen, ktCmd::FileSave};
const std::vector<int> kOperationButtons = {
    ktCmd::SelectShell, ktCmd::SelectFace,  ktCmd::SelectEdge,   ktCmd::SelectVertex, 0,
    ktCmd::ToolMove,    ktCmd::ToolRotate,  ktCmd::ToolZoom,     ktCmd::ToolLiftFace, 0,
    ktCmd::CameraMove,  ktCmd::CameraRotate, ktCmd::CameraZoom,  ktCmd::CameraFit};

// The buttons that show the mode or camera command in force.
const std::set<int> kCheckedButtons = {
    ktCmd::SelectShell, ktCmd::SelectFace, ktCmd::SelectEdge,   ktCmd::SelectVertex, ktCmd::ToolMove,  ktCmd::ToolRotate,
    ktCmd::ToolZoom,    ktCmd::ToolLiftFace, ktCmd::CameraMove, ktCmd::CameraRotate, ktCmd::CameraZoom};

QString MenuText(const char* label) { return QString::fromUtf8(label); }

}  // namespace

CQortexFrm::CQortexFrm(CQortexApp& app, CQortexDoc& doc, platform::FileDialogs& dialogs,
                       platform::RecentFiles& recent, platform::KeyState& keys,
                       platform::MessageSink& messages, platform::WaitCursor& wait)
    : app_(app), doc_(doc), dialogs_(dialogs), recent_(recent), keys_(keys) {
    view_ = new ktGlWidget(doc_, messages, wait, keys_, this);
    view_->SetHooks({[this](const QString& text) { SetStatusText(text); }, [this] { UpdateCommandUi(); },
                     [this](const QKeySequence& keys) { return accelerators_.count(keys.toString()) != 0; }});
    setCentralWidget(view_);
    doc_.SetTitleChangedHook([this] { UpdateTitle(); });
    doc_.SetRedrawHook([this] { view_->update(); });
    doc_.SetStatusTextHook([this](const std::string& text) { ShowReadNote(ToQt(text)); });
    doc_.SetLongCommandHook([this] { ShowBeforeLongCommand(); });

    RegisterCommands();
    ktRegisterViewCommands(commands_, view_->View());
    RegisterDialogCommands();
    BuildMenus();
    standardBar_ = MakeBar("standard", kStandardButtons, ktStandardImage);
    operationBar_ = MakeBar("operation", kOperationButtons, ktOperationImage);
    addToolBar(Qt::TopToolBarArea, standardBar_);
    addToolBar(Qt::TopToolBarArea, operationBar_);
    // The check of the bar's menu item follows the bar, however it was shown or hidden.
    connect(operationBar_, &QToolBar::visibilityChanged, this, [this] { UpdateCommandUi(); });
    connect(standardBar_, &QToolBar::visibilityChanged, this, [this] { UpdateCommandUi(); });
    BuildStatusBar();

    setWindowIcon(QIcon(ktProgramIcon()));
    setAcceptDrops(true);
    UpdateTitle();
    UpdateCommandUi();
    resize(900, 700);
}

CQortexFrm::~CQortexFrm() {
    // The bars go with the base, which hides them first: their signals must not reach
    // this frame's members any more.
    disconnect(operationBar_, nullptr, this, nullptr);
    disconnect(standardBar_, nullptr, this, nullptr);
    view_->SetHooks({});
    doc_.SetTitleChangedHook(nullptr);
    doc_.SetRedrawHook(nullptr);
    doc_.SetStatusTextHook(nullptr);
    doc_.SetLongCommandHook(nullptr);
}

void CQortexFrm::ShowBeforeLongCommand() {
    if (!isVisible()) return;
    // The server's exposures (where the open or save dialog was) and the cursor change
    // reach the window first; the paints they ask for are made now, not after the command.
    // User input waits, so no command can start inside this one.
    QGuiApplication::sync();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
    QGuiApplication::sync();
}

void CQortexFrm::RegisterCommands() {
    commands_.Register(ktCmd::FileNew, [this] { doc_.FileNew(); });
    commands_.Register(ktCmd::FileOpen, [this] { app_.OnFileOpen(doc_, dialogs_); });
    commands_.Register(ktCmd::FileSave, [this] { doc_.FileSave(); });
    commands_.Register(ktCmd::FileSaveAs, [this] { doc_.OnFileSaveAs(); });
    commands_.Register(ktCmd::AppExit, [this] { close(); });
    commands_.Register(ktCmd::AppAbout, [this] { OnAppAbout(); });
    for (int i = 0; i < static_cast<int>(recent_.Capacity()); ++i) {
        const auto index = static_cast<std::size_t>(i);
        commands_.Register(
            ktCmd::FileMru1 + i,
            [this, index] {
                if (index >= recent_.Paths().size()) return;
                // A copy: opening reorders the list.
                const std::string path = recent_.Paths()[index];
                // A recent file that cannot be opened any more leaves the list.
                if (!doc_.OpenDocumentFile(path) && !doc_.IsModified()) recent_.Remove(index);
            },
            [this, index](platform::CommandUi& ui) { ui.enabled = index < recent_.Paths().size(); });
    }
    commands_.Register(
        ktCmd::ViewToolBar, [this] { standardBar_->setVisible(standardBar_->isHidden()); },
        [this](platform::CommandUi& ui) { ui.checked = standardBar_->isVisibleTo(this); });
    commands_.Register(
        ktCmd::ViewOperationBar, [this] { OnToggleOperationBar(); },
        [this](platform::CommandUi& ui) { ui.checked = operationBar_->isVisibleTo(this); });
    commands_.Register(
        ktCmd::ViewStatusBar, [this] { statusBar()->setVisible(statusBar()->isHidden()); },
        [this](platform::CommandUi& ui) { ui.checked = statusBar()->isVisibleTo(this); });
}

void CQortexFrm::RegisterDialogCommands() {
    commands_.Register(ktCmd::OperationHelp, [this] { view_->OnOperationHelp(); });
    commands_.Register(ktCmd::Primitive, [this] { view_->OnPrimitive(); });
    commands_.Register(ktCmd::DisplaySettings, [this] { view_->OnDisplaySettings(); });
    commands_.Register(ktCmd::DivideEdge, [this] { view_->OnDivideEdge(); });
    commands_.Register(ktCmd::ViewpointSettings, [this] { view_->OnViewpointSettings(); });
    const auto enabledBy = [this](int ktCommandStates::*flag) {
        return [this, flag](platform::CommandUi& ui) { ui.enabled = view_->View().States().*flag != 0; };
    };
    commands_.Register(ktCmd::Reduction, [this] { view_->OnReduction(); }, enabledBy(&ktCommandStates::reduction));
    commands_.Register(ktCmd::SetPrecision, [this] { view_->OnSetPrecision(); }, enabledBy(&ktCommandStates::setPrecision));
    commands_.Register(ktCmd::CharacterInput, [this] { view_->OnCharacterInput(); },
                       enabledBy(&ktCommandStates::characterInput));
    commands_.Register(ktCmd::Remodel, [this] { view_->OnRemodel(); }, enabledBy(&ktCommandStates::remodel));
}

QAction* CQortexFrm::AddMenuCommand(QMenu* menu, int id, const char* label) {
    QAction* action = menu->addAction(MenuText(label));
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    menuActions_[id] = action;
    return action;
}

void CQortexFrm::BuildMenus() {
    std::map<std::string, QMenu*> popups;
    auto popupOf = [&](const ktMenuRow& row) {
        QMenu*& top = popups[row.popup];
        if (top == nullptr) {
            top = menuBar()->addMenu(MenuText(row.popup));
            connect(top, &QMenu::aboutToShow, this, [this] { UpdateCommandUi(); });
        }
        if (row.subPopup == nullptr) return top;
        QMenu*& sub = popups[std::string(row.popup) + '\n' + row.subPopup];
        if (sub == nullptr) {
            sub = top->addMenu(MenuText(row.subPopup));
            connect(sub, &QMenu::aboutToShow, this, [this] { UpdateCommandUi(); });
        }
        return sub;
    };
    for (const ktMenuRow& row : ktMenuRows()) {
        QMenu* menu = popupOf(row);
        if (row.id == 0) {
            menu->addSeparator();
        } else if (row.id == ktCmd::FileMru1) {
            recentPlaceholder_ = menu->addAction(MenuText(row.label));
            recentPlaceholder_->setEnabled(false);
            for (int i = 0; i < static_cast<int>(recent_.Capacity()); ++i)
                recentActions_.push_back(AddMenuCommand(menu, ktCmd::FileMru1 + i, ""));
        } else {
            QList<QKeySequence> keys;
            for (const char* key : row.keys) {
                if (key != nullptr)
                    keys.append(QKeySequence::fromString(QString::fromLatin1(key), QKeySequence::PortableText));
            }
            for (const QKeySequence& key : keys) accelerators_.insert(key.toString());
            QAction* action = AddMenuCommand(menu, row.id, row.label);
            action->setShortcuts(keys);
            // Dialogs of their own keep their keys: the shortcuts serve the main window only.
            action->setShortcutContext(Qt::WindowShortcut);
            action->setCheckable(row.checkable);
        }
    }
}

QToolBar* CQortexFrm::MakeBar(const char* name, const std::vector<int>& buttons,
                              QPixmap (*image)(int)) {
    auto* bar = new QToolBar(QString::fromUtf8(name), this);
    bar->setObjectName(QString::fromUtf8(name));
    bar->setIconSize(QSize(kToolImageSize, kToolImageSize));
    int imageIndex = 0;
    for (int id : buttons) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        // The bars' buttons have actions of their own: a button stays enabled while its
        // menu item is greyed; the registry still refuses a disabled command.
        auto* action = new QAction(QIcon(image(imageIndex++)), QString(), bar);
        action->setData(id);
        action->setCheckable(kCheckedButtons.count(id) != 0);
        if (QAction* item = MenuAction(id)) action->setToolTip(item->text().remove(QLatin1Char('&')));
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        bar->addAction(action);
        if (QWidget* button = bar->widgetForAction(action)) button->setFixedSize(kButtonWidth, kButtonHeight);
        toolActions_[id] = action;
    }
    return bar;
}

void CQortexFrm::BuildStatusBar() {
    messagePane_ = new QLabel(this);
    // The note of the open file has a pane of its own: the view puts its prompt into the
    // message pane after every pointer move, and the note must outlast that.
    notePane_ = new QLabel(this);
    notePane_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    notePane_->hide();
    keyPane_ = new QLabel(QStringLiteral(" "), this);
    keyPane_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    const int margin = 2 * keyPane_->frameWidth() + 2 * keyPane_->margin() + 6;
    keyPane_->setMinimumWidth(keyPane_->fontMetrics().horizontalAdvance(MenuText(kKeyPaneSizeText)) + margin);
    statusBar()->addWidget(messagePane_, 1);
    statusBar()->addPermanentWidget(notePane_);
    statusBar()->addPermanentWidget(keyPane_);
    // The panes speak Japanese, whose glyphs come from a fallback font taller than the
    // window's own: a note that came and went would make the bar taller and shorter, and
    // the view with it, so that a model opened from a file with a note was drawn a pixel
    // off the same model from one without. Every pane is as tall as a framed line of
    // such words from the start.
    notePane_->setText(MenuText(kStatusSizeText));
    const int height = notePane_->sizeHint().height();
    notePane_->clear();
    for (QLabel* pane : {messagePane_, notePane_, keyPane_}) pane->setMinimumHeight(height);
}

bool CQortexFrm::RunCommand(int id) {
    // Every menu item, bar button and accelerator arrives here: none runs inside a drag's
    // step, whatever it does.
    view_->View().EndToolDrag();
    const bool ran = commands_.Run(id);
    UpdateCommandUi();
    return ran;
}

void CQortexFrm::UpdateCommandUi() {
    for (auto& [id, action] : menuActions_) {
        const platform::CommandUi ui = commands_.State(id);
        action->setEnabled(ui.enabled);
        if (action->isCheckable()) action->setChecked(ui.checked);
    }
    // The bars' buttons show the checks but are never disabled.
    for (auto& [id, action] : toolActions_) {
        if (action->isCheckable()) action->setChecked(commands_.State(id).checked);
    }
    UpdateRecentMenu();
    UpdateToolButtonImages();
}

void CQortexFrm::UpdateToolButtonImages() {
    static constexpr int kToolIds[] = {ktCmd::ToolMove, ktCmd::ToolRotate, ktCmd::ToolZoom, ktCmd::ToolLiftFace};
    const ktCommandStates& states = view_->View().States();
    const int flags[] = {states.move, states.rotate, states.zoom, states.liftFace};
    for (std::size_t i = 0; i < toolImageState_.size(); ++i) {
        if (flags[i] == toolImageState_[i]) continue;
        SetToolButtonImage(kToolIds[i], flags[i] != 0);
        toolImageState_[i] = flags[i];
    }
}

void CQortexFrm::UpdateRecentMenu() {
    const auto& paths = recent_.Paths();
    recentPlaceholder_->setVisible(paths.empty());
    for (std::size_t i = 0; i < recentActions_.size(); ++i) {
        const bool used = i < paths.size();
        recentActions_[i]->setVisible(used);
        if (used) recentActions_[i]->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(ToQt(paths[i])));
    }
}

void CQortexFrm::UpdateTitle() { setWindowTitle(ToQt(doc_.WindowTitle())); }

QAction* CQortexFrm::MenuAction(int id) const {
    auto it = menuActions_.find(id);
    return it == menuActions_.end() ? nullptr : it->second;
}

QAction* CQortexFrm::ToolAction(int id) const {
    auto it = toolActions_.find(id);
    return it == toolActions_.end() ? nullptr : it->second;
}

void CQortexFrm::SetStatusText(const QString& text) { messagePane_->setText(text); }

void CQortexFrm::ShowReadNote(const QString& note) {
    notePane_->setText(note);
    notePane_->setVisible(!note.isEmpty());
}

void CQortexFrm::SetToolButtonImage(int id, bool enabled) {
    int image = -1;
    switch (id) {
        case ktCmd::ToolMove: image = 4; break;
        case ktCmd::ToolRotate: image = 5; break;
        case ktCmd::ToolZoom: image = 6; break;
        case ktCmd::ToolLiftFace: image = 7; break;
        default: return;
    }
    if (!enabled) image += 8;
    if (QAction* action = ToolAction(id)) action->setIcon(QIcon(ktOperationImage(image)));
}

void CQortexFrm::OnAppAbout() {
    CAboutDlg dialog(this);
    dialog.exec();
}

void CQortexFrm::OnToggleOperationBar() { operationBar_->setVisible(operationBar_->isHidden()); }

void CQortexFrm::UpdateKeyPane() { keyPane_->setText(QString::fromUtf8(keys_.PaneText())); }

void CQortexFrm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Back from a dialog whose work made or took a step (a remeshing pass): the items
    // that follow the history, Undo first, look again before a key reaches them.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) UpdateCommandUi();
}

void CQortexFrm::closeEvent(QCloseEvent* event) {
    if (doc_.SaveModified()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void CQortexFrm::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void CQortexFrm::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        event->acceptProposedAction();
        activateWindow();
        doc_.OpenDocumentFile(platform::FromQt(url.toLocalFile()));
        return;
    }
}

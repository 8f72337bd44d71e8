#include "CQortexFrm.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <set>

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
    view_->SetHooks({[this](const QString& text) { SetStatusText(text); }, [this] { UpdateCommandUi(); }});
    setCentralWidget(view_);
    doc_.SetTitleChangedHook([this] { UpdateTitle(); });
    doc_.SetRedrawHook([this] { view_->update(); });

    RegisterCommands();
    RegisterViewCommands();
    BuildMenus();
    standardBar_ = MakeBar("standard", kStandardButtons, ktStandardImage);
    operationBar_ = MakeBar("operation", kOperationButtons, ktOperationImage);
    addToolBar(Qt::TopToolBarArea, standardBar_);
    addToolBar(Qt::TopToolBarArea, operationBar_);
    // The check of the bar's menu item follows the bar, however it was shown or hidden.
    connect(operationBar_, &QToolBar::visibilityChanged, this, [this] { UpdateCommandUi(); });
    connect(standardBar_, &QToolBar::visibilityChanged, this, [this] { UpdateCommandUi(); });
    BuildStatusBar();

    setAcceptDrops(true);
    UpdateTitle();
    UpdateCommandUi();
    resize(900, 700);
}

CQortexFrm::~CQortexFrm() {
    view_->SetHooks({});
    doc_.SetTitleChangedHook(nullptr);
    doc_.SetRedrawHook(nullptr);
}

void CQortexFrm::RegisterCommands() {
    commands_.Register(ktCmd::FileNew, [this] { doc_.FileNew(); });
    commands_.Register(ktCmd::FileOpen, [this] { app_.OnFileOpen(doc_, dialogs_); });
    commands_.Register(ktCmd::FileSave, [this] { doc_.FileSave(); });
    commands_.Register(ktCmd::FileSaveAs, [this] { doc_.OnFileSaveAs(); });
    commands_.Register(ktCmd::AppExit, [this] { close(); });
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

void CQortexFrm::RegisterViewCommands() {
    CQortexView& view = view_->View();
    const int selectIds[] = {ktCmd::SelectShell, ktCmd::SelectFace, ktCmd::SelectEdge, ktCmd::SelectVertex};
    const int toolIds[] = {ktCmd::ToolMove, ktCmd::ToolRotate, ktCmd::ToolZoom, ktCmd::ToolLiftFace};
    for (int i = 0; i < 4; ++i) {
        const auto mark = static_cast<std::size_t>(i);
        commands_.Register(
            selectIds[i], [&view, i] { view.OnSelectMode(CQortexView::kShell + i); },
            [&view, mark](platform::CommandUi& ui) { ui.checked = view.Flags().modeMarks[mark] != 0; });
        // The buttons stay enabled: the switch itself does nothing while its tool is off.
        commands_.Register(
            toolIds[i], [&view, i] { view.OnToolMode(CQortexView::kMove + i); },
            [&view, mark](platform::CommandUi& ui) { ui.checked = view.Flags().modeMarks[4 + mark] != 0; });
    }
    const int cameraIds[] = {ktCmd::CameraRotate, ktCmd::CameraZoom, ktCmd::CameraMove};
    for (int i = 0; i < 3; ++i) {
        const auto mark = static_cast<std::size_t>(i);
        commands_.Register(
            cameraIds[i], [&view, i] { view.OnCameraCommand(CQortexView::kCameraRotate + i); },
            [&view, mark](platform::CommandUi& ui) { ui.checked = view.Flags().cameraMarks[mark] != 0; });
    }
    commands_.Register(ktCmd::CameraFit, [&view] { view.OnFitView(); });
}

QAction* CQortexFrm::AddMenuCommand(QMenu* menu, int id, const char* label, const QKeySequence& keys) {
    QAction* action = menu->addAction(MenuText(label));
    action->setData(id);
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    menuActions_[id] = action;
    return action;
}

void CQortexFrm::BuildMenus() {
    QMenu* file = menuBar()->addMenu(MenuText("ﾌｧｲﾙ(&F)"));
    AddMenuCommand(file, ktCmd::FileNew, "新規作成(&N)", QKeySequence(Qt::CTRL | Qt::Key_N));
    AddMenuCommand(file, ktCmd::FileOpen, "開く(&O)...", QKeySequence(Qt::CTRL | Qt::Key_O));
    AddMenuCommand(file, ktCmd::FileSave, "上書き保存(&S)", QKeySequence(Qt::CTRL | Qt::Key_S));
    AddMenuCommand(file, ktCmd::FileSaveAs, "名前を付けて保存(&A)...");
    file->addSeparator();
    recentPlaceholder_ = file->addAction(MenuText("最新のﾌｧｲﾙ"));
    recentPlaceholder_->setEnabled(false);
    for (int i = 0; i < static_cast<int>(recent_.Capacity()); ++i)
        recentActions_.push_back(AddMenuCommand(file, ktCmd::FileMru1 + i, ""));
    file->addSeparator();
    AddMenuCommand(file, ktCmd::AppExit, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)");
    connect(file, &QMenu::aboutToShow, this, [this] { UpdateCommandUi(); });

    QMenu* view = menuBar()->addMenu(MenuText("表示(&V)"));
    QMenu* bars = view->addMenu(MenuText("ﾂｰﾙ ﾊﾞｰ(&T)"));
    AddMenuCommand(bars, ktCmd::ViewToolBar, "標準(&N)")->setCheckable(true);
    AddMenuCommand(bars, ktCmd::ViewOperationBar, "操作(&C)")->setCheckable(true);
    AddMenuCommand(view, ktCmd::ViewStatusBar, "ｽﾃｰﾀｽ ﾊﾞｰ(&U)")->setCheckable(true);
    connect(view, &QMenu::aboutToShow, this, [this] { UpdateCommandUi(); });
    connect(bars, &QMenu::aboutToShow, this, [this] { UpdateCommandUi(); });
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
    keyPane_ = new QLabel(QStringLiteral(" "), this);
    keyPane_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    const int margin = 2 * keyPane_->frameWidth() + 2 * keyPane_->margin() + 6;
    keyPane_->setMinimumWidth(keyPane_->fontMetrics().horizontalAdvance(MenuText(kKeyPaneSizeText)) + margin);
    statusBar()->addWidget(messagePane_, 1);
    statusBar()->addPermanentWidget(keyPane_);
}

bool CQortexFrm::RunCommand(int id) {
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

void CQortexFrm::OnToggleOperationBar() { operationBar_->setVisible(operationBar_->isHidden()); }

void CQortexFrm::UpdateKeyPane() { keyPane_->setText(QString::fromUtf8(keys_.PaneText())); }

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

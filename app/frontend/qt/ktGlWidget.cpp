#include "ktGlWidget.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <cmath>

#include "CRemeshDlgs.h"
#include "CToolDlgs.h"
#include "ktDragTools.h"

namespace {

// The window's view holds the four drag tools; headless tests of the view choose their
// own.
CQortexView::Commands WindowCommands() {
    CQortexView::Commands commands;
    commands.moveTool = std::make_unique<hcMCmdMoveElem>();
    commands.rotateTool = std::make_unique<hcMCmdRotateElem>();
    commands.zoomTool = std::make_unique<hcMCmdZoomElem>();
    commands.liftFaceTool = std::make_unique<hcMCmdLiftFace>();
    return commands;
}

}  // namespace

void ktSetDefaultSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
}

ktGlWidget::ktGlWidget(CQortexDoc& doc, platform::MessageSink& messages, platform::WaitCursor& wait,
                       platform::KeyState& keys, QWidget* parent)
    : QOpenGLWidget(parent),
      doc_(doc),
      messages_(messages),
      wait_(wait),
      keys_(keys),
      view_(doc, ktViewRoles{messages, wait, keys, *this}, WindowCommands()) {
    // Keys typed over the model reach the view's key handler.
    setFocusPolicy(Qt::StrongFocus);
    // A move without a button must reach the view: it ends a drag whose release went
    // elsewhere.
    setMouseTracking(true);
    view_.AttachTablet(tablet_);
}

ktGlWidget::~ktGlWidget() {
    // The dialogs go while the view they work on still exists.
    delete helpDlg_;
    delete primitiveDlg_;
    delete displayDlg_;
    delete divideEdgeDlg_;
    delete reductionDlg_;
    delete precisionDlg_;
    delete charInputDlg_;
    delete remodelingDlg_;
    // The base destroys the context after this body, when the view is gone already.
    if (context() != nullptr) disconnect(context(), nullptr, this, nullptr);
    ReleaseGl();
}

void ktGlWidget::ReleaseGl() {
    if (context() == nullptr) return;
    makeCurrent();
    view_.OnDestroy();
    doneCurrent();
}

bool ktGlWidget::MakeCurrent() {
    if (context() == nullptr) return false;
    makeCurrent();
    return QOpenGLContext::currentContext() == context();
}

void ktGlWidget::DoneCurrent() { doneCurrent(); }

void ktGlWidget::initializeGL() {
    view_.OnCreate(this);
    // Moving the widget to another window replaces its context.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { ReleaseGl(); });
}

void ktGlWidget::resizeGL(int width, int height) {
    const qreal ratio = devicePixelRatio();
    view_.OnSize(static_cast<int>(std::lround(width * ratio)), static_cast<int>(std::lround(height * ratio)));
}

void ktGlWidget::paintGL() { view_.OnDraw(); }

namespace {

// The view works in device pixels, as the viewport does.
QPoint DevicePoint(const QMouseEvent* event, qreal ratio) {
    const QPointF p = event->position() * ratio;
    return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

}  // namespace

void ktGlWidget::ForwardButton(QMouseEvent* event, bool press) {
    const QPoint p = DevicePoint(event, devicePixelRatio());
    if (event->button() == Qt::LeftButton)
        press ? view_.OnLButtonDown(p.x(), p.y()) : view_.OnLButtonUp(p.x(), p.y());
    else if (event->button() == Qt::RightButton)
        press ? view_.OnRButtonDown(p.x(), p.y()) : view_.OnRButtonUp(p.x(), p.y());
}

void ktGlWidget::mousePressEvent(QMouseEvent* event) {
    ForwardButton(event, true);
    QOpenGLWidget::mousePressEvent(event);
}

void ktGlWidget::mouseReleaseEvent(QMouseEvent* event) {
    ForwardButton(event, false);
    QOpenGLWidget::mouseReleaseEvent(event);
}

void ktGlWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = DevicePoint(event, devicePixelRatio());
    view_.OnMouseMove(p.x(), p.y(), (event->buttons() & Qt::LeftButton) != 0,
                      (event->buttons() & Qt::RightButton) != 0);
    QOpenGLWidget::mouseMoveEvent(event);
}

namespace {

// The Windows-style code of a key: letters and digits are their upper-case characters.
int VirtualKey(const QKeyEvent* event) {
    const int key = event->key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    switch (key) {
        case Qt::Key_Space: return CQortexView::kKeySpace;
        case Qt::Key_Shift: return CQortexView::kKeyShift;
        case Qt::Key_Control: return 0x11;
        case Qt::Key_Alt: return 0x12;
        // No letter nor digit: it breaks the unlock sequence.
        default: return 0xFF;
    }
}

}  // namespace

bool ktGlWidget::IsHiddenFunctionKey(const QKeyEvent* event) const {
    return view_.UnlockProgress() == CQortexView::kUnlocked && keys_.Held(platform::KeyState::Space) &&
           event->key() >= Qt::Key_1 && event->key() <= Qt::Key_4;
}

bool ktGlWidget::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && IsHiddenFunctionKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QOpenGLWidget::event(event);
}

void ktGlWidget::keyPressEvent(QKeyEvent* event) {
    // An accelerator takes its key even while its command is off: the key is not the view's.
    const bool accelerator =
        hooks_.isAccelerator && hooks_.isAccelerator(QKeySequence(event->keyCombination()));
    if (!accelerator || IsHiddenFunctionKey(event)) view_.OnKeyDown(VirtualKey(event));
    QOpenGLWidget::keyPressEvent(event);
}

void ktGlWidget::focusOutEvent(QFocusEvent* event) {
    // Another window, a dialog or a popup takes the keys, and the release of a drag may
    // never come here: the drag ends now.
    view_.EndToolDrag();
    QOpenGLWidget::focusOutEvent(event);
}

void ktGlWidget::SetStatusText(const char* text) {
    if (hooks_.statusText) hooks_.statusText(QString::fromUtf8(text));
}

void ktGlWidget::CommandStatesChanged() {
    if (divideEdgeDlg_ != nullptr) divideEdgeDlg_->EnableDivide(view_.States().divideEdge);
    // An undo or an edit may have left a remeshing queue behind the model.
    if (reductionDlg_ != nullptr) reductionDlg_->Refresh();
    if (remodelingDlg_ != nullptr) remodelingDlg_->Refresh();
    if (hooks_.statesChanged) hooks_.statesChanged();
}

namespace {

void ShowAndActivate(QDialog* dialog) {
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace

void ktGlWidget::OnOperationHelp() {
    if (helpDlg_ == nullptr) helpDlg_ = new CHelpDlg(this);
    ShowAndActivate(helpDlg_);
}

void ktGlWidget::OnPrimitive() {
    if (primitiveDlg_ == nullptr) primitiveDlg_ = new CPrimitiveDlg(this, view_, messages_);
    ShowAndActivate(primitiveDlg_);
}

void ktGlWidget::OnDisplaySettings() {
    if (displayDlg_ == nullptr) displayDlg_ = new CDisplayDlg(this, view_);
    displayDlg_->Refresh();
    ShowAndActivate(displayDlg_);
}

void ktGlWidget::OnDivideEdge() {
    if (divideEdgeDlg_ == nullptr) divideEdgeDlg_ = new CDivideEdgeDlg(this, view_, messages_);
    divideEdgeDlg_->EnableDivide(view_.States().divideEdge);
    ShowAndActivate(divideEdgeDlg_);
}

void ktGlWidget::OnViewpointSettings() {
    CViewpointDlg dialog(this, view_.Scene(), view_, messages_);
    dialog.exec();
}

namespace {

// Made on first use, window-modal when it is to hold the main window; then shown,
// activated and handed what it works on.
template <class Dialog>
Dialog* OpenRemeshDialog(Dialog*& dialog, QWidget* parent, ktPanelRoles roles, bool holdsMainWindow) {
    if (dialog == nullptr) {
        dialog = new Dialog(parent, roles);
        if (holdsMainWindow) dialog->setWindowModality(Qt::WindowModal);
    }
    ShowAndActivate(dialog);
    dialog->Reset();
    return dialog;
}

}  // namespace

void ktGlWidget::OnReduction() {
    OpenRemeshDialog(reductionDlg_, this, {messages_, wait_, *this}, true);
    reductionDlg_->SetSelectCommand(view_.SelectCommandOf(CQortexView::kShell));
    reductionDlg_->SetScene(&view_.Scene(), &doc_);
}

void ktGlWidget::OnSetPrecision() {
    OpenRemeshDialog(precisionDlg_, this, {messages_, wait_, *this}, true);
    precisionDlg_->SetSelectCommand(view_.SelectCommandOf(CQortexView::kShell));
    precisionDlg_->SetScene(&view_.Scene(), &doc_);
}

void ktGlWidget::OnCharacterInput() {
    OpenRemeshDialog(charInputDlg_, this, {messages_, wait_, *this}, true);
    charInputDlg_->SetSelectCommand(view_.SelectCommandOf(CQortexView::kEdge));
    charInputDlg_->SetShellSelectCommand(view_.SelectCommandOf(CQortexView::kShell));
    charInputDlg_->SetScene(&view_.Scene(), &doc_);
}

void ktGlWidget::OnRemodel() {
    OpenRemeshDialog(remodelingDlg_, this, {messages_, wait_, *this}, false);
    remodelingDlg_->SetSelectCommand(view_.SelectCommandOf(CQortexView::kShell));
    remodelingDlg_->SetScene(&view_.Scene(), &doc_);
}

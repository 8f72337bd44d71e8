// The view's OpenGL surface: a QOpenGLWidget that lends its context to the view and
// forwards its painting and the mouse to it.
#pragma once

#include <QKeySequence>
#include <QOpenGLWidget>
#include <functional>

#include "CQortexView.h"
#include "GlSurface.h"
#include "QtTabletInput.h"
#include "ktScene.h"

class CCharInputDlg;
class CDisplayDlg;
class CDivideEdgeDlg;
class CHelpDlg;
class CPrecisionDlg;
class CPrimitiveDlg;
class CReductionDlg;
class CRemodelingDlg;

// The default surface format of every GL context: RGBA 8, depth 24, double buffer,
// compatibility profile. Must be set before the QApplication exists.
void ktSetDefaultSurfaceFormat();

// What the widget passes on to the frame.
struct ktGlWidgetHooks {
    std::function<void(const QString&)> statusText;
    std::function<void()> statesChanged;
    // Whether the key belongs to the accelerator table, enabled or not.
    std::function<bool(const QKeySequence&)> isAccelerator;
};

class ktGlWidget : public QOpenGLWidget, public GlSurface, private ktViewWindow {
  public:
    ktGlWidget(CQortexDoc& doc, platform::MessageSink& messages, platform::WaitCursor& wait,
               platform::KeyState& keys, QWidget* parent = nullptr);
    ~ktGlWidget() override;

    CQortexView& View() { return view_; }
    ktScene& Scene() { return view_.Scene(); }
    void SetHooks(ktGlWidgetHooks hooks) { hooks_ = std::move(hooks); }

    // ---- the tool dialogs, by their menu commands ----
    // The modeless ones are made on first use, then shown and activated again.
    void OnOperationHelp();
    void OnPrimitive();
    void OnDisplaySettings();
    void OnDivideEdge();
    // Modal, made anew for each run.
    void OnViewpointSettings();
    // The remeshing dialogs, made on first use; Reduction, precision and Character Input
    // hold the main window while they are open.
    void OnReduction();
    void OnSetPrecision();
    void OnCharacterInput();
    void OnRemodel();
    // Null until first opened.
    CHelpDlg* HelpDlg() const { return helpDlg_; }
    CPrimitiveDlg* PrimitiveDlg() const { return primitiveDlg_; }
    CDisplayDlg* DisplayDlg() const { return displayDlg_; }
    CDivideEdgeDlg* DivideEdgeDlg() const { return divideEdgeDlg_; }
    CReductionDlg* ReductionDlg() const { return reductionDlg_; }
    CPrecisionDlg* PrecisionDlg() const { return precisionDlg_; }
    CCharInputDlg* CharInputDlg() const { return charInputDlg_; }
    CRemodelingDlg* RemodelingDlg() const { return remodelingDlg_; }

    bool MakeCurrent() override;
    void DoneCurrent() override;
    // The widget composes its frame itself.
    void Swap() override {}

  protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void SetStatusText(const char* text) override;
    void Invalidate() override { update(); }
    void CommandStatesChanged() override;
    void ForwardButton(QMouseEvent* event, bool press);
    // The unlocked hidden functions take SPACE with 1 to 4 before the accelerators do.
    bool IsHiddenFunctionKey(const QKeyEvent* event) const;
    // The scene's GL objects go while their context is current.
    void ReleaseGl();

    ktGlWidgetHooks hooks_;
    CQortexDoc& doc_;
    platform::MessageSink& messages_;
    platform::WaitCursor& wait_;
    platform::KeyState& keys_;
    CQortexView view_;
    CHelpDlg* helpDlg_ = nullptr;
    CPrimitiveDlg* primitiveDlg_ = nullptr;
    CDisplayDlg* displayDlg_ = nullptr;
    CDivideEdgeDlg* divideEdgeDlg_ = nullptr;
    CReductionDlg* reductionDlg_ = nullptr;
    CPrecisionDlg* precisionDlg_ = nullptr;
    CCharInputDlg* charInputDlg_ = nullptr;
    CRemodelingDlg* remodelingDlg_ = nullptr;
    // The pen's reports over this widget; made after the view it feeds.
    platform::QtTabletInput tablet_{this};
};

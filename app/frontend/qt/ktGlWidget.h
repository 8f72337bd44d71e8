// The view's OpenGL surface: a QOpenGLWidget that owns the scene and lends it its
// context.
#pragma once

#include <QOpenGLWidget>

#include "GlSurface.h"
#include "ktScene.h"

// The default surface format of every GL context: RGBA 8, depth 24, double buffer,
// compatibility profile. Must be set before the QApplication exists.
void ktSetDefaultSurfaceFormat();

class ktGlWidget : public QOpenGLWidget, public GlSurface {
  public:
    explicit ktGlWidget(QWidget* parent = nullptr);
    ~ktGlWidget() override;

    ktScene& Scene() { return scene_; }

    bool MakeCurrent() override;
    void DoneCurrent() override;
    // The widget composes its frame itself.
    void Swap() override {}

  protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

  private:
    ktScene scene_;
};

#include "ktGlWidget.h"

#include <QOpenGLContext>
#include <QSurfaceFormat>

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

ktGlWidget::ktGlWidget(QWidget* parent) : QOpenGLWidget(parent) {}

ktGlWidget::~ktGlWidget() {
    // The scene's GL objects go with the context, which must be current for that.
    if (context() != nullptr) scene_.ReleaseContext();
}

bool ktGlWidget::MakeCurrent() {
    if (context() == nullptr) return false;
    makeCurrent();
    return QOpenGLContext::currentContext() == context();
}

void ktGlWidget::DoneCurrent() { doneCurrent(); }

void ktGlWidget::initializeGL() {
    scene_.SetupPixelFormat(this);
    // Every shell is drawn with the model's default material and one headlight.
    scene_.SetPlainMode(1);
}

void ktGlWidget::resizeGL(int width, int height) {
    const qreal ratio = devicePixelRatio();
    scene_.SetViewport(0, 0, static_cast<int>(width * ratio), static_cast<int>(height * ratio));
}

void ktGlWidget::paintGL() {
    double r = 1.0, g = 1.0, b = 1.0, a = 0.0;
    scene_.GetBackColor(r, g, b, a);
    glClearColor(static_cast<GLfloat>(r), static_cast<GLfloat>(g), static_cast<GLfloat>(b),
                 static_cast<GLfloat>(a));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_.SetProjection();
    scene_.SetModelView();
}

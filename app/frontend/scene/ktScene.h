#pragma once

#include <array>

#include "znVector.h"

class GlSurface;

// The OpenGL scene manager of the single view: camera, viewport, display options and
// the redraw request. The camera maths runs on the CPU in double precision, so every
// screen conversion works without a GL context; SetProjection/SetModelView load the
// same matrices into GL.
class ktScene {
  public:
    // Column-major 4x4, as glLoadMatrixd takes it.
    using Matrix = std::array<double, 16>;

    ktScene();
    ~ktScene();
    ktScene(const ktScene&) = delete;
    ktScene& operator=(const ktScene&) = delete;

    // Context
    int SetupPixelFormat(GlSurface* surface, int ignored = 0);
    int SetPlainMode(int plain);
    int GetPlainMode() const { return plainMode_; }
    int ReleaseContext();
    int MakeCurrent(GlSurface* surface);
    int SwapBuffers();

    // Camera
    int SetViewport(int x, int y, int width, int height);
    int GetViewport(int& x, int& y, int& width, int& height) const;
    int SetPerspective(double fovy, double aspect, double zNear, double zFar);
    int GetPerspective(double& fovy, double& aspect, double& zNear, double& zFar) const;
    int SetGazePoint(const znVector& p);
    int GetGazePoint(znVector& p) const;
    int SetViewpoint(double ax, double ay, double az, double distance);
    int GetViewpoint(double& ax, double& ay, double& az, double& distance) const;
    int SetZoom(double z);
    int GetZoom(double& z) const;
    int ResetCamera();
    int FitView();
    int GetEyePoint(znVector& p) const;
    int GetUpVector(znVector& v) const;

    // Colours and options
    int SetBackColor(double r, double g, double b, double a);
    int GetBackColor(double& r, double& g, double& b, double& a) const;
    int GetLineColor(double& r, double& g, double& b) const;
    int SetOption(int type, int value);
    int GetOption(int type) const;

    // Redraw protocol
    int RequestRedraw(int pending, int kind);
    int GetRedrawPending() const { return redrawPending_; }
    int GetRedrawKind() const { return redrawKind_; }

    // GL loading of the camera
    int SetProjection();
    int SetModelView();

    // Matrices the camera makes (the aspect comes from the viewport).
    Matrix ProjectionMatrix() const;
    Matrix ModelViewMatrix() const;

    // Locating: window pixels, x to the right, y downwards.
    int LocateOnPlane(const znVector& point, const znVector& normal, int x, int y, znVector& out) const;
    int LocateOnLine(const znVector& point, const znVector& dir, int x, int y, znVector& out) const;
    int Project(const znVector& q, int& x, int& y) const;
    int Unproject(int x, int y, znVector& out) const;
    int ScreenDeltaToModel(const znVector& offset, znVector& out) const;

    // Process-wide switch: face drawing uses polygon offset only while it is 1.
    static int polygonOffset;

  private:
    // Window point (GL convention, y up, depth in [0, 1]) to model space.
    bool UnprojectGl(double wx, double wy, double wz, znVector& out) const;
    double Aspect() const;

    GlSurface* surface_ = nullptr;
    bool hasContext_ = false;
    int plainMode_ = 0;
    int redrawPending_ = 0;
    int redrawKind_ = 0;
    int options_[6] = {0, 0, 1, 1, 0, 0};
    double backColor_[4] = {1.0, 1.0, 1.0, 0.0};
    double lineColor_[3] = {0.5, 0.0, 1.0};
    std::array<int, 4> viewport_ = {0, 0, 100, 100};
    std::array<double, 4> perspective_ = {15.0, 1.0, 0.1, 100.0};
    znVector gaze_;
    double angles_[3] = {-30.0, 0.0, 0.0};
    double distance_ = 10.0;
    double zoom_ = 1.0;
    int lists_[4] = {-1, -1, -1, -1};
};

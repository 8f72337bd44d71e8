#pragma once

// A drawable that owns a GL context: the Qt widget in the program, an off-screen
// buffer in tests. The pixel format (RGBA 8, depth 24, double buffer, compatibility
// profile) is chosen by whoever makes the surface.
class GlSurface {
  public:
    virtual ~GlSurface() = default;
    // True when the surface's context is now current on this thread.
    virtual bool MakeCurrent() = 0;
    virtual void DoneCurrent() = 0;
    virtual void Swap() = 0;
};

// An off-screen GL surface for tests: an OSMesa context drawing into a buffer in memory.
#pragma once

#include <vector>

#include "GlSurface.h"

struct osmesa_context;

class OsMesaSurface : public GlSurface {
  public:
    OsMesaSurface(int width, int height);
    ~OsMesaSurface() override;
    OsMesaSurface(const OsMesaSurface&) = delete;
    OsMesaSurface& operator=(const OsMesaSurface&) = delete;

    bool Valid() const { return context_ != nullptr; }
    bool MakeCurrent() override;
    void DoneCurrent() override;
    void Swap() override {}

  private:
    osmesa_context* context_ = nullptr;
    int width_, height_;
    std::vector<unsigned char> pixels_;
};

// A surface whose context can never be made current.
class FailingSurface : public GlSurface {
  public:
    bool MakeCurrent() override { return false; }
    void DoneCurrent() override {}
    void Swap() override {}
};

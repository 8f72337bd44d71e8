#include "OsMesaSurface.h"

#include <GL/osmesa.h>

OsMesaSurface::OsMesaSurface(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 4) {
    context_ = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
}

OsMesaSurface::~OsMesaSurface() {
    if (context_ != nullptr) OSMesaDestroyContext(context_);
}

bool OsMesaSurface::MakeCurrent() {
    return context_ != nullptr &&
           OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, width_, height_) == GL_TRUE;
}

void OsMesaSurface::DoneCurrent() { OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0); }

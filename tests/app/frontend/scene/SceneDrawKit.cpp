#include "SceneDrawKit.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "znAtValues.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace scenekit {

void SceneDrawTest::SetUp() {
    cmdkit::CommandTest::SetUp();
    // The display attributes the scene reads, as the program's start-up registers them.
    znAtDataPtr material(new znAtReal("S$Material"));
    zn_World->RegisterAttrType(material.Get());
    znAtDataPtr texture(new znAtInt("S$TextureID"));
    zn_World->RegisterAttrType(texture.Get());
    znAtDataPtr frame(new znAtMatrix("M$Matrix"));
    zn_World->RegisterAttrType(frame.Get());
    ASSERT_TRUE(surface_.Valid());
    ASSERT_EQ(scene_.SetupPixelFormat(&surface_), 1);
    ASSERT_EQ(scene_.MakeCurrent(nullptr), 0);
    scene_.SetViewport(0, 0, kSize, kSize);
    scene_.SetViewpoint(0, 0, 0, 10);
}

void SceneDrawTest::TearDown() {
    scene_.ReleaseContext();
    cmdkit::CommandTest::TearDown();
}

void SceneDrawTest::Frame(int bits) {
    const int pending = scene_.GetRedrawPending();
    EXPECT_EQ(scene_.Render(pending, bits), 0);
    if (pending != 0) scene_.RequestRedraw(0, 1);
    glFinish();
}

void DarkSceneTest::SetUp() {
    SceneDrawTest::SetUp();
    scene_.SetBackColor(0, 0, 0, 0);
}

void DarkSceneTest::Show(ktSceneDrawable& drawable) {
    Frame(0);
    EXPECT_EQ(drawable.Draw(), 1);
    glFinish();
}

std::vector<Rgb> SceneDrawTest::FramePixels() {
    std::vector<unsigned char> p(static_cast<std::size_t>(kSize) * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    std::vector<Rgb> out;
    for (std::size_t i = 0; i < p.size(); i += 4) out.push_back({p[i], p[i + 1], p[i + 2]});
    return out;
}

Rgb SceneDrawTest::Pixel(int x, int y) const {
    unsigned char p[4] = {0, 0, 0, 0};
    glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

float SceneDrawTest::Depth(int x, int y) const {
    float d = 0.0f;
    glReadPixels(x, kSize - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return d;
}

int SceneDrawTest::CountNot(int x, int y, int half, const Rgb& colour) const {
    int n = 0;
    for (int j = y - half; j <= y + half; ++j)
        for (int i = x - half; i <= x + half; ++i)
            if (i >= 0 && j >= 0 && i < kSize && j < kSize && !Close(Pixel(i, j), colour)) ++n;
    return n;
}

int SceneDrawTest::CountNear(int x0, int y0, int x1, int y1, const Rgb& colour, int tol) const {
    std::vector<unsigned char> p(static_cast<std::size_t>(kSize) * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const unsigned char* q = &p[(static_cast<std::size_t>(kSize - 1 - y) * kSize + x) * 4];
            if (Close({q[0], q[1], q[2]}, colour, tol)) ++n;
        }
    return n;
}

std::array<int, 2> SceneDrawTest::At(const znVector& p) const {
    int x = 0, y = 0;
    scene_.Project(p, x, y);
    return {x, y};
}

znShell* SceneDrawTest::LoneVertex(const znVector& p) {
    znHalfEdge* he = nullptr;
    InStep([&] {
        znPoint point(new znPtData(p), 0.0);
        he = zn_World->Euler()->MakeSs(1, &point, nullptr);
    });
    return he != nullptr && he->Vertex() != nullptr ? he->Vertex()->Shell() : nullptr;
}

void SceneDrawTest::SetModelReals(const char* name, const std::vector<double>& values) {
    znAtDataPtr value(new znAtReal(name));
    value->SetValues(values.data(), static_cast<int>(values.size()));
    InStep([&] { Model()->SetAttr(value.Get(), 0); });
}

void SceneDrawTest::SetShellReals(znShell* shell, const char* name, const std::vector<double>& values) {
    znAtDataPtr value(new znAtReal(name));
    value->SetValues(values.data(), static_cast<int>(values.size()));
    InStep([&] { shell->SetAttr(value.Get(), 0); });
}

void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

namespace {

void PutBig32(std::vector<unsigned char>& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void Chunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBig32(png, static_cast<std::uint32_t>(crc32(0, &png[start], static_cast<uInt>(png.size() - start))));
}

}  // namespace

std::vector<unsigned char> Bmp(int width, int height, bool topDown, const Picture& picture) {
    const int stride = (width * 3 + 3) / 4 * 4;
    std::vector<unsigned char> b(54 + static_cast<std::size_t>(stride) * height, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(width));
    Put32(b, 22, static_cast<std::uint32_t>(topDown ? -height : height));
    b[26] = 1;
    b[28] = 24;
    for (int r = 0; r < height; ++r) {
        const int y = topDown ? r : height - 1 - r;
        for (int x = 0; x < width; ++x) {
            const auto p = picture(x, y);
            unsigned char* q = &b[54 + static_cast<std::size_t>(r) * stride + 3 * x];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    }
    return b;
}

void WriteFile(const std::string& file, const std::vector<unsigned char>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Keep(int width, int height, const char* name) {
    const char* dir = std::getenv("QORTEX_GRAB_DIR");
    if (dir == nullptr) return;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // PNG rows run top-down, each behind a filter byte of 0.
    std::vector<unsigned char> rows;
    for (int y = height - 1; y >= 0; --y) {
        rows.push_back(0);
        const auto* row = &rgb[static_cast<std::size_t>(y) * width * 3];
        rows.insert(rows.end(), row, row + static_cast<std::ptrdiff_t>(width) * 3);
    }
    uLongf packed = compressBound(static_cast<uLong>(rows.size()));
    std::vector<unsigned char> idat(packed);
    if (compress(idat.data(), &packed, rows.data(), static_cast<uLong>(rows.size())) != Z_OK) return;
    idat.resize(packed);
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    PutBig32(header, static_cast<std::uint32_t>(width));
    PutBig32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", idat);
    Chunk(png, "IEND", {});
    WriteFile(std::string(dir) + "/" + name + ".png", png);
}

}  // namespace scenekit

// OSMesa keeps allocations of its own for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa\n"; }

#include "SceneDrawKit.h"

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

}  // namespace scenekit

// OSMesa keeps allocations of its own for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa\n"; }

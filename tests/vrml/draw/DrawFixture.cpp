#include "DrawFixture.h"

#include <GL/gl.h>

#include <cmath>
#include <cstddef>
#include <fstream>

#include "VlDraw.h"

namespace vrmltest {

namespace {
constexpr float kPixelsPerUnit = 50.0f;
constexpr float kDepth = 100.0f;

void ResetView() {
    glViewport(0, 0, DrawFixture::kWidth, DrawFixture::kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-8.0, 8.0, -6.0, 6.0, -kDepth, kDepth);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
}
}  // namespace

void DrawFixture::SetUp() {
    ASSERT_TRUE(surface.Valid());
    ASSERT_TRUE(surface.MakeCurrent());
    VlResetDrawingState();
    ResetView();
}

void DrawFixture::TearDown() {
    VlResetDrawingState();
    surface.DoneCurrent();
}

std::vector<FeedbackPrimitive> DrawFixture::Feedback(const std::function<void()>& draw) {
    constexpr int kValuesPerVertex = 11;  // x y z, r g b a, s t r q
    std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint size = glRenderMode(GL_RENDER);
    EXPECT_GE(size, 0) << "feedback buffer too small";
    std::vector<FeedbackPrimitive> primitives;
    std::size_t at = 0;
    auto vertex = [&] {
        FeedbackVertex v;
        v.point = VlVec3f(buffer[at] / kPixelsPerUnit - 8.0f, buffer[at + 1] / kPixelsPerUnit - 6.0f,
                          kDepth * (1.0f - 2.0f * buffer[at + 2]));
        for (int i = 0; i < 4; ++i) v.color[i] = buffer[at + 3 + static_cast<std::size_t>(i)];
        for (int i = 0; i < 4; ++i) v.texture[i] = buffer[at + 7 + static_cast<std::size_t>(i)];
        at += kValuesPerVertex;
        return v;
    };
    while (size > 0 && at < static_cast<std::size_t>(size)) {
        const auto token = static_cast<GLenum>(buffer[at++]);
        FeedbackPrimitive primitive{FeedbackKind::kPoint, {}};
        int count = 0;
        switch (token) {
            case GL_POLYGON_TOKEN:
                primitive.kind = FeedbackKind::kPolygon;
                count = static_cast<int>(buffer[at++]);
                break;
            case GL_LINE_TOKEN:
            case GL_LINE_RESET_TOKEN:
                primitive.kind = FeedbackKind::kLine;
                count = 2;
                break;
            case GL_POINT_TOKEN: count = 1; break;
            case GL_BITMAP_TOKEN:
            case GL_DRAW_PIXEL_TOKEN:
            case GL_COPY_PIXEL_TOKEN:
                primitive.kind = FeedbackKind::kBitmap;
                count = 1;
                break;
            case GL_PASS_THROUGH_TOKEN: ++at; continue;
            default: ADD_FAILURE() << "unknown feedback token " << token; return primitives;
        }
        for (int i = 0; i < count; ++i) primitive.vertices.push_back(vertex());
        primitives.push_back(std::move(primitive));
    }
    return primitives;
}

std::vector<FeedbackPrimitive> DrawFixture::Polygons(const std::vector<FeedbackPrimitive>& all) {
    std::vector<FeedbackPrimitive> polygons;
    for (const FeedbackPrimitive& p : all)
        if (p.kind == FeedbackKind::kPolygon) polygons.push_back(p);
    return polygons;
}

std::vector<std::vector<unsigned>> DrawFixture::Select(const std::function<void()>& draw) {
    std::vector<GLuint> buffer(1 << 20);
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    draw();
    const GLint hits = glRenderMode(GL_RENDER);
    EXPECT_GE(hits, 0) << "selection buffer too small";
    std::vector<std::vector<unsigned>> stacks;
    std::size_t at = 0;
    for (GLint h = 0; h < hits; ++h) {
        const GLuint names = buffer[at];
        at += 3;
        stacks.emplace_back(buffer.begin() + static_cast<std::ptrdiff_t>(at),
                            buffer.begin() + static_cast<std::ptrdiff_t>(at + names));
        at += names;
    }
    return stacks;
}

std::vector<unsigned char> DrawFixture::Pixel(int x, int y) {
    std::vector<unsigned char> rgba(4);
    glFinish();
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

std::string WriteBmp(const std::string& name, int width, int height, int claimedHeight) {
    const int stride = (width * 3 + 3) / 4 * 4;
    std::string bytes(54 + static_cast<std::size_t>(stride * height), '\0');
    auto put32 = [&](std::size_t at, int v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<int>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, claimedHeight);
    bytes[26] = 1;
    bytes[28] = 24;
    for (std::size_t i = 54; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

::testing::AssertionResult Near(const VlVec3f& a, const VlVec3f& b, float tolerance) {
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
        std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

}  // namespace vrmltest

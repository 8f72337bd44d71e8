// The BMP reader and the scene's texture list.
#include <gtest/gtest.h>

#include <cstdint>

#include "SceneDrawKit.h"

namespace {

// The picture's pixel at column x, row y counted from the top.
std::array<unsigned char, 3> Picture(int x, int y) {
    return {static_cast<unsigned char>(10 * x + 1), static_cast<unsigned char>(50 * y + 2), 7};
}

std::vector<unsigned char> Bmp(int w, int h, bool topDown) { return scenekit::Bmp(w, h, topDown, Picture); }

struct Image {
    int result, width, height;
    std::vector<unsigned char> pixels;
    float scale;
};

Image ImageOf(const ktScene& scene, int id) {
    Image image;
    image.result = scene.GetTextureImage(id, image.width, image.height, image.pixels, image.scale);
    return image;
}

using scenekit::Put32;
using scenekit::WriteFile;

TEST(SceneTexture, FiveByThreeCropsToFourByTwoKeepingTheTop) {
    cmdkit::TempDir dir;
    for (bool topDown : {false, true}) {
        const std::string file = dir.File(topDown ? "down.bmp" : "up.bmp");
        WriteFile(file, Bmp(5, 3, topDown));
        ktScene scene;
        ASSERT_EQ(scene.AddTexture(3, file), 1);
        EXPECT_EQ(scene.HasTexture(3), 1);
        const Image image = ImageOf(scene, 3);
        ASSERT_EQ(image.result, 1);
        EXPECT_EQ(image.width, 4);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.scale, 16.0f);
        ASSERT_EQ(image.pixels.size(), 4u * 2u * 3u);
        // Bottom-up: image row 0 is the picture's second row, row 1 its first.
        for (int r = 0; r < 2; ++r)
            for (int x = 0; x < 4; ++x) {
                const auto want = Picture(x, 1 - r);
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(image.pixels[(static_cast<std::size_t>(r) * 4 + x) * 3 + k], want[k]) << topDown;
            }
    }
}

TEST(SceneTexture, MalformedFilesAreRefused) {
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;  // written as four bytes, or the new size when at is 0
    } cases[] = {
        {"magic", 0xFFFF, 0},
        {"8 bits", 28, 8},
        {"compressed", 30, 1},
        {"zero width", 18, 0},
        {"huge width", 18, 0x7FFFFFFF},
        {"huge height", 22, 0x7FFFFFFF},
        {"short header", 14, 12},
        {"offset beyond the file", 10, 100000},
        {"truncated rows", 0, 60},
        {"no header", 0, 20},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> b = Bmp(5, 3, false);
        if (c.at == 0xFFFF)
            b[0] = 'X';
        else if (c.at == 28)
            b[28] = static_cast<unsigned char>(c.value);
        else if (c.at == 0)
            b.resize(c.value);
        else
            Put32(b, c.at, c.value);
        ktImage image;
        image.width = 9;
        EXPECT_FALSE(ktDecodeBmp(b.data(), b.size(), image)) << c.what;
        EXPECT_EQ(image.width, 9) << c.what;
    }
    ktScene scene;
    EXPECT_EQ(scene.AddTexture(1, "/nonexistent/texture.bmp"), 0);
    EXPECT_EQ(scene.AddTexture(0, "/nonexistent/texture.bmp"), 0);
    EXPECT_EQ(scene.TextureCount(), 0);
    EXPECT_EQ(scene.HasTexture(1), 0);
}

TEST(SceneTexture, ANewTextureRetiresTheOldOneOfItsId) {
    cmdkit::TempDir dir;
    WriteFile(dir.File("a.bmp"), Bmp(2, 2, false));
    WriteFile(dir.File("b.bmp"), Bmp(8, 4, false));
    ktScene scene;
    ASSERT_EQ(scene.AddTexture(5, dir.File("a.bmp")), 1);
    ASSERT_EQ(scene.AddTexture(5, dir.File("b.bmp")), 1);
    EXPECT_EQ(scene.TextureCount(), 2);
    const Image now = ImageOf(scene, 5);
    ASSERT_EQ(now.result, 1);
    EXPECT_EQ(now.width, 8);
    EXPECT_EQ(now.scale, 8.0f);
    const Image none = ImageOf(scene, 6);
    EXPECT_EQ(none.result, 0);
    EXPECT_EQ(none.width, 0);
}

}  // namespace

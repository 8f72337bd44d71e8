// Textures of the scene; their images come from the shared BMP reader.
#include <GL/gl.h>

#include "ktScene.h"

namespace {

int PowerOfTwoBelow(int n) {
    int p = 1;
    while (p <= n / 2) p *= 2;
    return p;
}

// Reads the file, reduces it to powers of two keeping the top rows, and sets the scale.
bool LoadTextureFile(const std::string& file, int id, int tile, ktSceneTexture& entry) {
    entry.id = id;
    entry.file = file;
    entry.name = 0;
    entry.scale = 1.0f;
    ktImage image;
    if (!ktReadBmp(file, image)) return false;
    ktCropToPowerOfTwo(image);
    entry.scale = static_cast<float>(tile) / static_cast<float>(std::max(image.width, image.height));
    entry.image = std::move(image);
    entry.held = true;
    return true;
}

}  // namespace

void ktCropToPowerOfTwo(ktImage& image) {
    const int w = PowerOfTwoBelow(image.width), h = PowerOfTwoBelow(image.height);
    if (w == image.width && h == image.height) return;
    // Rows are bottom-up: the last h rows are the top of the picture.
    std::vector<unsigned char> cropped(static_cast<std::size_t>(w) * h * 3);
    for (int r = 0; r < h; ++r) {
        const std::size_t from = (static_cast<std::size_t>(image.height - h + r) * image.width) * 3;
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(from), w * 3,
                    cropped.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r) * w * 3));
    }
    image.pixels = std::move(cropped);
    image.width = w;
    image.height = h;
}

void ktRepeatNearestTexels() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void ktGenerateTextureCoordinates(bool eyeLinear, float scale) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const float s[4] = {1, 0, 0, 0}, t[4] = {0, 1, 0, 0};
    const GLenum mode = eyeLinear ? GL_EYE_LINEAR : GL_OBJECT_LINEAR;
    const GLenum plane = eyeLinear ? GL_EYE_PLANE : GL_OBJECT_PLANE;
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, static_cast<GLint>(mode));
    glTexGenfv(GL_S, plane, s);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, static_cast<GLint>(mode));
    glTexGenfv(GL_T, plane, t);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(scale, scale, 0.0f);
    glMatrixMode(GL_MODELVIEW);
}

int ktScene::AddTexture(int id, const std::string& file) {
    if (id <= 0) return 0;
    ktSceneTexture entry;
    if (!LoadTextureFile(file, id, textureTile_, entry)) return 0;
    for (ktSceneTexture& t : textures_)
        if (t.id == id) {
            t.id = -1;
            t.image = ktImage();
            t.held = false;
        }
    textures_.push_back(std::move(entry));
    ++textureChanges_;
    return 1;
}

int ktScene::HasTexture(int id) const {
    if (id <= 0) return 0;
    for (const ktSceneTexture& t : textures_)
        if (t.id == id) return 1;
    return 0;
}

int ktScene::BindTexture(int id) {
    glBindTexture(GL_TEXTURE_2D, 0);
    if (id == 0) return 0;
    ktSceneTexture* entry = nullptr;
    for (ktSceneTexture& t : textures_)
        if (t.id == id) {
            entry = &t;
            break;
        }
    if (entry == nullptr) return 0;
    if (entry->name == 0 && entry->held) {
        GLuint name = 0;
        glGenTextures(1, &name);
        entry->name = name;
        glBindTexture(GL_TEXTURE_2D, name);
        ktRepeatNearestTexels();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, 3, entry->image.width, entry->image.height, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, entry->image.pixels.data());
        entry->image = ktImage();
        entry->held = false;
    }
    glBindTexture(GL_TEXTURE_2D, entry->name);
    ktGenerateTextureCoordinates(false, entry->scale);
    return 1;
}

int ktScene::GetTextureImage(int id, int& width, int& height, std::vector<unsigned char>& pixels,
                             float& scale) const {
    width = height = 0;
    pixels.clear();
    scale = 0.0f;
    const ktSceneTexture* entry = nullptr;
    for (const ktSceneTexture& t : textures_)
        if (t.id == id && id > 0) {
            entry = &t;
            break;
        }
    if (entry == nullptr) return 0;
    ktSceneTexture again;
    if (!LoadTextureFile(entry->file, id, textureTile_, again)) return 0;
    width = again.image.width;
    height = again.image.height;
    pixels = std::move(again.image.pixels);
    scale = again.scale;
    return 1;
}

void ktScene::ReleaseTextures() {
    for (ktSceneTexture& t : textures_) {
        if (t.name != 0) {
            const GLuint name = t.name;
            glDeleteTextures(1, &name);
            t.name = 0;
        }
        t.image = ktImage();
        t.held = false;
    }
}

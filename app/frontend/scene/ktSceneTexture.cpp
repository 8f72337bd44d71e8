// Textures of the scene; their images come from the shared BMP reader.
#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "ktScene.h"
#include "znFace.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

int PowerOfTwoBelow(int n) {
    int p = 1;
    while (p <= n / 2) p *= 2;
    return p;
}

// Takes the picture, reduced to powers of two keeping the top rows, and sets the scale.
void HoldImage(ktImage image, int tile, ktSceneTexture& entry) {
    ktCropToPowerOfTwo(image);
    entry.scale = static_cast<float>(tile) / static_cast<float>(std::max(image.width, image.height));
    entry.image = std::move(image);
    entry.held = true;
}

// Reads the file into the entry.
bool LoadTextureFile(const std::string& file, int id, int tile, ktSceneTexture& entry) {
    entry.id = id;
    entry.file = file;
    entry.name = 0;
    entry.scale = 1.0f;
    ktImage image;
    if (!ktReadBmp(file, image)) return false;
    HoldImage(std::move(image), tile, entry);
    return true;
}

// Uploads the held picture on first use, binds it and sets the generated coordinates for
// points given relative to the anchor.
void BindEntry(ktSceneTexture& entry, const znVector& anchor) {
    if (entry.name == 0 && entry.held) {
        GLuint name = 0;
        glGenTextures(1, &name);
        entry.name = name;
        glBindTexture(GL_TEXTURE_2D, name);
        ktRepeatNearestTexels();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, 3, entry.image.width, entry.image.height, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, entry.image.pixels.data());
        entry.image = ktImage();
        entry.held = false;
    }
    glBindTexture(GL_TEXTURE_2D, entry.name);
    ktGenerateTextureCoordinates(false, entry.scale, anchor);
}

void ReleaseEntry(ktSceneTexture& t) {
    if (t.name != 0) {
        const GLuint name = t.name;
        glDeleteTextures(1, &name);
        t.name = 0;
    }
    t.image = ktImage();
    t.held = false;
}

// The file a url entry names: as written, else beside the table's base location (a
// folder, or a file whose folder is meant), else in the folder of the document that was
// opened; the first that exists, or the first candidate when none does.
std::string TextureFile(const std::string& url, const char* base, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (url.empty() || url.front() == '/' || fs::exists(url, error)) return url;
    std::string first = url;
    if (base != nullptr && *base != '\0') {
        const fs::path at(base);
        first = ((fs::is_directory(at, error) ? at : at.parent_path()) / url).string();
        if (fs::exists(first, error)) return first;
    }
    if (!folder.empty()) {
        const std::string beside = (fs::path(folder) / url).string();
        if (fs::exists(beside, error)) return beside;
    }
    return first;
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

void ktGenerateTextureCoordinates(bool eyeLinear, float scale, const znVector& anchor) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The picture repeats every 1 / scale units: the anchor counts only as far as its
    // remainder, which a float holds where the anchor itself would be coarse.
    const auto shift = [scale](double a) {
        return scale > 0.0f && std::isfinite(a) ? static_cast<float>(std::fmod(a, 1.0 / scale)) : 0.0f;
    };
    const float s[4] = {1, 0, 0, shift(anchor[0])}, t[4] = {0, 1, 0, shift(anchor[1])};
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

void ktBindTableTexture(ktSceneTexture& entry, bool ownCoordinates, const znVector& anchor) {
    BindEntry(entry, anchor);
    if (!ownCoordinates) return;
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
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

int ktScene::BindTexture(int id, const znVector& anchor) {
    glBindTexture(GL_TEXTURE_2D, 0);
    if (id == 0) return 0;
    ktSceneTexture* entry = nullptr;
    for (ktSceneTexture& t : textures_)
        if (t.id == id) {
            entry = &t;
            break;
        }
    if (entry == nullptr) return 0;
    BindEntry(*entry, anchor);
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
    for (ktSceneTexture& t : textures_) ReleaseEntry(t);
    // Table pictures are read again from their entries when next drawn.
    for (TableTextureSlot& slot : tableTextures_) ReleaseEntry(slot.entry);
    tableTextures_.clear();
}

ktSceneTexture* ktScene::TableTexture(const znFace* face) const {
    znSceneAttrModule* tables = Scene();
    const znShell* shell = face != nullptr ? face->Shell() : nullptr;
    const znModel* model = shell != nullptr ? shell->Model() : nullptr;
    if (tables == nullptr || model == nullptr) return nullptr;
    const int index = tables->GetTextureIndex(face, nullptr);
    if (index <= 0 || index > tables->GetTextureCount(model, nullptr)) return nullptr;
    const znTexture record = tables->GetTexture(model, index);
    if (record.FreeNext() != 0) return nullptr;
    const znByteArray& bytes = record.Pixels();
    const auto* data = bytes.Size() > 0 ? &bytes[0] : nullptr;
    const auto size = static_cast<std::size_t>(bytes.Size());
    const bool isUrl = (record.format & znTexture::kUrlMask) != 0;
    // The source: the file for a url, else the embedded bytes themselves.
    const char* text = reinterpret_cast<const char*>(data);
    std::string source = isUrl ? "u" : "b";
    if (isUrl && data != nullptr)
        source += TextureFile(std::string(text, strnlen(text, size)), tables->GetTextureTableName(model),
                              documentFolder_);
    else if (data != nullptr)
        source.append(text, size);
    if (tableTextures_.size() <= static_cast<std::size_t>(index))
        tableTextures_.resize(static_cast<std::size_t>(index) + 1);
    TableTextureSlot& slot = tableTextures_[static_cast<std::size_t>(index)];
    if (slot.source != source) {
        ReleaseEntry(slot.entry);
        slot.source = source;
        slot.entry = ktSceneTexture();
        ktImage image;
        // Only BMP pictures are read here; any other keeps id -1 and the face its colour.
        const bool read = isUrl ? ktReadBmp(source.substr(1), image) : data != nullptr && ktDecodeBmp(data, size, image);
        if (read && image.width > 0 && image.height > 0) {
            slot.entry.id = index;
            slot.entry.file = isUrl ? source.substr(1) : std::string();
            HoldImage(std::move(image), textureTile_, slot.entry);
        }
    }
    return slot.entry.id == -1 ? nullptr : &slot.entry;
}

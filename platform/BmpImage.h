// The reader of uncompressed 24-bit BMP files that the scene's textures and the VRML97
// drawing share. It knows nothing of GL: it gives the pixels, the callers upload them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A 24-bit RGB image, rows bottom-up, three bytes a pixel without padding.
struct ktImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

// Reads an uncompressed 24-bit BMP (either row order) into a bottom-up image; false for
// anything else, with the image untouched. Nothing is read past the bytes given: a header
// that claims more pixels than the data holds is refused.
bool ktReadBmp(const std::string& file, ktImage& out);
bool ktDecodeBmp(const unsigned char* data, std::size_t size, ktImage& out);

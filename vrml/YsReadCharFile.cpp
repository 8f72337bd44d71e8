#include "YsReadCharFile.h"

#include <sys/stat.h>

YsReadCharFile::~YsReadCharFile() {
    Close();
}

std::FILE* YsReadCharFile::Open(const char* path) {
    Close();
    Reset();
    expected_ = 0;
    if (path == nullptr) return nullptr;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return nullptr;
    struct stat status {};
    if (::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    expected_ = static_cast<std::size_t>(status.st_size);
    file_ = file;
    return file_;
}

int YsReadCharFile::Close() {
    if (file_ == nullptr) return 0;
    return std::fclose(std::exchange(file_, nullptr));
}

std::size_t YsReadCharFile::Read(void* place, std::size_t n) {
    if (file_ == nullptr) return 0;
    return std::fread(place, 1, n, file_);
}

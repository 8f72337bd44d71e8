#include "XmlEnvironment.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "znSceneAttrModule.h"
#include "znWorld.h"

namespace {

// The encodings that come with a code page of their own.
constexpr std::array<std::string_view, 5> kCodePageNames = {
    "shift_jis", "euc-jp", "iso-2022-jp", "euc-kr", "iso-2022-kr"};

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// The converter's own name for an encoding; empty when there is no converter for it.
// Shift_JIS has several tables and the name is reported as ambiguous: that is a success.
std::string ConverterName(const char* encoding) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(encoding, &status);
    if (U_FAILURE(status) || converter == nullptr) return {};
    status = U_ZERO_ERROR;
    const char* name = ucnv_getName(converter, &status);
    std::string result = U_SUCCESS(status) && name != nullptr ? name : "";
    ucnv_close(converter);
    return result;
}

}  // namespace

XmlEnvironmentBase::XmlEnvironmentBase() {
    // The scene module's own attach registers the scene attribute types.
    if (zn_World != nullptr && zn_World->Module(0) == nullptr) znInstallSceneAttrModule(zn_World);
}

XmlEnvironment::XmlEnvironment() = default;

void XmlEnvironment::SetEncoding(const char* name) {
    const std::string_view text = name != nullptr ? name : "";
    const std::string lower = LowerAscii(text);
    if (std::find(kCodePageNames.begin(), kCodePageNames.end(), lower) != kCodePageNames.end()) {
        std::string selected = ConverterName(lower.c_str());
        if (!selected.empty()) codePage_ = std::move(selected);
    }
    encoding_ = text;
}

XmlEnvironment* XmlEnvironment::Of(const znWorld* world) {
    return world != nullptr ? dynamic_cast<XmlEnvironment*>(world->Module(kSlot)) : nullptr;
}

const char* XmlEnvironment::EncodingOf(const znWorld* world) {
    const XmlEnvironment* environment = Of(world);
    if (environment == nullptr || environment->encoding_.empty()) return "UTF-8";
    return environment->GetEncoding();
}

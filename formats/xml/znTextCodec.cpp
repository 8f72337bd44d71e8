#include "znTextCodec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>


namespace {

// Runs a conversion of ICU's over the whole source into out, giving out more room until
// everything fits: perUnit is what one source unit usually takes. False, with out as it
// was, when the conversion fails.
template <class Out, class In, class Step>
bool Transcode(Out& out, const In* source, const In* const end, std::size_t perUnit, Step step) {
    const std::size_t start = out.size();
    std::size_t at = start;
    for (;;) {
        out.resize(at + perUnit * static_cast<std::size_t>(end - source) + 64);
        auto* target = out.data() + at;
        UErrorCode status = U_ZERO_ERROR;
        step(&target, out.data() + out.size(), &source, end, &status);
        at = static_cast<std::size_t>(target - out.data());
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(status)) {
            out.resize(start);
            return false;
        }
        out.resize(at);
        return true;
    }
}

// The encoding older writers used for names that are not UTF-8.
constexpr const char* kLegacyEncoding = "Shift_JIS";

}  // namespace

znTextCodec::znTextCodec(const char* encoding) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(encoding != nullptr ? encoding : "", &status);
    if (U_SUCCESS(status)) converter_ = converter;
}

znTextCodec::~znTextCodec() {
    if (converter_ != nullptr) ucnv_close(converter_);
}

const char* znTextCodec::Name() const {
    if (converter_ == nullptr) return "";
    UErrorCode status = U_ZERO_ERROR;
    const char* name = ucnv_getName(converter_, &status);
    return U_SUCCESS(status) && name != nullptr ? name : "";
}

bool znTextCodec::Convert(std::u16string_view text, std::string& out) {
    if (converter_ == nullptr) return false;
    ucnv_resetFromUnicode(converter_);
    // An escaped unit takes up to eight bytes ("&#xFFFF;").
    return Transcode(out, text.data(), text.data() + text.size(), 8,
                     [this](char** target, const char* targetEnd, const UChar** source,
                            const UChar* sourceEnd, UErrorCode* status) {
                         ucnv_fromUnicode(converter_, target, targetEnd, source, sourceEnd,
                                          nullptr, true, status);
                     });
}

void znTextCodec::Encode(std::u16string_view text, std::string& out) {
    if (converter_ == nullptr) return;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter_, UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_HEX, nullptr,
                          nullptr, &status);
    Convert(text, out);
}

bool znTextCodec::EncodeExact(std::u16string_view text, std::string& out) {
    if (converter_ == nullptr) return false;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    return Convert(text, out);
}

bool znTextCodec::Decode(std::string_view bytes, std::u16string& out) {
    if (converter_ == nullptr) return false;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_resetToUnicode(converter_);
    // A byte gives at most one unit.
    return Transcode(out, bytes.data(), bytes.data() + bytes.size(), 1,
                     [this](UChar** target, const UChar* targetEnd, const char** source,
                            const char* sourceEnd, UErrorCode* status) {
                         ucnv_toUnicode(converter_, target, targetEnd, source, sourceEnd, nullptr,
                                        true, status);
                     });
}

std::u16string znTextToUtf16(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    if (U_SUCCESS(status)) {
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    // Not UTF-8: the bytes of an older writer. Whatever the legacy table lacks becomes a
    // substitute character rather than vanishing.
    out.clear();
    status = U_ZERO_ERROR;
    UConverter* legacy = ucnv_open(kLegacyEncoding, &status);
    if (U_FAILURE(status)) return out;
    out.resize(text.size() + 16);
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(legacy, out.data(), static_cast<int32_t>(out.size()),
                                    text.data(), static_cast<int32_t>(text.size()), &status);
    ucnv_close(legacy);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(n) : 0);
    return out;
}

std::string znUtf16ToUtf8(std::u16string_view text) {
    // Three bytes per unit at most: a surrogate pair of two units gives four.
    std::string out(3 * text.size(), '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

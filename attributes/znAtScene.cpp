// The scene table value classes: record form, copies and range changes.
#include "znAtScene.h"

#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "znError.h"
#include "znStr.h"

namespace {

constexpr int kLineWrite = 118;
constexpr int kLineRead = 164;
constexpr int kLineSetValues = 212;
constexpr int kLineRange = 236;

// Text room of one value as the codec asks for it before writing: more than its longest
// text, plus the zero the codec puts after a token or raw run.
constexpr std::int64_t kIntText = 17;
constexpr std::int64_t kDoubleText = 33;

std::int64_t Padded(std::int64_t n) {
    return (n + 3) / 4 * 4;
}

// Writes the fields of one value one after the other. Without a buffer it only adds up
// the room each field asks for, so that the same walk first sizes the buffer and then
// fills it; every field is written with exactly the room it was measured with.
class Encoder {
  public:
    Encoder(int text, char* buf, std::int64_t cap, const char* unit)
        : text_(text), buf_(buf), cap_(cap), unit_(unit) {}

    void Sep(char c) {
        if (!text_) return;
        if (buf_ != nullptr) buf_[pos_] = c;
        ++pos_;
    }
    void Int(std::int32_t v) { Run(znStr::kInt, 1, &v, text_ ? kIntText : 4); }
    void Ints(const std::int32_t* v, int n) { Run(znStr::kInt, n, v, n * (text_ ? kIntText : 4)); }
    void Doubles(const double* v, int n) {
        Run(znStr::kDouble, n, v, n * (text_ ? kDoubleText : 8));
    }
    void Token(const char* s, int n) { Run(znStr::kToken, n, s, text_ ? n + 1 : Padded(n)); }
    void Raw(const void* p, int n) { Run(znStr::kRaw, n, p, text_ ? n + 1 : Padded(n)); }
    void Encoded(const void* p, int n) {
        Run(znStr::kBase64, n, p, text_ ? znStr::Base64Size(n) : Padded(n));
    }

    std::int64_t Size() const { return pos_; }

  private:
    void Run(int code, int n, const void* values, std::int64_t room) {
        if (n <= 0) return;
        if (buf_ == nullptr) {
            // Measuring: the room, of which only the written part stays taken; the
            // written part is at most the room, so the sum is an upper bound.
            pos_ += room;
            return;
        }
        if (room > cap_ - pos_) throw znErrNoMemory(unit_, kLineWrite);
        const int used = zn_Str->Write(text_, buf_ + pos_, static_cast<int>(room), code, n, values);
        if (used <= 0) throw znErrNoMemory(unit_, kLineWrite);
        pos_ += used;
    }

    int text_;
    char* buf_;
    std::int64_t cap_;
    const char* unit_;
    std::int64_t pos_ = 0;
};

// Reads the fields of one value; every step fails (false) when the field is cut.
class Decoder {
  public:
    Decoder(int text, const char* buf, int length) : text_(text), buf_(buf), len_(length) {}

    bool Int(std::int32_t& v) { return Run(znStr::kInt, 1, &v); }
    bool Ints(std::int32_t* v, int n) { return Run(znStr::kInt, n, v); }
    bool Doubles(double* v, int n) { return Run(znStr::kDouble, n, v); }
    bool Token(char* out, int n) { return Run(znStr::kToken, n, out); }
    bool Raw(void* out, int n) { return Run(znStr::kRaw, n, out); }
    bool Encoded(void* out, int n) { return Run(znStr::kBase64, n, out); }
    // Text mode: steps over the one separator byte before a run of bytes.
    bool SkipSeparator() {
        if (!text_) return true;
        if (pos_ >= len_) return false;
        ++pos_;
        return true;
    }
    // Text mode: steps over a line end, LF or CR LF.
    bool SkipLineEnd() {
        if (!text_) return true;
        if (pos_ >= len_) return false;
        const char c = buf_[pos_++];
        if (c == '\r' && pos_ < len_ && buf_[pos_] == '\n') ++pos_;
        return true;
    }

    int Text() const { return text_; }
    int Left() const { return len_ - pos_; }
    int Pos() const { return pos_; }

  private:
    bool Run(int code, int n, void* out) {
        if (pos_ >= len_) return false;
        const int used = zn_Str->Read(text_, buf_ + pos_, len_ - pos_, code, n, out);
        if (used <= 0) return false;
        pos_ += used;
        return true;
    }

    int text_;
    const char* buf_;
    int len_;
    int pos_ = 0;
};

// A scratch buffer for bytes read from a file; its size has been checked against the
// bytes left before it is asked for.
std::unique_ptr<char[]> Scratch(std::int64_t n, const char* unit) {
    std::unique_ptr<char[]> p(new (std::nothrow) char[static_cast<std::size_t>(n) + 16]());
    if (!p) throw znErrNoMemory(unit, kLineRead);
    return p;
}

// Reads n bytes (raw, or base64 in text mode when encoded) and hands them to store.
template <class Store>
bool ReadBytes(Decoder& d, std::int32_t n, bool encoded, const char* unit, Store store) {
    if (n <= 0) return true;
    if (n > d.Left()) return false;
    std::unique_ptr<char[]> bytes = Scratch(n, unit);
    if (!(encoded ? d.Encoded(bytes.get(), n) : d.Raw(bytes.get(), n))) return false;
    store(bytes.get(), n);
    return true;
}

// The doubles of a record in the order of its record form.
template <class Rec>
struct Body;

template <std::size_t N>
using Doubles = std::array<double*, N>;

// Fixed fields: a record of ints (besides freeNext and the name) and doubles.
template <class Rec, std::size_t N>
struct DoublesBody {
    static Doubles<N> Fields(Rec& r);

    static void Encode(Encoder& e, const Rec& r) {
        double v[N];
        const Doubles<N> f = Fields(const_cast<Rec&>(r));
        for (std::size_t i = 0; i < N; ++i)
            v[i] = *f[i];
        e.Doubles(v, static_cast<int>(N));
    }
    static bool Decode(Decoder& d, Rec& r) {
        double v[N];
        if (!d.Doubles(v, static_cast<int>(N))) return false;
        const Doubles<N> f = Fields(r);
        for (std::size_t i = 0; i < N; ++i)
            *f[i] = v[i];
        return true;
    }
};

double* At(znVector& v, int i) {
    return &v[i];
}

template <>
Doubles<12> DoublesBody<znMaterial, 12>::Fields(znMaterial& m) {
    return {&m.ambientIntensity,   At(m.diffuseColor, 0),  At(m.diffuseColor, 1),
            At(m.diffuseColor, 2), At(m.emissiveColor, 0), At(m.emissiveColor, 1),
            At(m.emissiveColor, 2), &m.shininess,          At(m.specularColor, 0),
            At(m.specularColor, 1), At(m.specularColor, 2), &m.transparency};
}

template <>
Doubles<11> DoublesBody<znCamera, 11>::Fields(znCamera& c) {
    return {&c.fieldOfView,           At(c.position, 0),        At(c.position, 1),
            At(c.position, 2),        At(c.orientationAxis, 0), At(c.orientationAxis, 1),
            At(c.orientationAxis, 2), &c.orientationAngle,      &c.distance,
            &c.nearClip,              &c.farClip};
}

template <>
Doubles<18> DoublesBody<znLight, 18>::Fields(znLight& l) {
    return {At(l.position, 0),        At(l.position, 1),        At(l.position, 2),
            At(l.orientationAxis, 0), At(l.orientationAxis, 1), At(l.orientationAxis, 2),
            &l.orientationAngle,      &l.ambientIntensity,      At(l.color, 0),
            At(l.color, 1),           At(l.color, 2),           &l.intensity,
            At(l.attenuation, 0),     At(l.attenuation, 1),     At(l.attenuation, 2),
            &l.radius,                &l.beamWidth,             &l.cutOffAngle};
}

// Least bytes of one record: freeNext and the name length, then the body's fields; in
// text mode every number takes at least one character and one separator.
constexpr std::int64_t LeastBytes(int text, int ints, int doubles) {
    return text ? 2 * (ints + doubles) : 4 * ints + 8 * doubles;
}

template <>
struct Body<znMaterial> : DoublesBody<znMaterial, 12> {
    static constexpr const char* kUnit = "znAtMaterial";
    static std::int64_t Least(int text) { return LeastBytes(text, 2, 12); }
};

template <>
struct Body<znCamera> : DoublesBody<znCamera, 11> {
    static constexpr const char* kUnit = "znAtCamera";
    static std::int64_t Least(int text) { return LeastBytes(text, 2, 11); }
};

template <>
struct Body<znLight> {
    static constexpr const char* kUnit = "znAtLight";
    static std::int64_t Least(int text) { return LeastBytes(text, 3, 18); }

    static void Encode(Encoder& e, const znLight& l) {
        e.Int(l.kind);
        e.Sep('\n');
        DoublesBody<znLight, 18>::Encode(e, l);
    }
    static bool Decode(Decoder& d, znLight& l) {
        return d.Int(l.kind) && DoublesBody<znLight, 18>::Decode(d, l);
    }
};

template <>
struct Body<znTexture> {
    static constexpr const char* kUnit = "znAtTexture";
    static std::int64_t Least(int text) { return LeastBytes(text, 5, 0); }

    static void Encode(Encoder& e, const znTexture& t) {
        const znByteArray& pixels = t.Pixels();
        const std::int32_t ints[3] = {t.format, t.repeat, pixels.Size()};
        e.Ints(ints, 3);
        if (pixels.Size() > 0) {
            e.Sep('\n');
            if (t.format & znTexture::kUrlMask) {
                e.Raw(pixels.Data(), pixels.Size());
            } else {
                e.Encoded(pixels.Data(), pixels.Size());
            }
        }
        if (t.format & znTexture::kMappingMask) {
            e.Sep('\n');
            e.Doubles(&t.blend, 1);
        }
    }
    static bool Decode(Decoder& d, znTexture& t) {
        std::int32_t ints[3];
        if (!d.Ints(ints, 3)) return false;
        t.format = ints[0];
        t.SetRepeat(ints[1]);
        if (ints[2] > 0) {
            // Old files passed through systems that end lines with CR LF.
            if (!d.SkipLineEnd()) return false;
            const bool url = (t.format & znTexture::kUrlMask) != 0;
            const auto store = [&t](const char* b, int n) { t.SetPixels(b, n); };
            if (!ReadBytes(d, ints[2], !url, kUnit, store)) return false;
        }
        if (t.format & znTexture::kMappingMask) {
            double blend = 0.0;
            if (!d.Doubles(&blend, 1)) return false;
            t.SetBlend(blend);
        }
        return true;
    }
};

template <>
struct Body<znXmlLink> {
    static constexpr const char* kUnit = "znAtXmlLink";
    static std::int64_t Least(int text) { return LeastBytes(text, 3, 0); }

    static void Encode(Encoder& e, const znXmlLink& k) {
        const znByteArray& url = k.Url();
        const znByteArray& str = k.String();
        // Always negative: a non-negative length marks the older layout without show
        // and string.
        e.Int(-1 - url.Size());
        if (url.Size() > 0) {
            e.Sep('\t');
            e.Raw(url.Data(), url.Size());
        }
        e.Sep('\n');
        e.Int(k.show);
        e.Sep('\n');
        e.Int(str.Size());
        if (str.Size() > 0) {
            e.Sep('\t');
            e.Raw(str.Data(), str.Size());
        }
    }
    static bool Decode(Decoder& d, znXmlLink& k) {
        std::int32_t v = 0;
        if (!d.Int(v)) return false;
        const std::int32_t urlSize = v >= 0 ? v : -1 - v;
        if (urlSize > 0) {
            if (!d.SkipSeparator()) return false;
            const auto store = [&k](const char* b, int n) { k.SetUrl(b, n); };
            if (!ReadBytes(d, urlSize, false, kUnit, store)) return false;
        }
        if (v >= 0) return true;
        std::int32_t strSize = 0;
        if (!d.Int(k.show) || !d.Int(strSize)) return false;
        if (strSize > 0) {
            if (!d.SkipSeparator()) return false;
            const auto store = [&k](const char* b, int n) { k.SetString(b, n); };
            if (!ReadBytes(d, strSize, false, kUnit, store)) return false;
        }
        return true;
    }
};

template <class Rec>
void EncodeTable(Encoder& e, const znArray<Rec>& records) {
    const int n = records.Size();
    e.Int(n);
    for (int i = 0; i < n; ++i) {
        const Rec& r = records[i];
        e.Sep('\n');
        const char* name = r.Name();
        const std::size_t size = name != nullptr ? std::strlen(name) + 1 : 0;
        if (size > static_cast<std::size_t>(INT_MAX / 2)) throw znErrNoMemory(Body<Rec>::kUnit, kLineWrite);
        const std::int32_t head[2] = {r.FreeNext(), static_cast<std::int32_t>(size)};
        e.Ints(head, 2);
        if (size > 0) {
            e.Sep('\t');
            e.Token(name, static_cast<int>(size));
        }
        e.Sep('\n');
        Body<Rec>::Encode(e, r);
    }
}

}  // namespace

template <class Rec, class Self>
std::unique_ptr<char[]> znAtSceneTable<Rec, Self>::Write(int text, int& length) const {
    length = 0;
    ZN_ASSERT(zn_Str != nullptr, "znAtScene", 290);
    const char* unit = Body<Rec>::kUnit;
    Encoder measure(text, nullptr, 0, unit);
    EncodeTable(measure, values_);
    const std::int64_t cap = measure.Size() + 1;
    if (cap > INT_MAX) throw znErrNoMemory(unit, kLineWrite);
    std::unique_ptr<char[]> buf(new (std::nothrow) char[static_cast<std::size_t>(cap)]());
    if (!buf) throw znErrNoMemory(unit, kLineWrite);
    Encoder out(text, buf.get(), cap, unit);
    EncodeTable(out, values_);
    length = static_cast<int>(out.Size());
    return buf;
}

template <class Rec, class Self>
znAtDataPtr znAtSceneTable<Rec, Self>::NewSame() const {
    return znAtDataPtr(new Self(Name()));
}

template <class Rec, class Self>
znAtDataPtr znAtSceneTable<Rec, Self>::Clone() const {
    znAtDataPtr copy = NewSame();
    static_cast<znAtSceneTable&>(*copy).values_ = values_.Detach();
    return copy;
}

template <class Rec, class Self>
znAtDataPtr znAtSceneTable<Rec, Self>::Read(int text, const char* buf, int length,
                                            int& consumed) const {
    consumed = 0;
    ZN_ASSERT(zn_Str != nullptr, "znAtScene", 318);
    if (buf == nullptr || length <= 0) return {};
    const char* unit = Body<Rec>::kUnit;
    Decoder d(text, buf, length);
    std::int32_t n = 0;
    if (!d.Int(n) || d.Left() <= 0) return {};
    if (n < 0) n = 0;
    // A corrupt count must not turn into a huge allocation.
    if (std::int64_t{n} * Body<Rec>::Least(text) > d.Left()) return {};

    znAtDataPtr result = NewSame();
    znArray<Rec>& records = static_cast<znAtSceneTable&>(*result).values_;
    records.SetSize(n);
    for (int i = 0; i < n; ++i) {
        Rec& r = records[i];
        std::int32_t head[2];
        if (!d.Ints(head, 2)) return {};
        r.SetFreeNext(head[0]);
        if (head[1] > 0) {
            if (head[1] > d.Left()) return {};
            std::unique_ptr<char[]> name = Scratch(head[1], unit);
            if (!d.Token(name.get(), head[1])) return {};
            r.SetName(name.get());
        }
        if (!Body<Rec>::Decode(d, r)) return {};
    }
    consumed = d.Pos();
    return result;
}

template <class Rec, class Self>
bool znAtSceneTable<Rec, Self>::Aliases(const Rec* records) const {
    if (values_.Size() == 0) return false;
    const Rec* first = values_.Data();
    const std::less<const Rec*> less;
    return !less(records, first) && less(records, first + values_.Size());
}

template <class Rec, class Self>
void znAtSceneTable<Rec, Self>::SetValues(const void* values, int n) {
    if (RefCount() > 1) throw znErrInvAttr(Body<Rec>::kUnit, kLineSetValues);
    const auto* records = static_cast<const Rec*>(values);
    if (records == nullptr || n <= 0) {
        values_.Release();
        return;
    }
    if (n == values_.Size() && !Aliases(records)) {
        for (int i = 0; i < n; ++i)
            values_[i] = records[i];
        return;
    }
    // Built before the old array goes, so the records may lie inside it.
    znArray<Rec> fresh(records, n);
    values_ = std::move(fresh);
}

template <class Rec, class Self>
znAtDataPtr znAtSceneTable<Rec, Self>::ReplaceValues(const void* values, int n, int index) {
    const auto* records = static_cast<const Rec*>(values);
    if (records == nullptr || n < 1) return {};
    if (index < 0 || std::int64_t{index} + n > values_.Size()) {
        throw znErrInvAttr(Body<Rec>::kUnit, kLineRange);
    }
    znAtDataPtr replaced = NewSame();
    replaced->SetValues(values_.Data() + index, n);
    std::vector<Rec> copy;
    if (Aliases(records)) {
        copy.assign(records, records + n);
        records = copy.data();
    }
    for (int i = 0; i < n; ++i)
        values_[index + i] = records[i];
    return replaced;
}

template <class Rec, class Self>
void znAtSceneTable<Rec, Self>::SetCount(int n) {
    values_.SetSize(n > 0 ? n : 0);
}

template class znAtSceneTable<znXmlLink, znAtXmlLink>;
template class znAtSceneTable<znMaterial, znAtMaterial>;
template class znAtSceneTable<znTexture, znAtTexture>;
template class znAtSceneTable<znCamera, znAtCamera>;
template class znAtSceneTable<znLight, znAtLight>;

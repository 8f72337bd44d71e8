// The scene table value classes: record form in every encoding, refused reads, and the
// value operations the model's attribute layer relies on.
#include "znAtScene.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "SceneKit.h"
#include "znError.h"
#include "znMatrix.h"

using namespace std::string_literals;

namespace {

using scenekit::As;
using scenekit::Bytes;
using scenekit::CodecScope;
using scenekit::Encode;
using scenekit::kEncodings;
using scenekit::MakeTable;
using scenekit::NameOf;

// Text fields, each after its tab.
std::string F(std::initializer_list<std::string> fields) {
    std::string s;
    for (const std::string& f : fields)
        s += "\t" + f;
    return s;
}

const std::string kZero = "0.000000000000000e+00";
const std::string kOne = "1.000000000000000e+00";
const std::string kTen = "1.000000000000000e+01";
const std::string kQuarterPi = "7.853981633974483e-01";

znXmlLink Header() {
    znXmlLink h;
    h.SetFreeNext(-1);
    return h;
}

// ---- sample tables: a header, named and unnamed entries, cleared entries ----------------

template <class Rec>
std::vector<Rec> Samples();

template <>
std::vector<znXmlLink> Samples() {
    znXmlLink header = Header();
    header.SetFreeNext(2);
    znXmlLink cleared;
    cleared.SetFreeNext(-1);
    return {header,
            znXmlLink("empty url", 1, nullptr, nullptr, 0, 0),
            cleared,
            znXmlLink("both", 3, "http://a/b", "some\ttext", -1, 9),
            znXmlLink(nullptr, 2, "x", nullptr, 1, 0)};
}

template <>
std::vector<znMaterial> Samples() {
    const znVector red(1, 0, 0), glow(0.1, 0.2, 0.3), spec(0.5, 0.5, 0.5);
    znMaterial header;
    header.SetFreeNext(-1);
    znMaterial cleared;
    cleared.SetFreeNext(-1);
    return {header, znMaterial("red", 0.25, &red, &glow, 0.75, &spec, 0.125), cleared,
            znMaterial(nullptr, 1e-300, &glow, &red, 1e300, &spec, -0.5)};
}

template <>
std::vector<znTexture> Samples() {
    znTexture header;
    header.SetName("/textures/base");
    header.SetFreeNext(-1);
    const char image[] = {'\0', '\x01', '\xff', '\n', '\r', ' ', 'z'};
    return {header,
            znTexture("url", 0x100, 3, "dir/wood.png", -1, 1.0),
            znTexture("image", 0x1000, 1, image, sizeof image, 0.25),
            znTexture(nullptr, 0x2102, 2, "http://t", -1, 0.75),
            znTexture("one byte", 0, 0, "q", 1, 1.0)};
}

template <>
std::vector<znCamera> Samples() {
    const znVector p(1, -2, 3.5), axis(0, 1, 0);
    znCamera header;
    header.SetFreeNext(-1);
    return {header, znCamera("front", 0.5, &p, &axis, 1.25, 7, 0.01, 1000), znCamera()};
}

template <>
std::vector<znLight> Samples() {
    const znVector p(1, 2, 3), axis(0, -1, 0), color(0.5, 0.25, 1), att(0.5, 0.1, 0.01);
    znLight header;
    header.SetFreeNext(-1);
    header.SetName("lights");
    znLight cleared;
    cleared.SetFreeNext(-1);
    return {header, znLight("spot", 0x102, &p, &axis, 0.5, 0.1, &color, 0.9, &att, 50, 0.4, 0.3),
            cleared, znLight()};
}

template <class Table>
class SceneTableTest : public ::testing::Test {
  protected:
    using Rec = typename Table::Record;

    znAtDataPtr SampleTable() {
        samples_ = Samples<Rec>();
        return MakeTable<Table>(Name(), samples_.data(), static_cast<int>(samples_.size()));
    }
    static const char* Name() { return "M!Table"; }

    CodecScope codec_;
    std::vector<Rec> samples_;
};

using TableClasses = ::testing::Types<znAtXmlLink, znAtMaterial, znAtTexture, znAtCamera, znAtLight>;
TYPED_TEST_SUITE(SceneTableTest, TableClasses);

// Written, read back and written again in each encoding: the same bytes, the same records.
TYPED_TEST(SceneTableTest, RoundTripsInEveryEncoding) {
    const znAtDataPtr table = this->SampleTable();
    for (const auto& e : kEncodings) {
        SCOPED_TRACE(e.name);
        this->codec_.Codec().SetSwap(e.swap);
        const std::string bytes = Encode(*table, e.text);
        // Text numbers end at white space: the value is followed by more of the file.
        const std::string buf = bytes + (e.text ? "\n" : "");
        int consumed = -1;
        const znAtDataPtr back = table->Read(e.text, buf.data(), static_cast<int>(buf.size()), consumed);
        ASSERT_TRUE(back);
        EXPECT_EQ(consumed, static_cast<int>(bytes.size()));
        EXPECT_EQ(std::strcmp(back->Name(), table->Name()), 0);
        ASSERT_EQ(back->Count(), table->Count());
        for (int i = 0; i < back->Count(); ++i) {
            const auto& r = As<TypeParam>(back).At(i);
            EXPECT_EQ(NameOf(r), NameOf(this->samples_[i])) << i;
            EXPECT_EQ(r.FreeNext(), this->samples_[i].FreeNext()) << i;
        }
        EXPECT_EQ(Encode(*back, e.text), bytes);
        EXPECT_EQ(Encode(*back, 1), Encode(*table, 1));
    }
}

// Cut anywhere, a record gives nothing, consumes nothing and leaves nothing behind.
TYPED_TEST(SceneTableTest, EveryCutBufferReadsAsNull) {
    const znAtDataPtr table = this->SampleTable();
    for (const auto& e : kEncodings) {
        SCOPED_TRACE(e.name);
        this->codec_.Codec().SetSwap(e.swap);
        const std::string bytes = Encode(*table, e.text);
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            int consumed = -1;
            const znAtDataPtr back = table->Read(e.text, bytes.data(), static_cast<int>(cut), consumed);
            EXPECT_FALSE(back) << cut;
            EXPECT_EQ(consumed, 0) << cut;
        }
    }
}

TYPED_TEST(SceneTableTest, ValueOperations) {
    const znAtDataPtr table = this->SampleTable();
    EXPECT_EQ(table->ValueType(), -1);
    EXPECT_EQ(table->IsInherited(), 1);
    EXPECT_FALSE(table->Transform(znMatrix()));
    const znAtDataPtr clone = table->Clone();
    EXPECT_EQ(table->IsEqual(*clone), 0);
    EXPECT_EQ(table->IsEqual(*table), 0);
    EXPECT_NE(clone->Data(), table->Data());
    EXPECT_EQ(Encode(*clone, 1), Encode(*table, 1));
    EXPECT_EQ(table->NewSame()->Count(), 0);
    EXPECT_EQ(std::strcmp(table->NewSame()->Name(), table->Name()), 0);

    // Shared: refused, unchanged.
    const std::string before = Encode(*table, 1);
    {
        const znAtDataPtr second = table;
        EXPECT_THROW(table->SetValues(nullptr, 0), znErrInvAttr);
    }
    EXPECT_EQ(Encode(*table, 1), before);

    // The same count assigns in place; another count replaces the block.
    const void* block = table->Data();
    const int n = table->Count();
    table->SetValues(clone->Data(), n);
    EXPECT_EQ(table->Data(), block);
    EXPECT_EQ(Encode(*table, 1), before);
    table->SetValues(clone->Data(), n - 1);
    EXPECT_EQ(table->Count(), n - 1);
    table->SetValues(nullptr, 0);
    EXPECT_EQ(table->Count(), 0);
    EXPECT_EQ(table->Data(), nullptr);

    table->SetCount(3);
    EXPECT_EQ(table->Count(), 3);
    EXPECT_EQ(As<TypeParam>(table).At(2).FreeNext(), 0);
    EXPECT_EQ(As<TypeParam>(table).At(2).Name(), nullptr);
}

TYPED_TEST(SceneTableTest, ReplaceValuesChangesOnlyItsRange) {
    using Rec = typename TypeParam::Record;
    std::vector<Rec> four(4);
    for (int i = 0; i < 4; ++i)
        four[i].SetName(("r" + std::to_string(i)).c_str());
    const znAtDataPtr table = MakeTable<TypeParam>("M!Table", four.data(), 4);
    Rec fresh;
    fresh.SetName("new");
    const znAtDataPtr old = table->ReplaceValues(&fresh, 1, 2);
    ASSERT_TRUE(old);
    ASSERT_EQ(old->Count(), 1);
    EXPECT_EQ(NameOf(As<TypeParam>(old).At(0)), "r2");
    ASSERT_EQ(table->Count(), 4);
    const char* names[] = {"r0", "r1", "new", "r3"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(NameOf(As<TypeParam>(table).At(i)), names[i]);

    EXPECT_FALSE(table->ReplaceValues(nullptr, 1, 0));
    EXPECT_FALSE(table->ReplaceValues(&fresh, 0, 0));
    for (const int index : {-1, 4, INT_MAX}) {
        EXPECT_THROW(table->ReplaceValues(&fresh, 1, index), znErrInvAttr) << index;
    }
    EXPECT_THROW(table->ReplaceValues(four.data(), 2, 3), znErrInvAttr);
    EXPECT_EQ(NameOf(As<TypeParam>(table).At(3)), "r3");
}

// ---- exact text ---------------------------------------------------------------------------

TEST(SceneTableTextTest, GoldenTextOfEachClass) {
    CodecScope codec;
    const znXmlLink links[] = {Header(), znXmlLink("A", 2, "x", nullptr, 1, 0)};
    const std::string linkText = F({"2"}) + "\n" + F({"-1", "0"}) + "\n" + F({"-1"}) + "\n" +
                                 F({"0"}) + "\n" + F({"0"}) + "\n" + F({"0", "2"}) + "\tA\0\n"s +
                                 F({"-2"}) + "\tx\n" + F({"2"}) + "\n" + F({"0"});
    EXPECT_EQ(Encode(*MakeTable<znAtXmlLink>("M!LnkTab", links, 2), 1), linkText);

    znLight light;
    light.SetFreeNext(-1);
    const std::string lightText =
        F({"1"}) + "\n" + F({"-1", "0"}) + "\n" + F({"256"}) + "\n" +
        F({kZero, kZero, kZero, kZero, kZero, kOne, kZero, kZero, kOne, kOne, kOne, kOne, kOne,
           kZero, kZero, "1.000000000000000e+02", "1.570796326794897e+00", kQuarterPi});
    EXPECT_EQ(Encode(*MakeTable<znAtLight>("M!LitTab", &light, 1), 1), lightText);

    znCamera camera;
    camera.SetName("C");
    const std::string cameraText = F({"1"}) + "\n" + F({"0", "2"}) + "\tC\0\n"s +
                                   F({kQuarterPi, kZero, kZero, kTen, kZero, kZero, kOne, kZero,
                                      kTen, kZero, kZero});
    EXPECT_EQ(Encode(*MakeTable<znAtCamera>("M!CamTab", &camera, 1), 1), cameraText);

    znMaterial material;
    material.shininess = 0.25;
    const std::string materialText =
        F({"1"}) + "\n" + F({"0", "0"}) + "\n" +
        F({kZero, kZero, kZero, kZero, kZero, kZero, kZero, "2.500000000000000e-01", kZero, kZero,
           kZero, kZero});
    EXPECT_EQ(Encode(*MakeTable<znAtMaterial>("M!MtlTab", &material, 1), 1), materialText);

    // A URL as plain text with a blend; image bytes as base64 without one.
    const znTexture textures[] = {znTexture(nullptr, 0x1100, 3, "a.png", -1, 0.5),
                                  znTexture(nullptr, 0, 0, "abc", 3, 0.5)};
    const std::string textureText = F({"2"}) + "\n" + F({"0", "0"}) + "\n" +
                                    F({"4352", "3", "6"}) + "\na.png\0\n"s +
                                    F({"5.000000000000000e-01"}) + "\n" + F({"0", "0"}) + "\n" +
                                    F({"0", "0", "3"}) + "\nYWJj\n\0"s;
    EXPECT_EQ(Encode(*MakeTable<znAtTexture>("M!TxtTab", textures, 2), 1), textureText);
}

TEST(SceneTableTextTest, BinaryBytesArePaddedAndOrdered) {
    CodecScope codec;
    const znXmlLink link("A", 2, "x", nullptr, 1, 0);
    const znAtDataPtr table = MakeTable<znAtXmlLink>("M!LnkTab", &link, 1);
    const std::string little = "\1\0\0\0"s + "\0\0\0\0"s + "\2\0\0\0"s + "A\0\0\0"s +
                               "\xfe\xff\xff\xff"s + "x\0\0\0"s + "\2\0\0\0"s + "\0\0\0\0"s;
    EXPECT_EQ(Encode(*table, 0), little);
    codec.Codec().SetSwap(0);
    const std::string big = "\0\0\0\1"s + "\0\0\0\0"s + "\0\0\0\2"s + "A\0\0\0"s +
                            "\xff\xff\xff\xfe"s + "x\0\0\0"s + "\0\0\0\2"s + "\0\0\0\0"s;
    EXPECT_EQ(Encode(*table, 0), big);
}

// ---- reading what older writers and other systems left ------------------------------------

// The fields of a record written field by field, as another writer would.
class Fields {
  public:
    explicit Fields(int text) : text_(text) {}
    Fields& Int(int v) { return Put(znStr::kInt, 1, &v, 32); }
    Fields& Sep(const char* s) {
        if (text_) bytes_ += s;
        return *this;
    }
    Fields& Raw(const std::string& s) {
        return Put(znStr::kRaw, static_cast<int>(s.size()), s.data(), s.size() + 8);
    }
    std::string Done() const { return bytes_ + (text_ ? "\n" : ""); }

  private:
    Fields& Put(int code, int n, const void* v, std::size_t room) {
        std::string buf(room, '\0');
        const int used = zn_Str->Write(text_, buf.data(), static_cast<int>(room), code, n, v);
        bytes_ += buf.substr(0, static_cast<std::size_t>(used));
        return *this;
    }
    int text_;
    std::string bytes_;
};

TEST(SceneTableReadTest, OlderLinkLayoutHasNoShowOrString) {
    CodecScope codec;
    for (const auto& e : kEncodings) {
        SCOPED_TRACE(e.name);
        codec.Codec().SetSwap(e.swap);
        // A non-negative url length: the record ends after the url.
        const std::string buf = Fields(e.text)
                                    .Int(2)
                                    .Sep("\n")
                                    .Int(0)
                                    .Int(0)
                                    .Sep("\n")
                                    .Int(3)
                                    .Sep("\t")
                                    .Raw("abc")
                                    .Sep("\n")
                                    .Int(0)
                                    .Int(0)
                                    .Sep("\n")
                                    .Int(0)
                                    .Done();
        int consumed = 0;
        const znAtDataPtr back =
            znAtXmlLink("M!LnkTab").Read(e.text, buf.data(), static_cast<int>(buf.size()), consumed);
        ASSERT_TRUE(back);
        const znXmlLink& first = As<znAtXmlLink>(back).At(0);
        EXPECT_EQ(Bytes(first.Url()), "abc");
        EXPECT_EQ(first.show, 0);
        EXPECT_EQ(first.String().Size(), 0);
        EXPECT_EQ(As<znAtXmlLink>(back).At(1).Url().Size(), 0);
    }
}

TEST(SceneTableReadTest, BlendTravelsOnlyWithAMapping) {
    CodecScope codec;
    for (const auto& e : kEncodings) {
        SCOPED_TRACE(e.name);
        codec.Codec().SetSwap(e.swap);
        const znTexture textures[] = {znTexture(nullptr, 0x0102, 0, "u", -1, 0.3),
                                      znTexture(nullptr, 0x2000, 0, nullptr, 0, 0.3)};
        const znAtDataPtr table = MakeTable<znAtTexture>("M!TxtTab", textures, 2);
        const std::string buf = Encode(*table, e.text) + "\n";
        int consumed = 0;
        const znAtDataPtr back = table->Read(e.text, buf.data(), static_cast<int>(buf.size()), consumed);
        ASSERT_TRUE(back);
        EXPECT_EQ(As<znAtTexture>(back).At(0).blend, 1.0);
        EXPECT_EQ(As<znAtTexture>(back).At(1).blend, 0.3);
    }
}

TEST(SceneTableReadTest, TextureDataAfterCrLf) {
    CodecScope codec;
    const std::string lf = F({"1"}) + "\n" + F({"0", "0"}) + "\n" + F({"0", "0", "3"}) + "\nYWJj\n\0\n"s;
    const std::string crlf = F({"1"}) + "\r\n" + F({"0", "0"}) + "\r\n" + F({"0", "0", "3"}) +
                             "\r\nYWJj\r\n\0\r\n"s;
    for (const std::string& buf : {lf, crlf}) {
        int consumed = 0;
        const znAtDataPtr back =
            znAtTexture("M!TxtTab").Read(1, buf.data(), static_cast<int>(buf.size()), consumed);
        ASSERT_TRUE(back);
        EXPECT_EQ(Bytes(As<znAtTexture>(back).At(0).Pixels()), "abc");
    }
}

// ---- refused reads and writes -------------------------------------------------------------

TEST(SceneTableReadTest, CountsBeyondTheBufferGiveNull) {
    CodecScope codec;
    for (const auto& e : kEncodings) {
        SCOPED_TRACE(e.name);
        codec.Codec().SetSwap(e.swap);
        const struct {
            const char* what;
            std::string buf;
        } cases[] = {
            {"record count", Fields(e.text).Int(INT_MAX).Sep("\n").Int(0).Int(0).Done()},
            {"name length",
             Fields(e.text).Int(1).Sep("\n").Int(0).Int(INT_MAX).Sep("\t").Raw("ab").Done()},
            {"pixel count", Fields(e.text)
                                .Int(1)
                                .Sep("\n")
                                .Int(0)
                                .Int(0)
                                .Sep("\n")
                                .Int(0x100)
                                .Int(0)
                                .Int(INT_MAX)
                                .Sep("\n")
                                .Raw("abc")
                                .Done()},
        };
        for (const auto& c : cases) {
            int consumed = -1;
            const znAtDataPtr back = znAtTexture("M!TxtTab")
                                         .Read(e.text, c.buf.data(), static_cast<int>(c.buf.size()),
                                               consumed);
            EXPECT_FALSE(back) << c.what;
            EXPECT_EQ(consumed, 0) << c.what;
        }
        const std::string url = Fields(e.text).Int(1).Sep("\n").Int(0).Int(0).Sep("\n").Int(INT_MIN + 1).Done();
        int consumed = -1;
        EXPECT_FALSE(znAtXmlLink("M!LnkTab").Read(e.text, url.data(), static_cast<int>(url.size()), consumed));
    }
}

TEST(SceneTableReadTest, UnparsableNumberThrows) {
    CodecScope codec;
    znLight light;
    std::string buf = Encode(*MakeTable<znAtLight>("M!LitTab", &light, 1), 1) + "\n";
    buf.replace(buf.find("\t256"), 4, "\t2x6");
    int consumed = -1;
    EXPECT_THROW(znAtLight("M!LitTab").Read(1, buf.data(), static_cast<int>(buf.size()), consumed),
                 znErrInvFormat);
}

TEST(SceneTableWriteTest, NameBeginningWithWhiteSpaceRefusesText) {
    CodecScope codec;
    znMaterial m;
    m.SetName(" lead");
    const znAtDataPtr table = MakeTable<znAtMaterial>("M!MtlTab", &m, 1);
    int length = -1;
    EXPECT_THROW(table->Write(1, length), znErrInvFormat);
    EXPECT_FALSE(Encode(*table, 0).empty());
}

TEST(SceneTableWriteTest, BufferGrowsWithTheValue) {
    CodecScope codec;
    std::vector<znTexture> many;
    const std::string big(100000, '\xab');
    for (int i = 0; i < 50; ++i)
        many.emplace_back(std::string(300, 'n').c_str(), i % 2 ? 0 : 0x100, 0, big.data(),
                          static_cast<int>(big.size()), 1.0);
    const znAtDataPtr table = MakeTable<znAtTexture>("M!TxtTab", many.data(), 50);
    for (const int text : {1, 0}) {
        const std::string bytes = Encode(*table, text) + "\n";
        int consumed = 0;
        const znAtDataPtr back = table->Read(text, bytes.data(), static_cast<int>(bytes.size()), consumed);
        ASSERT_TRUE(back);
        EXPECT_EQ(Bytes(As<znAtTexture>(back).At(49).Pixels()), big);
    }
}

}  // namespace

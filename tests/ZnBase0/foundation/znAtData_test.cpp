#include "znAtData.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "CodecScope.h"
#include "znAtValues.h"
#include "znError.h"
#include "znMatrix.h"
#include "znMemory.h"
#include "znStr.h"
#include "znVector.h"

using namespace std::string_view_literals;

namespace {

bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <class E>
bool SameBits(const E& a, const E& b) {
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(E)) == 0;
}

znMatrix SampleMatrix(int i, int seed) {
    znMatrix m;
    m.Element(0, 1) = 0.5 * seed;
    m.Element(1, 2) = -0.25 * i;
    m.Element(3, 0) = i + 1.0;
    m.Element(3, 2) = -1e3 * seed;
    m.SetFlags(0, (i + seed) % 3);
    return m;
}

// ---- per-class facts for the tables of cases ------------------------------------------

// The sample values are exact in 16 significant digits, so text records reproduce them
// bit for bit.
template <class V>
struct Traits;

template <>
struct Traits<znAtBytes> {
    using Elem = unsigned char;
    static constexpr const char* kName = "E@Bytes";
    static constexpr int kType = 0;
    static constexpr int kSetLine = 1624;
    // Line ends and zero bytes among the values: raw bytes travel as they are.
    static Elem Sample(int i, int seed) {
        static const Elem pool[] = {'\n', 'a', 0, '\r', 0xff, ' ', 'z'};
        return pool[(i + seed) % 7];
    }
    static Elem Zero() { return 0; }
};
template <>
struct Traits<znAtInt> {
    using Elem = std::int32_t;
    static constexpr const char* kName = "E!PlnNum";
    static constexpr int kType = 1;
    static constexpr int kSetLine = 1781;
    static Elem Sample(int i, int seed) {
        return i == 2 ? INT_MIN + seed : seed * 1000 - i * 123457;
    }
    static Elem Zero() { return 0; }
};
template <>
struct Traits<znAtReal> {
    using Elem = double;
    static constexpr const char* kName = "E@RndFact";
    static constexpr int kType = 2;
    static constexpr int kSetLine = 1985;
    static Elem Sample(int i, int seed) { return (i + 1) * 0.375 - seed * 1e10; }
    static Elem Zero() { return 0.0; }
};
template <>
struct Traits<znAtVector> {
    using Elem = znVector;
    static constexpr const char* kName = "E!BndBox";
    static constexpr int kType = 3;
    static constexpr int kSetLine = 2236;
    static Elem Sample(int i, int seed) { return znVector(i + 0.5, -0.25 * seed, 3e-3 * i); }
    static Elem Zero() { return znVector(); }
};
template <>
struct Traits<znAtPoints> : Traits<znAtVector> {
    static constexpr const char* kName = "F@PgmPnt";
    static constexpr int kType = 8;
};
template <>
struct Traits<znAtNormals> : Traits<znAtVector> {
    static constexpr const char* kName = "F@PgmNrm";
    static constexpr int kType = 9;
};
template <>
struct Traits<znAtMatrix> {
    using Elem = znMatrix;
    static constexpr const char* kName = "S$PartPlacement";
    static constexpr int kType = 4;
    static constexpr int kSetLine = 2439;
    static Elem Sample(int i, int seed) { return SampleMatrix(i, seed); }
    // Added matrices are the array's default element, the identity.
    static Elem Zero() { return znMatrix(); }
};
template <>
struct Traits<znAtMatrices> : Traits<znAtMatrix> {
    static constexpr const char* kName = "G#Placements";
    static constexpr int kType = 10;
};

template <class V>
class znAtValueTest : public ::testing::Test {
  protected:
    using T = Traits<V>;
    using Elem = typename T::Elem;

    static std::vector<Elem> Sample(int n, int seed) {
        std::vector<Elem> v;
        for (int i = 0; i < n; ++i)
            v.push_back(T::Sample(i, seed));
        return v;
    }
    static znAtDataPtr Make(const std::vector<Elem>& values) {
        znAtDataPtr p(new V(T::kName));
        p->SetValues(values.data(), static_cast<int>(values.size()));
        return p;
    }
    static std::vector<Elem> Values(const znAtData& a) {
        const auto* d = static_cast<const Elem*>(a.Data());
        return d == nullptr ? std::vector<Elem>() : std::vector<Elem>(d, d + a.Count());
    }
    static void ExpectValues(const znAtData& a, const std::vector<Elem>& expected) {
        const std::vector<Elem> got = Values(a);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(SameBits(got[i], expected[i])) << "value " << i;
        }
    }
    static std::string Record(const znAtData& a, int text, int& length) {
        std::unique_ptr<char[]> buf = a.Write(text, length);
        return std::string(buf.get(), static_cast<std::size_t>(length));
    }

    CodecScope codec_;
};

using ValueClasses = ::testing::Types<znAtBytes, znAtInt, znAtReal, znAtVector, znAtPoints,
                                      znAtNormals, znAtMatrix, znAtMatrices>;
TYPED_TEST_SUITE(znAtValueTest, ValueClasses);

TYPED_TEST(znAtValueTest, RecordRoundTripInEveryEncoding) {
    using T = typename TestFixture::T;
    for (const Encoding& enc : kEncodings) {
        znStr::SwapScope swap(this->codec_.Codec(), enc.swap);
        for (int n : {0, 1, 3, 6}) {
            SCOPED_TRACE(std::string(enc.name) + ", count " + std::to_string(n));
            znAtDataPtr value = this->Make(this->Sample(n, 1));
            int length = -1;
            // A record is always followed by something in a file: a separator here.
            const std::string record = this->Record(*value, enc.text, length) + "\n";
            ASSERT_GT(length, 0);
            if (!enc.text) {
                const char* count = enc.swap ? "\x06\0\0\0" : "\0\0\0\x06";
                if (n == 6) {
                    EXPECT_EQ(record.substr(0, 4), std::string(count, 4));
                }
                EXPECT_EQ(length % 4, 0);
            }

            TypeParam type(T::kName);  // the registered type reads the record
            int consumed = -1;
            znAtDataPtr read =
                type.Read(enc.text, record.data(), static_cast<int>(record.size()), consumed);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->ValueType(), T::kType);
            EXPECT_STREQ(read->Name(), T::kName);
            EXPECT_EQ(read->RefCount(), 1u);
            this->ExpectValues(*read, this->Sample(n, 1));
            EXPECT_TRUE(value->IsEqual(*read));
            if (enc.text) {
                // Text reads stop at the white space after the last field.
                ASSERT_LE(consumed, length);
                for (int i = consumed; i < length; ++i)
                    EXPECT_TRUE(IsAsciiSpace(record[i]));
            } else {
                EXPECT_EQ(consumed, length);
            }
        }
    }
}

TYPED_TEST(znAtValueTest, ReadRefusesRecordsThatCannotHoldTheirCount) {
    using T = typename TestFixture::T;
    const std::string text = "\t2147483647\n\t1\t2\t3\t4\t5\t6\t7\t8\n";
    const std::string textNegative = "\t-3\n\t1\t2\t3\t4\t5\t6\t7\t8\n";
    const std::string binary = std::string("\xff\xff\xff\x7f", 4) + std::string(64, '\0');
    const std::string binaryNegative = std::string("\xfd\xff\xff\xff", 4) + std::string(64, '\0');
    // A sound record of 3 values, cut in its values.
    int textLength = 0;
    int binaryLength = 0;
    const std::string full = this->Record(*this->Make(this->Sample(3, 1)), 1, textLength);
    const std::string fullBinary = this->Record(*this->Make(this->Sample(3, 1)), 0, binaryLength);

    const struct {
        const char* what;
        int text;
        std::string record;
    } cases[] = {
        {"huge count, text", 1, text},
        {"huge count, binary", 0, binary},
        {"negative count, text", 1, textNegative},
        {"negative count, binary", 0, binaryNegative},
        {"values cut, text", 1, full.substr(0, full.size() - 3)},
        {"values cut, binary", 0, fullBinary.substr(0, fullBinary.size() - 1)},
        {"count only, text", 1, "\t3"},
        {"count only, binary", 0, std::string("\x03\0\0\0", 4)},
        {"empty", 1, ""},
    };
    TypeParam type(T::kName);
    for (const auto& c : cases) {
        int consumed = -1;
        EXPECT_FALSE(
            type.Read(c.text, c.record.data(), static_cast<int>(c.record.size()), consumed))
            << c.what;
        EXPECT_EQ(consumed, 0) << c.what;
    }
}

TYPED_TEST(znAtValueTest, SharedValueRefusesSetValues) {
    using T = typename TestFixture::T;
    const auto original = this->Sample(3, 1);
    const auto other = this->Sample(3, 2);
    znAtDataPtr value = this->Make(original);
    znAtDataPtr second = value;  // attached to a second element
    ASSERT_EQ(value->RefCount(), 2u);
    for (int n : {3, 0}) {
        try {
            value->SetValues(other.data(), n);
            ADD_FAILURE() << "a shared value was changed, n = " << n;
        } catch (const znErrInvAttr& e) {
            EXPECT_STREQ(e.File(), "znAtData");
            EXPECT_EQ(e.Line(), T::kSetLine);
        }
        this->ExpectValues(*second, original);
    }
    second.Reset();
    value->SetValues(other.data(), 3);
    this->ExpectValues(*value, other);
}

TYPED_TEST(znAtValueTest, ReplaceValuesReturnsTheReplacedValues) {
    using T = typename TestFixture::T;
    for (int count : {1, 5}) {
        SCOPED_TRACE("count " + std::to_string(count));
        const auto original = this->Sample(count, 1);
        const int n = count == 1 ? 1 : 2;
        const int index = count - n;
        const auto given = this->Sample(n, 2);
        znAtDataPtr value = this->Make(original);

        znAtDataPtr replaced = value->ReplaceValues(given.data(), n, index);
        ASSERT_TRUE(replaced);
        EXPECT_EQ(replaced->ValueType(), T::kType);
        EXPECT_STREQ(replaced->Name(), T::kName);
        this->ExpectValues(*replaced, std::vector(original.begin() + index, original.end()));
        auto expected = original;
        std::copy(given.begin(), given.end(), expected.begin() + index);
        this->ExpectValues(*value, expected);
    }

    znAtDataPtr value = this->Make(this->Sample(5, 1));
    const auto given = this->Sample(6, 2);
    EXPECT_FALSE(value->ReplaceValues(nullptr, 2, 0));
    EXPECT_FALSE(value->ReplaceValues(given.data(), 0, 0));
    // Ranges come from history records in files.
    const struct {
        int n, index;
    } bad[] = {{1, -1}, {2, 4}, {1, 5}, {6, 0}, {1, INT_MAX}, {INT_MAX, 1}, {2, INT_MIN}};
    for (const auto& b : bad) {
        EXPECT_THROW(value->ReplaceValues(given.data(), b.n, b.index), znErrInvAttr)
            << "n " << b.n << ", index " << b.index;
    }
    this->ExpectValues(*value, this->Sample(5, 1));
}

TYPED_TEST(znAtValueTest, CloneIsIndependent) {
    const auto original = this->Sample(5, 1);
    znAtDataPtr value = this->Make(original);
    znAtDataPtr clone = value->Clone();
    EXPECT_EQ(clone->RefCount(), 1u);
    EXPECT_EQ(clone->ValueType(), value->ValueType());
    EXPECT_TRUE(value->IsEqual(*clone));
    EXPECT_NE(clone->Data(), value->Data());

    // Both changes are made in place on the clone's storage.
    const auto given = this->Sample(2, 2);
    clone->ReplaceValues(given.data(), 2, 1);
    const auto other = this->Sample(5, 3);
    clone->SetValues(other.data(), 5);
    this->ExpectValues(*clone, other);
    this->ExpectValues(*value, original);

    znAtDataPtr empty = value->NewSame();
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_EQ(empty->Data(), nullptr);
    EXPECT_EQ(empty->ValueType(), value->ValueType());
    EXPECT_STREQ(empty->Name(), value->Name());
}

TYPED_TEST(znAtValueTest, SetValuesFromItsOwnValues) {
    const auto original = this->Sample(5, 1);
    znAtDataPtr value = this->Make(original);
    value->SetValues(value->Data(), value->Count());
    this->ExpectValues(*value, original);
    // Overlapping, new size: the source lives in the array being replaced.
    value->SetValues(static_cast<const typename TestFixture::Elem*>(value->Data()) + 1, 3);
    this->ExpectValues(*value, std::vector(original.begin() + 1, original.begin() + 4));
    value->SetValues(value->Data(), 1);
    this->ExpectValues(*value, {original[1]});
}

TYPED_TEST(znAtValueTest, SetCountKeepsLeadingValues) {
    using T = typename TestFixture::T;
    const auto original = this->Sample(3, 1);
    znAtDataPtr value = this->Make(original);
    value->SetCount(5);
    auto expected = original;
    expected.push_back(T::Zero());
    expected.push_back(T::Zero());
    this->ExpectValues(*value, expected);
    value->SetCount(2);
    this->ExpectValues(*value, std::vector(original.begin(), original.begin() + 2));
    value->SetCount(-1);
    EXPECT_EQ(value->Count(), 0);
    EXPECT_EQ(value->Data(), nullptr);
}

// ---- the inline single value of reals and vectors -------------------------------------

template <class V>
class znAtInlineTest : public znAtValueTest<V> {};
using InlineClasses = ::testing::Types<znAtReal, znAtVector>;
TYPED_TEST_SUITE(znAtInlineTest, InlineClasses);

TYPED_TEST(znAtInlineTest, OneValueLivesInTheObject) {
    using T = typename TestFixture::T;
    const auto three = this->Sample(3, 1);
    const auto x = three[0];
    znAtDataPtr p = this->Make({x});
    auto& value = static_cast<TypeParam&>(*p);
    const auto inObject = [&value] {
        const auto* d = static_cast<const char*>(value.Data());
        const auto* self = reinterpret_cast<const char*>(&value);
        return d >= self && d < self + sizeof(TypeParam);
    };

    EXPECT_EQ(value.Count(), 1);
    EXPECT_TRUE(value.HoldsOneInline());
    EXPECT_EQ(value.ArraySize(), 0);
    EXPECT_TRUE(inObject());
    EXPECT_EQ(value.CountWord(), znAtData::kOneInline | 1u);  // one holder, bit 23

    value.SetCount(3);
    EXPECT_FALSE(value.HoldsOneInline());
    EXPECT_EQ(value.ArraySize(), 3);
    EXPECT_EQ(value.CountWord(), 1u);
    this->ExpectValues(value, {x, T::Zero(), T::Zero()});

    value.SetValues(three.data(), 3);
    value.SetCount(1);
    EXPECT_TRUE(value.HoldsOneInline());
    EXPECT_EQ(value.ArraySize(), 0);
    this->ExpectValues(value, {x});

    value.SetCount(0);
    EXPECT_FALSE(value.HoldsOneInline());
    EXPECT_EQ(value.Data(), nullptr);
    value.SetCount(1);  // from empty: a zero value, inline
    EXPECT_TRUE(value.HoldsOneInline());
    this->ExpectValues(value, {T::Zero()});

    value.SetValues(nullptr, 0);
    EXPECT_FALSE(value.HoldsOneInline());
    EXPECT_EQ(value.Count(), 0);

    // The flag travels with a clone and survives a shared hold.
    value.SetValues(&x, 1);
    znAtDataPtr clone = value.Clone();
    EXPECT_TRUE(static_cast<TypeParam&>(*clone).HoldsOneInline());
    znAtDataPtr second = p;
    EXPECT_EQ(value.RefCount(), 2u);
    EXPECT_TRUE(value.HoldsOneInline());
}

// ---- names ------------------------------------------------------------------------------

using Factory = std::function<znAtDataPtr(const char*)>;
template <class V>
Factory FactoryOf() {
    return [](const char* name) { return znAtDataPtr(new V(name)); };
}
const struct {
    const char* name;
    Factory make;
} kFactories[] = {
    {"bytes", FactoryOf<znAtBytes>()},   {"int", FactoryOf<znAtInt>()},
    {"real", FactoryOf<znAtReal>()},     {"vector", FactoryOf<znAtVector>()},
    {"points", FactoryOf<znAtPoints>()}, {"normals", FactoryOf<znAtNormals>()},
    {"matrix", FactoryOf<znAtMatrix>()}, {"matrices", FactoryOf<znAtMatrices>()},
};

TEST(znAtDataName, StoredLengthFollowsTheClass) {
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"E@RndFact", "E@RndFact"},
        {"E@RndFactorXY", "E@RndFact"},  // '@' and '!' keep nine
        {"E!BndBoxes", "E!BndBoxe"},
        {"F@Pgm", "F@Pgm"},
        {"S$ApplicationNameLong", "S$ApplicationNa"},  // '$' and '#' keep fifteen
        {"M#BackColor", "M#BackColor"},
        {"_^abcdefXYZ", "_^abcdef"},  // temporary names keep eight
        {"_%abcdefgh", "_%abcdef"},
    };
    for (const auto& f : kFactories) {
        for (const auto& c : cases) {
            znAtDataPtr value = f.make(c.given);
            char field[znAtData::kNameField] = {};
            std::memcpy(field, c.kept, std::strlen(c.kept));
            EXPECT_EQ(std::memcmp(value->Name(), field, sizeof field), 0)
                << f.name << ": " << c.given << " kept as " << value->Name();
        }
    }
}

TEST(znAtDataName, OtherClassCharactersAreRefused) {
    for (const auto& f : kFactories) {
        for (const char* name : {"E&RndFact", "EERndFact", "E RndFact", "E", ""}) {
            try {
                f.make(name);
                ADD_FAILURE() << f.name << " took " << name;
            } catch (const znErrInvAttr& e) {
                EXPECT_STREQ(e.File(), "znAtData");
                EXPECT_EQ(e.Line(), 1469);
            }
        }
        EXPECT_THROW(f.make(nullptr), znErrInvAttr) << f.name;
    }
}

TEST(znAtDataName, KindMaskByFirstCharacter) {
    const struct {
        const char* name;
        std::uint32_t mask;
    } cases[] = {
        {"V@x", 0x2000},         {"H@x", 0x8000},           {"E@RndFact", 0x10000},
        {"L@x", 0x20000},        {"F@PgmPnt", 0x40000},     {"S@PgmPlm", 0x100000},
        {"G$x", 0x200000},       {"M#BackColor", 0x400000}, {"W!x", 0x800000},
        {"_@UserID", 0xfffffff}, {"v@x", 0xfffffff},        {"1%abcdef", 0xfffffff},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(znAtInt(c.name).KindMask(), c.mask) << c.name;
    }
}

TEST(znAtDataName, EqualityComparesEightOrFifteenCharacters) {
    const int32_t values[] = {7, 8};
    const struct {
        const char* a;
        const char* b;
        int equal;
    } cases[] = {
        {"E@RndFact", "E@RndFacX", 1},  // the ninth character takes no part
        {"E@RndFact", "E@RndFac", 1},
        {"E@RndFact", "E@RndFoct", 0},
        {"E@RndFact", "E!RndFact", 0},
        {"E$RndFact", "E@RndFact", 0},  // a fifteen-character class against the other
        {"E@RndFact", "E$RndFact", 0},
        {"S$Application1", "S$Application2", 0},
        {"S$ApplicationNaX", "S$ApplicationNaY", 1},  // both stored as fifteen
        {"M#BackColor", "M#BackColor", 1},
    };
    for (const auto& c : cases) {
        znAtDataPtr a(new znAtInt(c.a));
        znAtDataPtr b(new znAtInt(c.b));
        a->SetValues(values, 2);
        b->SetValues(values, 2);
        EXPECT_EQ(a->SameNameAndCount(*b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(a->IsEqual(*b), c.equal) << c.a << " / " << c.b;
        b->SetValues(values, 1);
        EXPECT_EQ(a->IsEqual(*b), 0) << "counts differ: " << c.a << " / " << c.b;
    }
}

TEST(znAtDataEquality, ValuesOfOtherClassesUnderOneNameDiffer) {
    // Same name and count, elements of different widths: never compared as bytes.
    const unsigned char bytes[] = {1, 0, 0, 0};
    const int32_t ints[] = {1, 0, 0, 0};
    znAtDataPtr b(new znAtBytes("E@Mixed"));
    znAtDataPtr i(new znAtInt("E@Mixed"));
    b->SetValues(bytes, 4);
    i->SetValues(ints, 4);
    EXPECT_EQ(b->IsEqual(*i), 0);
    EXPECT_EQ(i->IsEqual(*b), 0);
}

// ---- byte records in text mode ----------------------------------------------------------

TEST(znAtDataRecord, ByteCountEndsItsLine) {
    CodecScope codec;
    const struct {
        const char* what;
        std::string_view record;
        bool ok;
        std::string_view values;
        int consumed;
    } cases[] = {
        {"LF", "\t3\nabc"sv, true, "abc"sv, 6},
        {"CR LF", "\t3\r\nabc"sv, true, "abc"sv, 7},
        {"lone CR", "\t3\rabc"sv, true, "abc"sv, 6},
        {"an LF after the LF is a value", "\t3\n\nab"sv, true, "\nab"sv, 6},
        {"a CR after the LF is a value", "\t3\n\rab"sv, true, "\rab"sv, 6},
        {"nothing after the line end", "\t3\n"sv, false, ""sv, 0},
        {"values short", "\t3\nab"sv, false, ""sv, 0},
    };
    znAtBytes type("E@Bytes");
    for (const auto& c : cases) {
        int consumed = -1;
        znAtDataPtr read =
            type.Read(1, c.record.data(), static_cast<int>(c.record.size()), consumed);
        ASSERT_EQ(static_cast<bool>(read), c.ok) << c.what;
        EXPECT_EQ(consumed, c.consumed) << c.what;
        if (read) {
            EXPECT_EQ(std::string_view(static_cast<const char*>(read->Data()), read->Count()),
                      c.values)
                << c.what;
        }
    }

    for (std::string_view blank : {"\t3 abc"sv, "\t3\tabc"sv}) {
        int consumed = -1;
        try {
            type.Read(1, blank.data(), static_cast<int>(blank.size()), consumed);
            ADD_FAILURE() << "no line end accepted";
        } catch (const znErrInvFormat& e) {
            EXPECT_STREQ(e.File(), "znAtData");
            EXPECT_EQ(e.Line(), 1587);
        }
    }
}

TEST(znAtDataRecord, EmptyIntRecordNeedsAFollowingCharacter) {
    CodecScope codec;
    znAtInt type("E!PlnNum");
    int consumed = -1;
    znAtDataPtr read = type.Read(1, "\t0\n", 3, consumed);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Count(), 0);
    EXPECT_EQ(consumed, 2);
    EXPECT_FALSE(type.Read(1, "\t0", 2, consumed));
    EXPECT_EQ(consumed, 0);
}

TEST(znAtDataRecord, ValueErrorsPassOnAndFreeTheNewObject) {
    CodecScope codec;
    const double inf = std::numeric_limits<double>::infinity();
    std::string binary("\x01\0\0\0", 4);
    binary.append(reinterpret_cast<const char*>(&inf), sizeof inf);
    const std::string text = "\t2\n\t1.5\tabc\n";
    znAtReal type("E@RndFact");
    int consumed = -1;
    EXPECT_THROW(type.Read(0, binary.data(), static_cast<int>(binary.size()), consumed),
                 znErrInvFormat);
    EXPECT_EQ(consumed, 0);
    EXPECT_THROW(type.Read(1, text.data(), static_cast<int>(text.size()), consumed),
                 znErrInvFormat);
    EXPECT_EQ(consumed, 0);
}

// ---- transformations --------------------------------------------------------------------

// Rotation by 90 degrees about z (x to y), then a move by (1, 2, 3).
znMatrix TurnAndMove() {
    znMatrix m;
    m.Element(0, 0) = 0.0;
    m.Element(0, 1) = 1.0;
    m.Element(1, 0) = -1.0;
    m.Element(1, 1) = 0.0;
    m.Element(3, 0) = 1.0;
    m.Element(3, 1) = 2.0;
    m.Element(3, 2) = 3.0;
    return m;
}

znMatrix MoveBy(double x, double y, double z) {
    znMatrix m;
    m.Element(3, 0) = x;
    m.Element(3, 1) = y;
    m.Element(3, 2) = z;
    return m;
}

znMatrix ScaleBy(double s) {
    znMatrix m;
    for (int i = 0; i < 3; ++i)
        m.Element(i, i) = s;
    m.SetFlags(0, 0);
    return m;
}

std::vector<znVector> Vectors(const znAtData& a) {
    const auto* d = static_cast<const znVector*>(a.Data());
    return d == nullptr ? std::vector<znVector>() : std::vector<znVector>(d, d + a.Count());
}

void ExpectVectors(const znAtData& a, const std::vector<znVector>& expected) {
    const auto got = Vectors(a);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(got[i][k], expected[i][k]) << i << "," << k;
    }
}

TEST(znAtDataTransform, PointsAndNormals) {
    const struct {
        const char* what;
        bool points;
        std::vector<znVector> values;
        znMatrix m;
        std::vector<znVector> expected;
    } cases[] = {
        {"points, turn and move",
         true,
         {{1, 0, 0}, {0, 1, 0}},
         TurnAndMove(),
         {{1, 3, 3}, {0, 2, 3}}},
        {"one point, inline", true, {{2, 0, 5}}, MoveBy(1, 1, 1), {{3, 1, 6}}},
        {"normal, translation ignored", false, {{1, 0, 0}}, MoveBy(1, 2, 3), {{1, 0, 0}}},
        {"normals, turned not moved",
         false,
         {{1, 0, 0}, {0, 0, 1}},
         TurnAndMove(),
         {{0, 1, 0}, {0, 0, 1}}},
        {"normals, not normalised",
         false,
         {{0, 1, 0}, {3, 4, 0}},
         ScaleBy(2),
         {{0, 2, 0}, {6, 8, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        znAtDataPtr value(c.points ? static_cast<znAtData*>(new znAtPoints("F@PgmPnt"))
                                   : static_cast<znAtData*>(new znAtNormals("F@PgmNrm")));
        value->SetValues(c.values.data(), static_cast<int>(c.values.size()));
        znAtDataPtr moved = value->Transform(c.m);
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->ValueType(), value->ValueType());
        EXPECT_STREQ(moved->Name(), value->Name());
        ExpectVectors(*moved, c.expected);
        ExpectVectors(*value, c.values);  // the source is unchanged
    }
}

TEST(znAtDataTransform, MatricesArePostMultiplied) {
    znAtDataPtr value(new znAtMatrices("G#Placements"));
    const znMatrix placements[] = {MoveBy(5, 0, 0), TurnAndMove()};
    value->SetValues(placements, 2);
    const znMatrix m = ScaleBy(2);
    znAtDataPtr moved = value->Transform(m);
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->Count(), 2);
    const auto* got = static_cast<const znMatrix*>(moved->Data());
    // a x m applies the placement first: its translation is scaled too.
    EXPECT_DOUBLE_EQ(got[0].Element(3, 0), 10.0);
    EXPECT_DOUBLE_EQ(got[0].Element(0, 0), 2.0);
    for (int i = 0; i < 2; ++i) {
        const znMatrix expected = placements[i] * m;
        EXPECT_EQ(std::memcmp(got[i].Data(), expected.Data(), 16 * sizeof(double)), 0) << i;
    }
    const auto* source = static_cast<const znMatrix*>(value->Data());
    EXPECT_DOUBLE_EQ(source[0].Element(3, 0), 5.0);
}

TEST(znAtDataTransform, EmptyAndNonGeometricValuesGiveNull) {
    const znMatrix m = MoveBy(1, 2, 3);
    EXPECT_FALSE(znAtDataPtr(new znAtPoints("F@PgmPnt"))->Transform(m));
    EXPECT_FALSE(znAtDataPtr(new znAtNormals("F@PgmNrm"))->Transform(m));
    EXPECT_FALSE(znAtDataPtr(new znAtMatrices("G#Placements"))->Transform(m));
    const znVector v(1, 2, 3);
    znAtDataPtr plain(new znAtVector("E!BndBox"));
    plain->SetValues(&v, 1);
    EXPECT_FALSE(plain->Transform(m));
}

// ---- the base operations --------------------------------------------------------------

// A handler type: carries no values and keeps the base operations.
class HandlerType : public znAtData {
  public:
    using znAtData::znAtData;
    int ValueType() const override { return -1; }
    const void* Data() const override { return nullptr; }
    int Count() const override { return 0; }
    int IsEqual(const znAtData& other) const override { return SameNameAndCount(other); }
    std::unique_ptr<char[]> Write(int, int& length) const override {
        length = 0;
        return nullptr;
    }
    znAtDataPtr Clone() const override { return znAtDataPtr(new HandlerType(Name())); }
    znAtDataPtr Read(int, const char*, int, int& consumed) const override {
        consumed = 0;
        return {};
    }
    void SetValues(const void*, int) override { ++emptied; }
    int emptied = 0;
};

TEST(znAtDataBase, UnsupportedOperationsAndDefaults) {
    znAtDataPtr type(new HandlerType("_$Scene"));
    const int v = 1;
    const struct {
        const char* what;
        std::function<void()> op;
        int line;
    } refused[] = {
        {"ReplaceValues", [&] { type->ReplaceValues(&v, 1, 0); }, 340},
        {"SetCount", [&] { type->SetCount(3); }, 350},
    };
    for (const auto& r : refused) {
        try {
            r.op();
            ADD_FAILURE() << r.what;
        } catch (const znErrNoSupport& e) {
            EXPECT_STREQ(e.File(), "znAtData");
            EXPECT_EQ(e.Line(), r.line);
        }
    }
    EXPECT_EQ(type->IsInherited(), 1);
    EXPECT_FALSE(type->Transform(znMatrix()));
    znAtDataPtr same = type->NewSame();  // a clone, emptied
    EXPECT_STREQ(same->Name(), "_$Scene");
    EXPECT_EQ(static_cast<HandlerType&>(*same).emptied, 1);
    EXPECT_EQ(same->RefCount(), 1u);
}

// ---- value memory -----------------------------------------------------------------------

TEST(znAtDataPools, SizeClassesAndPurge) {
    // Sizes above the 32 classes come from the heap and go back to it.
    void* big = znAtData::Alloc(129);
    ASSERT_NE(big, nullptr);
    std::memset(big, 0, 129);
    znAtData::Free(big, 129);
    znAtData::Free(nullptr, 8);

    const std::size_t k = (sizeof(znAtReal) - 1) / 4;
    znPool& pool = znAtData::ValuePool(k);
    if (pool.Enable() != znPool::kHeapOnly && pool.CacheLimit() > 0) {
        znAtDataPtr value(new znAtReal("E@RndFact"));
        const std::uint32_t held = pool.CacheCount();
        value.Reset();
        EXPECT_EQ(pool.CacheCount(), held + 1);  // freed with its own class's size
    }
    znAtData::PurgePools();
    for (std::size_t i = 0; i < znAtData::kPoolCount; ++i) {
        EXPECT_EQ(znAtData::ValuePool(i).CacheCount(), 0u) << i;
        EXPECT_EQ(znAtData::ValuePool(i).CacheLimit(), 0u) << i;
    }
    // Without a cache the values still come and go.
    znAtDataPtr value(new znAtMatrices("G#Placements"));
    value->SetCount(2);
    EXPECT_EQ(value->Count(), 2);
}

}  // namespace

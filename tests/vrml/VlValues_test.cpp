// The values: vectors and their normalisation, the matrix that keeps its inverse, planes,
// images in the SFImage syntax (sizes checked before anything is allocated), texts, and
// the DEF label tables.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "FieldTestSupport.h"
#include "VlLabelTable.h"
#include "VlValue.h"
#include "VlVector.h"
#include "VrmlTestSupport.h"

namespace {

using vrmltest::CapturedDiagnostics;
using vrmltest::Dump;
using vrmltest::PassOverText;
using vrmltest::SpyNode;

void ExpectNear(const VlVec3f& actual, const VlVec3f& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Matrix, RotateAxisTurnsRightHanded) {
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    struct Case {
        VlVec3f axis;
        VlVec3f point;
        VlVec3f turned;
    };
    for (const Case& k : {
             Case{{0, 0, 1}, {1, 0, 0}, {c, s, 0}},
             Case{{1, 0, 0}, {0, 1, 0}, {0, c, s}},
             Case{{0, 1, 0}, {0, 0, 1}, {s, 0, c}},
             Case{{0, 2, 0}, {0, 0, 1}, {s, 0, c}},
         }) {
        VlMatrix m;
        m.RotateAxis(k.axis.x, k.axis.y, k.axis.z, 0.3f);
        ExpectNear(m.TransformPoint(k.point, 1.0f), k.turned);
        ExpectNear(m.InverseTransformPoint(k.turned, 1.0f), k.point);
    }
    // VlRotation turns a direction the other way.
    ExpectNear(VlRotation(0, 0, 1, 0.3f).Apply(VlVec3f(1, 0, 0)), VlVec3f(c, -s, 0));

    VlMatrix zero;
    zero.Translate(1, 2, 3);
    const VlMatrix before = zero;
    zero.RotateAxis(0, 0, 0, 1.0f);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(zero.At(i, j), before.At(i, j));
            EXPECT_EQ(zero.InverseAt(i, j), before.InverseAt(i, j));
        }
    }
}

TEST(Matrix, RandomChainsKeepTheInverse) {
    std::mt19937 random(65);
    std::uniform_real_distribution<float> any(-2.0f, 2.0f);
    std::uniform_real_distribution<float> factor(0.5f, 2.0f);
    for (int chain = 0; chain < 50; ++chain) {
        VlMatrix m;
        for (int step = 0; step < 8; ++step) {
            switch (random() % 3) {
                case 0:
                    m.Translate(any(random), any(random), any(random));
                    break;
                case 1:
                    m.RotateAxis(any(random), any(random), any(random), any(random));
                    break;
                default:
                    m.Scale(factor(random), factor(random), factor(random));
                    break;
            }
        }
        EXPECT_EQ(m.GetFlag(), 0);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += static_cast<double>(m.At(i, k)) * m.InverseAt(k, j);
                EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-4) << chain << " " << i << j;
            }
        }
    }
    // The product of two matrices keeps its inverse too.
    VlMatrix a, b;
    a.Translate(1, 2, 3);
    b.RotateAxis(1, 1, 0, 0.7f);
    const VlMatrix p = VlMatrix::Product(a, b);
    const VlVec3f point(0.5f, -1, 2);
    ExpectNear(p.InverseTransformPoint(p.TransformPoint(point, 1), 1), point, 1e-5f);
    ExpectNear(p.Origin(), VlVec3f(1, 2, 3));
}

TEST(Matrix, AScaleByZeroLeavesTheInverseAndSetsTheFlag) {
    VlMatrix m;
    m.Translate(1, 2, 3);
    const VlMatrix before = m;
    m.Scale(1, 0, 1);
    EXPECT_EQ(m.GetFlag(), 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.InverseAt(i / 4, i % 4), before.InverseAt(i / 4, i % 4));
    EXPECT_EQ(m.At(1, 1), 0.0f);
    m.Identity();
    EXPECT_EQ(m.GetFlag(), 0);
}

TEST(Vectors, NormalizeAndProducts) {
    VlVec3f zero;
    EXPECT_EQ(zero.Normalize(), 1);
    VlVec3f tiny(1e-7f, 0, 0);
    EXPECT_EQ(tiny.Normalize(), 0);
    EXPECT_EQ(tiny, VlVec3f(1, 0, 0));
    VlVec3f negative(-3, 0, -4);
    EXPECT_EQ(negative.Normalize(), 0);
    ExpectNear(negative, VlVec3f(-0.6f, 0, -0.8f));
    EXPECT_EQ(negative.IsUnit(), 0);
    EXPECT_EQ(VlVec3f(2, 0, 0).IsUnit(), 1);
    EXPECT_EQ(VlVec3f::Cross(VlVec3f(1, 0, 0), VlVec3f(0, 1, 0)), VlVec3f(0, 0, 1));
    EXPECT_EQ(VlVec3f::Dot(VlVec3f(1, 2, 3), VlVec3f(4, 5, 6)), 32.0);
}

TEST(Vectors, PlanesMeetRaysUnlessParallel) {
    VlPlane plane;  // z = 0, facing -z
    VlVec3f hit(9, 9, 9);
    EXPECT_EQ(plane.Intersect(VlVec3f(1, 2, 5), VlVec3f(0, 0, -2), &hit), 0);
    ExpectNear(hit, VlVec3f(1, 2, 0));
    EXPECT_EQ(plane.Intersect(VlVec3f(1, 2, 5), VlVec3f(1, 0, 0.0005f), &hit), 1);
    ExpectNear(hit, VlVec3f(1, 2, 0));
}

struct ImageRow {
    const char* name;
    std::string text;
    std::vector<std::uint8_t> bytes;
    int width, height, components;
    const char* error;
    const char* rest;  // the tokens left after the cursor
};

class ImageTable : public ::testing::TestWithParam<ImageRow> {};

TEST_P(ImageTable, Reads) {
    const ImageRow& row = GetParam();
    PassOverText read(row.text);
    VlToken cursor = read.pass.GetRoot();
    CapturedDiagnostics diagnostics;
    const VlImage image(cursor);
    EXPECT_EQ(image.Bytes(), row.bytes);
    EXPECT_EQ(image.Width(), row.width);
    EXPECT_EQ(image.Height(), row.height);
    EXPECT_EQ(image.Components(), row.components);
    EXPECT_EQ(diagnostics.Error(), row.error);
    EXPECT_EQ(Dump(cursor), row.rest);
}

INSTANTIATE_TEST_SUITE_P(
    SFImage, ImageTable,
    ::testing::Values(
        ImageRow{"Empty", "0 0 0 x", {}, 0, 0, 0, "", "x"},
        ImageRow{"TwoBytePixels", "2 1 2 0x0A0B 258 x", {0x0A, 0x0B, 0x01, 0x02}, 2, 1, 2, "", "x"},
        ImageRow{"CommasBetweenPixels", "1 2 1, 7, 0xfe", {7, 0xFE}, 1, 2, 1, "", ""},
        ImageRow{"IllegalUnitLength", "1 1 7 5", {0, 0, 0, 5}, 1, 1, 4,
                 "VlImage::VlImage()\n  Illegal Unit Length 7. Assuming 4 bytes unit.\n", ""},
        ImageRow{"TooFewPixels", "2 2 3 0xFFFFFF", {}, 0, 0, 0,
                 "VlImage::VlImate()\n  Error near line 1\n", ""},
        ImageRow{"NegativeWidth", "\n-1 5 3 1 2 3 4 5", {}, 0, 0, 0,
                 "VlImage::VlImate()\n  Error near line 2\n", "1 2 3 4 5"},
        ImageRow{"HugeSizes", "65536 65536 4 1 2", {}, 0, 0, 0,
                 "VlImage::VlImate()\n  Error near line 1\n", ""},
        ImageRow{"TooFewSizes", "2 2", {}, 0, 0, 0, "VlImage::VlImate()\n  Error near line 1\n", ""},
        ImageRow{"NoStatement", "", {}, 0, 0, 0, "VlImage::VlImage()\n  No statement.\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Images, PrintAPixelPerNumberAndEightToALine) {
    std::vector<std::uint8_t> bytes(9 * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    const VlImage image(3, 3, 3, bytes.data());
    vrmltest::StringStream stream;
    image.Print(stream, nullptr);
    EXPECT_EQ(stream.text,
              "3 3 3 \n0x000102 0x030405 0x060708 0x090A0B 0x0C0D0E 0x0F1011 0x121314 "
              "0x151617\n0x18191A ");
    const std::uint8_t one[] = {0xAB};
    vrmltest::StringStream grey;
    VlImage(1, 1, 1, one).Print(grey, nullptr);
    EXPECT_EQ(grey.text, "1 1 1 \n0xAB ");
    vrmltest::StringStream empty;
    VlImage().Print(empty, nullptr);
    EXPECT_EQ(empty.text, "0 0 0 \n");
}

TEST(Strings, HoldATextOrNone) {
    VlString none;
    EXPECT_EQ(none.Get(), nullptr);
    VlString text("abc");
    VlString copy;
    copy.Assign(text);
    text.Set("changed");
    EXPECT_STREQ(copy.Get(), "abc");
    copy.Set(static_cast<const char*>(nullptr));
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_STREQ(text.GetClassName(), "VlString");
    EXPECT_EQ(VlClassInfo::IsKindOf(text.GetClassInfo(), "VlObject"), 2);
    EXPECT_EQ(VlClassInfo::IsKindOf(VlCol().GetClassInfo(), "VlCol"), 1);
}

TEST(Labels, FoundNewestFirstAndOutward) {
    SpyNode a("A"), b("B"), c("C");
    VlLabelTable outer;
    VlLabelTable inner(&outer);
    outer.Add("X", &a);
    outer.Add("Y", &a);
    outer.Add("X", &b);  // shadows the first X
    inner.Add("Z", &c);
    EXPECT_EQ(outer.Lookup("X"), &b);
    EXPECT_EQ(inner.Lookup("X"), &b);  // from the enclosing table
    EXPECT_EQ(inner.Lookup("Z"), &c);
    EXPECT_EQ(outer.Lookup("Z"), nullptr);
    EXPECT_EQ(inner.Lookup("x"), nullptr);

    std::string name;
    VlNode* node = nullptr;
    EXPECT_EQ(outer.GetByIndex(&name, &node, 0), 0);
    EXPECT_EQ(name, "X");
    EXPECT_EQ(node, &b);
    EXPECT_EQ(outer.GetByIndex(&name, &node, 2), 0);
    EXPECT_EQ(node, &a);
    EXPECT_EQ(outer.GetByIndex(&name, &node, 3), 1);
    EXPECT_EQ(outer.Count(), 3);
    EXPECT_EQ(inner.Count(), 1);

    EXPECT_EQ(inner.Remove("X"), 0);  // the newest X, in the enclosing table
    EXPECT_EQ(inner.Lookup("X"), &a);
    EXPECT_EQ(outer.Count(), 2);
    EXPECT_EQ(inner.Remove("X"), 0);
    EXPECT_EQ(inner.Lookup("X"), nullptr);
    EXPECT_EQ(inner.Remove("X"), 1);
    EXPECT_EQ(outer.Lookup("Y"), &a);

    // Names keep at most 255 characters.
    const std::string longName(300, 'n');
    outer.Add(longName.c_str(), &c);
    EXPECT_EQ(outer.Lookup(longName.substr(0, 255).c_str()), &c);
}

}  // namespace

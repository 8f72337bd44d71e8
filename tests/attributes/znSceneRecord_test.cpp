// Scene records: defaults, byte arrays and copies.
#include "znSceneRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SceneKit.h"

namespace {

using scenekit::Bytes;
using scenekit::NameOf;

constexpr double kPi = 3.14159265358979323846;

struct DefaultCase {
    const char* field;
    std::function<double()> value;
    double expected;
};

TEST(SceneRecordTest, DefaultsOfEveryRecord) {
    const znLight light;
    const znCamera camera;
    const znTexture texture;
    const znMaterial material;
    const DefaultCase cases[] = {
        {"light kind", [&] { return light.kind; }, 0x100},
        {"light position z", [&] { return light.position.GetZ(); }, 0.0},
        {"light axis z", [&] { return light.orientationAxis.GetZ(); }, 1.0},
        {"light angle", [&] { return light.orientationAngle; }, 0.0},
        {"light ambient", [&] { return light.ambientIntensity; }, 0.0},
        {"light color g", [&] { return light.color.GetY(); }, 1.0},
        {"light intensity", [&] { return light.intensity; }, 1.0},
        {"light attenuation x", [&] { return light.attenuation.GetX(); }, 1.0},
        {"light attenuation y", [&] { return light.attenuation.GetY(); }, 0.0},
        {"light attenuation z", [&] { return light.attenuation.GetZ(); }, 0.0},
        {"light radius", [&] { return light.radius; }, 100.0},
        {"light beam width", [&] { return light.beamWidth; }, kPi / 2},
        {"light cut-off", [&] { return light.cutOffAngle; }, kPi / 4},
        {"camera field of view", [&] { return camera.fieldOfView; }, kPi / 4},
        {"camera position x", [&] { return camera.position.GetX(); }, 0.0},
        {"camera position z", [&] { return camera.position.GetZ(); }, 10.0},
        {"camera axis z", [&] { return camera.orientationAxis.GetZ(); }, 1.0},
        {"camera distance", [&] { return camera.distance; }, 10.0},
        {"camera near", [&] { return camera.nearClip; }, 0.0},
        {"camera far", [&] { return camera.farClip; }, 0.0},
        {"texture blend", [&] { return texture.blend; }, 1.0},
        {"texture format", [&] { return texture.format; }, 0.0},
        {"texture repeat", [&] { return texture.repeat; }, 0.0},
        {"material ambient", [&] { return material.ambientIntensity; }, 0.0},
        {"material diffuse r", [&] { return material.diffuseColor.GetX(); }, 0.0},
        {"material shininess", [&] { return material.shininess; }, 0.0},
        {"material transparency", [&] { return material.transparency; }, 0.0},
        {"freeNext", [&] { return light.FreeNext() + camera.FreeNext() + texture.FreeNext(); }, 0},
    };
    for (const DefaultCase& c : cases) {
        EXPECT_DOUBLE_EQ(c.value(), c.expected) << c.field;
    }
    EXPECT_TRUE(light.IsOn());
    EXPECT_EQ(light.kind & znLight::kTypeMask, 0);
    znLight off;
    off.kind = 0x2;
    EXPECT_FALSE(off.IsOn());
    EXPECT_EQ(light.Name(), nullptr);
    EXPECT_EQ(znXmlLink().show, 0);
    EXPECT_EQ(znXmlLink().Url().Size(), 0);
    EXPECT_EQ(texture.Pixels().Size(), 0);
}

TEST(SceneRecordTest, ByteArraysFollowTheLengthRules) {
    znXmlLink link;
    link.SetUrl("abc", -1);
    EXPECT_EQ(Bytes(link.Url()), std::string("abc", 4));
    link.SetUrl(nullptr, -1);
    EXPECT_EQ(link.Url().Size(), 0);
    link.SetString("x", 1);  // one byte sits in the descriptor
    EXPECT_EQ(Bytes(link.String()), "x");

    znTexture texture;
    texture.SetPixels("12345678", 8);
    const unsigned char* storage = texture.Pixels().Data();
    texture.SetPixels("abcdefgh", 8);
    EXPECT_EQ(texture.Pixels().Data(), storage);
    EXPECT_EQ(Bytes(texture.Pixels()), "abcdefgh");
    texture.SetPixels("abcdefghij", 10);
    EXPECT_EQ(Bytes(texture.Pixels()), "abcdefghij");
    texture.SetPixels("", 0);
    EXPECT_EQ(texture.Pixels().Size(), 0);

    // Bytes taken from the array itself.
    texture.SetPixels("abcdefgh", 8);
    texture.SetPixels(texture.Pixels().Data() + 2, 4);
    EXPECT_EQ(Bytes(texture.Pixels()), "cdef");
}

TEST(SceneRecordTest, CopiesShareNothing) {
    znTexture a("wood", 0x100, 3, "wood.png", -1, 0.5);
    znTexture b(a);
    EXPECT_NE(b.Pixels().Data(), a.Pixels().Data());
    EXPECT_NE(b.Name(), a.Name());
    b.SetPixels("tile.png", -1);  // the same size: overwritten in place
    EXPECT_EQ(Bytes(a.Pixels()), std::string("wood.png", 9));
    EXPECT_EQ(Bytes(b.Pixels()), std::string("tile.png", 9));
    EXPECT_EQ(b.repeat, 3);
    EXPECT_EQ(b.blend, 0.5);

    znTexture c;
    c = a;
    EXPECT_NE(c.Pixels().Data(), a.Pixels().Data());
    EXPECT_EQ(NameOf(c), "wood");

    znXmlLink link("home", 2, "http://x", "note", -1, -1);
    znXmlLink other;
    other = link;
    EXPECT_NE(other.Url().Data(), link.Url().Data());
    EXPECT_EQ(Bytes(other.String()), std::string("note", 5));
    EXPECT_EQ(other.show, 2);

    const znXmlLink& same = link;
    link = same;  // self-assignment
    EXPECT_EQ(NameOf(link), "home");
    EXPECT_EQ(Bytes(link.Url()), std::string("http://x", 9));

    link.SetName(nullptr);
    EXPECT_EQ(link.Name(), nullptr);
    link.SetName("again");
    link.SetName(link.Name());
    EXPECT_EQ(NameOf(link), "again");
}

TEST(SceneRecordTest, ConstructorsFromValuesKeepFieldOrder) {
    const znVector p(1, 2, 3), axis(0, 1, 0), color(0.5, 0.25, 0.125), att(0, 1, 0);
    const znLight light("sun", 0x102, &p, &axis, 0.5, 0.1, &color, 0.9, &att, 50, 0.4, 0.3);
    EXPECT_EQ(NameOf(light), "sun");
    EXPECT_EQ(light.kind, 0x102);
    EXPECT_EQ(light.position.GetY(), 2);
    EXPECT_EQ(light.orientationAxis.GetY(), 1);
    EXPECT_EQ(light.color.GetZ(), 0.125);
    EXPECT_EQ(light.radius, 50);
    EXPECT_EQ(light.beamWidth, 0.4);
    EXPECT_EQ(light.cutOffAngle, 0.3);

    const znCamera camera("cam", 0.6, &p, &axis, 0.2, 7, 0.1, 90);
    EXPECT_EQ(camera.position.GetZ(), 3);
    EXPECT_EQ(camera.distance, 7);
    EXPECT_EQ(camera.farClip, 90);

    const znMaterial m("red", 0.2, &color, &p, 0.7, &axis, 0.3);
    EXPECT_EQ(m.diffuseColor.GetX(), 0.5);
    EXPECT_EQ(m.emissiveColor.GetZ(), 3);
    EXPECT_EQ(m.specularColor.GetY(), 1);
    EXPECT_EQ(m.transparency, 0.3);
}

}  // namespace

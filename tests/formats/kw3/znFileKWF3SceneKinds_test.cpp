// The KWF3 scene tables one kind at a time: textures by url or embedded (repeat flags,
// mappings and their blend, image kinds, urls made relative to the texture table's base
// location), Binary payloads named and placed in write order, links with their string
// bytes, viewpoints and lights with only what belongs to their kind and the bound
// viewpoint; and a model with all five tables written and read back as it was, in a
// file that a parser with no settings of ours reads.
#include <gtest/gtest.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "ExchangeDump.h"
#include "FileBytes.h"
#include "GzipKit.h"
#include "Kwf3Kit.h"
#include "Kwf3OutKit.h"
#include "Kwf3SceneKit.h"
#include "Kwf3ShellKit.h"
#include "XmlPlatform.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFileKWF3.h"
#include "znGroup.h"
#include "znGrpOp.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

using kw3kit::PrintedAttributesOf;
using kw3kit::Kwf3Test;
using testfiles::Slurp;
using testfiles::Spit;

constexpr double kPi = std::numbers::pi;

// "立方体", "木目", "正面"
const std::string kCube = "\xE7\xAB\x8B\xE6\x96\xB9\xE4\xBD\x93";
const std::string kGrain = "\xE6\x9C\xA8\xE7\x9B\xAE";
const std::string kFront = "\xE6\xAD\xA3\xE9\x9D\xA2";

std::vector<unsigned char> Image(int n, int seed) {
    std::vector<unsigned char> out;
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<unsigned char>(i * seed + (i >> 3)));
    return out;
}

std::string Text(const znVector& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g %g %g)", v[0], v[1], v[2]);
    return text;
}

class KWF3SceneKindsTest : public Kwf3Test {
  protected:
    void SetUp() override {
        Kwf3Test::SetUp();
        home_ = Model();
        Build(roundtest::Cube());
    }

    // Deletes a model the test read, the fixture's own current again.
    void Discard(znModel* read) {
        zn_World->Euler()->SetCurrentModel(home_);
        zn_World->Euler()->DeleteModel(read, nullptr);
    }

    std::string Document(const std::string& body) const {
        const std::string path = File("t.kw3");
        Spit(path, kw3kit::DocumentText(body));
        return path;
    }

    static znModel* ReadNew(const std::string& path) {
        return znFileKWF3::Read(nullptr, path.c_str(), 0, nullptr, nullptr, nullptr);
    }

    // Builds the document of the current model's shells and keeps the writer, for the
    // elements it made.
    znFileKWF3Write& Written() {
        writer_ = std::make_unique<znFileKWF3Write>();
        writer_->BuildDocument(Model()->GetShells(), 0);
        return *writer_;
    }

    // The tables of a model read from a document, written again on its own cube.
    znFileKWF3Write& Rewritten(znModel* read) {
        zn_World->Euler()->SetCurrentModel(read);
        Build(roundtest::Cube());
        return Written();
    }

    // The elements below the root's child container named by the element name.
    std::vector<znKWF3::OutElement*> Elements(const char16_t* container, const char16_t* name) {
        return kw3kit::Named(writer_->RootElement()->FirstChild(container), name);
    }

    std::unique_ptr<znFileKWF3Write> writer_;
    znModel* home_ = nullptr;
};

TEST_F(KWF3SceneKindsTest, TexturesByUrlAndEmbedded) {
    const std::string path = Document(
        "<Textures>"
        "<Texture Id=\"s\" url=\"a.png\" file=\"png\" repeatS=\"false\"/>"
        "<Texture Id=\"t\" url=\"b.png\" file=\"PNG\" repeatT=\"false\" repeatS=\"no\"/>"
        "<Texture Id=\"reflection\" url=\"wood.bmp\" file=\"BMP\" mapping=\"reflection\" "
        "blend=\"0.5\"/>"
        "<Texture Id=\"environment\" url=\"sky.bmp\" file=\"bmp\" mapping=\"environment\"/>"
        "<Texture Id=\"unmapped\" url=\"x.jpg\" file=\"JPEG\" mapping=\"sphere\" blend=\"0.5\"/>"
        "<Texture Id=\"pixels\" url=\"p\" file=\"pixel\"/>"
        "<Texture Id=\"odd\" url=\"o\" file=\"Bmp\"/>"
        "<Texture Id=\"both\" url=\"ignored.png\" file=\"PNG\" bin=\"_Bin1\"/>"
        "<Texture Id=\"gif\" bin=\"_Bin2\"/>"
        "<Texture Id=\"empty\" repeatS=\"false\"/>"
        "</Textures>"
        "<Binaries><Binary Id=\"_Bin1\" encode=\"BASE64\" format=\"BMP\">AAEC\nAw==</Binary>"
        "<Binary Id=\"_Bin2\" encode=\"base64\" format=\"GIF\">R0lG</Binary></Binaries>");
    znModel* read = ReadNew(path);
    struct Entry {
        int format;
        int repeat;
        double blend;
        std::string data;
    };
    const Entry expected[] = {
        {0x102, 2, 1.0, std::string("a.png", 6)},
        {0x102, 1, 1.0, std::string("b.png", 6)},
        {0x2103, 3, 0.5, std::string("wood.bmp", 9)},
        {0x1103, 3, 1.0, std::string("sky.bmp", 8)},
        {0x101, 3, 1.0, std::string("x.jpg", 6)},
        {0x100, 3, 1.0, std::string("p", 2)},
        {0x101, 3, 1.0, std::string("o", 2)},
        {0x003, 3, 1.0, std::string("\x00\x01\x02\x03", 4)},
        {0x001, 3, 1.0, "GIF"},
        // Neither url nor bin: an empty record, its repeat flags not taken.
        {0x000, 0, 1.0, ""},
    };
    ASSERT_EQ(Scene()->GetTextureCount(read, nullptr), 10);
    EXPECT_EQ(kw3kit::Textures(*read),
              "1 s, 2 t, 3 reflection, 4 environment, 5 unmapped, 6 pixels, 7 odd, 8 both, "
              "9 gif, 10 10");
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const znTexture t = Scene()->GetTexture(read, i);
        const Entry& e = expected[i - 1];
        EXPECT_EQ(t.format, e.format);
        EXPECT_EQ(t.repeat, e.repeat);
        EXPECT_EQ(t.blend, e.blend);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.Pixels().Data()),
                              static_cast<std::size_t>(t.Pixels().Size())),
                  e.data);
    }

    // Written back: what was read, and only what differs from a reader's defaults.
    Rewritten(read);
    const auto textures = Elements(znKWF3::kTexturesElement, u"Texture");
    ASSERT_EQ(textures.size(), 10u);
    const char* attributes[] = {
        "Id=\"s\" file=\"PNG\" repeatS=\"false\" url=\"a.png\"",
        "Id=\"t\" file=\"PNG\" repeatT=\"false\" url=\"b.png\"",
        "Id=\"reflection\" blend=\"0.5\" file=\"BMP\" mapping=\"reflection\" url=\"wood.bmp\"",
        "Id=\"environment\" file=\"BMP\" mapping=\"environment\" url=\"sky.bmp\"",
        "Id=\"unmapped\" url=\"x.jpg\"",
        "Id=\"pixels\" file=\"PIXEL\" url=\"p\"",
        "Id=\"odd\" url=\"o\"",
        "Id=\"both\" bin=\"_Bin1\"",
        "Id=\"gif\" bin=\"_Bin2\"",
        "Id=\"_Txt10\" bin=\"_Bin3\" repeatS=\"false\" repeatT=\"false\"",
    };
    for (std::size_t i = 0; i < textures.size(); ++i)
        EXPECT_EQ(PrintedAttributesOf(textures[i]), attributes[i]);
    const auto binaries = Elements(znKWF3::kBinariesElement, u"Binary");
    ASSERT_EQ(binaries.size(), 3u);
    EXPECT_EQ(PrintedAttributesOf(binaries[0]), "Id=\"_Bin1\" encode=\"BASE64\" format=\"BMP\"");
    EXPECT_EQ(kw3kit::FirstText(binaries[0]), "AAECAw==\n");
    EXPECT_EQ(PrintedAttributesOf(binaries[1]), "Id=\"_Bin2\" encode=\"BASE64\" format=\"JPEG\"");
    EXPECT_EQ(PrintedAttributesOf(binaries[2]), "Id=\"_Bin3\" encode=\"BASE64\" format=\"PIXEL\"");
    EXPECT_EQ(kw3kit::FirstText(binaries[2]), "\n");
    Discard(read);
}

// Relative urls resolve against the texture table's base location, which a test puts
// there, only when the read has a target and so knows the document's path.
TEST_F(KWF3SceneKindsTest, TextureUrlsResolveAgainstTheBaseLocation) {
    const std::string folder = File("");
    const std::string path = File("a.kw3");
    Spit(path, kw3kit::DocumentText("<Textures><Texture Id=\"w\" url=\"img/w.bmp\"/>"
                                    "<Texture Id=\"h\" url=\"http://host/h.png\"/></Textures>"));
    auto urls = [](const znModel& model) {
        std::string out;
        for (int i = 1; i <= Scene()->GetTextureCount(&model, nullptr); ++i)
            out += std::string(i > 1 ? " " : "") +
                   reinterpret_cast<const char*>(Scene()->GetTexture(&model, i).Pixels().Data());
        return out;
    };
    kw3kit::SetTextureBase(Model(), ("file://" + folder + "tex/").c_str());
    znFileKWF3::Read(Model(), path.c_str(), 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(urls(*Model()), "../img/w.bmp http://host/h.png");
    EXPECT_STREQ(Scene()->GetTextureTableName(Model()), ("file://" + folder + "tex/").c_str());

    // A model of the read's own has no base location, nor does it know the path.
    znModel* read = ReadNew(path);
    EXPECT_EQ(urls(*read), "img/w.bmp http://host/h.png");
    Discard(read);
    // A target without a base location takes the urls as they are.
    znModel* plain = zn_World->Euler()->CreateModel(1);
    znFileKWF3::Read(plain, path.c_str(), 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(urls(*plain), "img/w.bmp http://host/h.png");
    Discard(plain);
}

// Payloads in lines of 72 characters, named in the order they are written, in one
// Binaries after the Textures, or after the Links when only links embed data.
TEST_F(KWF3SceneKindsTest, BinariesAreNamedAndPlacedInWriteOrder) {
    const std::vector<unsigned char> full = Image(54, 7);
    const std::vector<unsigned char> over = Image(55, 13);
    const std::string note("see\0more", 9);
    Scene()->SetLink(Model(), znXmlLink("l", 3, nullptr, note.data(), 0, 9), 0);
    Scene()->SetTexture(Model(), znTexture("a", 3, 0, full.data(), 54, 1.0), 0);
    Scene()->SetTexture(Model(), znTexture("b", 2, 0, over.data(), 55, 1.0), 0);
    znFileKWF3Write& writer = Written();
    EXPECT_EQ(kw3kit::ChildNames(writer.RootElement()),
              (std::vector<std::string>{"Textures", "Binaries", "Links", "Shell"}));
    const auto binaries = Elements(znKWF3::kBinariesElement, u"Binary");
    ASSERT_EQ(binaries.size(), 3u);
    const std::string first = kw3kit::FirstText(binaries[0]);
    EXPECT_EQ(first.size(), 73u);
    EXPECT_EQ(first.find('\n'), 72u);
    const std::string second = kw3kit::FirstText(binaries[1]);
    EXPECT_EQ(second.size(), 78u);
    EXPECT_EQ(second[72], '\n');
    EXPECT_EQ(second.substr(75), "==\n");
    EXPECT_EQ(PrintedAttributesOf(binaries[0]), "Id=\"_Bin1\" encode=\"BASE64\" format=\"BMP\"");
    EXPECT_EQ(PrintedAttributesOf(binaries[1]), "Id=\"_Bin2\" encode=\"BASE64\" format=\"PNG\"");
    EXPECT_EQ(PrintedAttributesOf(binaries[2]), "Id=\"_Bin3\" encode=\"BASE64\" format=\"TEXT\"");
    EXPECT_EQ(PrintedAttributesOf(Elements(znKWF3::kLinksElement, u"Link")[0]),
              "Id=\"l\" show=\"string\" strBin=\"_Bin3\"");

    // In the printed text each line of a payload is indented one level below its Binary.
    const std::string text = writer.PrintDocument();
    EXPECT_NE(text.find(">\r\n\t\t\t" + first.substr(0, 72) + "\r\n\t\t</Binary>\r\n"),
              std::string::npos)
        << text.substr(0, 600);

    // Only a link embeds: Binaries comes after Links.
    Scene()->RemoveTexture(Model(), 2);
    Scene()->RemoveTexture(Model(), 1);
    EXPECT_EQ(kw3kit::ChildNames(Written().RootElement()),
              (std::vector<std::string>{"Links", "Binaries", "Shell"}));
}

TEST_F(KWF3SceneKindsTest, LinksWithTheirStrings) {
    const std::string path = Document(
        "<Links>"
        "<Link Id=\"a\" xml:link=\"simple\" href=\"http://host/a\" show=\"url\" strBin=\"_Bin1\"/>"
        "<Link Id=\"b\" show=\"URL\" href=\"b\"/>"
        "<Link Id=\"c\"/>"
        "<Link Id=\"d\" show=\"name\" strBin=\"_Bin9\"/>"
        "<Link Id=\"e\" show=\"none\" strBin=\"_Bin2\"/>"
        "</Links>"
        "<Binaries><Binary Id=\"_Bin1\" encode=\"BASE64\" format=\"TEXT\">aGkAdGhl\ncmUA</Binary>"
        "<Binary Id=\"_Bin2\" encode=\"BASE32\" format=\"TEXT\">aGkA</Binary></Binaries>");
    znModel* read = ReadNew(path);
    struct Entry {
        int show;
        std::string url;
        std::string string;
    };
    const Entry expected[] = {
        {2, std::string("http://host/a", 14), std::string("hi\0there\0", 9)},
        {0, std::string("b", 2), ""},
        {0, "", ""},
        {1, "", ""},
        {0, "", ""},
    };
    ASSERT_EQ(Scene()->GetLinkCount(read, nullptr), 5);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const znXmlLink link = Scene()->GetLink(read, i);
        const Entry& e = expected[i - 1];
        EXPECT_EQ(link.show, e.show);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(link.Url().Data()),
                              static_cast<std::size_t>(link.Url().Size())),
                  e.url);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(link.String().Data()),
                              static_cast<std::size_t>(link.String().Size())),
                  e.string);
    }

    // A show kind no reader makes is written without show.
    const znXmlLink odd("odd", 7, "u", nullptr, -1, 0);
    Scene()->SetLink(read, odd, 0);
    Rewritten(read);
    const auto links = Elements(znKWF3::kLinksElement, u"Link");
    ASSERT_EQ(links.size(), 6u);
    EXPECT_EQ(PrintedAttributesOf(links[0]),
              "Id=\"a\" href=\"http://host/a\" show=\"url\" strBin=\"_Bin1\" xml:link=\"simple\"");
    EXPECT_EQ(PrintedAttributesOf(links[1]), "Id=\"b\" href=\"b\" xml:link=\"simple\"");
    EXPECT_EQ(PrintedAttributesOf(links[2]), "Id=\"c\"");
    EXPECT_EQ(PrintedAttributesOf(links[3]), "Id=\"d\" show=\"name\"");
    EXPECT_EQ(PrintedAttributesOf(links[5]), "Id=\"odd\" href=\"u\" xml:link=\"simple\"");
    const auto binaries = Elements(znKWF3::kBinariesElement, u"Binary");
    ASSERT_EQ(binaries.size(), 1u);
    EXPECT_EQ(kw3kit::FirstText(binaries[0]), "aGkAdGhlcmUA\n");
    Discard(read);
}

TEST_F(KWF3SceneKindsTest, ViewpointsAndLightsReadWhatBelongsToTheirKind) {
    const std::string path = Document(
        "<Environment>"
        "<Light Id=\"spot\" type=\"spot\" position=\"1 2 3\" orientation=\"1 0 0 0.5\" "
        "beamWidth=\"0.25\" cutOffAngle=\"0.125\" attenuation=\"0 1 0\" radius=\"5\"/>"
        "<Viewpoint Id=\"front\" position=\"0 -10 0\" orientation=\"1 0 0 1.5\" "
        "fieldOfView=\"0.5\" distance=\"10\" nearClip=\"0.1\" farClip=\"100\"/>"
        "<Light Id=\"point\" type=\"point\" orientation=\"1 0 0 1\" beamWidth=\"0.25\" "
        "color=\"1 0 0\" on=\"False\"/>"
        "<Light Id=\"sun\" type=\"Spot\" position=\"1 2 3\" radius=\"5\" intensity=\"0.5\" "
        "on=\"false\"/>"
        "<Viewpoint position=\"1 1 1\"/>"
        "<Group Id=\"g\"/>"
        "</Environment>");
    znModel* read = ReadNew(path);
    EXPECT_EQ(kw3kit::Cameras(*read), "1 front");
    EXPECT_EQ(kw3kit::Lights(*read), "1 spot, 2 point, 3 sun");
    const znCamera front = Scene()->GetCamera(read, 1);
    EXPECT_EQ(Text(front.position), "(0 -10 0)");
    EXPECT_EQ(Text(front.orientationAxis), "(1 0 0)");
    EXPECT_EQ(front.orientationAngle, 1.5);
    EXPECT_EQ(front.fieldOfView, 0.5);
    EXPECT_EQ(front.nearClip, 0.1);
    EXPECT_EQ(front.farClip, 100.0);
    EXPECT_EQ(Scene()->GetCurrentCamera(read), 0);

    const znLight spot = Scene()->GetLight(read, 1);
    EXPECT_EQ(spot.kind, 0x102);
    EXPECT_EQ(Text(spot.position), "(1 2 3)");
    EXPECT_EQ(Text(spot.orientationAxis), "(1 0 0)");
    EXPECT_EQ(spot.orientationAngle, 0.5);
    EXPECT_EQ(spot.beamWidth, 0.25);
    EXPECT_EQ(spot.cutOffAngle, 0.125);
    EXPECT_EQ(Text(spot.attenuation), "(0 1 0)");
    EXPECT_EQ(spot.radius, 5.0);
    const znLight point = Scene()->GetLight(read, 2);
    EXPECT_EQ(point.kind, 0x101);
    EXPECT_EQ(Text(point.orientationAxis), "(0 0 1)");
    EXPECT_EQ(point.orientationAngle, 0.0);
    EXPECT_EQ(point.beamWidth, kPi / 2);
    EXPECT_EQ(Text(point.color), "(1 0 0)");
    // An unknown type is a directional light, without position, radius or attenuation.
    const znLight sun = Scene()->GetLight(read, 3);
    EXPECT_EQ(sun.kind, 0);
    EXPECT_EQ(Text(sun.position), "(0 0 0)");
    EXPECT_EQ(sun.radius, 100.0);
    EXPECT_EQ(sun.intensity, 0.5);

    // Written back: only what belongs to the kind and differs from the defaults.
    Rewritten(read);
    const auto lights = Elements(znKWF3::kEnvironmentElement, u"Light");
    ASSERT_EQ(lights.size(), 3u);
    EXPECT_EQ(PrintedAttributesOf(lights[0]),
              "Id=\"spot\" attenuation=\"0 1 0\" beamWidth=\"0.25\" cutOffAngle=\"0.125\" "
              "orientation=\"1 0 0 0.5\" position=\"1 2 3\" radius=\"5\" type=\"spot\"");
    EXPECT_EQ(PrintedAttributesOf(lights[1]), "Id=\"point\" color=\"1 0 0\" type=\"point\"");
    EXPECT_EQ(PrintedAttributesOf(lights[2]), "Id=\"sun\" intensity=\"0.5\" on=\"false\"");
    const auto viewpoints = Elements(znKWF3::kEnvironmentElement, u"Viewpoint");
    ASSERT_EQ(viewpoints.size(), 1u);
    EXPECT_EQ(PrintedAttributesOf(viewpoints[0]),
              "Id=\"front\" farClip=\"100\" fieldOfView=\"0.5\" nearClip=\"0.1\" "
              "orientation=\"1 0 0 1.5\" position=\"0 -10 0\"");
    Discard(read);
}

TEST_F(KWF3SceneKindsTest, DefaultLightsAndBoundViewpointsAreWrittenShort) {
    znLight spot;
    spot.kind = 0x102;
    Scene()->SetLight(Model(), spot, 0);
    znLight off;
    off.kind = 0;
    Scene()->SetLight(Model(), off, 0);
    for (int i = 0; i < 3; ++i)
        Scene()->SetCamera(Model(), znCamera(), 0);
    Scene()->RemoveCamera(Model(), 2);
    Scene()->SetCurrentCamera(Model(), 3);
    Written();
    const auto lights = Elements(znKWF3::kEnvironmentElement, u"Light");
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(PrintedAttributesOf(lights[0]), "Id=\"_Lit1\" type=\"spot\"");
    EXPECT_EQ(PrintedAttributesOf(lights[1]), "Id=\"_Lit2\" on=\"false\"");
    const auto viewpoints = Elements(znKWF3::kEnvironmentElement, u"Viewpoint");
    ASSERT_EQ(viewpoints.size(), 2u);
    EXPECT_EQ(PrintedAttributesOf(viewpoints[0]), "Id=\"_Cam1\"");
    EXPECT_EQ(PrintedAttributesOf(viewpoints[1]), "Id=\"_Cam3\" bind=\"true\"");
    // Viewpoints first, then lights.
    EXPECT_EQ(kw3kit::ChildNames(writer_->RootElement()->FirstChild(znKWF3::kEnvironmentElement))
                  .front(),
              "Viewpoint");

    // Only lights: an Environment of lights alone.
    Scene()->RemoveCamera(Model(), 3);
    Scene()->RemoveCamera(Model(), 1);
    Written();
    EXPECT_EQ(Elements(znKWF3::kEnvironmentElement, u"Viewpoint").size(), 0u);
    EXPECT_EQ(Elements(znKWF3::kEnvironmentElement, u"Light").size(), 2u);
}

// The second viewpoint binds: it becomes the current camera of a model opened from the
// file, and a merge keeps the model's own.
TEST_F(KWF3SceneKindsTest, TheBoundViewpointBecomesCurrentOnOpenOnly) {
    const std::string path = Document(
        "<Environment><Viewpoint Id=\"a\"/><Viewpoint Id=\"b\" bind=\"true\"/>"
        "<Viewpoint Id=\"c\" bind=\"TRUE\"/></Environment>");
    znModel* read = ReadNew(path);
    EXPECT_EQ(Scene()->GetCurrentCamera(read), 2);
    Discard(read);
    // Open reads into a new empty model.
    znModel* opened = zn_World->Euler()->CreateModel(0);
    znFileKWF3::Read(opened, path.c_str(), 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(Scene()->GetCurrentCamera(opened), 2);
    Discard(opened);

    Scene()->SetCamera(Model(), znCamera(), 0);
    Scene()->SetCurrentCamera(Model(), 1);
    znFileKWF3::Read(Model(), path.c_str(), 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(kw3kit::Cameras(*Model()), "1 (none), 2 a, 3 b, 4 c");
    EXPECT_EQ(Scene()->GetCurrentCamera(Model()), 1);
}

// A model with all five tables, names in Japanese among them, removed entries, embedded
// and url textures and a link string, written and read back as the same model, plain
// and compressed; the file is XML that a parser of its own reads.
TEST_F(KWF3SceneKindsTest, AllTablesReadBackAsWritten) {
    znModel* model = Model();
    const znVector red(1, 0, 0);
    const znVector dim(0.1, 0.2, 0.3);
    const znVector black(0, 0, 0);
    Scene()->SetMaterial(model, znMaterial(kCube.c_str(), 0.5, &red, &dim, 0.75, &dim, 0.25), 0);
    // A named entry after a removed one would be read into the removed one's place.
    Scene()->SetMaterial(model, kw3kit::NamedMaterial("steel"), 0);
    Scene()->SetMaterial(model, kw3kit::NamedMaterial("gone"), 0);
    Scene()->SetMaterial(model, znMaterial("4", 0.2, &dim, &black, 0.2, &black, 0.0), 0);
    Scene()->RemoveMaterial(model, 3);

    const std::vector<unsigned char> image = Image(1000, 31);
    const std::string url = kGrain + "/wood.png";
    Scene()->SetTexture(model, znTexture(kGrain.c_str(), 0x1102, 1, url.c_str(), -1, 0.5), 0);
    Scene()->SetTexture(model, znTexture("embedded", 3, 2, image.data(), 1000, 1.0), 0);
    const std::string pixels = "2 1 3 " + std::string("\x01\x02\x03\x04\x05\x06", 6);
    Scene()->SetTexture(model, znTexture("pixels", 0, 3, pixels.data(),
                                        static_cast<int>(pixels.size()), 1.0), 0);

    const std::string note("line one\nline two\0tail", 23);
    Scene()->SetLink(model, znXmlLink("help", 3, "http://host/help", note.data(), -1, 23), 0);
    Scene()->SetLink(model, znXmlLink("2", 2, (kFront + ".html").c_str(), nullptr, -1, 0), 0);

    znCamera camera;
    camera.SetName(kFront.c_str());
    camera.position = znVector(0, -5, 1);
    camera.orientationAxis = znVector(1, 0, 0);
    camera.orientationAngle = 1.25;
    Scene()->SetCamera(model, camera, 0);
    Scene()->SetCamera(model, znCamera(), 0);
    camera.SetName("3");
    camera.fieldOfView = 0.5;
    Scene()->SetCamera(model, camera, 0);
    Scene()->RemoveCamera(model, 2);
    Scene()->SetCurrentCamera(model, 3);
    const znVector at(1, 2, 3);
    const znVector axis(0, 1, 0);
    const znVector colour(1, 0.5, 0.25);
    const znVector fade(1, 0.5, 0);
    Scene()->SetLight(model, znLight("sun", 0x100, nullptr, &axis, 0.5, 0.1, &colour, 0.8,
                                    nullptr, 100, kPi / 2, kPi / 4), 0);
    Scene()->SetLight(model, znLight("lamp", 1, &at, nullptr, 0, 0, nullptr, 1, &fade, 20,
                                    kPi / 2, kPi / 4), 0);
    Scene()->SetLight(model, znLight("spot", 0x102, &at, &axis, 1, 0, nullptr, 1, nullptr, 100,
                                    0.5, 0.25), 0);

    // References into the tables from every kind of element that a file lets carry them,
    // with link anchors.
    znShell* shell = model->FirstShell();
    InStep([&] {
        Scene()->SetLinkIndex(shell, 1);
        Scene()->SetLinkPos(shell, znVector(0.5, 0.25, 1));
        znGroup* group = zn_World->GroupOps()->CreateGroup();
        zn_World->GroupOps()->AddShell(group, shell);
        Scene()->SetLinkIndex(group, 2);
        Scene()->SetLinkPos(group, znVector(-1, 0, 2));
        znEdge* edge = shell->EdgeRing();
        Scene()->SetMaterialIndex(edge, 4);
        Scene()->SetLinkIndex(edge, 1);
        Scene()->SetLinkPos(edge, znVector(0, 0, 0.125));
        znVertex* vertex = shell->VertexRing();
        Scene()->SetMaterialIndex(vertex, 1);
        Scene()->SetLinkIndex(vertex, 2);
    });

    const std::string path = File("tables.kw3");
    for (const int plain : {1, 0}) {
        SCOPED_TRACE(plain);
        znFileKWF3::Write(model->GetShells(), path.c_str(), plain, 0);
        znModel* read = ReadNew(path);
        EXPECT_EQ(exchange::Dump(*read, exchange::SinglePrecision()),
                  exchange::Dump(*model, exchange::SinglePrecision()));
        Discard(read);
    }

    // A parser with its own settings reads the text without an error, names and urls as
    // the same UTF-8.
    const std::optional<std::string> text = gzipkit::InflatedFile(path);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("encoding=\"Shift_JIS\""), std::string::npos);
    const XmlPlatformUse use;
    xercesc::XercesDOMParser parser;
    struct Errors : xercesc::ErrorHandler {
        void warning(const xercesc::SAXParseException&) override {}
        void error(const xercesc::SAXParseException&) override { ++count; }
        void fatalError(const xercesc::SAXParseException&) override { ++count; }
        void resetErrors() override { count = 0; }
        int count = 0;
    } errors;
    parser.setErrorHandler(&errors);
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text->data()),
                                            text->size(), "written");
    parser.parse(source);
    ASSERT_EQ(errors.count, 0);
    ASSERT_EQ(parser.getErrorCount(), 0u);
    // The definitions, then the references of the edges and vertices.
    const xercesc::DOMNodeList* materials =
        parser.getDocument()->getElementsByTagName(u"Material");
    ASSERT_EQ(materials->getLength(), 5u);
    EXPECT_EQ(znUtf16ToUtf8(static_cast<xercesc::DOMElement*>(materials->item(3))->getAttribute(u"Ref")),
              "_Mtl4");
    EXPECT_EQ(znUtf16ToUtf8(static_cast<xercesc::DOMElement*>(materials->item(0))->getAttribute(u"Id")),
              kCube);
    const xercesc::DOMNodeList* textures = parser.getDocument()->getElementsByTagName(u"Texture");
    ASSERT_EQ(textures->getLength(), 3u);
    EXPECT_EQ(znUtf16ToUtf8(static_cast<xercesc::DOMElement*>(textures->item(0))->getAttribute(u"url")),
              url);
    EXPECT_EQ(parser.getDocument()->getElementsByTagName(u"Binary")->getLength(), 3u);
}

}  // namespace

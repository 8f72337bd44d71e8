// KWF3 scene tables, the rules all of them share, shown on materials: where a read places
// each entry (generated Ids at the table's size before the read plus their number,
// names where the table puts new entries, removed entries kept), how an entry of a name
// the target has already is treated in each name-conflict mode, which index a reference
// names and which of several references an element takes; materials written with only
// what differs from the defaults; tables, their removed-entry chains and the current
// camera as before after a read that fails later; documents that would make a read
// allocate without bound or take time with the square of their size.
#include <gtest/gtest.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <map>
#include <string>
#include <vector>

#include "ExchangeDump.h"
#include "FileBytes.h"
#include "Kwf3Kit.h"
#include "Kwf3OutKit.h"
#include "Kwf3SceneKit.h"
#include "Kwf3ShellKit.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znGroup.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znShell.h"

namespace {

using kw3kit::Kwf3Test;
using kw3kit::Materials;
using kw3kit::NamedMaterial;
using testfiles::Slurp;
using testfiles::Spit;

class KWF3TablesTest : public Kwf3Test {
  protected:
    // The document text in a file of the folder.
    std::string Document(const std::string& body, const std::string& name = "t.kw3") const {
        const std::string path = File(name);
        Spit(path, kw3kit::DocumentText(body));
        return path;
    }

    // A model of its own with a cube, current, its materials named by names (null: no
    // name).
    static znModel* ModelWith(const std::vector<const char*>& names) {
        znModel* model = zn_World->Euler()->CreateModel(1);
        zn_World->Euler()->SetCurrentModel(model);
        Build(roundtest::Cube());
        for (const char* name : names)
            Scene()->SetMaterial(model, NamedMaterial(name), 0);
        return model;
    }

    // Reads path into target (null: a new model) in the mode. Once the tables are read,
    // refs gets what GetSceneRefs finds on each tagged element (as a face unless kinds
    // says otherwise), and each tagged Material element's own index goes in front; the
    // parse keeps most definitions out of the tree, and their indices beside them.
    static znModel* Read(znModel* target, const std::string& path, int mode,
                         std::map<std::string, std::string>* refs = nullptr,
                         const std::map<std::string, int>& kinds = {}) {
        znFileKWF3Read::SetPassHook([&](znFileKWF3Read& reader, std::string_view pass) {
            if (pass != "ReadGroup" || refs == nullptr) return;
            for (const auto& [tag, element] : kw3kit::Tagged(reader.Document().Root())) {
                if (znKWF3::IsElement(element, u"Material")) {
                    (*refs)[tag] = "#" + std::to_string(znFileKWF3Read::GetZnIX(element));
                    continue;
                }
                const auto kind = kinds.find(tag);
                (*refs)[tag] = kw3kit::SceneRefs(reader, element,
                                                 kind != kinds.end() ? kind->second : ZN_KIND_FACE);
            }
            const znKWF3::Document& document = reader.Document();
            for (std::size_t i = 0; i < document.TableElementCount(); ++i) {
                const znKWF3::TableElement element = document.TableElementAt(i);
                const char16_t* tag = element.Find(u"t");
                if (element.InTree() == nullptr && tag != nullptr &&
                    std::u16string_view(element.Name()) == u"Material")
                    (*refs)[znUtf16ToUtf8(tag)] = "#" + std::to_string(element.Index());
            }
        });
        znModel* read = znFileKWF3::Read(target, path.c_str(), mode, nullptr, nullptr, nullptr);
        znFileKWF3Read::SetPassHook(nullptr);
        return read;
    }

    static std::string Diffuse(const znModel& model, int index) {
        const znVector c = Scene()->GetMaterial(&model, index).diffuseColor;
        return std::to_string(c[0]).substr(0, 3) + " " + std::to_string(c[1]).substr(0, 3) + " " +
               std::to_string(c[2]).substr(0, 3);
    }
};

// The table 1 steel, 2 removed, 3 unnamed, with every face of the cube on entry 3,
// written and read back into models without and with materials of their own, in each
// name-conflict mode.
TEST_F(KWF3TablesTest, GeneratedAndNamedIdsArePlacedByTheRules) {
    znModel* source = ModelWith({"steel", nullptr, nullptr});
    Scene()->RemoveMaterial(source, 2);
    InStep([&] {
        for (znFace* f = source->FirstShell()->FaceRing(); f != nullptr; f = f->Next())
            Scene()->SetMaterialIndex(f, 3);
    });
    znFileKWF3Write writer;
    writer.BuildDocument(source->GetShells(), 0);
    const auto definitions =
        kw3kit::Named(writer.RootElement()->FirstChild(znKWF3::kMaterialsElement), u"Material");
    ASSERT_EQ(definitions.size(), 2u);
    EXPECT_EQ(kw3kit::PrintedAttributesOf(definitions[0]), "Id=\"steel\"");
    EXPECT_EQ(kw3kit::PrintedAttributesOf(definitions[1]), "Id=\"_Mtl3\"");
    const std::vector<znKWF3::OutElement*> faces = kw3kit::Named(writer.RootElement(), u"Faces");
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(kw3kit::PrintedAttributesOf(faces[0]->FirstChild(u"Material")),
              "Ref=\"_Mtl3\"");

    // The written file with the Faces tagged, so that its references can be looked at.
    const std::string path = File("steel.kw3");
    std::string text = writer.PrintDocument();
    text.replace(text.find("<Faces>"), 7, "<Faces t=\"faces\">");
    Spit(path, text);

    struct Case {
        const char* name;
        std::vector<const char*> target;  // none: a new model
        bool supplied;
        int mode;
        std::string entries;
        std::string faces;
    };
    const Case cases[] = {
        {"new model", {}, false, 0, "1 steel, 2 -, 3 3", "3 0 0"},
        {"empty target", {}, true, 0, "1 steel, 2 -, 3 3", "3 0 0"},
        {"two other materials", {"red", "blue"}, true, 0, "1 red, 2 blue, 3 steel, 4 -, 5 5",
         "5 0 0"},
        {"two other materials, mode 8", {"red", "blue"}, true, 8,
         "1 red, 2 blue, 3 steel, 4 -, 5 5", "5 0 0"},
        // steel reused: the generated Id would leave more removed entries than the document
        // defines, and is taken as a name; its reference still names its index.
        {"steel reused", {"steel", "blue"}, true, 0, "1 steel, 2 blue, 3 _Mtl3", "3 0 0"},
        {"mode 12 as 0", {"steel", "blue"}, true, 12, "1 steel, 2 blue, 3 _Mtl3", "3 0 0"},
        {"steel replaced", {"steel", "blue"}, true, 4, "1 steel, 2 blue, 3 _Mtl3", "3 0 0"},
        {"steel added under a new name", {"steel", "blue"}, true, 8,
         "1 steel, 2 blue, 3 steel %1, 4 -, 5 5", "5 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znModel* target = c.supplied ? ModelWith(c.target) : nullptr;
        std::map<std::string, std::string> refs;
        znModel* read = Read(target, path, c.mode, &refs);
        EXPECT_EQ(Materials(*read), c.entries);
        EXPECT_EQ(refs["faces"], c.faces);
        zn_World->Euler()->DeleteModel(read, nullptr);
    }
}

// Two definitions of one Id: reused, replaced or renamed in a supplied model by the mode;
// both placed, under the same name, in a model the read makes.
TEST_F(KWF3TablesTest, RepeatedIdsFollowTheNameConflictMode) {
    const std::string path = Document(
        "<Materials><Material t=\"a\" Id=\"steel\" diffuseColor=\"1 0 0\"/>"
        "<Material t=\"b\" Id=\"steel\" diffuseColor=\"0 1 0\"/>"
        "<Material t=\"c\" Id=\"steel\" diffuseColor=\"0 0 1\"/></Materials>"
        "<Faces t=\"ra\"><Material Ref=\"steel\"/></Faces>"
        "<Faces t=\"rb\"><Material Ref=\"steel %1\"/></Faces>");
    struct Case {
        const char* name;
        bool supplied;
        int mode;
        std::string entries;
        std::string colours;  // of the entries in order
        std::string stamps;   // of a, b and c, then the references ra and rb
    };
    const Case cases[] = {
        {"mode 0", true, 0, "1 steel", "1.0 0.0 0.0", "1 1 1 1 0"},
        {"mode 12", true, 12, "1 steel", "1.0 0.0 0.0", "1 1 1 1 0"},
        {"mode 4", true, 4, "1 steel", "0.0 0.0 1.0", "1 1 1 1 0"},
        {"mode 8", true, 8, "1 steel, 2 steel %1, 3 steel %2",
         "1.0 0.0 0.0|0.0 1.0 0.0|0.0 0.0 1.0", "1 2 3 1 2"},
        {"no target", false, 0, "1 steel, 2 steel, 3 steel",
         "1.0 0.0 0.0|0.0 1.0 0.0|0.0 0.0 1.0", "1 2 3 1 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znModel* target = c.supplied ? ModelWith({}) : nullptr;
        std::map<std::string, std::string> refs;
        znModel* read = Read(target, path, c.mode, &refs);
        EXPECT_EQ(Materials(*read), c.entries);
        std::string colours;
        for (int i = 1; i <= Scene()->GetMaterialCount(read, nullptr); ++i)
            colours += (i > 1 ? "|" : "") + Diffuse(*read, i);
        EXPECT_EQ(colours, c.colours);
        std::string stamps;
        for (const char* tag : {"a", "b", "c"})
            stamps += (stamps.empty() ? "" : " ") + refs[tag].substr(1);
        for (const char* tag : {"ra", "rb"})
            stamps += " " + refs[tag].substr(0, refs[tag].find(' '));
        EXPECT_EQ(stamps, c.stamps);
        zn_World->Euler()->DeleteModel(read, nullptr);
    }
}

// Which index each reference element names, and which reference an element takes.
TEST_F(KWF3TablesTest, ReferencesResolveAndTheFirstResolvedOneHolds) {
    const std::string path = Document(
        "<Materials><Material Id=\"red\" diffuseColor=\"1 0 0\"/>"
        "<Material t=\"both\" Id=\"green\" Ref=\"red\"/></Materials>"
        "<Textures><Texture Id=\"wood\" url=\"wood.png\"/></Textures>"
        "<Links><Link Id=\"home\" href=\"http://host/\"/></Links>" +
        kw3kit::ShellElement(kw3kit::HandCube(), "Type=\"SS_POLYGON\" t=\"shell\"", "",
                             "<Material Ref=\"red\"/><Link Ref=\"nothing\"/><Link Ref=\"home\"/>") +
        "<Group t=\"group\"><Material Ref=\"red\"/><Texture Ref=\"wood\"/><Link Ref=\"home\"/>"
        "</Group>"
        "<Faces t=\"defined\"><Material Id=\"blue\" diffuseColor=\"0 0 1\"/>"
        "<Texture Ref=\"wood\"/></Faces>"
        "<Faces t=\"unresolved\"><Material Ref=\"nothing\"/><Material Ref=\"red\"/>"
        "<Texture Ref=\"nothing\"/><Link Ref=\"home\"/></Faces>"
        "<Faces t=\"two\"><Material Ref=\"blue\"/><Material Ref=\"red\"/></Faces>"
        "<Faces t=\"generated\"><Material Ref=\"_Mtl2\"/><Texture Ref=\"_Txt1\"/>"
        "<Link Ref=\"_Lnk0\"/></Faces>"
        "<Faces t=\"fallback\"><Material Ref=\"_Mtl4\"/><Material Ref=\"_Mtl1\"/>"
        "<Texture Ref=\"_Txt2\"/></Faces>"
        "<Edges t=\"edges\"><Material Ref=\"blue\"/><Texture Ref=\"wood\"/><Link Ref=\"home\"/>"
        "</Edges>");
    const std::map<std::string, int> kinds = {
        {"shell", ZN_KIND_SHELL}, {"group", ZN_KIND_GROUP}, {"edges", ZN_KIND_EDGE}};

    // Into a new model: red 1, blue 2; into one with two materials: red 3, blue 4, and the
    // generated references count from the entries the target had.
    struct Case {
        const char* name;
        std::vector<const char*> target;
        bool supplied;
        std::string entries;
        std::map<std::string, std::string> refs;
    };
    const Case cases[] = {
        {"new model",
         {},
         false,
         "1 red, 2 blue",
         {{"both", "#1"},
          {"shell", "0 0 1"},
          {"group", "0 0 1"},
          {"defined", "2 1 0"},
          {"unresolved", "1 0 1"},
          {"two", "2 0 0"},
          {"generated", "2 1 0"},
          {"fallback", "1 0 0"},
          {"edges", "2 0 1"}}},
        {"two materials before",
         {"old", "older"},
         true,
         "1 old, 2 older, 3 red, 4 blue",
         {{"both", "#3"},
          {"shell", "0 0 1"},
          {"group", "0 0 1"},
          {"defined", "4 1 0"},
          {"unresolved", "3 0 1"},
          {"two", "4 0 0"},
          {"generated", "4 1 0"},
          {"fallback", "4 0 0"},
          {"edges", "4 0 1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znModel* target = c.supplied ? ModelWith(c.target) : nullptr;
        std::map<std::string, std::string> refs;
        znModel* read = Read(target, path, 0, &refs, kinds);
        EXPECT_EQ(Materials(*read), c.entries);
        EXPECT_EQ(kw3kit::Textures(*read), "1 wood");
        EXPECT_EQ(kw3kit::Links(*read), "1 home");
        EXPECT_EQ(refs, c.refs);
        // The group and the shell read take their link; the target's cube has none.
        for (const znGroup* g = read->FirstGroup(); g != nullptr; g = g->Next())
            EXPECT_EQ(Scene()->GetLinkIndex(g), 1);
        int linked = 0;
        for (const znShell* s = read->FirstShell(); s != nullptr; s = s->Next())
            linked += Scene()->GetLinkIndex(s) == 1 ? 1 : 0;
        EXPECT_EQ(linked, 1);
        zn_World->Euler()->DeleteModel(read, nullptr);
    }
}

// A material written with its values: only those that differ from the defaults by more
// than the distance tolerance.
TEST_F(KWF3TablesTest, MaterialsWriteWhatDiffersFromTheDefaults) {
    znModel* model = ModelWith({});
    const znVector grey(0.8, 0.8, 0.8);
    const znVector black(0.0, 0.0, 0.0);
    const znVector nearlyGrey(0.8, 0.8, 0.8000005);
    const znVector red(1.0, 0.0, 0.0);
    const znVector dim(0.1, 0.2, 0.3);
    Scene()->SetMaterial(model, znMaterial("plain", 0.2, &grey, &black, 0.2, &black, 0.0), 0);
    Scene()->SetMaterial(model, znMaterial("close", 0.2000005, &nearlyGrey, &black, 0.2, &black, 0.0),
                        0);
    Scene()->SetMaterial(model, znMaterial("all", 0.5, &red, &dim, 0.75, &dim, 0.25), 0);
    Scene()->SetMaterial(model, znMaterial("7", 0.2, &grey, &black, 0.2, &black, 0.0), 0);
    znFileKWF3Write writer;
    writer.BuildDocument(model->GetShells(), 0);
    const std::string text = writer.PrintDocument();
    EXPECT_NE(text.find("\t\t<Material Id=\"plain\"/>\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t<Material Id=\"close\"/>\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t<Material Id=\"_Mtl4\"/>\r\n"), std::string::npos) << text;
    const auto materials = kw3kit::Named(writer.RootElement(), u"Material");
    ASSERT_EQ(materials.size(), 4u);
    EXPECT_EQ(kw3kit::PrintedAttributesOf(materials[2]),
              "Id=\"all\" ambientIntensity=\"0.5\" diffuseColor=\"1 0 0\" "
              "emissiveColor=\"0.1 0.2 0.3\" shininess=\"0.75\" specularColor=\"0.1 0.2 0.3\" "
              "transparency=\"0.25\"");
    EXPECT_EQ(text.find("ZnIX"), std::string::npos);
}

// A read that places every table and then fails on a shell leaves the target's tables,
// their removed-entry chains and its current camera exactly as they were.
TEST_F(KWF3TablesTest, AFailedReadPutsTheTablesBack) {
    znModel* model = ModelWith({"a", "b", "c", "d"});
    Scene()->RemoveMaterial(model, 2);
    Scene()->RemoveMaterial(model, 3);
    Scene()->SetTexture(model, znTexture("t", 0x100, 3, "t.png", -1, 1.0), 0);
    Scene()->SetLink(model, znXmlLink("l", 2, "http://h/", nullptr, -1, 0), 0);
    for (const char* name : {"front", "side", "top"}) {
        znCamera camera;
        camera.SetName(name);
        Scene()->SetCamera(model, camera, 0);
    }
    Scene()->RemoveCamera(model, 2);
    Scene()->SetCurrentCamera(model, 3);
    znLight light;
    light.SetName("sun");
    Scene()->SetLight(model, light, 0);
    const std::string chains = kw3kit::TableChains(*model);
    const std::string dump = exchange::Dump(*model);

    const std::string path = Document(
        "<Materials><Material Id=\"a\"/><Material Id=\"new\"/><Material Id=\"_Mtl9\"/>"
        "</Materials><Textures><Texture Id=\"u\" url=\"u.png\"/></Textures>"
        "<Links><Link Id=\"m\" href=\"x\"/></Links>"
        "<Environment><Viewpoint Id=\"v\" bind=\"true\"/><Light Id=\"_Lit3\"/></Environment>" +
        kw3kit::ShellElement(kw3kit::HandCube(), "Type=\"SS_POLYGON\"") +
        "<Shell Type=\"SS_POLYGON\"><XYZ>0 0 0, 1 0 0, 0 1 0</XYZ>"
        "<Faces><Face ix=\"0 1 7\"/></Faces></Shell>");
    for (int mode : {0, 4, 8}) {
        SCOPED_TRACE(mode);
        // Each pass has run when the shell fails.
        std::string placed;
        znFileKWF3Read::SetPassHook([&](znFileKWF3Read& reader, std::string_view pass) {
            if (pass == "ReadGroup") placed = kw3kit::TableChains(*reader.Model());
        });
        EXPECT_THROW(znFileKWF3::Read(model, path.c_str(), mode, nullptr, nullptr, nullptr),
                     znErrInvFormat);
        znFileKWF3Read::SetPassHook(nullptr);
        EXPECT_NE(placed, chains);
        EXPECT_EQ(kw3kit::TableChains(*model), chains);
        EXPECT_EQ(exchange::Dump(*model), dump);
    }
}

// Documents that would make the read allocate without bound, or read outside what it
// was given: each read into a new model and merged, as the rules and the choices made
// for what the format leaves open say.
TEST_F(KWF3TablesTest, BadTablesReadWithinBounds) {
    auto materials = [](const std::string& body) { return "<Materials>" + body + "</Materials>"; };
    std::string climbing;
    for (int i = 1; i <= 100; ++i)
        climbing += "<Material Id=\"_Mtl" + std::to_string(100 * i) + "\"/>";
    struct Case {
        const char* name;
        std::string body;
        std::string entries;  // of the new model
    };
    const Case cases[] = {
        {"a generated Id far beyond the table", materials("<Material Id=\"_Mtl2000000000\"/>"),
         "1 _Mtl2000000000"},
        {"a generated Id beyond 64 bits",
         materials("<Material Id=\"_Mtl99999999999999999999999\"/>"),
         "1 _Mtl99999999999999999999999"},
        {"generated Ids of number 0, none and a sign",
         materials("<Material Id=\"_Mtl0\"/><Material Id=\"_Mtl\"/><Material Id=\"_Mtl-2\"/>"),
         "1 _Mtl0, 2 _Mtl, 3 _Mtl-2"},
        {"a generated Id within the definitions", materials("<Material/><Material Id=\"_Mtl3\"/>"),
         "1 1, 2 -, 3 3"},
        {"a reference far beyond the table",
         materials("<Material Id=\"a\"/><Material t=\"r\" Ref=\"_Mtl2000000000\"/>"), "1 a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Document(c.body);
        znModel* read = znFileKWF3::Read(nullptr, path.c_str(), 0, nullptr, nullptr, nullptr);
        EXPECT_EQ(Materials(*read), c.entries);
        zn_World->Euler()->DeleteModel(read, nullptr);
        znModel* target = ModelWith({"x"});
        znFileKWF3::Read(target, path.c_str(), 0, nullptr, nullptr, nullptr);
        EXPECT_LE(Scene()->GetMaterialCount(target, nullptr), 4);
    }

    // Generated Ids whose numbers climb by the table's size: the removed entries they
    // leave stay within a few for each definition.
    const std::string path = Document(materials(climbing));
    znModel* read = znFileKWF3::Read(nullptr, path.c_str(), 0, nullptr, nullptr, nullptr);
    EXPECT_GE(Scene()->GetMaterialCount(read, nullptr), 100);
    EXPECT_LE(Scene()->GetMaterialCount(read, nullptr), 100 + 8 * 100);
    zn_World->Euler()->DeleteModel(read, nullptr);

    // Payloads that name nothing, lack what decoding needs or are malformed: the entry is
    // placed, with no bytes or with the bytes of its whole groups, and nothing is read
    // past the payload (the sanitizers watch).
    struct Payload {
        const char* name;
        std::string body;
        int format;  // of the texture; -1 for a link
        std::string bytes;
    };
    auto texture = [](const std::string& binary) {
        return "<Textures><Texture Id=\"t\" bin=\"b\"/></Textures><Binaries>" + binary +
               "</Binaries>";
    };
    auto link = [](const std::string& binary) {
        return "<Links><Link Id=\"l\" strBin=\"b\"/></Links><Binaries>" + binary + "</Binaries>";
    };
    const Payload payloads[] = {
        {"a bin naming no Binary", texture("<Binary Id=\"c\" encode=\"BASE64\">QUJD</Binary>"), 1,
         ""},
        {"a strBin naming no Binary", link(""), -1, ""},
        {"a Binary without text", texture("<Binary Id=\"b\" encode=\"BASE64\" format=\"PNG\"/>"),
         2, ""},
        {"a Binary of elements", texture("<Binary Id=\"b\" encode=\"BASE64\"><x>QUJD</x></Binary>"),
         1, ""},
        {"a Binary without encode", texture("<Binary Id=\"b\" format=\"BMP\">QUJD</Binary>"), 3, ""},
        {"a Binary without format", texture("<Binary Id=\"b\" encode=\"BASE64\">QUJD</Binary>"), 1,
         "ABC"},
        {"a payload not in groups of four",
         texture("<Binary Id=\"b\" encode=\"BASE64\">QUJDRA</Binary>"), 1, "ABC"},
        {"characters outside the alphabet",
         link("<Binary Id=\"b\" encode=\"BASE64\">Q*U&amp;J!D\u00e9</Binary>"), -1, "ABC"},
        {"the first of two Binaries of one Id",
         link("<Binary Id=\"b\" encode=\"BASE64\">QUJD</Binary>"
              "<Binary Id=\"b\" encode=\"BASE64\">REVG</Binary>"),
         -1, "ABC"},
    };
    for (const Payload& c : payloads) {
        SCOPED_TRACE(c.name);
        znModel* model = znFileKWF3::Read(nullptr, Document(c.body).c_str(), 0, nullptr, nullptr,
                                          nullptr);
        if (c.format >= 0) {
            ASSERT_EQ(Scene()->GetTextureCount(model, nullptr), 1);
            const znTexture t = Scene()->GetTexture(model, 1);
            EXPECT_EQ(t.format, c.format);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.Pixels().Data()),
                                  static_cast<std::size_t>(t.Pixels().Size())),
                      c.bytes);
        } else {
            ASSERT_EQ(Scene()->GetLinkCount(model, nullptr), 1);
            const znXmlLink l = Scene()->GetLink(model, 1);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(l.String().Data()),
                                  static_cast<std::size_t>(l.String().Size())),
                      c.bytes);
        }
        zn_World->Euler()->DeleteModel(model, nullptr);
    }

    // Not a number.
    ExpectReadRefused(ModelWith({"x"}),
                      Document(materials("<Material Id=\"m\" shininess=\"inf\"/>")),
                      typeid(znErrInvFormat));
    ExpectReadRefused(nullptr, Document(materials("<Material Id=\"m\" diffuseColor=\"1 nan 0\"/>")),
                      typeid(znErrInvFormat));
}

// A run of new entries fills room the table is grown by once and is written in batches;
// generated Ids, cleared entries of the target and definitions that add nothing must
// still place every entry where one entry at a time would.
TEST_F(KWF3TablesTest, RunsOfNewEntriesPlaceAsOneAtATime) {
    auto materials = [](const std::vector<std::string>& ids) {
        std::string body = "<Materials>";
        for (const std::string& id : ids)
            body += "<Material Id=\"" + id + "\"/>";
        return body + "</Materials>";
    };
    std::vector<std::string> many;
    std::string manyEntries;
    for (int i = 1; i <= 2100; ++i) {
        many.push_back("m" + std::to_string(i));
        manyEntries += (i > 1 ? ", " : "") + std::to_string(i) + " m" + std::to_string(i);
    }
    std::vector<std::string> manyThenFar = many;
    manyThenFar.push_back("_Mtl2103");

    struct Case {
        const char* name;
        std::vector<const char*> target;  // none: a new model
        std::vector<int> removed;         // entries of the target removed, in order
        int mode;
        std::vector<std::string> ids;
        std::string entries;
    };
    const Case cases[] = {
        {"past two batches", {}, {}, 0, many, manyEntries},
        // The generated Id lies inside the room: the entries it leaves removed are the
        // ones the next names take.
        {"generated inside the room", {}, {}, 0, {"a", "_Mtl4", "b", "c", "d"},
         "1 a, 2 b, 3 c, 4 4, 5 d"},
        // Past the room: the table grows entry by entry from there.
        {"generated past the room", {}, {}, 0, {"a", "b", "_Mtl5"}, "1 a, 2 b, 3 -, 4 -, 5 5"},
        {"past two batches, then past the room", {}, {}, 0, manyThenFar,
         manyEntries + ", 2101 -, 2102 -, 2103 2103"},
        // The target's cleared entry is taken first, then the table's end.
        {"cleared entry of the target", {"red", "x", "blue"}, {2}, 0, {"p", "q", "r"},
         "1 red, 2 p, 3 blue, 4 q, 5 r"},
        // Reused names add nothing: the room left over is given back.
        {"room given back", {"steel"}, {}, 0, {"new", "steel", "steel", "steel"},
         "1 steel, 2 new"},
        {"room given back, replaced", {"steel"}, {}, 4, {"new", "steel", "steel"},
         "1 steel, 2 new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znModel* target = c.target.empty() ? nullptr : ModelWith(c.target);
        for (const int index : c.removed)
            Scene()->RemoveMaterial(target, index);
        znModel* read = Read(target, Document(materials(c.ids)), c.mode);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(Materials(*read), c.entries);
        zn_World->Euler()->DeleteModel(read, nullptr);
    }
}

// Many definitions of one name added under new names: every one placed, each name
// numbered one above the last, in time proportional to their number.
TEST_F(KWF3TablesTest, ManyDefinitionsOfOneNameInModeEight) {
    constexpr int kCount = 20000;
    std::string body = "<Materials>";
    for (int i = 0; i < kCount; ++i)
        body += "<Material Id=\"steel\"/>";
    body += "</Materials><Faces t=\"ref\"><Material Ref=\"steel\"/></Faces>";
    const std::string path = Document(body);
    znModel* target = ModelWith({"steel"});
    std::map<std::string, std::string> refs;
    Read(target, path, 8, &refs);
    ASSERT_EQ(Scene()->GetMaterialCount(target, nullptr), kCount + 1);
    EXPECT_STREQ(Scene()->GetMaterial(target, 2).Name(), "steel %1");
    EXPECT_STREQ(Scene()->GetMaterial(target, kCount + 1).Name(),
                 ("steel %" + std::to_string(kCount)).c_str());
    // Mode 8 looks only at what the read placed: the first of them.
    EXPECT_EQ(refs["ref"], "2 0 0");
}

}  // namespace

// Reading KWF3 files: plain and compressed alike, the root's precision and scale, the
// model's tolerance raised for a single-precision document with its history kept, the
// shells of a read brought into the target's scale and rounded as the read mode asks;
// and every refusal and bad input (unsafe XML, bombs, devices, broken encodings, a
// parser out of memory, an element pass that fails) leaving the models, their histories,
// the current model and the folder as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "GzipKit.h"
#include "Kwf3Kit.h"
#include "RefusalWords.h"
#include "znEuler.h"
#include "znFileKWF3.h"
#include "znHstOp.h"
#include "znMatrix.h"
#include "znModuleAccess.h"
#include "znReadReport.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znVertex.h"

namespace {

namespace fs = std::filesystem;
using kw3kit::Kwf3Test;
using testfiles::Spit;

// A cube made in the current model through recorded operations, as an element reader
// makes its shells.
znShell* GenerateCube(const znVector& offset = znVector(0, 0, 0)) {
    const znArray<znSs*> made = zn_World->SurfaceShapeOps()->GenerateSsFromPolygons(
        roundtest::PolygonSet(roundtest::Moved(roundtest::Cube(), offset)), 0.0, 0,
        znIndexOut::None());
    return made.Size() == 1 ? made[0]->Shell() : nullptr;
}

// The position of the shell's vertex that lies farthest along (1, 1, 1).
znVector FarCorner(const znShell* shell) {
    znVector best = shell->VertexRing()->Position();
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        const znVector& p = v->Position();
        if (p[0] + p[1] + p[2] > best[0] + best[1] + best[2]) best = p;
    }
    return best;
}

class KWF3ReadTest : public Kwf3Test {
  protected:
    std::string Document(const std::string& name, const std::string& bytes) {
        const std::string path = File(name);
        Spit(path, bytes);
        return path;
    }
    std::string Gzip(const std::string& text) const {
        return gzipkit::GzipOf(text, folder_.File("scratch"));
    }
    static void DeleteModel(znModel* model) {
        if (model != nullptr) zn_World->Euler()->DeleteModel(model, nullptr);
    }
};

TEST_F(KWF3ReadTest, PlainAndCompressedDocumentsInTheirEncodings) {
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><KWF3 "
                                    "precision=\"double\"/>")) {
        utf16 += c;
        utf16 += '\0';
    }
    struct Case {
        const char* name;
        std::string bytes;
        int plain;
        int precision;
    };
    const Case cases[] = {
        {"plain", "<KWF3/>", 1, 0},
        {"gzip", Gzip("<KWF3/>"), 0, 0},
        {"double", "<KWF3 precision=\"double\"/>", 1, 1},
        {"gzip double", Gzip("<?xml version=\"1.0\"?>\r\n<KWF3 precision=\"double\"/>\r\n"), 0, 1},
        {"Double", "<KWF3 precision=\"Double\"/>", 1, 0},
        {"double and a blank", "<KWF3 precision=\"double \"/>", 1, 0},
        {"UTF-16 with its byte-order mark", utf16, 1, 1},
        {"EUC-JP", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><KWF3 a=\"\xCE\xA9\"/>", 1, 0},
        {"Shift_JIS", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><KWF3 a=\"\x97\xA7\x5C\"/>", 1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Document("a.kw3", c.bytes);
        int plain = -1;
        int precision = -1;
        znArray<znShell*> shells;
        znModel* read = znFileKWF3::Read(nullptr, path.c_str(), 0, &shells, &plain, &precision);
        ASSERT_NE(read, nullptr);
        EXPECT_NE(read, Model());
        EXPECT_EQ(zn_World->CurrentModel(), Model());
        EXPECT_EQ(plain, c.plain);
        EXPECT_EQ(precision, c.precision);
        EXPECT_EQ(shells.Size(), 0);
        EXPECT_EQ(read->FirstShell(), nullptr);
        EXPECT_NE(read->History(), nullptr);
        EXPECT_EQ(read->History()->State(), znHistory::kClosed);
        DeleteModel(read);
    }
}

// Scale and tolerance by target: no target and an empty one take the document's scale
// (recorded, nothing moved); a target with shells keeps its own. A single-precision
// document raises the tolerance to 0.001 for good, a double one to the distance
// tolerance, a coarser tolerance stays; the target's history is kept, one step longer.
TEST_F(KWF3ReadTest, ScaleAndToleranceByTarget) {
    struct Case {
        const char* name;
        std::string root;
        bool target;
        bool shells;
        double tolerance;  // the target's before
        double scale;      // expected after
        double toleranceAfter;
    };
    const Case cases[] = {
        {"no target", "<KWF3 scale=\"2\"/>", false, false, 0, 2.0, 0.001},
        {"no target, double", "<KWF3 scale=\"0.5\" precision=\"double\"/>", false, false, 0, 0.5,
         1e-6},
        {"empty target", "<KWF3 scale=\"2\"/>", true, false, 1e-6, 2.0, 0.001},
        {"target with a shell", "<KWF3 scale=\"2\"/>", true, true, 1e-6, 1.0, 0.001},
        {"target, double", "<KWF3 precision=\"double\"/>", true, true, 1e-6, 1.0, 1e-6},
        {"a coarser target", "<KWF3/>", true, true, 0.01, 1.0, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znModel* target = nullptr;
        znModel* current = Model();
        if (c.target) {
            target = zn_World->Euler()->CreateModel(1);
            zn_World->Euler()->SetCurrentModel(target);
            if (c.shells) Build(roundtest::Cube());
            target->SetTolerance(c.tolerance);
            zn_World->Euler()->SetCurrentModel(current);
        }
        const int nodes = target != nullptr ? cmdkit::NodeCount(target->History()) : 0;
        const std::string path = Document("a.kw3", c.root);
        znModel* read = znFileKWF3::Read(target, path.c_str(), 0, nullptr, nullptr, nullptr);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read == target, c.target);
        EXPECT_EQ(read->Scale(), c.scale);
        EXPECT_EQ(read->Tolerance(), c.toleranceAfter);
        if (target != nullptr) {
            EXPECT_EQ(cmdkit::NodeCount(target->History()), nodes + 1);
        }
        EXPECT_EQ(topo::CheckStructure(*read), "");
        DeleteModel(read);
    }
}

TEST_F(KWF3ReadTest, ShellsReadComeIntoTheTargetsScaleAndAreReported) {
    znShell* before = Build(roundtest::Cube());
    const std::string path = Document("a.kw3", "<KWF3 scale=\"2\"/>");
    znShell* made = nullptr;
    znFileKWF3Read::SetPassHook([&](znFileKWF3Read&, std::string_view pass) {
        if (pass == "ReadGroup") made = GenerateCube();
    });
    znArray<znShell*> shells;
    shells.Append(before);
    EXPECT_EQ(znFileKWF3::Read(Model(), path.c_str(), 0, &shells, nullptr, nullptr), Model());
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(shells.Size(), 1);
    EXPECT_EQ(shells[0], made);
    EXPECT_EQ(FarCorner(made)[0], 2.0);
    EXPECT_EQ(FarCorner(before)[0], 1.0);
    EXPECT_EQ(Model()->Scale(), 1.0);

    // Into no target the document's numbers stay as written.
    znModel* read = znFileKWF3::Read(nullptr, path.c_str(), 0, &shells, nullptr, nullptr);
    ASSERT_EQ(shells.Size(), 1);
    EXPECT_EQ(shells[0], made);
    EXPECT_EQ(made->Model(), read);
    EXPECT_EQ(FarCorner(made)[0], 1.0);
    EXPECT_EQ(read->Scale(), 2.0);
    DeleteModel(read);
}

// Read modes 1 and 2 round the Zentrac shells read: in place, or as a visible rounded
// partner beside the hidden control mesh; 0 and 3 leave them. Shells not marked stay.
TEST_F(KWF3ReadTest, ReadModesRoundTheMarkedShells) {
    const std::string path = Document("a.kw3", "<KWF3/>");
    znShell* marked = nullptr;
    znShell* plain = nullptr;
    znFileKWF3Read::SetPassHook([&](znFileKWF3Read& reader, std::string_view pass) {
        if (pass != "ReadGroup") return;
        marked = GenerateCube();
        plain = GenerateCube(znVector(4, 0, 0));
        reader.MarkForRounding(marked);
    });
    for (const int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        znArray<znShell*> shells;
        znModel* read = znFileKWF3::Read(nullptr, path.c_str(), mode, &shells, nullptr, nullptr);
        ASSERT_NE(read, nullptr);
        // The document's single precision raised the tolerance; rounding works all the same.
        EXPECT_EQ(read->Tolerance(), 0.001);
        EXPECT_EQ(read->History() != nullptr, mode != 2);
        EXPECT_EQ(plain->SurfaceSet()->ShapeKind(), 0);
        EXPECT_EQ(marked->SurfaceSet()->ShapeKind(), mode == 1 ? 1 : 0);
        EXPECT_EQ(shells.Size(), mode == 2 ? 3 : 2);
        EXPECT_EQ(cmdkit::Shells(read).size(), static_cast<std::size_t>(shells.Size()));
        if (mode == 2) {
            znSs* partner = zn_World->SurfaceShapeOps()->GetRoundLinkShell(marked->SurfaceSet());
            ASSERT_NE(partner, nullptr);
            EXPECT_EQ(partner->ShapeKind(), 1);
            EXPECT_EQ(Scene()->GetVisibilityOff(marked), 1);
            EXPECT_EQ(Scene()->GetVisibilityOff(partner->Shell()), 0);
        }
        EXPECT_EQ(topo::CheckStructure(*read), "");
        DeleteModel(read);
    }
}

// What an element pass may change, all of it: a shell made and the user id of one the
// target had (recorded), an entry of a scene table and the current camera (recorded by
// no step), the coordinate system.
void ChangeAsAPassWould() {
    GenerateCube(znVector(9, 0, 0));
    if (znShell* first = zn_World->CurrentModel()->FirstShell())
        Scene()->SetUserID(first, "renamed");
    const znMaterial material("read", 0.1, nullptr, nullptr, 0.2, nullptr, 0.0);
    Scene()->SetMaterial(zn_World->CurrentModel(), material, 0);
    Scene()->SetCurrentCamera(zn_World->CurrentModel(), 3);
    znMatrix m;
    m.Element(3, 2) = 5.0;
    Scene()->SetCoordSystem(m, 0);
}

TEST_F(KWF3ReadTest, RefusalsLeaveEverythingAsItWas) {
    znModel* model = Model();
    znShell* cube = Build(roundtest::Cube());
    const znMaterial material("kept", 0.3, nullptr, nullptr, 0.4, nullptr, 0.0);
    Scene()->SetMaterial(model, material, 0);
    Scene()->SetCurrentCamera(model, 1);
    znModel* bare = zn_World->Euler()->CreateModel(0);
    zn_World->Euler()->SetCurrentModel(bare);
    Build(roundtest::Cube());
    zn_World->Euler()->SetCurrentModel(model);

    const std::string good = Document("good.kw3", "<KWF3/>");
    // A polygon shell of four points and one face of the corners given.
    const auto Square = [](const std::string& ix) {
        return "<KWF3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 1 1 0 0 1 0</XYZ><Faces>"
               "<Face ix=\"" + ix + "\"/></Faces></Shell></KWF3>";
    };
    std::string corners = "0 1 2 3";
    for (int i = 1; i < 25000; ++i)
        corners += " 0 1 2 3";
    const std::string repeated = Document("repeated.kw3", Gzip(Square(corners)));
    auto failingPass = [&](const char* at, std::function<void()> fail) {
        return [=] {
            znFileKWF3Read::SetPassHook([=](znFileKWF3Read&, std::string_view pass) {
                if (pass != at) return;
                ChangeAsAPassWould();
                fail();
            });
        };
    };
    struct Case {
        const char* name;
        std::string path;  // "-": null
        int mode;
        std::function<void()> arrange;
        const std::type_info& error;
        std::string reason;
    };
    const Case cases[] = {
        {"missing file", File("missing.kw3"), 0, {}, typeid(znErrFileNoOpen),
         "The file cannot be opened: it is missing, not readable, or no regular file"},
        {"missing folder", File("none/a.kw3"), 0, {}, typeid(znErrFileNoOpen),
         "The file cannot be opened: it is missing, not readable, or no regular file"},
        {"no path", "-", 0, {}, typeid(znErrFileNoOpen),
         "No file was named"},
        {"read mode 2 into a model with a history", good, 2, {}, typeid(znErrInvModel),
         "This read mode needs a model without a history"},
        {"another root", Document("other.kw3", "<KWF2/>"), 0, {}, typeid(znErrInvFormat),
         "KWF2 element at line 1: the document's top element must be KWF3"},
        {"the root inside another", Document("inside.kw3", "<A><KWF3/></A>"), 0, {},
         typeid(znErrInvFormat),
         "A element at line 1: the document's top element must be KWF3"},
        {"scale 0", Document("zero.kw3", "<KWF3 scale=\"0\"/>"), 0, {}, typeid(znErrInvFormat),
         "KWF3 element at line 1: the scale is not above 0"},
        {"negative scale", Document("negative.kw3", "<KWF3 scale=\"-2\"/>"), 0, {},
         typeid(znErrInvFormat),
         "KWF3 element at line 1: the scale is not above 0"},
        {"scale nan", Document("nan.kw3", "<KWF3 scale=\"nan\"/>"), 0, {}, typeid(znErrInvFormat),
         "KWF3 element at line 1: \"nan\" is not a finite number"},
        {"scale 1e999", Document("huge.kw3", "<KWF3 scale=\"1e999\"/>"), 0, {},
         typeid(znErrInvFormat),
         "KWF3 element at line 1: \"1e999\" is not a finite number"},
        {"a face of 100,000 corners repeating four points", repeated, 0, {},
         typeid(znErrInvFormat),
         "Shell element at line 1: a face passes twice along its side from point 0 to point 1"},
        {"a face passing one side twice", Document("twice.kw3", Square("0 1 2 0 1 3")), 0, {},
         typeid(znErrInvFormat),
         "Shell element at line 1: a face passes twice along its side from point 0 to point 1"},
        {"a pass refuses", good, 0,
         failingPass("ReadGroup", [] { throw znErrInvFormat("test", 1); }), typeid(znErrInvFormat),
         "The file is not written as its format requires"},
        {"the first pass refuses", good, 0,
         failingPass("ReadMaterials", [] { throw znErrInvShell("test", 1); }),
         typeid(znErrInvShell),
         "The faces cannot be joined into a shell"},
        {"the last pass refuses", good, 0,
         failingPass("ResolveGroupRefs", [] { throw znErrInvEuler("test", 1); }),
         typeid(znErrInvEuler),
         "The faces cannot be joined into a shell"},
        {"an exception of the XML library", good, 0,
         failingPass("ReadGroup",
                     [] { throw xercesc::DOMException(xercesc::DOMException::NOT_FOUND_ERR); }),
         typeid(znErrFileNoRead),
         "The document could not be read"},
        {"the XML library out of memory", good, 0,
         failingPass("ReadGroup", [] { throw xercesc::OutOfMemoryException(); }),
         typeid(znErrNoMemory),
         "There is not enough memory to read the file"},
        {"a standard exception", good, 0,
         failingPass("ReadGroup", [] { throw std::out_of_range("no"); }),
         typeid(znErrFileNoRead),
         "The document could not be read"},
    };
    for (znModel* target : {model, bare, static_cast<znModel*>(nullptr)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (target == nullptr ? " (no target)"
                                                : target == bare ? " (no history)"
                                                                 : ""));
            if (c.arrange) c.arrange();
            // Mode 2 is refused only for a target with a history.
            const bool refused = !(c.mode == 2 && target != model);
            const std::vector<std::string> names = Names();
            const std::string before = State();
            znArray<znShell*> shells;
            shells.Append(cube);
            znModel* read = nullptr;
            znReadReport report;
            try {
                read = znFileKWF3::Read(target, c.path == "-" ? nullptr : c.path.c_str(), c.mode,
                                        &shells, nullptr, nullptr, &report);
                EXPECT_FALSE(refused) << "no error";
            } catch (const znError& e) {
                EXPECT_TRUE(refused);
                EXPECT_EQ(typeid(e), c.error) << e.Name();
                EXPECT_EQ(report.reason, c.reason);
                EXPECT_TRUE(refusal::InWords(report.reason)) << report.reason;
                EXPECT_EQ(report.shells, -1);
            }
            znFileKWF3Read::SetPassHook(nullptr);
            if (!refused) {
                if (read != target) DeleteModel(read);
                continue;
            }
            EXPECT_EQ(State(), before);
            EXPECT_EQ(Names(), names);
            ASSERT_EQ(shells.Size(), 1);
            EXPECT_EQ(shells[0], cube);
        }
    }
}

TEST_F(KWF3ReadTest, BadInputIsRefusedWithoutHarm) {
    Build(roundtest::Cube());
    znSetFileBytesLimit(1 << 20);
    const std::string member = Gzip("<?xml version=\"1.0\"?>\n<KWF3>" + std::string(5000, ' ') +
                                   "</KWF3>\n");
    std::string corrupt = member;
    for (std::size_t i = 20; i < 40; ++i)
        corrupt[i] = static_cast<char>(~corrupt[i]);
    const std::string bomb = Gzip(std::string(8 << 20, '\0'));
    ASSERT_LT(bomb.size(), 20000u);

    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE KWF3 [\n<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<KWF3 a=\"&l9;\"/>\n";
    std::string quadratic = "<?xml version=\"1.0\"?>\n<!DOCTYPE KWF3 [\n<!ENTITY big \"" +
                            std::string(100000, 'x') + "\">\n]>\n<KWF3>";
    for (int i = 0; i < 40000; ++i)
        quadratic += "&big;";
    quadratic += "</KWF3>\n";
    const std::string secret = Document("secret.txt", "secret");
    const std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE KWF3 [\n<!ENTITY s SYSTEM \"" +
                                 secret + "\">\n]>\n<KWF3 a=\"&s;\"/>\n";
    std::string many = "<KWF3>";
    for (int i = 0; i < 5000; ++i)
        many += "<Shell Type=\"SS_POLYGON\" Id=\"s" + std::to_string(i) + "\"/>";
    many += "</KWF3>";
    // Elements of that many attributes, unknown ones, on a Shell.
    const auto wide = [](std::size_t count) {
        std::string text = "<KWF3><Shell Type=\"SS_POLYGON\"";
        for (std::size_t i = 1; i < count; ++i)
            text += " a" + std::to_string(i) + "=\"\"";
        return text + "/></KWF3>";
    };
    const std::string fifo = File("fifo.kw3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(File("folder.kw3"));

    struct Case {
        const char* name;
        std::string path;
        const std::type_info& error;
        std::string reason;
        std::size_t memory = static_cast<std::size_t>(-1);
    };
    const Case cases[] = {
        {"truncated XML", Document("cut.kw3", "<KWF3><Shell Type=\"SS_"), typeid(znErrFileNoRead),
         "The XML cannot be read at line 1: unexpected end of input"},
        {"an empty file", Document("empty.kw3", ""), typeid(znErrFileNoRead),
         "The XML cannot be read at line 1: invalid document structure"},
        {"two roots", Document("two.kw3", "<KWF3/><KWF3/>"), typeid(znErrFileNoRead),
         "The XML cannot be read at line 1: comment or processing instruction expected"},
        {"not XML", Document("text.kw3", "KWF3"), typeid(znErrFileNoRead),
         "The XML cannot be read at line 1: invalid document structure"},
        {"a corrupt member", Document("corrupt.kw3", corrupt), typeid(znErrFileNoRead),
         "The file's gzip data is damaged or cut short"},
        {"a truncated member", Document("short.kw3", member.substr(0, member.size() - 12)),
         typeid(znErrFileNoRead),
         "The file's gzip data is damaged or cut short"},
        {"a gzip bomb", Document("bomb.kw3", bomb), typeid(znErrFileNoRead),
         "The file's gzip data unpacks to more text than a read can take (1 MB)"},
        {"a plain file over the cap", Document("large.kw3", std::string((1 << 20) + 1, ' ')),
         typeid(znErrFileNoRead),
         "The file is larger than a read can take (1 MB)"},
        {"/dev/zero", "/dev/zero", typeid(znErrFileNoOpen),
         "The file cannot be opened: it is missing, not readable, or no regular file"},
        {"a FIFO", fifo, typeid(znErrFileNoOpen),
         "The file cannot be opened: it is missing, not readable, or no regular file"},
        {"a folder", File("folder.kw3"), typeid(znErrFileNoOpen),
         "The file cannot be opened: it is missing, not readable, or no regular file"},
        {"billion laughs", Document("laughs.kw3", laughs), typeid(znErrFileNoRead),
         "The document declares a document type at line 2, which no KWF3 document has"},
        {"references to one large entity", Document("quadratic.kw3", quadratic),
         typeid(znErrFileNoRead),
         "The document declares a document type at line 2, which no KWF3 document has"},
        {"an external entity", Document("external.kw3", external), typeid(znErrFileNoRead),
         "The document declares a document type at line 2, which no KWF3 document has"},
        {"a document type", Document("doctype.kw3", "<!DOCTYPE KWF3><KWF3/>"),
         typeid(znErrFileNoRead),
         "The document declares a document type at line 1, which no KWF3 document has"},
        {"Shift_JIS with an invalid pair",
         Document("pair.kw3",
                  "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><KWF3><Shell Id=\"\x97\x20\"/></KWF3>"),
         typeid(znErrFileNoRead),
         "The XML cannot be read at line 1: invalid character 0x1A in attribute value 'Id'"},
        {"Shift_JIS with a cut pair",
         Document("cutpair.kw3",
                  "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><KWF3><Shell Id=\"\x97\"/></KWF3>"),
         typeid(znErrFileNoRead),
         "The XML cannot be read at line 1: invalid character 0x1A in attribute value 'Id'"},
        {"UTF-8 with Shift_JIS bytes",
         Document("utf8.kw3",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><KWF3><Shell Id=\"\x97\xA7\"/></KWF3>"),
         typeid(znErrFileNoRead),
         "The XML cannot be read at line 1: invalid byte '?' at position 1 of a 1-byte sequence"},
        {"an unknown encoding",
         Document("unknown.kw3", "<?xml version=\"1.0\" encoding=\"x-none\"?><KWF3/>"),
         typeid(znErrFileNoRead),
         "The XML cannot be read at line 1: unable to create converter for 'X-NONE' encoding"},
        {"the parser out of memory", Document("many.kw3", many), typeid(znErrNoMemory),
         "The document needs more memory than a read may take", 64 * 1024},
        {"an element one attribute too wide",
         Document("wider.kw3", wide(znKWF3::kMostAttributes + 1)), typeid(znErrFileNoRead),
         "Element \"Shell\" at line 1: it carries more than 64 attributes"},
        {"an element of 200,000 attributes", Document("widest.kw3", Gzip(wide(200000))),
         typeid(znErrFileNoRead),
         "The file's gzip data unpacks to more text than a read can take (1 MB)"},
        // What the parser quotes of the file is the file's: a name that holds an error
        // class's is no kernel class in the reason, and a long one is cut.
        {"a tag whose name holds an error class's",
         Document("errname.kw3", "<KWF3>\n<Materia15znErrFileNoReadl Id=\"steel\">\n</KWF3>\n"),
         typeid(znErrFileNoRead),
         "The XML cannot be read at line 3: expected end of tag 'Materia15znErrFileNoReadl'"},
        {"a tag of 200 characters",
         Document("longtag.kw3", "<KWF3>\n<" + std::string(200, 'M') + ">\n</KWF3>\n"),
         typeid(znErrFileNoRead),
         "The XML cannot be read at line 3: expected end of tag '" + std::string(40, 'M') +
             "...'"},
        {"an element of a long name too wide",
         Document("widelong.kw3", "<KWF3><" + std::string(60, 'W') + wide(70).substr(12)),
         typeid(znErrFileNoRead),
         "Element \"" + std::string(40, 'W') +
             "...\" at line 1: it carries more than 64 attributes"},
    };
    for (znModel* target : {Model(), static_cast<znModel*>(nullptr)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (target == nullptr ? " (no target)" : ""));
            znKWF3::SetXmlMemoryLimit(c.memory);
            const std::vector<std::string> names = Names();
            const std::string before = State();
            znReadReport report;
            try {
                znFileKWF3::Read(target, c.path.c_str(), 0, nullptr, nullptr, nullptr, &report);
                ADD_FAILURE() << "no error";
            } catch (const znError& e) {
                EXPECT_EQ(typeid(e), c.error) << e.Name();
            }
            EXPECT_EQ(report.reason, c.reason);
            EXPECT_TRUE(refusal::InWords(report.reason)) << report.reason;
            EXPECT_TRUE(refusal::ShortAndPrintable(report.reason)) << report.reason;
            znKWF3::SetXmlMemoryLimit(static_cast<std::size_t>(-1));
            EXPECT_EQ(State(), before);
            EXPECT_EQ(Names(), names);
        }
    }
    // Under the limit the same document reads.
    znModel* read = znFileKWF3::Read(nullptr, File("many.kw3").c_str(), 0, nullptr, nullptr,
                                     nullptr);
    DeleteModel(read);
    // As wide as the bound allows, the element reads.
    read = znFileKWF3::Read(nullptr, Document("wide.kw3", wide(znKWF3::kMostAttributes)).c_str(),
                            0, nullptr, nullptr, nullptr);
    DeleteModel(read);
}

}  // namespace

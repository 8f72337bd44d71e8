// KWF3 files written and read back: a cube, a frame with holes, a Zentrac shell, a
// Gregory shell and a shell named in Japanese come back as the same model, in single
// precision on the 1e-6 grid and in double precision to twelve digits, plain and
// compressed, and so do the edges and vertices that carry what the faces do not (round
// factors, Bezier curves, the vertices that keep edges apart); every written file is XML
// that a parser with no settings of ours reads without an error, names as the same
// UTF-8. Bad shells in a file are refused with the target as it was.
#include <gtest/gtest.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "CurveShellKit.h"
#include "ExchangeDump.h"
#include "FileBytes.h"
#include "GzipKit.h"
#include "Kwf3Kit.h"
#include "Kwf3ShellKit.h"
#include "znCsOp.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znHalfEdge.h"
#include "znKWF3Numbers.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolyline.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znTextCodec.h"
#include "znVertex.h"

namespace {

using kw3kit::Kwf3Test;
using testfiles::Slurp;
using testfiles::Spit;

// "立方体"
const std::string kJapanese = "\xE7\xAB\x8B\xE6\x96\xB9\xE4\xBD\x93";

class KWF3RoundTripTest : public Kwf3Test {
  protected:
    static void DeleteModel(znModel* model) {
        if (model != nullptr) zn_World->Euler()->DeleteModel(model, nullptr);
    }

    // Reads the text into the current model.
    void ReadInto(const std::string& text) const {
        const std::string path = File("source.kw3");
        Spit(path, text);
        znFileKWF3::Read(zn_World->CurrentModel(), path.c_str(), 0, nullptr, nullptr, nullptr);
    }
};

TEST_F(KWF3RoundTripTest, WrittenShellsReadBackAsTheSameModel) {
    // The frame is read into the model, as a merge; in double precision, which keeps the
    // model's tolerance.
    const std::string frame = File("frame.kw3");
    Spit(frame, kw3kit::DocumentText(
                    kw3kit::ShellElement(kw3kit::HandFrame(), "Type=\"SS_POLYGON\" Id=\"frame\""),
                    "precision=\"double\""));
    znFileKWF3::Read(Model(), frame.c_str(), 0, nullptr, nullptr, nullptr);
    znShell* cube = Build(roundtest::Cube());
    znShell* zentrac = Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
    znShell* gregory = Build(roundtest::Moved(roundtest::Cube(), znVector(8, 0, 0)));
    znShell* named = Build(roundtest::Moved(roundtest::Cube(), znVector(0, 4, 0.1234567)));
    InStep([&] {
        znSsOp& ops = *zn_World->SurfaceShapeOps();
        Scene()->SetUserID(cube, "cube");
        Scene()->SetCreaseAngle(cube, 0.5);
        ops.SetShellRoundFactor(zentrac->SurfaceSet(), 0.4, 1);
        ops.SetShellRoundFactor(gregory->SurfaceSet(), -0.25, 0);
        ops.RoundShell(gregory->SurfaceSet());
        Scene()->SetUserID(named, kJapanese.c_str());
        Scene()->SetTessMode(named, 2, 8, 0.01);
        Scene()->SetVisibilityOff(named, 1);
    });
    ASSERT_EQ(cmdkit::Shells(Model()).size(), 5u);

    struct Case {
        const char* name;
        int plain;
        int doublePrecision;
        exchange::DumpOptions dump;
    };
    const Case cases[] = {
        {"single, compressed", 0, 0, exchange::SinglePrecision()},
        {"single, plain", 1, 0, exchange::SinglePrecision()},
        {"double, compressed", 0, 1, exchange::DoublePrecision()},
        {"double, plain", 1, 1, exchange::DoublePrecision()},
    };
    const std::string path = File("round.kw3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znFileKWF3::Write(Model()->GetShells(), path.c_str(), c.plain, c.doublePrecision);
        int plain = -1;
        int precision = -1;
        znModel* read = znFileKWF3::Read(nullptr, path.c_str(), 0, nullptr, &plain, &precision);
        EXPECT_EQ(plain, c.plain);
        EXPECT_EQ(precision, c.doublePrecision);
        EXPECT_EQ(exchange::Dump(*read, c.dump), exchange::Dump(*Model(), c.dump));
        EXPECT_EQ(topo::CheckStructure(*read), "");
        DeleteModel(read);

        // The text itself, inflated where it was compressed.
        const std::optional<std::string> text =
            c.plain != 0 ? std::optional<std::string>(Slurp(path)) : gzipkit::InflatedFile(path);
        ASSERT_TRUE(text.has_value());
        EXPECT_NE(text->find("encoding=\"Shift_JIS\""), std::string::npos);
        std::optional<std::vector<std::string>> ids = kw3kit::ShellIdsOf(*text);
        ASSERT_TRUE(ids.has_value());
        // The unnamed shells (the Zentrac and the Gregory shell) by their places in the
        // document.
        std::vector<std::string> expected = {"cube", "frame", kJapanese};
        for (std::size_t i = 0; i < ids->size(); ++i) {
            if ((*ids)[i].starts_with("_S")) expected.push_back("_S" + std::to_string(i + 1));
        }
        EXPECT_EQ(expected.size(), 5u);
        std::sort(ids->begin(), ids->end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(*ids, expected);
    }
}

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A cube of the hand-written kind with extra points, of the given Type, with the parts
// (Edges, Vertices) after its faces, in double precision: a model to write from.
std::string CubeDocument(const char* type, const std::vector<znVector>& extra,
                         const std::string& parts) {
    kw3kit::ShellText cube = kw3kit::HandCube();
    cube.points.insert(cube.points.end(), extra.begin(), extra.end());
    return kw3kit::DocumentText(
        kw3kit::ShellElement(cube, std::string("Type=\"") + type + "\"", "", parts),
        "precision=\"double\"");
}

// Edges and vertices go out with what the faces do not say, and all of a curve shell's;
// a model written and read back is the same model in single and in double precision; each
// file parses bare.
TEST_F(KWF3RoundTripTest, EdgesAndVerticesCarryWhatTheFacesDoNot) {
    struct Texts {
        std::string single;
        std::string twice;  // double precision
    };
    struct Case {
        const char* name;
        std::function<void()> make;  // the shells of the current model
        std::function<void(const Texts&)> check;
    };
    const std::regex factorOnly("WRnd=\"0.5\" ix=\"(0 4|4 0)\"");
    const Case cases[] = {
        {"straight edges that carry nothing", [&] { ReadInto(CubeDocument("SS_POLYGON", {}, "")); },
         [](const Texts& t) {
             EXPECT_EQ(t.single.find("Edge"), std::string::npos) << t.single;
             EXPECT_EQ(t.single.find("Vertices"), std::string::npos);
         }},
        {"an edge with an edge factor only",
         [&] {
             ReadInto(
                 CubeDocument("SS_POLYGON", {}, "<Edges><Edge ix=\"0 4\" WRnd=\"0.5\"/></Edges>"));
         },
         [&](const Texts& t) {
             const std::vector<std::string> edges = kw3kit::ElementAttributes(t.single, u"Edge");
             ASSERT_EQ(edges.size(), 1u);
             EXPECT_TRUE(std::regex_match(edges[0], factorOnly)) << edges[0];
             EXPECT_EQ(kw3kit::ElementAttributes(t.single, u"Edges"), std::vector<std::string>{""});
         }},
        {"half-edge factors",
         [&] {
             ReadInto(CubeDocument("SS_POLYGON", {},
                                   "<Edges><Edge ix=\"1 5\" SRnd=\"0.25 0.5 0.75\"/>"
                                   "<Edge ix=\"3 7\" ERnd=\"-0.5 1 0\"/></Edges>"));
         },
         [](const Texts& t) {
             const std::vector<std::string> edges = kw3kit::ElementAttributes(t.single, u"Edge");
             ASSERT_EQ(edges.size(), 2u);
             for (const std::string& e : edges)
                 EXPECT_EQ(e.find("WRnd"), std::string::npos) << e;
         }},
        {"Bezier edges",
         [&] {
             // Two arches whose tangents are the same whichever way their edges run, and an
             // edge whose tangents need rounding.
             ReadInto(CubeDocument(
                 "SS_GREGORY", {{0, 0, 1}, {0, 0, -1}, {0.1234567, 0, 1}, {0.1234567, 0, -1}},
                 "<Edges><Edge ix=\"0 4\" vec=\"8 9\"/><Edge ix=\"2 6\" vec=\"8 9\"/>"
                 "<Edge ix=\"1 5\" vec=\"10 11\"/></Edges>"));
         },
         [](const Texts& t) {
             // The arches name the same two entries, whichever way their edges run.
             const std::vector<std::string> edges = kw3kit::ElementAttributes(t.single, u"Edge");
             ASSERT_EQ(edges.size(), 3u);
             std::vector<std::string> vecs;
             for (const std::string& e : edges)
                 vecs.push_back(e.substr(e.find("vec=")));
             std::sort(vecs.begin(), vecs.end());
             EXPECT_TRUE(vecs[0] == vecs[1] || vecs[1] == vecs[2]) << t.single;
             EXPECT_EQ(kw3kit::XyzCount(t.single), 12);
             EXPECT_NE(t.single.find("0.123457 "), std::string::npos) << t.single;
             EXPECT_EQ(t.single.find("0.1234567"), std::string::npos);
             EXPECT_NE(t.twice.find("0.1234567 "), std::string::npos) << t.twice;
         }},
        {"a vertex factor",
         [&] {
             ReadInto(CubeDocument("SS_POLYGON", {},
                                   "<Vertices><Vtx ix=\"3\" VRnd=\"0.25\"/></Vertices>"));
         },
         [](const Texts& t) {
             EXPECT_EQ(kw3kit::ElementAttributes(t.single, u"Vtx"),
                       std::vector<std::string>{"VRnd=\"0.25\" ix=\"3\""});
             EXPECT_EQ(t.single.find("<Edge"), std::string::npos);
         }},
        {"a closed edge",
         [] {
             znShell* cube = Build(roundtest::Cube());
             InStep([&] {
                 znHalfEdge* h = cube->FaceRing()->OuterLoop()->FirstHalfEdge();
                 zn_World->Euler()->Mef(h, h, nullptr);
             });
         },
         [](const Texts& t) {
             EXPECT_EQ(Occurrences(t.single, "Tmp=\"1\""), 2) << t.single;
             EXPECT_EQ(kw3kit::XyzCount(t.single), 10);
         }},
        {"two edges on one pair of vertices",
         [] {
             znShell* cube = Build(roundtest::Cube());
             InStep([&] {
                 znHalfEdge* h = cube->FaceRing()->OuterLoop()->FirstHalfEdge();
                 zn_World->Euler()->Mef(h, h->Next(), nullptr);
             });
         },
         [](const Texts& t) {
             EXPECT_EQ(Occurrences(t.single, "Tmp=\"1\""), 2) << t.single;
             EXPECT_EQ(kw3kit::XyzCount(t.single), 10);
         }},
        {"a polyline chain",
         [] { InStep([] {
                  curvekit::SquareCurveShell(0, {0, 1, 2, 3, -1});
              }); },
         [](const Texts& t) {
             EXPECT_EQ(kw3kit::ElementAttributes(t.single, u"Edge").size(), 3u);
             EXPECT_EQ(t.single.find("Vtx"), std::string::npos);
             EXPECT_NE(t.single.find("CS_POLYLN"), std::string::npos);
         }},
        {"a Bezier loop",
         [] {
             InStep([] {
                 curvekit::ArchEdges(curvekit::SquareCurveShell(1, {0, 1, 2, 0, -1}), 0.25, 0.25);
             });
         },
         [](const Texts& t) {
             const std::vector<std::string> edges = kw3kit::ElementAttributes(t.single, u"Edge");
             ASSERT_EQ(edges.size(), 3u);
             for (const std::string& e : edges)
                 EXPECT_NE(e.find("vec="), std::string::npos) << e;
             EXPECT_NE(t.single.find("CS_BEZIER"), std::string::npos);
         }},
        {"a Bezier loop of two edges",
         [] {
             InStep([] {
                 curvekit::ArchEdges(curvekit::SquareCurveShell(1, {0, 2, 0, -1}), 0.25, 0.25);
             });
         },
         [](const Texts& t) {
             // Each arch, and the piece of no length the writer split off each.
             ASSERT_EQ(kw3kit::ElementAttributes(t.single, u"Edge").size(), 4u);
             EXPECT_EQ(Occurrences(t.single, "vec="), 2);
             EXPECT_EQ(Occurrences(t.single, "Tmp=\"1\""), 2) << t.single;
         }},
        {"a curve shell of one vertex",
         [] {
             InStep([] {
                 znPoint at;
                 at.SetPosition(znVector(1, 2, 3), 0.0);
                 zn_World->Euler()->MakeCs(0, &at);
             });
         },
         [](const Texts& t) {
             EXPECT_EQ(kw3kit::ElementAttributes(t.single, u"Vtx"),
                       std::vector<std::string>{"ix=\"0\""});
         }},
    };
    const std::string path = File("parts.kw3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znModel* model = zn_World->Euler()->CreateModel(1);
        zn_World->Euler()->SetCurrentModel(model);
        c.make();
        ASSERT_NE(model->FirstShell(), nullptr);
        Texts texts;
        for (const int precision : {0, 1}) {
            znFileKWF3::Write(model->GetShells(), path.c_str(), 1, precision);
            const std::string text = Slurp(path);
            (precision == 0 ? texts.single : texts.twice) = text;
            EXPECT_TRUE(kw3kit::ShellIdsOf(text).has_value()) << text;
            znModel* read = znFileKWF3::Read(nullptr, path.c_str(), 0, nullptr, nullptr, nullptr);
            const exchange::DumpOptions dump =
                precision == 0 ? exchange::SinglePrecision() : exchange::DoublePrecision();
            EXPECT_EQ(exchange::Dump(*read, dump), exchange::Dump(*model, dump)) << text;
            EXPECT_EQ(topo::CheckStructure(*read), "");
            DeleteModel(read);
        }
        c.check(texts);
        zn_World->Euler()->SetCurrentModel(Model());
        DeleteModel(model);
    }
}

// Each refused with a format error, the target, its history and the current model as
// they were.
TEST_F(KWF3RoundTripTest, BadShellsAreRefusedWithoutHarm) {
    Build(roundtest::Cube());
    const kw3kit::ShellText cube = kw3kit::HandCube();
    auto withFace = [&](const std::string& ix) {
        kw3kit::ShellText bad = cube;
        std::string shell = kw3kit::ShellElement(bad, "Type=\"SS_POLYGON\"");
        const std::string last = "</Faces>";
        shell.insert(shell.find(last), "<Face ix=\"" + ix + "\"/>");
        return kw3kit::DocumentText(shell);
    };
    auto withPoint = [&](const std::string& point) {
        std::string text = kw3kit::DocumentText(kw3kit::ShellElement(cube, "Type=\"SS_POLYGON\""));
        const std::string first = "<XYZ>\n0 0 0";
        text.replace(text.find(first), first.size(), "<XYZ>\n" + point);
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"an index at the number of points", withFace("0 1 8")},
        {"an index beyond the points", withFace("0 1 100000")},
        {"an index beyond 32 bits", withFace("0 1 99999999999")},
        {"a coordinate nan", withPoint("0 nan 0")},
        {"a coordinate 1e999", withPoint("1e999 0 0")},
        {"a coordinate -1e999", withPoint("0 0 -1e999")},
    };
    for (znModel* target : {Model(), static_cast<znModel*>(nullptr)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (target == nullptr ? " (no target)" : ""));
            const std::string path = File("bad.kw3");
            Spit(path, c.text);
            const std::string before = State();
            try {
                znFileKWF3::Read(target, path.c_str(), 0, nullptr, nullptr, nullptr);
                ADD_FAILURE() << "no error";
            } catch (const znError& e) {
                EXPECT_EQ(typeid(e), typeid(znErrInvFormat)) << e.Name();
            }
            EXPECT_EQ(State(), before);
        }
    }
}

}  // namespace

// KWF3 shells: the Shell element with its points and faces, read into shells of the model
// and written from them. A cube and a frame with holes written by hand read as the right
// topology and write back the same; vertices are numbered by position and coordinates
// rounded to the file's precision; faces with holes and faces without a surface travel.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "ExchangeDump.h"
#include "FileBytes.h"
#include "Kwf3Kit.h"
#include "Kwf3ShellKit.h"
#include "RemeshMeshes.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znLoop.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

using kw3kit::Kwf3Test;
using remeshkit::Counts;
using remeshkit::CountsOf;
using testfiles::Slurp;
using testfiles::Spit;

class KWF3ShellTest : public Kwf3Test {
  protected:
    void TearDown() override {
        for (znModel* m : made_)
            zn_World->Euler()->DeleteModel(m, nullptr);
        Kwf3Test::TearDown();
    }

    // The model read from the text into no target; deleted with the test.
    znModel* ReadText(const std::string& text, int mode = 0) {
        const std::string path = File("read.kw3");
        Spit(path, text);
        znModel* model = znFileKWF3::Read(nullptr, path.c_str(), mode, nullptr, nullptr, nullptr);
        made_.push_back(model);
        return model;
    }

    // The plain text written from the shells of the model.
    std::string WriteText(znModel* model, int doublePrecision = 0) {
        const std::string path = File("write.kw3");
        znFileKWF3::Write(model->GetShells(), path.c_str(), 1, doublePrecision);
        return Slurp(path);
    }

    static std::unique_ptr<znKWF3::Document> Parse(const std::string& text) {
        return znKWF3::Document::Parse(text);
    }

    std::vector<znModel*> made_;
};

// The faces of the first Shell of a text as their loops from their smallest corner,
// sorted: what stays of a face when Id, face order and loop starts do not count.
std::vector<std::string> FacesOf(const std::string& text) {
    const auto document = znKWF3::Document::Parse(text);
    std::vector<std::string> faces;
    for (const xercesc::DOMElement* face :
         kw3kit::FaceElements(kw3kit::ShellElements(*document)[0]))
        faces.push_back(kw3kit::LoopsFromSmallest(kw3kit::Utf8(face, u"ix")));
    std::sort(faces.begin(), faces.end());
    return faces;
}

// The points of the first Shell's XYZ, each as its line would be written.
std::string XyzOf(const std::string& text) {
    const auto document = znKWF3::Document::Parse(text);
    znArray<znVector> points;
    znKWF3::ParseVectorList(znKWF3::FirstChildText(znKWF3::FirstChildElement(
                                kw3kit::ShellElements(*document)[0], u"XYZ")),
                            points, 3);
    std::string out;
    for (int i = 0; i < points.Size(); ++i) {
        char line[znKWF3::kVectorChars];
        znKWF3::FormatVector(line, points[i], 3, true);
        out += std::string(i > 0 ? ", " : "") + line;
    }
    return out;
}

TEST_F(KWF3ShellTest, AHandWrittenCubeReadsAndWritesBackTheSame) {
    const kw3kit::ShellText cube = kw3kit::HandCube();
    const std::string text =
        kw3kit::DocumentText(kw3kit::ShellElement(cube, "Type=\"SS_POLYGON\" Id=\"box\""));
    znModel* model = ReadText(text);
    ASSERT_NE(model->FirstShell(), nullptr);
    EXPECT_EQ(model->FirstShell()->Next(), nullptr);
    EXPECT_EQ(CountsOf(model->FirstShell()), (Counts{8, 12, 6}));
    EXPECT_EQ(topo::CheckStructure(*model), "");

    const std::string written = WriteText(model);
    EXPECT_EQ(XyzOf(written), "0 0 0, 0 0 1, 0 1 0, 0 1 1, 1 0 0, 1 0 1, 1 1 0, 1 1 1");
    EXPECT_EQ(FacesOf(written), FacesOf(text));
    EXPECT_NE(written.find("<Shell Id=\"box\" Type=\"SS_POLYGON\">"), std::string::npos) << written;
}

TEST_F(KWF3ShellTest, AFrameKeepsTheHolesOfItsTopAndBottom) {
    const std::string text =
        kw3kit::DocumentText(kw3kit::ShellElement(kw3kit::HandFrame(), "Type=\"SS_POLYGON\""));
    znModel* model = ReadText(text);
    ASSERT_NE(model->FirstShell(), nullptr);
    EXPECT_EQ(model->FirstShell()->Next(), nullptr);
    EXPECT_EQ(CountsOf(model->FirstShell()), (Counts{16, 24, 10}));
    EXPECT_EQ(topo::CheckStructure(*model), "");
    int holed = 0;
    for (const znFace* f = model->FirstShell()->FaceRing(); f != nullptr; f = f->Next())
        holed += f->LoopRing() != f->LastLoop() ? 1 : 0;
    EXPECT_EQ(holed, 2);

    const std::string written = WriteText(model);
    const std::regex withHole("ix=\"\\d+ \\d+ \\d+ \\d+ -1 \\d+ \\d+ \\d+ \\d+\"");
    EXPECT_EQ(std::distance(std::sregex_iterator(written.begin(), written.end(), withHole),
                            std::sregex_iterator()),
              2)
        << written;
    znModel* again = ReadText(written);
    EXPECT_EQ(exchange::Dump(*again), exchange::Dump(*model));
}

// Vertices by x, then y, then z: (0, 0, 1) before (0, 1, 0) before (1, 0, 0), however the
// shell was built.
TEST_F(KWF3ShellTest, VerticesAreNumberedByPosition) {
    const kw3kit::ShellText cube = kw3kit::HandCube();
    roundtest::Mesh shuffled;
    const int order[8] = {6, 1, 4, 7, 0, 3, 5, 2};
    std::vector<int> at(8);
    for (int i = 0; i < 8; ++i) {
        shuffled.points.push_back(cube.points[static_cast<std::size_t>(order[i])]);
        at[static_cast<std::size_t>(order[i])] = i;
    }
    for (const kw3kit::Loops& face : cube.faces) {
        std::vector<int> loop;
        for (const int corner : face[0])
            loop.push_back(at[static_cast<std::size_t>(corner)]);
        shuffled.faces.push_back(loop);
    }
    Build(shuffled);
    EXPECT_EQ(XyzOf(WriteText(Model())), "0 0 0, 0 0 1, 0 1 0, 0 1 1, 1 0 0, 1 0 1, 1 1 0, 1 1 1");
}

}  // namespace

// Background and line colours, the default material and per-shell materials: where they
// are stored, what is refused, and which of them the history records.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "ModelDump.h"
#include "ktDisplayCommands.h"
#include "znAtData.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using cmdkit::CommandTest;

// The reals stored under the name, empty when absent.
std::vector<double> Reals(const znElem* elem, const char* name) {
    const znAtDataPtr value = elem->GetAttr(name);
    if (!value) return {};
    EXPECT_EQ(value->ValueType(), 2);
    const auto* v = static_cast<const double*>(value->Data());
    return std::vector<double>(v, v + value->Count());
}

class DisplayTest : public CommandTest {
  protected:
    static int Nodes() { return cmdkit::NodeCount(Model()->History()); }
};

TEST(ColorTextTest, SetColorRefusesOutOfRangeAndKeepsTheColour) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::array<double, 3> bad[] = {{1.5, 0, 0}, {-0.1, 0, 0}, {nan, 0, 0}, {0, nan, 0},
                                         {0, 0, nan}, {0, 0, inf},  {0, -inf, 0}};
    ktMCmdBackColor back;
    ktMCmdLineColor line;
    for (ktColorCommand* c :
         {static_cast<ktColorCommand*>(&back), static_cast<ktColorCommand*>(&line)}) {
        c->Init();
        ASSERT_EQ(c->SetColor(1.0, 0.5, 0.0), 0);
        for (const auto& rgb : bad) {
            EXPECT_EQ(c->SetColor(rgb[0], rgb[1], rgb[2]), 4);
            EXPECT_EQ(c->Color().red, 1.0);
            EXPECT_EQ(c->Color().green, 0.5);
            EXPECT_EQ(c->Color().blue, 0.0);
        }
    }
    EXPECT_EQ(std::string(back.DebugString()), "ktMCmdBackColor : RGB = {1.00,0.50,0.00}");
    EXPECT_EQ(std::string(line.DebugString()), "ktMCmdLineColor : RGB = {1.00,0.50,0.00}");
    back.Init();
    EXPECT_EQ(std::string(back.DebugString()), "ktMCmdBackColor : RGB = {-1.00,-1.00,-1.00}");
}

TEST_F(DisplayTest, BackgroundNeverSetIsRefused) {
    ktMCmdBackColor c;
    c.Init();
    EXPECT_EQ(c.SetColor(1.5, 0, 0), 4);
    EXPECT_EQ(c.Execute(), 4);
    EXPECT_EQ(c.GetStatus(), 4);
    EXPECT_FALSE(Model()->GetAttr("M#BackColor"));

    // Built without Init, as the display dialog's reset does: black.
    ktMCmdBackColor reset;
    EXPECT_EQ(reset.Execute(), 0);
    EXPECT_EQ(Reals(Model(), "M#BackColor"), (std::vector<double>{0, 0, 0}));
}

TEST_F(DisplayTest, ColourModesWithoutSteps) {
    const int nodes = Nodes();
    const struct {
        const char* name;
        std::function<ktColorCommand*()> make;
    } kinds[] = {{"M#BackColor", [] { return new ktMCmdBackColor; }},
                 {"M#LineColor", [] { return new ktMCmdLineColor; }}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const auto run = [&](int mode, double r, double g, double b) {
            std::unique_ptr<ktColorCommand> c(k.make());
            c->Init();
            EXPECT_EQ(c->SetColor(r, g, b), 0);
            c->SetMode(mode);
            const int result = c->Execute();
            EXPECT_EQ(c->GetStatus(), result);
            EXPECT_EQ(c->IsChanged(), mode == 0 || mode == 1 ? 1 : 0);
            return result;
        };
        EXPECT_EQ(run(0, 0.25, 0.5, 0.75), 0);
        EXPECT_EQ(Reals(Model(), k.name), (std::vector<double>{0.25, 0.5, 0.75}));
        EXPECT_EQ(run(0, 1, 0, 1), 0);  // the second replaces the first
        EXPECT_EQ(Reals(Model(), k.name), (std::vector<double>{1, 0, 1}));
        EXPECT_EQ(run(2, 0, 1, 0), 0);  // other modes do nothing
        EXPECT_EQ(Reals(Model(), k.name), (std::vector<double>{1, 0, 1}));
        EXPECT_EQ(run(1, 0, 0, 0), 0);
        EXPECT_TRUE(Reals(Model(), k.name).empty());
    }
    EXPECT_EQ(Nodes(), nodes);
    EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
}

TEST_F(DisplayTest, NoModelGivesEleven) {
    znShell* cube = Build(roundtest::Cube());
    zn_World->Euler()->SetCurrentModel(nullptr);
    ktMCmdLineColor line;
    line.Init();
    EXPECT_EQ(line.Execute(), 11);
    ktMCmdBackColor back;
    back.Init();
    back.SetColor(0, 0, 0);
    EXPECT_EQ(back.Execute(), 11);
    for (const int mode : {0, 1, 2}) {
        ktMCmdMaterial material;
        material.Init();
        material.SetMode(mode);
        const ktElemList shells{cube};
        material.SetSelection(&shells);
        EXPECT_EQ(material.Execute(), 11) << mode;
        EXPECT_EQ(material.GetStatus(), 11);
    }
}

TEST(MaterialRecordTest, DefaultsAndOrder) {
    const std::array<double, 18> defaults = {0.2, 0.2, 0.2, 0.8, 0.8, 0.8, 0, 0, 0,
                                             0,   0,   0,   0,   0,   0,   0, 1, 1};
    EXPECT_EQ(ktMaterialRecord().Values(), defaults);
    ktMCmdMaterial c;
    c.Init();
    EXPECT_EQ(c.Material().Values(), defaults);

    ktMaterialRecord m;
    m.ambient = {1, 2, 3};
    m.diffuse = {4, 5, 6};
    m.specular = {7, 8, 9};
    m.emission = {10, 11, 12};
    m.shininess = 13;
    m.transparency = {14, 15, 16};
    m.further[0] = 17;
    m.further[1] = 18;
    std::array<double, 18> counted{};
    for (int i = 0; i < 18; ++i)
        counted[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(m.Values(), counted);
    c.SetMaterial(m);
    EXPECT_EQ(c.Material().Values(), counted);
    c.Init();
    EXPECT_EQ(c.Material().Values(), defaults);
    EXPECT_EQ(std::string(c.DebugString()),
              "ktMCmdMaterial : dragStat = 1, scene = 0x" + std::string(2 * sizeof(void*), '0'));
}

TEST_F(DisplayTest, DefaultMaterialIsEighteenValuesWithoutAStep) {
    const int nodes = Nodes();
    ktMaterialRecord m;
    m.diffuse = {0.1, 0.2, 0.3};
    m.further[1] = 0.5;
    ktMCmdMaterial c;
    c.Init();
    c.SetMaterial(m);
    c.SetMode(1);
    EXPECT_EQ(c.Execute(), 0);
    EXPECT_EQ(c.IsChanged(), 1);
    const auto values = m.Values();
    EXPECT_EQ(Reals(Model(), "M#DefMaterial"), std::vector<double>(values.begin(), values.end()));
    EXPECT_EQ(Nodes(), nodes);
}

TEST_F(DisplayTest, ShellMaterialsAreOneUndoableStep) {
    znShell* a = Build(roundtest::Cube());
    znShell* b = Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
    znShell* c = Build(roundtest::Moved(roundtest::Cube(), znVector(8, 0, 0)));
    const std::string bare = topo::DumpModel(*Model());
    const int nodes = Nodes();
    const auto run = [](int mode, const ktElemList& selection) {
        ktMCmdMaterial cmd;
        cmd.Init();
        ktMaterialRecord m;
        m.shininess = 0.7;
        cmd.SetMaterial(m);
        cmd.SetMode(mode);
        cmd.SetSelection(&selection);
        const int result = cmd.Execute();
        EXPECT_EQ(cmd.GetStatus(), result);
        return result;
    };

    // Other kinds are dropped from the selection.
    ktMCmdMaterial filter;
    filter.Init();
    const ktElemList mixed{a->FaceRing(), a, c->VertexRing(), b, c->EdgeRing()};
    EXPECT_EQ(filter.SetSelection(&mixed), 0);
    EXPECT_EQ(filter.GetSelection(), (ktElemList{a, b}));
    const ktElemList noShells{c->FaceRing()};
    filter.SetSelection(&noShells);
    EXPECT_FALSE(filter.GetSelection().has_value());

    EXPECT_EQ(run(0, noShells), 4);
    EXPECT_EQ(run(2, noShells), 4);
    EXPECT_EQ(run(0, {}), 4);
    EXPECT_EQ(topo::DumpModel(*Model()), bare);

    EXPECT_EQ(run(0, mixed), 0);
    EXPECT_EQ(Nodes(), nodes + 1);
    for (znShell* s : {a, b}) {
        const std::vector<double> v = Reals(s, "S$Material");
        ASSERT_EQ(v.size(), 18u);
        EXPECT_EQ(v[12], 0.7);
    }
    EXPECT_TRUE(Reals(c, "S$Material").empty());
    const std::string set = topo::DumpModel(*Model());

    EXPECT_EQ(run(2, {b, c}), 0);
    EXPECT_EQ(Reals(a, "S$Material").size(), 18u);
    EXPECT_TRUE(Reals(b, "S$Material").empty());
    EXPECT_EQ(Nodes(), nodes + 2);

    zn_World->HistoryOps()->Undo(Model());
    EXPECT_EQ(topo::DumpModel(*Model()), set);
    zn_World->HistoryOps()->Undo(Model());
    EXPECT_EQ(topo::DumpModel(*Model()), bare);
}

}  // namespace

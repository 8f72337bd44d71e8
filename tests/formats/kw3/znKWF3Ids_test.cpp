// The Ids a KWF3 writer gives what it writes: the name when it has a non-digit character,
// made unique among the names of its kind that the document registers ("name %1", "name
// %2"); otherwise "_Mtl<index>", and "_S<n>", "_G<n>" for the n-th shell or group the
// document names (the ids a read gives them are its own), and nothing for faces, edges and
// vertices. Only what the document holds is registered: removed table entries and shells
// outside the list do not count. Running names "_Bin1", "_Bin2".
#include <gtest/gtest.h>


#include <set>
#include <string>
#include <vector>

#include "Kwf3Kit.h"
#include "znAtIDHash.h"
#include "znEdge.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znGroup.h"
#include "znGrpOp.h"
#include "znKWF3Printer.h"
#include "znModuleAccess.h"
#include "znSceneAttrModule.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

using kw3kit::Kwf3Test;

void AddMaterial(const char* name) {
    const znMaterial material(name, 0.2, nullptr, nullptr, 0.5, nullptr, 0.0);
    Scene()->SetMaterial(zn_World->CurrentModel(), material, 0);
}

class KWF3IdsTest : public Kwf3Test {
  protected:
    struct Ask {
        std::string what;
        int kind;
        int number;
        std::string id;  // expected; empty for no Id
    };

    // The Ids the writer gives, asked while it builds the document of shells.
    std::vector<std::string> IdsOf(const znArray<znShell*>& shells, const std::vector<Ask>& asks) {
        std::vector<std::string> ids;
        znFileKWF3Write::SetPassHook([&](znFileKWF3Write& writer, std::string_view pass) {
            if (pass != "WriteMaterials") return;
            for (const Ask& ask : asks) {
                znKWF3::OutElement* element = writer.RootElement()->Append(u"X");
                const std::string id = writer.WriteId(ask.number, ask.kind, element);
                const auto written = element->Find(znKWF3::kIdAttr);
                EXPECT_EQ(written.value_or(""), id) << ask.what;
                EXPECT_EQ(written.has_value(), !id.empty());
                ids.push_back(id);
            }
            EXPECT_EQ(writer.MakeName("_Bin"), "_Bin1");
            EXPECT_EQ(writer.MakeName("_Bin"), "_Bin2");
        });
        znFileKWF3::Write(shells, File("ids.kw3").c_str(), 1, 0);
        return ids;
    }
};

TEST_F(KWF3IdsTest, NamesGeneratedNamesAndNone) {
    znShell* first = Build(roundtest::Cube());
    znShell* second = Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
    znShell* digits = Build(roundtest::Moved(roundtest::Cube(), znVector(8, 0, 0)));
    znShell* unnamed = Build(roundtest::Moved(roundtest::Cube(), znVector(12, 0, 0)));
    znShell* outside = Build(roundtest::Moved(roundtest::Cube(), znVector(16, 0, 0)));
    znFace* top = first->FaceRing();
    znFace* numbered = top->Next();
    znFace* plain = numbered->Next();
    znEdge* edge = first->EdgeRing();
    znGroup* frame = nullptr;
    znGroup* seven = nullptr;
    InStep([&] {
        for (znShell* s : {first, second, outside})
            Scene()->SetUserID(s, "cube");
        Scene()->SetUserID(digits, "42");
        Scene()->SetUserID(top, "top");
        Scene()->SetUserID(numbered, "12");
        Scene()->SetUserID(edge, "rim");
        frame = zn_World->GroupOps()->CreateGroup();
        seven = zn_World->GroupOps()->CreateGroup();
        zn_World->GroupOps()->AddShell(frame, first);
        zn_World->GroupOps()->AddShell(seven, second);
        Scene()->SetUserID(frame, "frame");
        Scene()->SetUserID(seven, "7");
    });
    AddMaterial("123");
    AddMaterial(nullptr);
    AddMaterial("steel");
    AddMaterial("steel");
    AddMaterial("wood");
    AddMaterial("wood");
    AddMaterial("last");
    // Entry 5 is removed: its name counts no more.
    Scene()->RemoveMaterial(Model(), 5);

    const std::string before = State();
    const std::vector<Ask> asks = {
        {"digits-only material", znAtIDHash::kMaterialKind, 1, "_Mtl1"},
        {"unnamed material", znAtIDHash::kMaterialKind, 2, "_Mtl2"},
        {"first steel", znAtIDHash::kMaterialKind, 3, "steel %1"},
        {"second steel", znAtIDHash::kMaterialKind, 4, "steel %2"},
        {"wood beside a removed wood", znAtIDHash::kMaterialKind, 6, "wood"},
        {"beyond the table", znAtIDHash::kMaterialKind, 9, "_Mtl9"},
        // The first shells and the second group named, whatever their ids.
        {"digits-only shell", ZN_KIND_SHELL, digits->Id(), "_S1"},
        {"unnamed shell", ZN_KIND_SHELL, unnamed->Id(), "_S2"},
        {"named group", ZN_KIND_GROUP, frame->Id(), "frame"},
        {"digits-only group", ZN_KIND_GROUP, seven->Id(), "_G2"},
        {"named face", ZN_KIND_FACE, top->Id(), "top"},
        {"digits-only face", ZN_KIND_FACE, numbered->Id(), ""},
        {"unnamed face", ZN_KIND_FACE, plain->Id(), ""},
        {"named edge", ZN_KIND_EDGE, edge->Id(), "rim"},
        {"unnamed vertex", ZN_KIND_VERTEX, first->VertexRing()->Id(), ""},
        {"no such kind", 99, 1, ""},
    };
    znArray<znShell*> shells;
    for (znShell* s : {first, second, digits, unnamed})
        shells.Append(s);
    std::vector<Ask> all = asks;
    all.push_back({"first cube", ZN_KIND_SHELL, first->Id(), ""});
    all.push_back({"second cube", ZN_KIND_SHELL, second->Id(), ""});
    const std::vector<std::string> ids = IdsOf(shells, all);
    ASSERT_EQ(ids.size(), all.size());
    for (std::size_t i = 0; i < asks.size(); ++i)
        EXPECT_EQ(ids[i], asks[i].id) << asks[i].what;
    // The shell outside the list does not count: two cubes, numbered 1 and 2.
    EXPECT_EQ((std::set<std::string>{ids[asks.size()], ids[asks.size() + 1]}),
              (std::set<std::string>{"cube %1", "cube %2"}));
    EXPECT_EQ(State(), before);
}

}  // namespace

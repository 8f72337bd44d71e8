// The fixture of the KWF3 tests: a world as start-up builds it (level-0 modules, the
// scene-attribute module and the XML environment with "Shift_JIS"), a current model with
// a history, a folder of the test's own, and a picture of everything a failed read or
// write must leave as it was. Header only.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <typeinfo>
#include <vector>

#include "CommandKit.h"
#include "FileBytes.h"
#include "GzipKit.h"
#include "ModelDump.h"
#include "XmlEnvironment.h"
#include "znError.h"
#include "znEuler.h"
#include "znFileBytes.h"
#include "znFileKWF3.h"
#include "znFileKWF3Read.h"
#include "znFileKWF3Write.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znKWF3Document.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znSceneAttrModule.h"
#include "znWorld.h"

namespace kw3kit {

// A model's history as far as a read or write may change it: its state, and each node's
// record count in order, the current one starred.
inline std::string HistoryPicture(const znModel& model) {
    const znHistory* history = model.History();
    if (history == nullptr) return "no history\n";
    std::string out = "state " + std::to_string(history->State()) + " nodes";
    for (const znHistoryNode* node = history->First(); node != nullptr; node = node->Next()) {
        out += " " + std::to_string(node->RecordCount());
        if (node == history->Current()) out += "*";
    }
    return out + "\n";
}

inline znArray<znShell*> ArrayOf(std::initializer_list<znShell*> shells) {
    znArray<znShell*> array;
    for (znShell* s : shells)
        array.Append(s);
    return array;
}

class Kwf3Test : public cmdkit::CommandTest {
  protected:
    void SetUp() override {
        cmdkit::CommandTest::SetUp();
        auto* environment = new XmlEnvironment();
        environment->SetEncoding("Shift_JIS");
        ASSERT_EQ(zn_World->RegisterModule(environment), 0);
    }
    void TearDown() override {
        znFileKWF3Read::SetPassHook(nullptr);
        znFileKWF3Write::SetPassHook(nullptr);
        znSetFileBytesLimit(std::size_t{1} << 30);
        znKWF3::SetXmlMemoryLimit(static_cast<std::size_t>(-1));
        cmdkit::CommandTest::TearDown();
    }

    std::string File(const std::string& name) const { return folder_.File(name); }
    std::vector<std::string> Names() const { return folder_.Names(); }

    // Every model of the world with its history, and which one is current.
    static std::string State() {
        std::string out;
        for (znRingNode* node : znRingNode::Members(zn_World->OwnedHead())) {
            const auto* model = static_cast<const znModel*>(node);
            out += model == zn_World->CurrentModel() ? "current " : "";
            out += topo::DumpModel(*model) + HistoryPicture(*model);
        }
        return out;
    }

    static int ModelCount() {
        return static_cast<int>(znRingNode::Members(zn_World->OwnedHead()).size());
    }

    // Reads path into target (null: a new model) in read mode 0 and expects the error,
    // with every model and its history, the current model and the folder as they were.
    void ExpectReadRefused(znModel* target, const std::string& path,
                           const std::type_info& error) const {
        const std::vector<std::string> names = Names();
        const std::string before = State();
        try {
            znFileKWF3::Read(target, path.c_str(), 0, nullptr, nullptr, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const znError& e) {
            EXPECT_EQ(typeid(e), error) << e.Name();
        }
        EXPECT_EQ(State(), before);
        EXPECT_EQ(Names(), names);
    }

    gzipkit::TempFolder folder_;
};

// Documents read into new models, which go with the test, and the plain text written from
// a model's shells.
class Kwf3FileTest : public Kwf3Test {
  protected:
    void TearDown() override {
        for (znModel* m : made_)
            zn_World->Euler()->DeleteModel(m, nullptr);
        Kwf3Test::TearDown();
    }

    // The model read from the text into no target.
    znModel* ReadText(const std::string& text, int mode = 0) {
        const std::string path = File("read.kw3");
        testfiles::Spit(path, text);
        znModel* model = znFileKWF3::Read(nullptr, path.c_str(), mode, nullptr, nullptr, nullptr);
        made_.push_back(model);
        return model;
    }

    // The plain text written from the shells of the model.
    std::string WriteText(znModel* model, int doublePrecision = 0) {
        const std::string path = File("write.kw3");
        znFileKWF3::Write(model->GetShells(), path.c_str(), 1, doublePrecision);
        return testfiles::Slurp(path);
    }

    std::vector<znModel*> made_;
};

}  // namespace kw3kit

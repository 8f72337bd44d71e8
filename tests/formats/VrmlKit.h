// The fixture of the VRML97 exchange tests: the KWF3 tests' world, folder and model
// pictures, scenes read from text and shells written to text. Header only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kwf3Kit.h"
#include "vlExchange.h"
#include "znFileKWF.h"
#include "znGroup.h"
#include "znShell.h"

namespace vrmlkit {

// A scene in VRML97 text: the header, then body.
inline std::string Scene(const std::string& body) {
    return "#VRML V2.0 utf8\n" + body;
}

// The shells of a model in ring order.
inline std::vector<znShell*> Shells(const znModel& model) {
    std::vector<znShell*> shells;
    for (znShell* s = model.FirstShell(); s != nullptr; s = s->Next())
        shells.push_back(s);
    return shells;
}

class VrmlTest : public kw3kit::Kwf3Test {
  protected:
    void TearDown() override {
        for (znModel* m : made_)
            zn_World->Euler()->DeleteModel(m, nullptr);
        vlSetExportSolid(1);
        vlSetExportTessType(1);
        vlSetExportTolerance(0.0);
        kw3kit::Kwf3Test::TearDown();
    }

    // The model read from text into no target, as Open reads it (merge mode 0 with the
    // angle tolerance) unless told otherwise.
    znModel* Import(const std::string& text, int mergeMode = 0,
                    znArray<znShell*>* newShells = nullptr) {
        const std::string path = File("read.wrl");
        testfiles::Spit(path, text);
        znModel* model =
            znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, mergeMode, newShells, nullptr);
        made_.push_back(model);
        return model;
    }

    // The text Save writes for the shells.
    std::string Export(const znArray<znShell*>& shells, int solid = 1) {
        const std::string path = File("write.wrl");
        znFileKWF::ExportVRML(shells, path.c_str(), 4, 2, 1, 0.0, 1, solid);
        return testfiles::Slurp(path);
    }

    std::vector<znModel*> made_;
};

}  // namespace vrmlkit

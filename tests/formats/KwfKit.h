// The fixture of the KWF version 1 tests: the KWF3 world (scene module, a current model
// with a history), scenes written from shells and texts read into models, and short
// pictures of what a written scene holds. Header only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ExchangeDump.h"
#include "FieldTestSupport.h"
#include "Kwf3Kit.h"
#include "PartitionTestSupport.h"
#include "VlAppearanceNodes.h"
#include "VlGeometryNodes.h"
#include "VlGroupNodes.h"
#include "VlPartition.h"
#include "VlPropertyNodes.h"
#include "VlTextExtrusionGrid.h"
#include "vlExchange.h"
#include "vlKWF.h"
#include "znEuler.h"
#include "znModel.h"
#include "znShell.h"

namespace kwfkit {

// The VRML97 text of a scene as a file holds it.
inline std::string TextOf(VlPartition& partition) {
    return vrmltest::WrittenScene(partition);
}

// The scene a reader makes of a written text: the writer keeps the Shapes of faces and
// markers as values, which only its text shows as nodes.
inline std::unique_ptr<VlPartition> SceneOf(const std::string& text) {
    auto partition = std::make_unique<VlPartition>();
    vrmltest::ReadScene(*partition, text);
    return partition;
}

// The numbers of a list field, blank-separated.
template <class Field>
std::string Numbers(const Field& field) {
    std::string out;
    for (const auto& v : field.Values()) {
        if (!out.empty()) out += " ";
        out += std::to_string(v);
    }
    return out;
}

inline int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

inline std::string Colour(const VlCol& c) {
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g", c.r, c.g, c.b);
    return text;
}

// A marker choice as "LINE a b -1", "FACE ...", with " | spec r g b amb a dif r g b emi r g
// b tr t" for a Material; the kind Text as "TEXT s0 s1".
inline std::string MarkerPicture(VlNode* node) {
    auto* shape = dynamic_cast<VlShape*>(node);
    if (shape == nullptr) return "?";
    std::string out;
    VlNode* geometry = shape->geometry.GetValue();
    if (auto* text = dynamic_cast<VlText*>(geometry)) {
        out = "TEXT";
        for (const VlString& s : text->string.Values())
            out += std::string(" ") + std::string(s.View());
        return out;
    }
    if (auto* lines = dynamic_cast<VlIndexedLineSet*>(geometry)) out = "LINE " + Numbers(lines->coordIndex);
    if (auto* faces = dynamic_cast<VlIndexedFaceSet*>(geometry)) out = "FACE " + Numbers(faces->coordIndex);
    auto* appearance = dynamic_cast<VlAppearance*>(shape->appearance.GetValue());
    auto* material =
        appearance != nullptr ? dynamic_cast<VlMaterial*>(appearance->material.GetValue()) : nullptr;
    if (material != nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, " amb %g tr %g", material->ambientIntensity.GetValue(),
                      material->transparency.GetValue());
        out += " | spec " + Colour(material->specularColor.GetValue()) + text + " dif " +
               Colour(material->diffuseColor.GetValue()) + " emi " +
               Colour(material->emissiveColor.GetValue());
    }
    return out;
}

// The shell Groups below the first root.
inline std::vector<VlGroup*> ShellGroups(const VlPartition& partition) {
    std::vector<VlGroup*> groups;
    auto* root = dynamic_cast<VlTransform*>(partition.GetNode(0));
    if (root == nullptr) return groups;
    for (VlNode* child : root->children.Values())
        groups.push_back(dynamic_cast<VlGroup*>(child));
    return groups;
}

inline VlGroup* FacesOf(VlGroup* shellGroup) {
    return dynamic_cast<VlGroup*>(shellGroup->children.GetNode(0));
}

inline VlSwitch* MarkersOf(VlGroup* shellGroup) {
    return dynamic_cast<VlSwitch*>(shellGroup->children.GetNode(1));
}

// The marker choices of a shell Group after the kind Text.
inline std::vector<std::string> Markers(VlGroup* shellGroup) {
    std::vector<std::string> out;
    const VlSwitch* markers = MarkersOf(shellGroup);
    for (int i = 1; i < markers->choice.GetCount(); ++i)
        out.push_back(MarkerPicture(markers->choice.GetNode(i)));
    return out;
}

inline VlIndexedFaceSet* FaceSetOf(VlNode* shape) {
    return dynamic_cast<VlIndexedFaceSet*>(dynamic_cast<VlShape*>(shape)->geometry.GetValue());
}

// The Coordinate the face Shapes of a shell Group share, in a scene read or in the
// writer's own, whose face Group keeps its Shapes as values and lists the nodes they share
// in a member of its own.
inline VlNode* CoordinateOf(VlGroup* shellGroup) {
    VlGroup* faces = FacesOf(shellGroup);
    if (faces->children.GetCount() > 0)
        return FaceSetOf(faces->children.GetNode(0))->coord.GetValue();
    for (int i = 0; i < faces->GetMemberCount(); ++i) {
        const VlMemberTable& member = faces->GetMember(i);
        if (member.kind != VlMemberKind::kNodeList) continue;
        for (VlNode* node : static_cast<const VlMFNode&>(*member.field).Values())
            if (dynamic_cast<VlCoordinate*>(node) != nullptr) return node;
    }
    return nullptr;
}

// The exchange picture of a model without its groups, which a file read back rebuilds as
// one new group.
inline std::string DumpWithoutGroups(const znModel& model) {
    const std::string dump = exchange::Dump(model, exchange::SinglePrecision());
    const std::size_t groups = dump.find("\ngroup");
    return groups == std::string::npos ? dump : dump.substr(0, groups + 1);
}

class KwfTest : public kw3kit::Kwf3Test {
  protected:
    void TearDown() override {
        for (znModel* m : made_)
            zn_World->Euler()->DeleteModel(m, nullptr);
        kw3kit::Kwf3Test::TearDown();
    }

    // The scene of the model's shells.
    static std::unique_ptr<VlPartition> Written(znModel* model) {
        return vlWriteKWFFile(model->GetShells());
    }

    // The text read into target (null: a new model, which goes with the test).
    znModel* Read(const std::string& text, znModel* target = nullptr, int mode = 0) {
        VlPartition partition;
        vrmltest::ReadScene(partition, text);
        znModel* model = vlReadKWFPartition(target, partition, mode);
        if (target == nullptr) made_.push_back(model);
        return model;
    }

    // The model's shells written and read back into a new model.
    znModel* RoundTrip(znModel* model) {
        const std::unique_ptr<VlPartition> written = Written(model);
        return Read(TextOf(*written));
    }

    std::vector<znModel*> made_;
};

}  // namespace kwfkit

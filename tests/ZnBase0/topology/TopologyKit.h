// Shared pieces of the raw topology tests: the fixture with a model, the records of the
// open step, and small finders over the half-edge structure.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "EulerSteps.h"
#include "ModelDump.h"
#include "TopologyFixture.h"
#include "znAtData.h"
#include "znElHash.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znLoop.h"
#include "znOpData.h"
#include "znShell.h"
#include "znVertex.h"

namespace topotest {

using Strings = std::vector<std::string>;

class PrimitiveTest : public TopologyTest {
  protected:
    // Gives the model a history with an open step.
    void StartRecording() {
        znHistory::Create(model_);
        topo::OpenStep(model_);
    }
    znHistory* History() const { return model_->History(); }
    // The tags of the records of the current node, trailing blanks cut.
    Strings Tags() const {
        Strings tags;
        const znHistoryNode* node = History()->Current();
        for (int i = 0; i < node->RecordCount(); ++i) {
            std::string tag = node->Records()[i]->Name(0);
            tag.erase(tag.find_last_not_of(' ') + 1);
            tags.push_back(tag);
        }
        return tags;
    }
    int RecordCount() const { return History()->Current()->RecordCount(); }
    const znOpData& Record(int i) const { return *History()->Current()->Records()[i]; }
    // The record's fields as written (its forward form), tag cut off.
    std::string Fields(int i) const {
        int length = 0;
        const std::unique_ptr<char[]> buf = Record(i).Write(1, 0, length);
        std::string text(buf.get(), static_cast<std::size_t>(length));
        text = text.substr(7);
        for (char& c : text) {
            if (c == '\t' || c == '\n') c = ' ';
        }
        const auto start = text.find_first_not_of(' ');
        if (start == std::string::npos) return {};
        return text.substr(start, text.find_last_not_of(' ') - start + 1);
    }
    // Field k (from 0) of record i.
    int Field(int i, int k) const {
        std::istringstream in(Fields(i));
        int v = 0;
        for (int j = 0; j <= k; ++j)
            in >> v;
        return v;
    }
    std::string Dump() const { return topo::DumpModel(*model_); }
    std::string Structure() const { return topo::DumpStructure(*model_); }
    std::string Check() const { return topo::CheckStructure(*model_); }
};

// The face of the shell whose outer loop holds a half-edge leaving each of the vertices.
inline znHalfEdge* Leaving(const znFace* face, const znVertex* v) {
    for (znLoop* l : topo::LoopsOf(face)) {
        if (znHalfEdge* h = topo::LeavingIn(l, v)) return h;
    }
    return nullptr;
}

// The model and every element of its table, by kind and id, with the whole flag word
// (the dumps leave out bits 16 to 31) and the attribute table: whether the element has
// one, and the name and count of each value in it. Marks left on elements show here
// whether they are attributes or flag bits.
inline std::string ElementWords(const znModel& model) {
    const auto row = [](const znElem& e) {
        char flags[16];
        std::snprintf(flags, sizeof flags, "%08x", e.Flags());
        std::string out = std::string(" flags ") + flags + (e.AttrTable() != nullptr ? " table" : "");
        const znArray<znAtDataPtr> values = e.GetAttrList();
        for (std::int32_t i = 0; i < values.Size(); ++i) {
            const char* name = values[i]->Name();
            out += " " + std::string(name, strnlen(name, znAtData::kNameField)) + "/" +
                   std::to_string(values[i]->Count());
        }
        return out;
    };
    std::map<std::pair<int, int>, std::string> rows;
    const znElHash& table = *model.ElementTable();
    for (int s = 1; s < table.Size(); ++s) {
        if (const znElem* e = table.SlotAt(s)) rows[{e->Type(), e->Id()}] = row(*e);
    }
    std::string out = "model" + row(model) + "\n";
    for (const auto& [key, text] : rows)
        out += std::to_string(key.first) + ":" + std::to_string(key.second) + text + "\n";
    return out;
}

}  // namespace topotest

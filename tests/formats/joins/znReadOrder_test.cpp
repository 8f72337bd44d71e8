// The marks that put a read's rings in the file's order: a ring comes to read in any order
// asked of it, with few marks, and Undo takes the marks back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Kwf3Kit.h"
#include "ModelDump.h"
#include "znFace.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znReadOrder.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

class ReadOrderTest : public kw3kit::Kwf3Test {};

std::vector<znFace*> Faces(const znShell& shell) {
    std::vector<znFace*> faces;
    for (znFace* f = shell.FaceRing(); f != nullptr; f = f->Next())
        faces.push_back(f);
    return faces;
}

// A grid of 8 x 6 faces (and its opening) is asked for orders of its faces: as they run,
// turned, back to front, turned with two traded, shuffled, and a part of them first. The
// ring then runs in that order, the rest after it as it ran; an order from another head
// takes one mark, and none takes more than that one and a mark for each face out of place
// and one for each cycle of them. One Undo gives the ring back.
TEST_F(ReadOrderTest, AFaceRingRunsInAnyOrderAskedWithFewMarks) {
    znShell* shell = Build(roundtest::Grid(8, 6));
    const std::vector<znFace*> before = Faces(*shell);
    const std::size_t n = before.size();
    ASSERT_EQ(n, 49u);
    std::mt19937 random(7);
    struct Case {
        const char* name;
        std::vector<znFace*> order;
        std::size_t mostMarks;
    };
    std::vector<Case> cases;
    cases.push_back({"as it runs", before, 0});
    std::vector<znFace*> turned = before;
    std::rotate(turned.begin(), turned.begin() + 5, turned.end());
    cases.push_back({"turned", turned, 1});
    std::vector<znFace*> reversed(before.rbegin(), before.rend());
    cases.push_back({"back to front", reversed, 2 * n});
    std::vector<znFace*> traded = turned;
    std::swap(traded[3], traded[30]);
    cases.push_back({"turned, two traded", traded, 4});
    std::vector<znFace*> shuffled = before;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    cases.push_back({"shuffled", shuffled, 2 * n});
    cases.push_back({"a part first", {before[40], before[2], before[17]}, 2 * n});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dump = topo::DumpModel(*Model());
        znHistory* history = Model()->History();
        zn_World->HistoryOps()->Open(Model(), 0);
        const int records = history->Current()->RecordCount();
        znExchange::OrderFaces(*shell, c.order);
        const auto marks = static_cast<std::size_t>(history->Current()->RecordCount() - records);
        zn_World->HistoryOps()->Close(Model());
        std::vector<znFace*> expected = c.order;
        for (znFace* f : before) {
            if (std::find(c.order.begin(), c.order.end(), f) == c.order.end()) expected.push_back(f);
        }
        EXPECT_EQ(Faces(*shell), expected);
        EXPECT_LE(marks, c.mostMarks);
        zn_World->HistoryOps()->Undo(Model());
        EXPECT_EQ(topo::DumpModel(*Model()), dump);
    }
}

}  // namespace

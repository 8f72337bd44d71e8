// A walk over a Coin3D scene: every node once, through the nodes its node-valued fields
// hold (Coin's search action does not enter them) and through group children. Header
// only, for the tests that read files with Coin.
#pragma once

#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/lists/SoFieldList.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoNode.h>

#include <set>

namespace cointest {

template <class Visit>
void WalkCoinNodes(SoNode* node, std::set<SoNode*>& seen, Visit& visit) {
    if (node == nullptr || !seen.insert(node).second) return;
    visit(node);
    SoFieldList fields;
    const int count = node->getFields(fields);
    for (int i = 0; i < count; ++i) {
        SoField* field = fields[i];
        if (field->isOfType(SoSFNode::getClassTypeId())) {
            WalkCoinNodes(static_cast<SoSFNode*>(field)->getValue(), seen, visit);
        } else if (field->isOfType(SoMFNode::getClassTypeId())) {
            auto* list = static_cast<SoMFNode*>(field);
            for (int j = 0; j < list->getNum(); ++j)
                WalkCoinNodes((*list)[j], seen, visit);
        }
    }
}

}  // namespace cointest

// The XML library is started by its first use and ended after its last, so nothing of it
// is left in the process between documents.
#include "XmlPlatform.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <optional>

namespace {

bool LibraryRunning() {
    return xercesc::XMLPlatformUtils::fgMemoryManager != nullptr;
}

TEST(XmlPlatformTest, TheLibraryLivesFromTheFirstUseToTheLast) {
    ASSERT_EQ(XmlPlatformUse::Count(), 0);
    ASSERT_FALSE(LibraryRunning());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::optional<XmlPlatformUse> first;
        first.emplace();
        EXPECT_TRUE(LibraryRunning());
        {
            const XmlPlatformUse second;
            EXPECT_EQ(XmlPlatformUse::Count(), 2);
            // A document made under the uses works and goes before the last of them.
            const XMLCh core[] = {u'C', u'o', u'r', u'e', 0};
            const XMLCh name[] = {u'K', u'W', u'F', u'3', 0};
            xercesc::DOMImplementation* dom =
                xercesc::DOMImplementationRegistry::getDOMImplementation(core);
            ASSERT_NE(dom, nullptr);
            xercesc::DOMDocument* document = dom->createDocument(nullptr, name, nullptr);
            ASSERT_NE(document, nullptr);
            EXPECT_NE(document->getDocumentElement(), nullptr);
            document->release();
        }
        EXPECT_TRUE(LibraryRunning());
        first.reset();
        EXPECT_EQ(XmlPlatformUse::Count(), 0);
        EXPECT_FALSE(LibraryRunning());
    }
}

}  // namespace

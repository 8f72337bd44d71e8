// The table of formats: which row a name chooses and how it is written under that name,
// and the dialogs' filter texts it gives.
#include <gtest/gtest.h>

#include <string>

#include "ktFormatTable.h"

namespace {

TEST(FormatTableTest, ANameChoosesItsRowByItsEnding) {
    const ktFormatTable& t = ktFormats();
    const struct {
        const char* name;
        const ktFormat* row;
        int plainFlag;
    } cases[] = {
        // The ending as written or in upper case, and something before it.
        {"a.wrl", &t.vrml97, 1},
        {"a.WRL", &t.vrml97, 1},
        {"a.Wrl", &t.native, 0},
        {".wrl", &t.native, 0},
        {"a.kwf", &t.kwf, 0},
        {"a.KWF", &t.kwf, 0},
        {"a.kw3", &t.kw3, 0},
        {"a.KW3", &t.kw3, 0},
        {"a.dmd", &t.native, 0},
        {"a.drd", &t.native, 0},
        {"x", &t.native, 0},
        {"", &t.native, 0},
        {nullptr, &t.native, 0},
        // VRML97 in one gzip member: written compressed.
        {"a.wrl.gz", &t.vrml97, 0},
        {"/x/y.WRL.GZ", &t.vrml97, 0},
        {"a.wrz", &t.vrml97, 0},
        {"a.WRZ", &t.vrml97, 0},
        {"a.Wrl.gz", &t.native, 0},
        {"a.wrl.GZ", &t.native, 0},
        {".wrl.gz", &t.native, 0},
        {".wrz", &t.native, 0},
        {"a.gz", &t.native, 0},
        {"a.wrl.bak", &t.native, 0},
        {"a.kwf.gz", &t.native, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        const ktNamedFormat named = t.ForName(c.name);
        EXPECT_EQ(named.format, c.row) << named.format->name;
        EXPECT_EQ(&t.Of(c.name), c.row);
        if (c.row != &t.native) {
            EXPECT_EQ(named.writeOptions.plainFlag, c.plainFlag);
        }
    }
}

// The texts the dialogs show, byte for byte; Open also finds the gzip VRML97 names.
TEST(FormatTableTest, TheDialogsFiltersAreTheSystemsTexts) {
    EXPECT_EQ(ktFormats().OpenFilter(),
              "ﾓﾃﾞﾗｰ&ﾚﾝﾀﾞﾗｰ ﾌｧｲﾙ (*.dmd;*.drd)|*.dmd;*.drd|ﾓﾃﾞﾗｰ ﾌｧｲﾙ (*.dmd)|*.dmd|ﾚﾝﾀﾞﾗｰ ﾌｧｲﾙ "
              "(*.drd)|*.drd|VRML ﾌｧｲﾙ (*.wrl)|*.wrl;*.wrl.gz;*.wrz|KWF ﾌｧｲﾙ (*.kwf)|*.kwf|KW3 "
              "ﾌｧｲﾙ (*.kw3)|*.kw3|すべてのﾌｧｲﾙ (*.*)|*.*||");
    EXPECT_EQ(ktFormats().SaveAsFilter(),
              "ﾓﾃﾞﾗｰ ﾌｧｲﾙ (*.dmd)|*.dmd|VRML ﾌｧｲﾙ (*.wrl)|*.wrl|KWF ﾌｧｲﾙ (*.kwf)|*.kwf|KW3 ﾌｧｲﾙ "
              "(*.kw3)|*.kw3|すべてのﾌｧｲﾙ (*.*)|*.*||");
}

}  // namespace

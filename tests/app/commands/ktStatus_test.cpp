#include <gtest/gtest.h>

#include <string>

#include "ktStatus.h"

namespace {

TEST(StatusMessageTest, LooksUpByCodeWithOneFallback) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "OK"},
        {1, "OK"},
        {5, "READY"},
        {11, "モデルがありません"},
        {12, "シーン管理オブジェクトが正しくありません"},
        {13, "シーン管理オブジェクトが正しくありません"},
        {62, "モデルの書き出しに失敗しました"},
        {74, "OpenGL のエラーです"},
        {69, "QEMの初期化に失敗しました"},
        {73, "四角形化に失敗しました"},
        {76, "不明のコードです"},
        {77, "不明のコードです"},
        {-1, "不明のコードです"},
        {1000, "不明のコードです"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(std::string(ktStatusMessage(c.code)), c.text);
    }
}

TEST(StatusMessageTest, EveryCodeUpTo75HasItsOwnEntry) {
    ASSERT_EQ(ktStatusTableSize, 77);
    for (int code = 0; code <= 75; ++code) {
        SCOPED_TRACE(code);
        EXPECT_NE(std::string(ktStatusMessage(code)), "不明のコードです");
    }
}

}  // namespace

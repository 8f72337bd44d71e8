// The window speaks Japanese after an Open too: the status bar's note of what the read
// left out, with its count, on the screen in Japanese glyphs, and Qt's own dialogs (the
// save dialog, its question before replacing a file, the standard buttons of a message
// box) through Qt's Japanese translation, which the tests' main installs as the program's
// does. Without that translation start-up goes on, says so once and names the package.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <optional>
#include <set>
#include <string>

#include "CubeWindow.h"
#include "FileBytes.h"
#include "ModelerSession.h"
#include "QtDialogLanguage.h"
#include "QtRoles.h"
#include "ktMenuTable.h"

namespace {

using cubewindow::Keep;

// A triangle and, on its base line, a second one without area.
const char kTriangleAndSliver[] =
    "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, "
    "1 0 0, 0 1 0, 2 0 0 ] } coordIndex [ 0 1 2 -1 0 1 3 -1 ] } }\n";

// The pixels of the area darker than mid grey: text on the status bar's light ground.
int DarkPixels(const QImage& image, const QRect& area) {
    int n = 0;
    const QRect rect = area.intersected(image.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

// The columns of the note pane's words on the screen that hold dark strokes, over the
// width the words take in the pane's font, and the last of them, as an x from the pane's
// left (-1 for none).
struct Ink {
    int width = 0;
    int columns = 0;
    int last = -1;
};

Ink InkOf(const QImage& shown, const QRect& pane, const QLabel& note, const QString& words) {
    Ink ink;
    ink.width = std::min(note.fontMetrics().horizontalAdvance(words), pane.width());
    for (int x = 0; x < ink.width; ++x) {
        if (DarkPixels(shown, QRect(pane.left() + x, pane.top(), 1, pane.height())) == 0) continue;
        ++ink.columns;
        ink.last = x;
    }
    return ink;
}

// Each character drawn alone in the font: a font without the script draws every one as
// the same box.
std::set<QByteArray> GlyphPictures(const QString& text, const QFont& font) {
    std::set<QByteArray> pictures;
    const QFontMetrics metrics(font);
    for (const QChar c : text) {
        // Four bytes a pixel: no padding at the lines' ends to tell two pictures apart.
        QImage picture(metrics.height() * 2, metrics.height() * 2, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(picture.rect(), Qt::AlignCenter, QString(c));
        painter.end();
        pictures.insert(QByteArray(reinterpret_cast<const char*>(picture.constBits()),
                                   static_cast<qsizetype>(picture.sizeInBytes())));
    }
    return pictures;
}

// The buttons' words in the order of their bytes, apart by " | ".
std::string Words(const QList<QAbstractButton*>& buttons) {
    QStringList words;
    for (const QAbstractButton* button : buttons) words << button->text();
    words.sort();
    return words.join(QStringLiteral(" | ")).toStdString();
}

class JapaneseWindow : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(s_.Start(), 0); }
    CQortexFrm& Frame() { return s_.Frame(); }
    // Opens the file through the menu, which brings up no box and shows the words in the
    // note pane, and grabs the frame once the screen shows it, with the pane's place in it.
    void OpenShowingNote(const std::string& path, const QString& words, const char* grabName,
                         QImage& shown, QRect& pane) {
        s_.dialogs.openPath = path;
        cubewindow::ChooseMenu(Frame(), ktCmd::FileOpen);
        QApplication::processEvents();
        ASSERT_TRUE(s_.messages.shown.empty());
        QLabel* note = Frame().NotePane();
        ASSERT_TRUE(note->isVisible());
        EXPECT_EQ(note->text().toStdString(), words.toStdString());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
        shown = Frame().grab().toImage();
        Keep(shown, grabName);
        pane = QRect(note->mapTo(&Frame(), QPoint(0, 0)), note->size());
    }

    session::ModelerSession s_;
};

TEST_F(JapaneseWindow, TheNoteOfAnOpenIsJapaneseWithItsCountOnTheScreen) {
    const std::string path = s_.File("sliver.wrl");
    testfiles::Spit(path, kTriangleAndSliver);
    const QString words = QString::fromUtf8("面積がないため除いた面 ×1");
    QImage shown;
    QRect pane;
    ASSERT_NO_FATAL_FAILURE(OpenShowingNote(path, words, "japanese-note", shown, pane));
    QLabel* note = Frame().NotePane();

    // The pane's text as the frame shows it: dark strokes over the width the words take.
    const Ink ink = InkOf(shown, pane, *note, words);
    EXPECT_GT(ink.columns, ink.width / 2) << "of " << ink.width << " columns of the note's words";
    EXPECT_GT(DarkPixels(shown, pane), 100);
    // Every character of the words is a glyph of its own, not the box of a missing one.
    const QString distinct = QString::fromUtf8("面積がないため除");
    EXPECT_EQ(GlyphPictures(distinct, note->font()).size(), 8u);

    // New takes the note away, and the same place on the screen holds no text then.
    cubewindow::ChooseMenu(Frame(), ktCmd::FileNew);
    QApplication::processEvents();
    EXPECT_FALSE(note->isVisible());
    const QImage cleared = Frame().grab().toImage();
    EXPECT_NE(cleared.copy(pane), shown.copy(pane));
    EXPECT_LT(DarkPixels(cleared, pane.adjusted(0, 0, ink.width - pane.width(), 0)),
              ink.columns / 4);
}

// The faces the joins of the read take count among those left out without area: a
// triangle's apex 1e-7 over the middle of its base joins the point there, a corner of the
// faces beside it, which lays the triangle along its base and leaves a second triangle two
// places. The note says so with both counts, and shows them to the last character.
TEST_F(JapaneseWindow, TheNoteCountsTheFacesTheJoinsTake) {
    const std::string path = s_.File("joined.wrl");
    testfiles::Spit(path,
                    "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ "
                    "0 0 0, 1 0 0, 0.5 0 0, 0.5 0.0000001 0, 0.5 0 1, 0 0 1 ] } coordIndex [ 0 1 "
                    "3 -1 3 2 4 -1 0 2 4 5 -1 ] } }\n");
    const QString words = QString::fromUtf8("面積がないため除いた面 ×2、近くの点に統合した点 ×1");
    QImage shown;
    QRect pane;
    ASSERT_NO_FATAL_FAILURE(OpenShowingNote(path, words, "japanese-note-joins", shown, pane));
    EXPECT_EQ(cmdkit::Shells(zn_World->CurrentModel()).size(), 1u);
    QLabel* note = Frame().NotePane();
    const Ink ink = InkOf(shown, pane, *note, words);
    EXPECT_GT(ink.columns, ink.width / 2) << "of " << ink.width << " columns of the note's words";
    // The strokes run on to the last count's digit, where the whole of the words end.
    const int end = note->fontMetrics().horizontalAdvance(words);
    EXPECT_GT(ink.last, end - note->fontMetrics().horizontalAdvance(QStringLiteral("1")))
        << "the note's strokes end at " << ink.last << " of the words' " << end << " pixels";
}

// The program's save dialog over the main window, as Save As brings it up: its words, and
// its question before replacing the file chosen, are Qt's Japanese ones.
TEST_F(JapaneseWindow, TheSaveDialogAndItsQuestionBeforeReplacingAFileAreJapanese) {
    const std::string existing = s_.File("model.wrl");
    testfiles::Spit(existing, kTriangleAndSliver);
    platform::QtFileDialogs dialogs;
    dialogs.SetOwner(&Frame());

    std::string dialogButtons;
    QString nameLabel;
    QString question;
    std::string questionButtons;
    QElapsedTimer waited;
    waited.start();
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box != nullptr && question.isEmpty()) {
            if (!QTest::qWaitForWindowExposed(box)) return;
            question = box->text();
            questionButtons = Words(box->buttons());
            Keep(box->grab().toImage(), "japanese-replace-question");
            // Clicked from a call of its own: the click runs the rest of the dialog's
            // accept, and this watch must be free to look at what comes next.
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            QTimer::singleShot(0, box, [box, yes] { yes != nullptr ? yes->click() : box->reject(); });
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog != nullptr && dialogButtons.empty()) {
            if (!QTest::qWaitForWindowExposed(dialog)) return;
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (buttons == nullptr) return;
            dialogButtons = Words(buttons->buttons());
            if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel")))
                nameLabel = label->text();
            Keep(dialog->grab().toImage(), "japanese-save-dialog");
            QAbstractButton* save = buttons->button(QDialogButtonBox::Save) != nullptr
                                        ? buttons->button(QDialogButtonBox::Save)
                                        : buttons->button(QDialogButtonBox::Open);
            QTimer::singleShot(0, dialog, [dialog, save] { save != nullptr ? save->click() : dialog->reject(); });
        } else if (modal != nullptr && waited.hasExpired(10000)) {
            // Never leave a dialog waiting for a user: the save went another way.
            modal->close();
        }
    });
    watch.start();
    const std::optional<std::string> chosen = dialogs.AskSavePath(existing, {"VRML97 (*.wrl)"}, "wrl");
    watch.stop();

    EXPECT_EQ(dialogButtons, "キャンセル | 保存(&S)");
    EXPECT_EQ(nameLabel.toStdString(), "ファイル名(&N):");
    EXPECT_EQ(question.toStdString(), "model.wrl は既に存在します。\n置き換えますか?");
    EXPECT_EQ(questionButtons, "いいえ(&N) | はい(&Y)");
    // はい replaces it: the dialog gives the file chosen.
    EXPECT_EQ(chosen, existing);
}

// A message box with Qt's standard buttons, owned by the main window as the program's are.
TEST_F(JapaneseWindow, QtsStandardButtonsAreJapanese) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(),
                    QString::fromUtf8("変更を保存しますか?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &Frame());
    QImage picture;
    QTimer::singleShot(0, &box, [&] {
        if (QTest::qWaitForWindowExposed(&box)) picture = box.grab().toImage();
        box.reject();
    });
    box.exec();
    Keep(picture, "japanese-standard-buttons");
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), "はい(&Y)");
    EXPECT_EQ(box.button(QMessageBox::No)->text().toStdString(), "いいえ(&N)");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), "キャンセル");
    // Each button shows its words: dark strokes inside it, in the picture grabbed.
    ASSERT_FALSE(picture.isNull());
    for (QAbstractButton* button : box.buttons()) {
        const QRect area(button->mapTo(&box, QPoint(0, 0)), button->size());
        EXPECT_GT(DarkPixels(picture, area.adjusted(4, 4, -4, -4)), 20) << button->text().toStdString();
    }
    // Qt's default locale follows the words; the process's numbers are still "C".
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

// Without the translation the program still starts: the install says why on one line,
// names the package and changes nothing.
TEST(JapaneseQtDialogs, WithoutTheTranslationOneLineNamesThePackage) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QString before = QCoreApplication::translate("QPlatformTheme", "Cancel");
    ::testing::internal::CaptureStderr();
    const bool installed = platform::InstallJapaneseQtDialogs(*QCoreApplication::instance(), empty.path());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(installed);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_NE(said.find("Japanese translation of Qt's dialogs"), std::string::npos) << said;
    EXPECT_NE(said.find(platform::kQtJapanesePackage), std::string::npos) << said;
    EXPECT_NE(said.find(empty.path().toStdString()), std::string::npos) << said;
    // What was installed before stays.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), before);
    EXPECT_EQ(before.toStdString(), "キャンセル");
}

}  // namespace

#include "QtRoles.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

namespace platform {

QString ToQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

void QtMessageSink::Show(const std::string& text, MessageIcon icon) { ShowDetailed(text, {}, icon); }

void QtMessageSink::ShowDetailed(const std::string& text, const std::string& detail, MessageIcon icon) {
    QMessageBox::Icon qicon = QMessageBox::Critical;
    if (icon == MessageIcon::Warning) qicon = QMessageBox::Warning;
    if (icon == MessageIcon::Information) qicon = QMessageBox::Information;
    QMessageBox box(qicon, QApplication::applicationName(), ToQt(text), QMessageBox::Ok, owner_);
    // Plain text: a reason quotes the file, which may hold anything.
    box.setTextFormat(Qt::PlainText);
    if (!detail.empty()) {
        box.setInformativeText(ToQt(detail));
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            label->setTextFormat(Qt::PlainText);
            // A reason names a file by its whole path: room for it, and for the sentence
            // after it, on a line or two rather than a narrow column.
            label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 60);
        }
    }
    box.exec();
}

SaveChoice QtMessageSink::AskSave(const std::string& documentName) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(),
                    ToQt(documentName) + QString::fromUtf8(" への変更を保存しますか?"),
                    QMessageBox::NoButton, owner_);
    // Buttons of its own words: Qt's standard ones speak English without its translations.
    QPushButton* save = box.addButton(QString::fromUtf8("保存(&S)"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QString::fromUtf8("保存しない(&N)"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QString::fromUtf8("キャンセル"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return SaveChoice::Save;
    if (box.clickedButton() == discard) return SaveChoice::Discard;
    return SaveChoice::Cancel;
}

OverwriteChoice QtMessageSink::AskOverwrite(const std::string& documentName, const std::string& lost,
                                            const std::string& leftOut) {
    // What the file would lose leads, as it always did; the shells the format leaves out
    // follow, or lead alone, when the file lost nothing the model lacks.
    const bool losesFromFile = !lost.empty();
    QString informative;
    if (losesFromFile) {
        informative = ToQt(lost);
        if (!leftOut.empty())
            informative += QString::fromUtf8("\n\nこの形式はモデルの次の形状を保存できません。\n") + ToQt(leftOut);
        informative += QString::fromUtf8("\n\n上書きしますか? 名前を付けて保存すれば、このファイルは元のまま残ります。");
    } else {
        informative = ToQt(leftOut) +
                      QString::fromUtf8("\n\nこれらを除いて保存しますか? 名前を付けて保存すれば、"
                                        "すべてを保存できる形式を選べます。");
    }
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(),
                    ToQt(documentName) +
                        QString::fromUtf8(losesFromFile
                                              ? " を上書き保存すると、読み込まれなかった次の内容がファイルから失われます。"
                                              : " の形式では、モデルの次の形状が保存されません。"),
                    QMessageBox::NoButton, owner_);
    // Plain text: the names come from the file.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(informative);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    QPushButton* saveAs = box.addButton(QString::fromUtf8("名前を付けて保存(&A)..."), QMessageBox::AcceptRole);
    QPushButton* overwrite = box.addButton(
        QString::fromUtf8(losesFromFile ? "上書き保存(&S)" : "除いて保存(&S)"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QString::fromUtf8("キャンセル"), QMessageBox::RejectRole);
    box.setDefaultButton(saveAs);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == saveAs) return OverwriteChoice::SaveAs;
    if (box.clickedButton() == overwrite) return OverwriteChoice::Overwrite;
    return OverwriteChoice::Cancel;
}

void QtWaitCursor::Begin() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtWaitCursor::End() { QApplication::restoreOverrideCursor(); }

namespace {

QString JoinFilters(const std::vector<std::string>& filters) {
    QStringList list;
    for (const std::string& f : filters) list << ToQt(f);
    return list.join(QStringLiteral(";;"));
}

std::optional<std::string> Chosen(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return FromQt(dialog.selectedFiles().first());
}

}  // namespace

std::optional<std::string> QtFileDialogs::AskOpenPath(const std::vector<std::string>& filters,
                                                      const std::string& defaultSuffix) {
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(JoinFilters(filters));
    dialog.setDefaultSuffix(ToQt(defaultSuffix));
    return Chosen(dialog);
}

std::optional<std::string> QtFileDialogs::AskSavePath(const std::string& initialName,
                                                      const std::vector<std::string>& filters,
                                                      const std::string& defaultSuffix) {
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(JoinFilters(filters));
    dialog.setDefaultSuffix(ToQt(defaultSuffix));
    dialog.selectFile(ToQt(initialName));
    return Chosen(dialog);
}

QtRecentFileStore::QtRecentFileStore(const char* organization, const char* application)
    : organization_(QString::fromUtf8(organization)), application_(QString::fromUtf8(application)) {}

std::vector<std::string> QtRecentFileStore::Load() {
    QSettings settings(organization_, application_);
    std::vector<std::string> paths;
    settings.beginGroup(QStringLiteral("Recent File List"));
    for (int i = 1;; ++i) {
        const QString value = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (value.isEmpty()) break;
        paths.push_back(FromQt(value));
    }
    return paths;
}

void QtRecentFileStore::Store(const std::vector<std::string>& paths) {
    QSettings settings(organization_, application_);
    settings.remove(QStringLiteral("Recent File List"));
    settings.beginGroup(QStringLiteral("Recent File List"));
    for (std::size_t i = 0; i < paths.size(); ++i)
        settings.setValue(QStringLiteral("File%1").arg(i + 1), ToQt(paths[i]));
}

bool QtTabletProbe::HasTablet() {
    for (const QInputDevice* device : QInputDevice::devices()) {
        switch (device->type()) {
            case QInputDevice::DeviceType::Stylus:
            case QInputDevice::DeviceType::Airbrush:
            case QInputDevice::DeviceType::Puck:
                return true;
            default:
                break;
        }
    }
    return false;
}

namespace {

class KeyEventFilter : public QObject {
  public:
    explicit KeyEventFilter(QtKeyStateFilter& owner) : owner_(owner) {}
    bool eventFilter(QObject*, QEvent* event) override {
        owner_.Take(event);
        return false;
    }

  private:
    QtKeyStateFilter& owner_;
};

}  // namespace

QtKeyStateFilter::QtKeyStateFilter(KeyState& state, std::function<void()> changed)
    : state_(state), changed_(std::move(changed)) {
    if (QCoreApplication::instance() != nullptr) {
        filter_ = new KeyEventFilter(*this);
        QCoreApplication::instance()->installEventFilter(filter_);
    }
}

QtKeyStateFilter::~QtKeyStateFilter() { delete filter_; }

bool QtKeyStateFilter::Take(const QEvent* event) {
    bool changed = false;
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            const bool press = event->type() == QEvent::KeyPress;
            int which = -1;
            switch (key->key()) {
                case Qt::Key_X: which = KeyState::X; break;
                case Qt::Key_Y: which = KeyState::Y; break;
                case Qt::Key_Z: which = KeyState::Z; break;
                case Qt::Key_Space: which = KeyState::Space; break;
                default: break;
            }
            if (which >= 0) {
                const auto k = static_cast<KeyState::Key>(which);
                changed = press ? state_.Press(k, key->isAutoRepeat())
                                : state_.Release(k, key->isAutoRepeat());
            }
            // A Shift press carries no Shift modifier yet, its release still carries it.
            bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
            if (key->key() == Qt::Key_Shift) shift = press;
            changed = state_.SetShift(shift) || changed;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            changed = state_.SetShift(static_cast<const QInputEvent*>(event)->modifiers().testFlag(
                Qt::ShiftModifier));
            break;
        case QEvent::ApplicationDeactivate:
            changed = state_.Clear();
            break;
        default:
            break;
    }
    if (changed && changed_) changed_();
    return changed;
}

}  // namespace platform

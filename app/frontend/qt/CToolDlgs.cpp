#include "CToolDlgs.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "CQortexView.h"
#include "Roles.h"
#include "ktDisplayCommands.h"
#include "ktDivideCommands.h"
#include "ktPrimitiveCommands.h"
#include "ktStatus.h"

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Number text as the edits have always shown it: up to 15 significant digits.
QString NumberText(double value) { return QString::number(value, 'g', 15); }

// The dialog's controls above a right-aligned row of its two buttons, the first the
// default one. Returns the second.
QPushButton* LayOut(QDialog* dialog, QLayout* controls, QPushButton* first, const char* second) {
    auto* other = new QPushButton(Text(second));
    first->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(first);
    row->addWidget(other);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(controls);
    layout->addLayout(row);
    return other;
}

// The label, the edit and a horizontal spin control whose arrows write into the edit.
void AddSpinRow(QGridLayout* grid, int row, const char* label, const ktRangeField& field) {
    grid->addWidget(new QLabel(Text(label)), row, 0);
    grid->addWidget(field.Edit(), row, 1);
    auto* spin = new QHBoxLayout;
    spin->setSpacing(0);
    for (int delta : {-1, 1}) {
        auto* arrow = new QToolButton;
        arrow->setArrowType(delta < 0 ? Qt::LeftArrow : Qt::RightArrow);
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        QObject::connect(arrow, &QToolButton::clicked, arrow, [&field, delta] { field.Step(delta); });
        spin->addWidget(arrow);
    }
    grid->addLayout(spin, row, 2);
}

bool LeavesFocus(QEvent* event) { return event->type() == QEvent::FocusOut; }

}  // namespace

// ---- range fields ----

QString ktRangeMessage(double low, double high, bool integer) {
    const char* form = integer ? "%1 から %2 までの整数を入力してください。" : "%1 から %2 までの数値を入力してください。";
    return Text(form).arg(QString::number(low), QString::number(high));
}

std::optional<double> ktRangeField::Parse() const {
    const QString text = edit_->text().trimmed();
    bool ok = false;
    const double value = integer_ ? static_cast<double>(text.toInt(&ok)) : text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> ktRangeField::Read() const {
    const std::optional<double> value = Parse();
    if (value && *value >= low_ && *value <= high_) return value;
    messages_.Show(ktRangeMessage(low_, high_, integer_).toStdString(), platform::MessageIcon::Warning);
    return std::nullopt;
}

void ktRangeField::Write(double value) const {
    edit_->setText(integer_ ? QString::number(static_cast<long long>(std::llround(value))) : NumberText(value));
}

void ktRangeField::Step(int delta) const {
    const double base = std::round(Parse().value_or(low_));
    Write(std::clamp(base + delta, low_, high_));
}

// ---- operation help ----

QString CHelpDlg::PagePath() {
    return QString::fromUtf8(ktModelingCommand::ProgramDirectory()) + QStringLiteral("/Help/HelpM/index.html");
}

CHelpDlg::CHelpDlg(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
    setWindowTitle(Text("操作説明"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    const QString path = PagePath();
    // An empty window would leave the user guessing: say which page is missing.
    if (QFileInfo(path).isFile())
        browser_->setSource(QUrl::fromLocalFile(path));
    else
        browser_->setHtml(Text("<p>操作説明のページが見つかりません (not found):</p><p>%1</p>").arg(path.toHtmlEscaped()));
    ready_ = 1;
    resize(608, 488);
}

// ---- primitive ----

CPrimitiveDlg::CPrimitiveDlg(QWidget* parent, CQortexView& view, platform::MessageSink& messages)
    : QDialog(parent),
      view_(view),
      size_field_(new QLineEdit, 1.0, 10.0, false, messages),
      sides_field_(new QLineEdit, 3.0, 12.0, true, messages),
      create_(new QPushButton(Text("生成"))) {
    setWindowTitle(Text("基本形状生成"));
    auto* grid = new QGridLayout;
    AddSpinRow(grid, 0, "ｻｲｽﾞ", size_field_);
    AddSpinRow(grid, 1, "分割数", sides_field_);
    connect(create_, &QPushButton::clicked, this, [this] { OnCreate(); });
    connect(LayOut(this, grid, create_, "閉じる"), &QPushButton::clicked, this, &QDialog::hide);
    SizeEdit()->installEventFilter(this);
    SidesEdit()->installEventFilter(this);
    WriteFields();
}

bool CPrimitiveDlg::eventFilter(QObject* watched, QEvent* event) {
    if (LeavesFocus(event) && (watched == SizeEdit() || watched == SidesEdit())) {
        const ktRangeField& field = watched == SizeEdit() ? size_field_ : sides_field_;
        if (!field.Read()) {
            const double fallback = watched == SizeEdit() ? size_ : sides_;
            field.Write(std::clamp(field.Parse().value_or(fallback), field.Low(), field.High()));
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool CPrimitiveDlg::ReadFields() {
    const std::optional<double> size = size_field_.Read();
    if (!size) return false;
    const std::optional<double> sides = sides_field_.Read();
    if (!sides) return false;
    size_ = *size;
    sides_ = static_cast<int>(*sides);
    return true;
}

void CPrimitiveDlg::WriteFields() {
    size_field_.Write(size_);
    sides_field_.Write(sides_);
}

void CPrimitiveDlg::OnCreate() {
    if (!ReadFields()) return;
    // The command reports nothing here: a prism that cannot be built leaves no trace, and
    // the document stays as it was.
    view_.RunWatched([this] {
        hcMCmdPrimitive command;
        command.Init();
        command.SetParams(size_, sides_);
        command.Execute();
    });
    view_.Scene().RequestRedraw(1, 1);
    view_.Invalidate();
    WriteFields();
}

// ---- display colours ----

namespace {

constexpr const char* kPresetNames[CDisplayDlg::kPresetCount] = {
    "初期値", "黒色", "青色", "赤色", "紫色", "緑色", "シアン", "黄色", "白色"};

struct Preset {
    ktColor line;
    ktColor ambient;
    ktColor diffuse;
    ktColor background;
};

const Preset kPresets[CDisplayDlg::kPresetCount] = {
    {{1, 1, 0}, {0.2, 0.2, 0.2}, {0.8, 0.8, 0.8}, {0, 0, 0}},
    {{0, 0, 0}, {0.02, 0.02, 0.02}, {0.08, 0.08, 0.08}, {0, 0, 0}},
    {{0, 0, 1}, {0, 0, 0.2}, {0, 0, 0.8}, {0, 0, 0.8}},
    {{1, 0, 0}, {0.2, 0, 0}, {0.8, 0, 0}, {0.8, 0, 0}},
    {{1, 0, 1}, {0.2, 0, 0.2}, {0.8, 0, 0.8}, {0.8, 0, 0.8}},
    {{0, 1, 0}, {0, 0.2, 0}, {0, 0.8, 0}, {0, 0.8, 0}},
    {{0, 1, 1}, {0, 0.2, 0.2}, {0, 0.8, 0.8}, {0, 0.8, 0.8}},
    {{1, 1, 0}, {0.2, 0.2, 0}, {0.8, 0.8, 0}, {0.8, 0.8, 0}},
    {{1, 1, 1}, {0.2, 0.2, 0.2}, {1, 1, 1}, {0.9, 0.9, 0.9}},
};

const Preset& PresetAt(int index) { return kPresets[std::clamp(index, 0, CDisplayDlg::kPresetCount - 1)]; }

// The colour and material commands change the model outside any step and report nothing
// here; their own guard keeps a kernel failure inside them.
void RunMaterial(const ktMaterialRecord& material) {
    ktMCmdMaterial command;
    command.Init();
    command.SetMaterial(material);
    command.SetMode(1);
    command.Execute();
}

void RunBackColor(const ktColor& colour) {
    // Not initialised: Init would drop the colour it is about to be given.
    ktMCmdBackColor command;
    command.SetColor(colour.red, colour.green, colour.blue);
    command.Execute();
}

void RunLineColor(const ktColor& colour) {
    ktMCmdLineColor command;
    command.Init();
    command.SetColor(colour.red, colour.green, colour.blue);
    command.SetMode(0);
    command.Execute();
}

}  // namespace

ktColor CDisplayDlg::LinePreset(int index) { return PresetAt(index).line; }

ktMaterialRecord CDisplayDlg::ShadingPreset(int index) {
    ktMaterialRecord material;
    material.ambient = PresetAt(index).ambient;
    material.diffuse = PresetAt(index).diffuse;
    return material;
}

ktColor CDisplayDlg::BackgroundPreset(int index) { return PresetAt(index).background; }

CDisplayDlg::CDisplayDlg(QWidget* parent, CQortexView& view)
    : QDialog(parent), view_(view), reset_(new QPushButton(Text("初期化"))) {
    setWindowTitle(Text("表示設定"));
    static constexpr const char* kLabels[] = {"ﾜｲﾔｰﾌﾚｰﾑ表示色", "ｼｪｰﾃﾞｨﾝｸﾞ表示色", "背景色"};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        auto* combo = new QComboBox;
        for (const char* name : kPresetNames) combo->addItem(Text(name));
        combos_[static_cast<std::size_t>(i)] = combo;
        grid->addWidget(new QLabel(Text(kLabels[i])), i, 0);
        grid->addWidget(combo, i, 1);
        const auto list = static_cast<List>(i);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, list](int index) { OnChoose(list, index); });
    }
    // "設定" is the default button even though it stands second.
    auto* done = LayOut(this, grid, reset_, "設定");
    reset_->setDefault(false);
    done->setDefault(true);
    connect(reset_, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(done, &QPushButton::clicked, this, &QDialog::hide);
}

void CDisplayDlg::Refresh() {
    for (std::size_t i = 0; i < combos_.size(); ++i) {
        const QSignalBlocker quiet(combos_[i]);
        combos_[i]->setCurrentIndex(indices_[i]);
    }
}

void CDisplayDlg::OnChoose(List list, int index) {
    if (index < 0 || index >= kPresetCount) return;
    // The settings are saved with the model: a new one is a change of the document.
    view_.RunWatched([list, index] {
        switch (list) {
            case kLine: RunLineColor(LinePreset(index)); break;
            case kShading: RunMaterial(ShadingPreset(index)); break;
            case kBackground: RunBackColor(BackgroundPreset(index)); break;
        }
    });
    indices_[static_cast<std::size_t>(list)] = index;
    Refresh();
    Changed();
}

void CDisplayDlg::OnReset() {
    indices_.fill(0);
    Refresh();
    view_.RunWatched([] {
        RunMaterial(ShadingPreset(0));
        RunBackColor(ktColor(0, 0, 0));
        RunLineColor(ktColor(1, 1, 0));
    });
    Changed();
}

void CDisplayDlg::Changed() {
    view_.Scene().RequestRedraw(1, 1);
    view_.Invalidate();
}

// ---- edge division ----

CDivideEdgeDlg::CDivideEdgeDlg(QWidget* parent, CQortexView& view, platform::MessageSink& messages)
    : QDialog(parent),
      view_(view),
      messages_(messages),
      parts_field_(new QLineEdit, 2.0, 10.0, true, messages),
      divide_(new QPushButton(Text("分割"))) {
    setWindowTitle(Text("稜線分割"));
    auto* grid = new QGridLayout;
    AddSpinRow(grid, 0, "分割数", parts_field_);
    connect(divide_, &QPushButton::clicked, this, [this] { OnDivide(); });
    connect(LayOut(this, grid, divide_, "閉じる"), &QPushButton::clicked, this, [this] {
        const std::optional<double> parts = parts_field_.Read();
        if (!parts) return;
        parts_ = static_cast<int>(*parts);
        hide();
    });
    parts_field_.Write(parts_);
}

void CDivideEdgeDlg::EnableDivide(int flag) { divide_->setEnabled(flag != 0); }

void CDivideEdgeDlg::OnDivide() {
    const std::optional<double> parts = parts_field_.Read();
    if (!parts) return;
    parts_ = static_cast<int>(*parts);
    ktSelectCommand* edges = view_.SelectCommandOf(CQortexView::kEdge);
    const std::optional<ktElemList> selection = edges->GetSelection();
    miMCmdDivideEdge command;
    command.Init();
    command.SetSelection(selection ? &*selection : nullptr);
    command.SetDivisions(parts_);
    int status = 0;
    view_.RunWatched([&] { status = command.Execute(); });
    if (status != 0) {
        messages_.Show(ktStatusMessage(command.GetStatus()), platform::MessageIcon::Stop);
        return;
    }
    const std::optional<ktElemList> result = command.GetSelection();
    edges->Set(result ? &*result : nullptr);
    view_.Scene().RequestRedraw(1, 1);
    view_.Invalidate();
}

// ---- viewpoint ----

namespace {

struct ValueRange {
    const char* label;
    double low;
    double high;
    int sliderLow;
    int sliderHigh;
    int tick;
};

constexpr ValueRange kValueRanges[CViewpointDlg::kValueCount] = {
    {"X軸回転", -180, 180, -180, 180, 10},
    {"Y軸回転", -180, 180, -180, 180, 10},
    {"Z軸回転", -180, 180, -180, 180, 10},
    {"倍率", 0.1, 10, 100, 10000, 1},
    {"注視点までの距離", 1, 100, 1, 100, 10},
};

// The farthest the distance slider reaches, whatever the model: a slider holds ints.
constexpr double kLongestSlider = 1e9;

// The range of a value as the dialog opens on opening: the fixed one, widened to the value
// itself, which the dialog shows and must take back unchanged. The distance reaches out to
// the model's own distance (where a fit puts the eye to frame it) too, so that a large
// model can be seen whole from the slider; its ends are whole numbers (a little below a
// distance under 1), which the range message shows as they are.
ValueRange OpeningRange(CViewpointDlg::Value value, double opening, double modelDistance) {
    ValueRange range = kValueRanges[value];
    if (value == CViewpointDlg::kDistance) {
        range.high = std::ceil(std::max({range.high, opening, modelDistance}));
        if (opening < range.low && opening > 0.0) {
            // Two significant digits, rounded down.
            const double step = std::pow(10.0, std::floor(std::log10(opening)) - 1.0);
            range.low = std::min(std::floor(opening / step) * step, opening);
        }
        range.sliderHigh = static_cast<int>(std::min(range.high, kLongestSlider));
        range.tick = std::max(range.tick, static_cast<int>(std::lround(range.sliderHigh / 10.0)));
    }
    range.low = std::min(range.low, opening);
    range.high = std::max(range.high, opening);
    return range;
}

}  // namespace

CViewpointDlg::CViewpointDlg(QWidget* parent, ktScene& scene, CQortexView& view, platform::MessageSink& messages)
    : QDialog(parent), scene_(scene), view_(view), messages_(messages), set_(new QPushButton(Text("設定"))) {
    setWindowTitle(Text("視点設定"));
    auto& v = camera_.values;
    scene_.GetViewpoint(v[kAngleX], v[kAngleY], v[kAngleZ], v[kDistance]);
    scene_.GetGazePoint(camera_.gaze);
    scene_.GetZoom(v[kZoom]);
    opening_ = camera_;

    const double modelDistance = scene_.ModelDistance();
    auto* grid = new QGridLayout;
    fields_.reserve(kValueCount);
    for (int i = 0; i < kValueCount; ++i) {
        const ValueRange range =
            OpeningRange(static_cast<Value>(i), v[static_cast<std::size_t>(i)], modelDistance);
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(range.sliderLow, range.sliderHigh);
        slider->setTickInterval(range.tick);
        if (i == kDistance) slider->setPageStep(range.tick);
        slider->setTickPosition(QSlider::TicksBelow);
        sliders_[static_cast<std::size_t>(i)] = slider;
        fields_.emplace_back(new QLineEdit, range.low, range.high, false, messages);
        grid->addWidget(new QLabel(Text(range.label)), i, 0);
        grid->addWidget(slider, i, 1);
        grid->addWidget(fields_.back().Edit(), i, 2);
        fields_.back().Edit()->installEventFilter(this);
        connect(slider, &QSlider::valueChanged, this, [this] { OnSlider(); });
    }
    auto* gazeRow = new QHBoxLayout;
    for (QLineEdit*& edit : gaze_) {
        edit = new QLineEdit;
        edit->installEventFilter(this);
        gazeRow->addWidget(edit);
    }
    grid->addWidget(new QLabel(Text("注視点")), kValueCount, 0);
    grid->addLayout(gazeRow, kValueCount, 1, 1, 2);

    connect(set_, &QPushButton::clicked, this, &QDialog::accept);
    connect(LayOut(this, grid, set_, "ｷｬﾝｾﾙ"), &QPushButton::clicked, this, &QDialog::reject);
    MoveSliders();
    WriteAll();
    resize(520, sizeHint().height());
}

int CViewpointDlg::SliderPosition(Value value) const {
    const double v = camera_.values[static_cast<std::size_t>(value)];
    return static_cast<int>(std::lround(value == kZoom ? v * 1000.0 : v));
}

void CViewpointDlg::MoveSliders() {
    for (int i = 0; i < kValueCount; ++i) {
        QSlider* slider = sliders_[static_cast<std::size_t>(i)];
        const QSignalBlocker quiet(slider);
        slider->setValue(SliderPosition(static_cast<Value>(i)));
    }
}

void CViewpointDlg::WriteAll() {
    for (int i = 0; i < kValueCount; ++i) fields_[static_cast<std::size_t>(i)].Write(camera_.values[static_cast<std::size_t>(i)]);
    const double gaze[3] = {camera_.gaze.GetX(), camera_.gaze.GetY(), camera_.gaze.GetZ()};
    for (std::size_t i = 0; i < gaze_.size(); ++i) gaze_[i]->setText(NumberText(gaze[i]));
}

bool CViewpointDlg::ReadAll() {
    std::array<double, kValueCount> values{};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const std::optional<double> value = fields_[i].Read();
        if (!value) return false;
        values[i] = *value;
    }
    double gaze[3] = {};
    for (std::size_t i = 0; i < gaze_.size(); ++i) {
        bool ok = false;
        gaze[i] = gaze_[i]->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(gaze[i])) {
            messages_.Show(Text("数値を入力してください。").toStdString(), platform::MessageIcon::Warning);
            return false;
        }
    }
    camera_.values = values;
    camera_.gaze.Set(gaze[0], gaze[1], gaze[2]);
    return true;
}

void CViewpointDlg::ApplyViewpoint() {
    const auto& v = camera_.values;
    scene_.SetViewpoint(v[kAngleX], v[kAngleY], v[kAngleZ], v[kDistance]);
}

void CViewpointDlg::OnSlider() {
    if (!ReadAll()) return;
    auto& v = camera_.values;
    for (Value value : {kAngleX, kAngleY, kAngleZ, kDistance}) v[value] = Slider(value)->value();
    v[kZoom] = Slider(kZoom)->value() * 0.001;
    WriteAll();
    ApplyViewpoint();
    scene_.SetZoom(v[kZoom]);
    view_.Invalidate();
}

void CViewpointDlg::OnLeaveValue(Value value) {
    const auto i = static_cast<std::size_t>(value);
    camera_.values[i] = fields_[i].Read().value_or(opening_.values[i]);
    {
        const QSignalBlocker quiet(sliders_[i]);
        sliders_[i]->setValue(SliderPosition(value));
    }
    WriteAll();
    if (value == kZoom)
        scene_.SetZoom(camera_.values[i]);
    else
        ApplyViewpoint();
    view_.Invalidate();
}

void CViewpointDlg::OnLeaveGaze() {
    double gaze[3] = {camera_.gaze.GetX(), camera_.gaze.GetY(), camera_.gaze.GetZ()};
    for (std::size_t i = 0; i < gaze_.size(); ++i) {
        bool ok = false;
        const double value = gaze_[i]->text().trimmed().toDouble(&ok);
        if (ok && std::isfinite(value)) gaze[i] = value;
    }
    camera_.gaze.Set(gaze[0], gaze[1], gaze[2]);
    WriteAll();
    scene_.SetGazePoint(camera_.gaze);
    view_.Invalidate();
}

void CViewpointDlg::OnLeave(const QObject* edit) {
    for (int i = 0; i < kValueCount; ++i) {
        if (edit == fields_[static_cast<std::size_t>(i)].Edit()) OnLeaveValue(static_cast<Value>(i));
    }
    if (std::find(gaze_.begin(), gaze_.end(), edit) != gaze_.end()) OnLeaveGaze();
}

bool CViewpointDlg::eventFilter(QObject* watched, QEvent* event) {
    // Closing takes the focus from the edits too; that must not apply a value again.
    if (LeavesFocus(event) && !closing_) OnLeave(watched);
    return QDialog::eventFilter(watched, event);
}

void CViewpointDlg::accept() {
    // A click on 設定 takes the focus, and so applies the edit it leaves, before it lands
    // here; Return lands here with the focus still in the edit. Leaving it first makes the
    // two the same, a value out of range put back as a click puts it back.
    OnLeave(focusWidget());
    if (!ReadAll()) return;
    closing_ = true;
    QDialog::accept();
}

void CViewpointDlg::reject() {
    closing_ = true;
    const auto& v = opening_.values;
    scene_.SetViewpoint(v[kAngleX], v[kAngleY], v[kAngleZ], v[kDistance]);
    scene_.SetGazePoint(opening_.gaze);
    scene_.SetZoom(v[kZoom]);
    view_.Invalidate();
    QDialog::reject();
}

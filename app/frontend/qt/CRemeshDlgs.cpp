#include "CRemeshDlgs.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A row of buttons at the right.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

void AddRow(QGridLayout* grid, int row, const char* label, QWidget* field) {
    grid->addWidget(new QLabel(Text(label)), row, 1);
    grid->addWidget(field, row, 2);
}

}  // namespace

// ---- common -------------------------------------------------------------------------

CRemeshDlg::CRemeshDlg(QWidget* parent, ktPanelRoles roles, const char* caption) : QDialog(parent), roles_(roles) {
    setWindowTitle(Text(caption));
}

void CRemeshDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Refresh();
}

void CRemeshDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Back from the main window, where the model may have changed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Refresh();
}

QLineEdit* CRemeshDlg::Field(int id, bool readOnly) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("edit%1").arg(id));
    edit->setReadOnly(readOnly);
    return edit;
}

QPushButton* CRemeshDlg::Button(int id, const char* label) {
    auto* button = new QPushButton(Text(label));
    button->setObjectName(QStringLiteral("button%1").arg(id));
    // Enter in a field does not press a button of its own accord.
    button->setAutoDefault(false);
    return button;
}

bool CRemeshDlg::ReadInt(QLineEdit* edit, int& value) const {
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        roles_.messages.Show("整数を入力してください。", platform::MessageIcon::Warning);
        edit->setFocus();
        return false;
    }
    value = v;
    return true;
}

bool CRemeshDlg::ReadReal(QLineEdit* edit, double& value) const {
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        roles_.messages.Show("数値を入力してください。", platform::MessageIcon::Warning);
        edit->setFocus();
        return false;
    }
    value = v;
    return true;
}

void CRemeshDlg::WriteInt(QLineEdit* edit, int value) { edit->setText(QString::number(value)); }

// Up to 15 significant digits, as the fields have always shown reals.
void CRemeshDlg::WriteReal(QLineEdit* edit, double value) { edit->setText(QString::number(value, 'g', 15)); }

// ---- Reduction ----------------------------------------------------------------------

CReductionDlg::CReductionDlg(QWidget* parent, ktPanelRoles roles)
    : CRemeshDlg(parent, roles, "リダクションの設定"),
      panel_(roles),
      current_(Field(1036, true)),
      target_(Field(1016)),
      polygons_(Field(1017, true)),
      initialize_(Button(1037, "Initialize")),
      start_(Button(1038, "Start")),
      close_(Button(1, "Close")) {
    auto* grid = new QGridLayout;
    AddRow(grid, 0, "現在の頂点数", current_);
    AddRow(grid, 1, "削減後の頂点数", target_);
    AddRow(grid, 2, "現在のポリゴン数", polygons_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({initialize_, start_, close_}));
    start_->setEnabled(false);
    connect(initialize_, &QPushButton::clicked, this, [this] {
        panel_.OnInitialize();
        WriteFields();
        Refresh();
    });
    connect(start_, &QPushButton::clicked, this, [this] {
        int target = 0;
        if (!ReadInt(target_, target)) return;
        panel_.fields.targetVertices = target;
        panel_.OnStart();
        WriteFields();
        Refresh();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    WriteFields();
    Refresh();
}

void CReductionDlg::Reset() {
    panel_.Reset();
    Refresh();
    WriteFields();
}

void CReductionDlg::WriteFields() {
    WriteInt(current_, panel_.fields.currentVertices);
    WriteInt(target_, panel_.fields.targetVertices);
    WriteInt(polygons_, panel_.fields.currentPolygons);
}

void CReductionDlg::Refresh() {
    const ktReductionPanel::Fields shown = panel_.fields;
    panel_.Refresh();
    // Counts the model no longer has are shown again; what the user typed stays while
    // the queue still serves.
    if (!(panel_.fields == shown)) WriteFields();
    initialize_->setEnabled(panel_.initializeEnabled);
    start_->setEnabled(panel_.startEnabled);
    target_->setEnabled(panel_.targetEnabled);
    target_->setReadOnly(!panel_.targetEnabled);
}

// ---- Remodeling ---------------------------------------------------------------------

CRemodelingDlg::CRemodelingDlg(QWidget* parent, ktPanelRoles roles)
    : CRemeshDlg(parent, roles, "Remodeling"),
      panel_(roles),
      vertexPrev_(Field(1016, true)),
      vertexAfter_(Field(1017)),
      faceAfter_(Field(1018, true)),
      remaining_(Field(1021)),
      debugInfo_(Field(1015, true)),
      currentMinQem_(Field(1019, true)),
      threshold_(Field(1020)),
      rightAngle_(Field(1049)),
      acuteAngle_(Field(1051)),
      initialize_(Button(1040, "Initialize")),
      fitting_(Button(1041, "Fitting")),
      quadrilateral_(Button(1045, "四角形化")),
      cancel_(Button(2, "ｷｬﾝｾﾙ")),
      qemRadio_(new QRadioButton),
      trianglesRadio_(new QRadioButton),
      count_(new QLabel(Text("maxTNum"))),
      slider_(new QSlider(Qt::Horizontal)) {
    qemRadio_->setObjectName(QStringLiteral("radio1047"));
    trianglesRadio_->setObjectName(QStringLiteral("radio1048"));
    count_->setObjectName(QStringLiteral("static1046"));
    slider_->setObjectName(QStringLiteral("slider1012"));
    auto* modes = new QButtonGroup(this);
    modes->addButton(qemRadio_);
    modes->addButton(trianglesRadio_);

    auto* grid = new QGridLayout;
    AddRow(grid, 0, "Vertex Num. Prev.", vertexPrev_);
    AddRow(grid, 1, "Vertex Num. After", vertexAfter_);
    AddRow(grid, 2, "Face Num. After", faceAfter_);
    AddRow(grid, 3, "debug info.", debugInfo_);
    grid->addWidget(qemRadio_, 4, 0);
    AddRow(grid, 4, "カレント最小QEM", currentMinQem_);
    AddRow(grid, 5, "最小QEMの閾値", threshold_);
    grid->addWidget(trianglesRadio_, 6, 0);
    AddRow(grid, 6, "残存三角形数", remaining_);

    auto* thresholds = new QGroupBox(Text("閾値"));
    auto* thresholdGrid = new QGridLayout(thresholds);
    AddRow(thresholdGrid, 0, "直角近似の閾値", rightAngle_);
    AddRow(thresholdGrid, 1, "鋭角回避の閾値", acuteAngle_);

    auto* fitting = new QGroupBox(Text("Surface Fitting"));
    auto* fittingRow = new QHBoxLayout(fitting);
    fittingRow->addWidget(initialize_);
    fittingRow->addWidget(fitting_);
    auto* quad = new QGroupBox(Text("Quadrilateral"));
    auto* quadRow = new QHBoxLayout(quad);
    quadRow->addWidget(quadrilateral_);
    quadRow->addWidget(count_);

    // Shown as it always was, though nothing reads it.
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(slider_);
    sliderRow->addWidget(new QLabel(Text("0")));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(thresholds);
    layout->addWidget(fitting);
    layout->addWidget(quad);
    layout->addLayout(sliderRow);
    layout->addLayout(ButtonRow({cancel_}));

    connect(qemRadio_, &QRadioButton::toggled, this, [this](bool on) { panel_.qemMode = on; });
    connect(initialize_, &QPushButton::clicked, this, [this] {
        panel_.OnInitialize();
        WriteFields();
        Refresh();
    });
    connect(fitting_, &QPushButton::clicked, this, [this] {
        if (!ReadFields()) return;
        panel_.OnFitting();
        WriteFields();
        Refresh();
        count_->setText(QString::fromStdString(panel_.countText));
        if (panel_.focusQuadrilateral) {
            panel_.focusQuadrilateral = false;
            quadrilateral_->setFocus();
        }
    });
    connect(quadrilateral_, &QPushButton::clicked, this, [this] {
        if (!ReadFields()) return;
        panel_.OnQuadrilateral();
        WriteFields();
        Refresh();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    qemRadio_->setChecked(true);
    WriteFields();
}

QLineEdit* CRemodelingDlg::Edit(int id) const {
    switch (id) {
        case 1015: return debugInfo_;
        case 1016: return vertexPrev_;
        case 1017: return vertexAfter_;
        case 1018: return faceAfter_;
        case 1019: return currentMinQem_;
        case 1020: return threshold_;
        case 1021: return remaining_;
        case 1049: return rightAngle_;
        case 1051: return acuteAngle_;
        default: return nullptr;
    }
}

void CRemodelingDlg::Reset() {
    qemRadio_->setChecked(true);
    panel_.Reset();
    Refresh();
    WriteFields();
}

bool CRemodelingDlg::ReadFields() {
    ktRemodelingPanel::Fields f = panel_.fields;
    if (!ReadInt(vertexAfter_, f.vertexAfter) || !ReadInt(remaining_, f.remainingTriangles) ||
        !ReadReal(threshold_, f.minQemThreshold) || !ReadReal(rightAngle_, f.rightAngleThreshold) ||
        !ReadReal(acuteAngle_, f.acuteAngleThreshold))
        return false;
    panel_.fields = f;
    panel_.qemMode = qemRadio_->isChecked();
    return true;
}

void CRemodelingDlg::WriteFields() {
    const ktRemodelingPanel::Fields& f = panel_.fields;
    WriteInt(vertexPrev_, f.vertexPrev);
    WriteInt(vertexAfter_, f.vertexAfter);
    WriteInt(faceAfter_, f.faceAfter);
    WriteInt(remaining_, f.remainingTriangles);
    WriteReal(debugInfo_, f.debugInfo);
    WriteReal(currentMinQem_, f.currentMinQem);
    WriteReal(threshold_, f.minQemThreshold);
    WriteReal(rightAngle_, f.rightAngleThreshold);
    WriteReal(acuteAngle_, f.acuteAngleThreshold);
}

void CRemodelingDlg::Refresh() {
    const ktRemodelingPanel::Fields shown = panel_.fields;
    panel_.Refresh();
    if (!(panel_.fields == shown)) WriteFields();
    fitting_->setEnabled(panel_.fittingEnabled);
    quadrilateral_->setEnabled(panel_.quadrilateralEnabled);
}

// ---- precision in region ------------------------------------------------------------

CPrecisionDlg::CPrecisionDlg(QWidget* parent, ktPanelRoles roles)
    : CRemeshDlg(parent, roles, "領域内の精度設定"),
      panel_(roles),
      value_(Field(1015)),
      set_(Button(1035, "設定")),
      cancel_(Button(2, "ｷｬﾝｾﾙ")) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(value_);
    layout->addLayout(ButtonRow({set_, cancel_}));
    connect(set_, &QPushButton::clicked, this, [this] {
        if (!ReadReal(value_, panel_.precisionValue)) return;
        panel_.OnSet();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    WriteReal(value_, panel_.precisionValue);
}

void CPrecisionDlg::Reset() {
    panel_.Reset();
    WriteReal(value_, panel_.precisionValue);
}

// ---- Character Input ----------------------------------------------------------------

CCharInputDlg::CCharInputDlg(QWidget* parent, ktPanelRoles roles)
    : CRemeshDlg(parent, roles, "Character Input"),
      panel_(roles),
      polyline_(new QRadioButton(Text("Polyline"))),
      region_(new QRadioButton(Text("Region Shell"))),
      value_(Field(1015)),
      set_(Button(1044, "Set")),
      cancel_(Button(2, "ｷｬﾝｾﾙ")) {
    polyline_->setObjectName(QStringLiteral("radio1042"));
    region_->setObjectName(QStringLiteral("radio1043"));
    auto* elements = new QGroupBox(Text("Constraint Elements"));
    auto* radios = new QVBoxLayout(elements);
    radios->addWidget(polyline_);
    radios->addWidget(region_);
    auto* grid = new QGridLayout;
    AddRow(grid, 0, "QEM Value", value_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(elements);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({set_, cancel_}));
    connect(set_, &QPushButton::clicked, this, [this] {
        if (!ReadReal(value_, panel_.qemValue)) return;
        using Mode = ktCharInputPanel::Mode;
        panel_.mode = polyline_->isChecked() ? Mode::kPolyline : region_->isChecked() ? Mode::kRegionShell : Mode::kNone;
        panel_.OnSet();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    WriteReal(value_, panel_.qemValue);
}

void CCharInputDlg::Reset() {
    panel_.Reset();
    WriteReal(value_, panel_.qemValue);
}

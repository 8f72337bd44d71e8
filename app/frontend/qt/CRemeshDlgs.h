// The remeshing dialogs of the view: Reduction, Remodeling, precision in region and
// Character Input. Each is a window over its panel (ktRemeshPanels.h), which does the
// work: the dialog copies its controls into the panel's fields, runs the button's
// handler and shows the fields and the buttons' states again. The view makes each one
// once and only hides it when it is closed. Reduction, precision and Character Input
// hold the main window while they are open; Remodeling leaves it free.
#pragma once

#include <QDialog>

#include "ktRemeshPanels.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

// The controls' common ground: the panel's roles, and the number fields read as the
// dialogs have always read them.
class CRemeshDlg : public QDialog {
  public:
    CRemeshDlg(QWidget* parent, ktPanelRoles roles, const char* caption);
    // The buttons and fields shown from the panel, after the model may have changed.
    virtual void Refresh() = 0;

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A line edit named by its control id; read-only when asked.
    static QLineEdit* Field(int id, bool readOnly = false);
    static QPushButton* Button(int id, const char* label);
    // The field's whole number or real number into value; false, after the message the
    // field's kind has, when the text is not one.
    bool ReadInt(QLineEdit* edit, int& value) const;
    bool ReadReal(QLineEdit* edit, double& value) const;
    static void WriteInt(QLineEdit* edit, int value);
    static void WriteReal(QLineEdit* edit, double value);

    ktPanelRoles roles_;
};

class CReductionDlg : public CRemeshDlg {
  public:
    CReductionDlg(QWidget* parent, ktPanelRoles roles);
    ktReductionPanel& Panel() { return panel_; }
    void Reset();
    // The counts shown follow the selection.
    void SetSelectCommand(ktSelectCommand* select) {
        panel_.SetSelectCommand(select);
        WriteFields();
        Refresh();
    }
    void SetScene(ktScene* scene, CQortexDoc* doc) { panel_.SetScene(scene, doc); }
    void Refresh() override;

    QLineEdit* CurrentEdit() const { return current_; }
    QLineEdit* TargetEdit() const { return target_; }
    QLineEdit* PolygonsEdit() const { return polygons_; }
    QPushButton* InitializeButton() const { return initialize_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* CloseButton() const { return close_; }

  private:
    void WriteFields();

    ktReductionPanel panel_;
    QLineEdit* current_;
    QLineEdit* target_;
    QLineEdit* polygons_;
    QPushButton* initialize_;
    QPushButton* start_;
    QPushButton* close_;
};

class CRemodelingDlg : public CRemeshDlg {
  public:
    CRemodelingDlg(QWidget* parent, ktPanelRoles roles);
    ktRemodelingPanel& Panel() { return panel_; }
    void Reset();
    void SetSelectCommand(ktSelectCommand* select) {
        panel_.SetSelectCommand(select);
        WriteFields();
        Refresh();
    }
    void SetScene(ktScene* scene, CQortexDoc* doc) { panel_.SetScene(scene, doc); }
    void Refresh() override;

    // Edits by control id: 1015, 1016 to 1021, 1049, 1051.
    QLineEdit* Edit(int id) const;
    QPushButton* InitializeButton() const { return initialize_; }
    QPushButton* FittingButton() const { return fitting_; }
    QPushButton* QuadrilateralButton() const { return quadrilateral_; }
    QPushButton* CancelButton() const { return cancel_; }
    QRadioButton* QemRadio() const { return qemRadio_; }
    QRadioButton* TrianglesRadio() const { return trianglesRadio_; }
    QLabel* CountStatic() const { return count_; }
    QSlider* Slider() const { return slider_; }

  private:
    // The editable fields into the panel; false when one is not a number.
    bool ReadFields();
    void WriteFields();

    ktRemodelingPanel panel_;
    QLineEdit* vertexPrev_;
    QLineEdit* vertexAfter_;
    QLineEdit* faceAfter_;
    QLineEdit* remaining_;
    QLineEdit* debugInfo_;
    QLineEdit* currentMinQem_;
    QLineEdit* threshold_;
    QLineEdit* rightAngle_;
    QLineEdit* acuteAngle_;
    QPushButton* initialize_;
    QPushButton* fitting_;
    QPushButton* quadrilateral_;
    QPushButton* cancel_;
    QRadioButton* qemRadio_;
    QRadioButton* trianglesRadio_;
    QLabel* count_;
    QSlider* slider_;
};

class CPrecisionDlg : public CRemeshDlg {
  public:
    CPrecisionDlg(QWidget* parent, ktPanelRoles roles);
    ktPrecisionPanel& Panel() { return panel_; }
    void Reset();
    void SetSelectCommand(ktSelectCommand* select) { panel_.SetSelectCommand(select); }
    void SetScene(ktScene* scene, CQortexDoc* doc) { panel_.SetScene(scene, doc); }
    void Refresh() override {}

    QLineEdit* ValueEdit() const { return value_; }
    QPushButton* SetButton() const { return set_; }
    QPushButton* CancelButton() const { return cancel_; }

  private:
    ktPrecisionPanel panel_;
    QLineEdit* value_;
    QPushButton* set_;
    QPushButton* cancel_;
};

class CCharInputDlg : public CRemeshDlg {
  public:
    CCharInputDlg(QWidget* parent, ktPanelRoles roles);
    ktCharInputPanel& Panel() { return panel_; }
    void Reset();
    // The edge selection the Polyline branch reads, and the shell selection of Region
    // Shell.
    void SetSelectCommand(ktSelectCommand* edges) { panel_.SetSelectCommand(edges); }
    void SetShellSelectCommand(ktSelectCommand* shells) { panel_.SetShellSelectCommand(shells); }
    void SetScene(ktScene* scene, CQortexDoc* doc) { panel_.SetScene(scene, doc); }
    void Refresh() override {}

    QRadioButton* PolylineRadio() const { return polyline_; }
    QRadioButton* RegionRadio() const { return region_; }
    QLineEdit* ValueEdit() const { return value_; }
    QPushButton* SetButton() const { return set_; }
    QPushButton* CancelButton() const { return cancel_; }

  private:
    ktCharInputPanel panel_;
    QRadioButton* polyline_;
    QRadioButton* region_;
    QLineEdit* value_;
    QPushButton* set_;
    QPushButton* cancel_;
};

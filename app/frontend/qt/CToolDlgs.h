// The view's tool dialogs: operation help, prisms, display colours, edge division and the
// viewpoint. The first four are made once and only hidden when closed; the viewpoint
// dialog is modal and made for one run. They run their commands directly, and change the
// camera through the scene.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "ktColor.h"
#include "znVector.h"

class CQortexView;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QTextBrowser;
class ktScene;
namespace platform {
class MessageSink;
}

// A line edit read as a number within a range. A value that cannot be read or is out of
// range shows the range message and reads as nothing.
class ktRangeField {
  public:
    ktRangeField(QLineEdit* edit, double low, double high, bool integer, platform::MessageSink& messages)
        : edit_(edit), low_(low), high_(high), integer_(integer), messages_(messages) {}
    std::optional<double> Read() const;
    // The number as it is, unchecked; nothing when the text is not one.
    std::optional<double> Parse() const;
    void Write(double value) const;
    // Steps the value by the arrows of its spin control, kept within the range.
    void Step(int delta) const;
    QLineEdit* Edit() const { return edit_; }
    double Low() const { return low_; }
    double High() const { return high_; }

  private:
    QLineEdit* edit_;
    double low_;
    double high_;
    bool integer_;
    platform::MessageSink& messages_;
};

// "%1 から %2 までの整数を入力してください。" or the same for numbers.
QString ktRangeMessage(double low, double high, bool integer);

class CHelpDlg : public QDialog {
  public:
    // The page under the program directory.
    static QString PagePath();
    explicit CHelpDlg(QWidget* parent);
    QTextBrowser* Browser() const { return browser_; }
    // 0 until the page is loaded.
    int Ready() const { return ready_; }

  private:
    QTextBrowser* browser_;
    int ready_ = 0;
};

class CPrimitiveDlg : public QDialog {
  public:
    CPrimitiveDlg(QWidget* parent, CQortexView& view, platform::MessageSink& messages);
    QLineEdit* SizeEdit() const { return size_field_.Edit(); }
    QLineEdit* SidesEdit() const { return sides_field_.Edit(); }
    QPushButton* CreateButton() const { return create_; }
    double Size() const { return size_; }
    int Sides() const { return sides_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnCreate();
    // Reads both fields; false when either is invalid.
    bool ReadFields();
    void WriteFields();

    CQortexView& view_;
    ktRangeField size_field_;
    ktRangeField sides_field_;
    QPushButton* create_;
    double size_ = 1.0;
    int sides_ = 4;
};

class CDisplayDlg : public QDialog {
  public:
    enum List { kLine, kShading, kBackground };
    static constexpr int kPresetCount = 9;
    static ktColor LinePreset(int index);
    static ktMaterialRecord ShadingPreset(int index);
    static ktColor BackgroundPreset(int index);

    CDisplayDlg(QWidget* parent, CQortexView& view);
    // Each list shows its stored index again.
    void Refresh();
    QComboBox* Combo(List list) const { return combos_[static_cast<std::size_t>(list)]; }
    QPushButton* ResetButton() const { return reset_; }
    int Index(List list) const { return indices_[static_cast<std::size_t>(list)]; }

  private:
    void OnChoose(List list, int index);
    void OnReset();
    void Changed();

    CQortexView& view_;
    std::array<QComboBox*, 3> combos_{};
    std::array<int, 3> indices_{};
    QPushButton* reset_;
};

class CDivideEdgeDlg : public QDialog {
  public:
    CDivideEdgeDlg(QWidget* parent, CQortexView& view, platform::MessageSink& messages);
    void EnableDivide(int flag);
    QLineEdit* PartsEdit() const { return parts_field_.Edit(); }
    QPushButton* DivideButton() const { return divide_; }
    int Parts() const { return parts_; }

  private:
    void OnDivide();

    CQortexView& view_;
    platform::MessageSink& messages_;
    ktRangeField parts_field_;
    QPushButton* divide_;
    int parts_ = 2;
};

class CViewpointDlg : public QDialog {
  public:
    // The X, Y, Z angles, the zoom and the distance, in the order of their sliders.
    enum Value { kAngleX, kAngleY, kAngleZ, kZoom, kDistance };
    static constexpr int kValueCount = 5;

    // Reads the camera from the scene. Each value's range holds the value read, so that an
    // unchanged one is never refused; the distance's, slider included, also reaches the
    // model's own distance (ktScene::ModelDistance).
    CViewpointDlg(QWidget* parent, ktScene& scene, CQortexView& view, platform::MessageSink& messages);
    QSlider* Slider(Value value) const { return sliders_[static_cast<std::size_t>(value)]; }
    QLineEdit* Edit(Value value) const { return fields_[static_cast<std::size_t>(value)].Edit(); }
    QLineEdit* GazeEdit(int axis) const { return gaze_[static_cast<std::size_t>(axis)]; }
    QPushButton* SetButton() const { return set_; }

    void accept() override;
    // Cancel, Escape and the close box all put the camera back.
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Camera {
        std::array<double, kValueCount> values{};
        znVector gaze;
    };
    void OnSlider();
    void OnLeaveValue(Value value);
    void OnLeaveGaze();
    // Applies the edit the focus leaves, when it is one of the dialog's.
    void OnLeave(const QObject* edit);
    bool ReadAll();
    void WriteAll();
    void MoveSliders();
    void ApplyViewpoint();
    // The slider position of a value: whole degrees, the zoom times 1000.
    int SliderPosition(Value value) const;

    ktScene& scene_;
    CQortexView& view_;
    platform::MessageSink& messages_;
    Camera camera_;
    Camera opening_;
    std::array<QSlider*, kValueCount> sliders_{};
    std::vector<ktRangeField> fields_;
    std::array<QLineEdit*, 3> gaze_{};
    QPushButton* set_;
    bool closing_ = false;
};

// What the four remeshing dialogs do, without a window: Reduction, Remodeling, precision
// in region and Character Input. Each holds the fields its dialog shows and which of its
// buttons are enabled, and one handler per button; the dialog copies its controls into
// the fields before a handler runs and shows the fields afterwards. The view makes each
// dialog once and hands it, every time it opens it, a selection command and the scene
// and document.
//
// The Reduction and Remodeling panels own their commands for their whole life, so the
// queue that Initialize builds serves the later Start, Fitting and 四角形化. The queue is
// the model's as it was then: once the model changes in any other way (an undo, an edit,
// another model) those buttons go off until Initialize is pressed again.
#pragma once

#include <optional>
#include <string>

#include "Roles.h"
#include "hlMCmdInitQEM.h"
#include "hlMCmdReduction.h"
#include "ktModelState.h"
#include "ktModelingCommand.h"

class CQortexDoc;
class ktScene;
class ktSelectCommand;
class ktViewWindow;

struct ktPanelRoles {
    platform::MessageSink& messages;
    platform::WaitCursor& wait;
    // The view's window: invalidated after a change.
    ktViewWindow& window;
};

class ktRemeshPanel {
  public:
    explicit ktRemeshPanel(ktPanelRoles roles) : roles_(roles) {}
    virtual ~ktRemeshPanel() = default;
    ktRemeshPanel(const ktRemeshPanel&) = delete;
    ktRemeshPanel& operator=(const ktRemeshPanel&) = delete;

    // The selection the panel reads; the counts it shows follow it.
    void SetSelectCommand(ktSelectCommand* select) {
        select_ = select;
        SelectCommandSet();
    }
    void SetScene(ktScene* scene, CQortexDoc* doc) {
        scene_ = scene;
        doc_ = doc;
    }

  protected:
    virtual void SelectCommandSet() {}
    // The current selection of the selection command; none without one.
    std::optional<ktElemList> Selection() const;
    static std::optional<ktElemList> SelectionOf(const ktSelectCommand* select);
    // The list becomes the selection; the scene redraws, the view repaints and the
    // document is modified.
    void ApplyResult(const std::optional<ktElemList>& list);
    // Redraw and repaint.
    void Redraw();
    // Redraw, repaint and the document modified, the selection left as it is.
    void Changed();
    void Show(const std::string& text) const;
    // Init, SetSelection (the current selection) and Execute under the wait cursor; a
    // failure shows the command's status message. Its status.
    int RunCommand(ktModelingCommand& command);
    // Runs count collapses as one pass under the wait cursor; the reduction's status. A
    // pass that stops early because no edge may collapse any more keeps what it did and
    // succeeds, and the status text says where and why it stopped. A pass that fails is
    // taken back whole and shows the reduction's status message.
    int Collapse(hlMCmdReduction& reduction, int count);

    // What the selected shells hold now, precision regions left out as the reduction
    // leaves them: their vertices and their polygons, holes not counted.
    struct Counts {
        int vertices = 0;
        int polygons = 0;
    };
    Counts SelectedCounts() const;

    ktPanelRoles roles_;
    ktSelectCommand* select_ = nullptr;
    ktScene* scene_ = nullptr;
    CQortexDoc* doc_ = nullptr;
};

// Whether the model is still the one a queue was built on. The stamp is taken after every
// run that leaves the queue fitting the model; any other change makes it stale, and stale
// it stays until it is taken again.
class ktQueueStamp {
  public:
    void Take() { at_ = ktModelPosition::Now(); }
    void Drop() { at_.reset(); }
    // False once the model changed since the stamp was taken, or when none was.
    bool Fresh();

  private:
    std::optional<ktModelPosition> at_;
};

class ktReductionPanel : public ktRemeshPanel {
  public:
    explicit ktReductionPanel(ktPanelRoles roles);

    struct Fields {
        int currentVertices = 0;
        int targetVertices = 0;
        int currentPolygons = 0;
        bool operator==(const Fields&) const = default;
    };
    Fields fields;
    bool initializeEnabled = true;
    bool startEnabled = false;
    bool targetEnabled = false;

    // The counts of the selected shells; Initialize on, Start and the target off.
    void Reset();
    void OnInitialize();
    // Reduces to fields.targetVertices, as the dialog has read it.
    void OnStart();
    // Start and the target go off, Initialize on, and the counts are those of the
    // selected shells, when the model changed since the last run.
    void Refresh();

    hlMCmdReduction& Reduction() { return reduction_; }

  private:
    // The view hands the selection over after it has reset the panel.
    void SelectCommandSet() override { Refresh(); }
    void ShowSelectedCounts();

    hlMCmdInitQEM initialisation_;
    hlMCmdReduction reduction_;
    ktQueueStamp stamp_;
};

class ktRemodelingPanel : public ktRemeshPanel {
  public:
    explicit ktRemodelingPanel(ktPanelRoles roles);

    struct Fields {
        int vertexPrev = 0;
        int vertexAfter = 0;
        int faceAfter = 0;
        int remainingTriangles = 0;
        double debugInfo = 0.0;
        double currentMinQem = 0.0;
        double minQemThreshold = 0.0;
        double rightAngleThreshold = 1.0;
        double acuteAngleThreshold = 1.0;
        bool operator==(const Fields&) const = default;
    };
    Fields fields;
    // The mode of 四角形化: until the least cost reaches the threshold (radio 1047), or
    // until every shell has at most the remaining triangles (radio 1048).
    bool qemMode = true;
    // What the count static shows: "maxTNum" until the first Fitting.
    std::string countText = "maxTNum";
    bool fittingEnabled = false;
    bool quadrilateralEnabled = false;
    // Set by Fitting: the dialog moves the focus to 四角形化 and clears it.
    bool focusQuadrilateral = false;

    // The QEM mode checked.
    void Reset();
    void OnInitialize();
    void OnFitting();
    void OnQuadrilateral();
    // Fitting and 四角形化 go off, and the counts are those of the selected shells, when
    // the model changed since the last run.
    void Refresh();

    hlMCmdReduction& Reduction() { return reduction_; }

  private:
    void SelectCommandSet() override { Refresh(); }
    // After a pass: the keys of edges gone popped, and the least cost and the queue's
    // size shown; the threshold becomes the least cost.
    void ShowQueue();

    hlMCmdReduction reduction_;
    awMCmdInitQEM initialisation_;
    ktQueueStamp stamp_;
};

class ktPrecisionPanel : public ktRemeshPanel {
  public:
    using ktRemeshPanel::ktRemeshPanel;

    double precisionValue = 0.0;

    void Reset() { precisionValue = 0.0; }
    // "S#Precision" on the last selected shell.
    void OnSet();
};

class ktCharInputPanel : public ktRemeshPanel {
  public:
    using ktRemeshPanel::ktRemeshPanel;

    enum class Mode { kNone, kPolyline, kRegionShell };
    double qemValue = 1.0;
    Mode mode = Mode::kNone;

    // The shell selection the Region Shell branch reads; the view's.
    void SetShellSelectCommand(ktSelectCommand* shells) { shells_ = shells; }
    void Reset() { qemValue = 1.0; }
    // Polyline: "E#Precision" on every selected edge; Region Shell: "S#Precision" on the
    // last selected shell.
    void OnSet();

  private:
    ktSelectCommand* shells_ = nullptr;
};

// What the document keeps of the current model: where the model stands, so that an action
// can tell afterwards whether it changed what a save writes, and the display settings
// that live on the model outside its history.
#pragma once

#include <array>
#include <vector>

class znHistory;
class znModel;

// The model attributes the display dialog stores its colours and the default material
// in. Their class is not recorded: no step holds their changes, and the writer keeps an
// unrecorded attribute only while its type is registered.
inline constexpr std::array<const char*, 3> kDisplayAttributes = {"M#BackColor", "M#LineColor",
                                                                  "M#DefMaterial"};

// The current model's content as far as a save is concerned, taken at one moment: its
// history's current step and that step's records, and its display settings.
class ktModelPosition {
  public:
    // The current model's position now.
    static ktModelPosition Now();

    // Whether the current model changed since this position was taken: it is another
    // model, a display setting differs, or the history moved over a record that changes
    // the model (steps done, undone or redone, a step that grew). Steps of marks alone,
    // as runs that only select leave, change nothing. A history that lost the old step
    // counts as changed.
    bool ModelChanged() const;

  private:
    struct Setting {
        bool present = false;
        std::vector<double> values;
        bool operator==(const Setting&) const = default;
    };

    const znModel* model_ = nullptr;
    const znHistory* history_ = nullptr;
    // The current node's number and its records then.
    int node_ = 0;
    int records_ = 0;
    std::array<Setting, kDisplayAttributes.size()> settings_{};
};

// While it lives the types of the display attributes the current model carries are
// registered, so that a save writes the settings with the model; the types it registered
// itself go again at its end. Reading a file takes the unrecorded types away after the
// read, so they are registered for each save.
class ktDisplayTypesScope {
  public:
    ktDisplayTypesScope();
    ~ktDisplayTypesScope();
    ktDisplayTypesScope(const ktDisplayTypesScope&) = delete;
    ktDisplayTypesScope& operator=(const ktDisplayTypesScope&) = delete;

  private:
    std::vector<const char*> registered_;
};

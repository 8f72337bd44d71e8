// What the models' elements went through since a scene last drew: the kernel tells a watch
// (znChangeWatch.h) of every element a setter is about to change and of every element that
// enters or leaves an element table, so that a frame after an edit rebuilds the display of
// what the edit touched instead of walking every shell.
//
// One watch serves every live scene; each scene holds a ktSceneChanges that the watch fills.
// A note keeps the element's kind and id as they were when it came: an element that is no
// longer filed under them in the model's table is gone (or was never the model's) and is
// never read again, so a note may outlive its element.
#pragma once

#include <cstddef>
#include <vector>

class znElem;

class ktSceneChanges {
  public:
    struct Note {
        const znElem* elem = nullptr;
        int kind = 0;
        int id = 0;
    };

    // Registers with the watch, which is installed while any is registered.
    ktSceneChanges();
    ~ktSceneChanges();
    ktSceneChanges(const ktSceneChanges&) = delete;
    ktSceneChanges& operator=(const ktSceneChanges&) = delete;

    // Whether the notes since the last Clear tell every change: the watch was in place the
    // whole time (as far as can be told: another watch that took its place for a while and
    // gave it back leaves no trace, which is why a read of a new model asks for a full
    // redraw) and no more changes came than the notes hold.
    bool Complete() const;
    // The changed and the entering elements, in the order they came.
    const std::vector<Note>& Notes() const { return notes_; }
    // The elements that left a table, by address and kind: only the scene's own records
    // of them may be looked up, never the elements.
    const std::vector<Note>& Left() const { return left_; }
    void Clear();

    // While one lives the watch takes nothing for a change: a frame or a pick reads the
    // model, whatever it calls.
    class DrawingScope {
      public:
        DrawingScope();
        ~DrawingScope();
        DrawingScope(const DrawingScope&) = delete;
        DrawingScope& operator=(const DrawingScope&) = delete;
    };

    // For the watch.
    void Add(const znElem& elem, int kind, int id);
    void AddLeft(const znElem& elem, int kind);
    void Displaced() { overflow_ = true; }

    // Past this many notes the next frame rebuilds everything, which is then in proportion
    // to the change anyway.
    static constexpr std::size_t kMostNotes = std::size_t{1} << 19;

  private:
    std::vector<Note> notes_;
    std::vector<Note> left_;
    bool overflow_ = false;
};

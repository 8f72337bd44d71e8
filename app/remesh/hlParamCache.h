// The reduction's way to its parameters. A collapse reads the quadrics of a few dozen
// edges and vertices, and every look of an attribute up by name costs a hash of the name
// and two table probes; over a pass of tens of thousands of collapses that would be most
// of the time. While a run is active (Begin .. End) each element's values are looked up
// once and then read and written where they are stored; outside a run every access looks
// them up again. Either way the attributes hold the values: nothing is kept that they do
// not hold.
//
// Within a run nothing but the reduction may change these attributes, and an element the
// run kills must be forgotten before it goes.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hlMCmdReduction.h"

class znAtData;
class znAtHash;
class znModel;

class hlMCmdReduction::ParamCache {
  public:
    ParamCache() = default;

    void Begin();
    // Forgets everything and looks every value up again from now on.
    void End();

    int EType(const znElem* edge) { return CheckedType(edge, kType, hlAttrAccessor::kUnqueued, 201); }
    int VType(const znElem* vertex) { return CheckedType(vertex, kType, hlAttrAccessor::kFixedVertex, 202); }
    void SetType(znElem* elem, int type) { WriteInt(elem, kType, type); }
    int EId(const znElem* edge) { return ReadInt(edge, kId); }
    void SetEId(znElem* edge, int id) { WriteInt(edge, kId, id); }
    znVector MinV(const znElem* edge);
    void SetMinV(znElem* edge, const znVector& v);

    // Adds the element's A, b and c into q and raises q's edge or vertex type.
    void AccumEdge(hlQuadric& q, const znElem* edge);
    void AccumVertex(hlQuadric& q, const znElem* vertex);
    // v's quadric += w's, v's type the larger of the two (also for two edges).
    void AddParams(znElem* v, const znElem* w, bool vertices);
    // v's quadric += e's; v's type is left alone.
    void AddEdgeToVertex(znElem* v, const znElem* e);

    // Forgets the element, which the run is about to kill.
    void Forget(const znElem* elem);

    // While a journal is kept, the first write of each field of each element keeps the
    // value it replaces: the history does not record the parameters, so a pass that is
    // taken back gives them back from here.
    void BeginJournal();
    void EndJournal();
    // Writes the kept values back, on the elements the model holds under the same ids
    // (the history has brought back those the pass killed), and ends the journal.
    void RestoreJournal(const znModel* model);

  private:
    enum Field { kA, kB, kC, kType, kId, kMinV, kFieldCount };
    // What a run has looked up of one element: its attribute table and the values of the
    // fields asked for so far. A slot counts only for its owner in the run it was filled
    // in.
    struct Slot {
        const znElem* owner = nullptr;
        unsigned run = 0;
        const znAtHash* table = nullptr;
        znAtData* values[kFieldCount] = {};
        // Where each value keeps its numbers.
        const void* data[kFieldCount] = {};
    };

    // The element's slot in this run, emptied when it was another's or an earlier run's.
    Slot& SlotOf(const znElem* elem);
    // The stored value of the field, checked for its kind and length; hlErrParam when
    // there is none of that form.
    znAtData* Value(const znElem* elem, Field field);
    // The numbers of the field's value.
    const void* Data(const znElem* elem, Field field);
    // Overwrites the field's values: in place where only the element holds them, else
    // through the accessors, which leave the values of other holders alone.
    void Write(znElem* elem, Field field, const void* values, int n);
    int ReadInt(const znElem* elem, Field field);
    int CheckedType(const znElem* elem, Field field, int highest, int line);
    void WriteInt(znElem* elem, Field field, int value);
    // The quadric's three fields, added into q.
    void Accum(hlQuadric& q, const znElem* elem);
    void WriteParams(znElem* elem, const hlQuadric& q);

    // Ids below this index the slots directly; larger ones, which only a file can give,
    // go to the map.
    static constexpr int kDirectIds = 1 << 24;

    // A value a journalled write replaced: none when the element had no value of the
    // field's form.
    struct Saved {
        bool vertex = false;
        int id = 0;
        Field field = kA;
        bool had = false;
        int count = 0;
        int whole = 0;
        double reals[6] = {};
        znVector vector;
    };
    void Keep(const znElem* elem, Field field);

    bool journal_ = false;
    std::vector<Saved> saved_;
    std::unordered_set<unsigned long long> kept_;

    hlAttrAccessor at_;
    bool active_ = false;
    unsigned run_ = 0;
    std::vector<Slot> vertexSlots_;
    std::vector<Slot> edgeSlots_;
    std::unordered_map<const znElem*, Slot> otherSlots_;
};

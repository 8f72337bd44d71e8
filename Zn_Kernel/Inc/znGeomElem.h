// znGeomElem: what point, curve and surface elements share. None of them holds geometry
// itself: each wraps one shared, counted data object and adds what belongs to the element:
// its place in a model, its attributes, its tolerance, its tie to a vertex, edge or face,
// and for parametric geometry the data its parameters refer to.
//
// Fields after the ring links of the model's list:
// - data ring: the registered elements that wrap the same data object form a ring (the
//   topology links it; copies and free elements have both links null); the data names
//   one member, and a lone member is its own next;
// - data: counted; null for an element without geometry;
// - link: the vertex, edge or face of a registered element, the next member of its image
//   chain for a free one, or null;
// - for 3D data or none, the element's own tolerance; for parametric data, the counted
//   base data that the parameters refer to and, for an image, the head of its chain.
//
// Flag bits: 0x100 owned and 0x200 reversed (curves and surfaces), bits 20 to 23 the use
// counter of owned data (curves and surfaces).
//
// Attributes of an element with a link live on the linked element: reading goes there, and
// changes with flags 0 go there with flags 0; other changes stay on the element's own
// table. A tied element so keeps its attributes on its vertex, edge or face.
#pragma once

#include <cstdint>

#include "znElem.h"

class znGeomData;
class znReach;

// Adds the numbers of geometric data to the reach: the position of point data; the ends of
// a line and the control points of the free-form classes as points; a plane's origin as a
// point, its axes as directions and its offsets and extents as lengths. Data of a class
// that offers none of these counts by the corners of its box.
void znAddDataReach(znReach& reach, const znGeomData& data);

class znGeomElem : public znRingNode {
  public:
    static constexpr std::uint32_t kOwned = 0x100;
    static constexpr std::uint32_t kReversed = 0x200;
    static constexpr int kUseShift = 20;
    static constexpr std::uint32_t kUseMask = 0xF00000;
    static constexpr int kUseMax = 15;

    ~znGeomElem() override = default;

    znGeomData* GeomData() const { return data_; }
    // The data's space type; an element without data counts as 3D.
    int SpaceType() const;

    znElem* Link() const { return link_; }
    int IsOwned() const { return (Flags() & kOwned) != 0 ? 1 : 0; }
    int IsReversed() const { return (Flags() & kReversed) != 0 ? 1 : 0; }
    int UseCount() const { return static_cast<int>((Flags() & kUseMask) >> kUseShift); }
    // 1 when the element's geometry is made of finite numbers, as a model file must hold
    // them: the numbers of its data and its own tolerance. No data counts as finite.
    int IsFinite() const;

    // ---- for the topology primitives ---------------------------------------------------

    // Ties the element to its vertex, edge or face (null unties it).
    void SetLink(znElem* link) {
        znNoteChange(this);
        link_ = link;
    }
    znGeomElem* DataNext() const { return dataNext_; }
    znGeomElem* DataPrev() const { return dataPrev_; }
    void SetDataRing(znGeomElem* next, znGeomElem* prev) {
        znNoteChange(this);
        dataNext_ = next;
        dataPrev_ = prev;
    }
    // Inserts the element into its data's ring right after the member the data names and
    // makes it the named member. The element must have data and be in no ring.
    void LinkToData();
    // Takes the element out of its data's ring: a lone member leaves the data naming
    // none; otherwise the neighbours are joined and the data names the predecessor.
    void UnlinkFromData();
    // Inserts the element in the owner's list for its kind (the owner's ListHead) as its
    // head and makes the owner its owner word.
    void AttachToOwner(znElem* owner);
    // Takes the element out of its owner's list (its predecessor becomes the head) and
    // returns the owner; null when it had none.
    znElem* DetachFromOwner();

    // ---- attributes --------------------------------------------------------------------

    znAtDataPtr GetAttr(const char* name) const override;
    znArray<znAtDataPtr> GetAttrList() const override;
    znAtDataPtr SetAttr(znAtData* value, int flags = 0) override;
    znAtDataPtr RemoveAttr(const char* name, int flags = 0) override;
    znAtDataPtr ReplaceAttr(znAtData* value, int index, int extra, int flags = 0) override;

  protected:
    znGeomElem() = default;

    // Holds data (one reference more) in place of the current data, which is dropped.
    void HoldData(znGeomData* data);
    // Drops the data reference (the data is deleted when it was the last) and clears it.
    void DropData();
    // Holds base in place of the current base.
    void HoldBase(znGeomData* base);
    void DropBase();
    // The link, cleared without touching the linked element.
    void ClearLink() {
        znNoteChange(this);
        link_ = nullptr;
    }
    // The destructors of the element classes call it first, while the element still
    // answers its own kind: leaves the data's ring and the owner's list when the topology
    // did not take the element out before.
    void LeaveRings();
    void SetUseCount(int n) {
        SetFlags((Flags() & ~kUseMask) | (static_cast<std::uint32_t>(n) << kUseShift));
    }

    // The union of the layout is kept as separate fields: the tolerance is meaningful for
    // 3D data or none, base and head for parametric data.
    double tol_ = 0.0;
    znGeomData* base_ = nullptr;
    znGeomElem* head_ = nullptr;

  private:
    znGeomElem* dataNext_ = nullptr;
    znGeomElem* dataPrev_ = nullptr;
    znGeomData* data_ = nullptr;
    znElem* link_ = nullptr;
};

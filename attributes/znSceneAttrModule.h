// The scene-attribute module: world module slot 0. Attaching it registers the scene
// attribute types with the world and takes a mark bit; its methods read and change the
// model's scene tables.
//
// Tables: "M!LnkTab", "M!MtlTab", "M!TxtTab", "M!CamTab", "M!LitTab", one attribute of
// the model each, holding entries 0 to n. Entry 0 is the header: its freeNext heads the
// chain of cleared entries (-1 when there is none), and the texture header's name is the
// table's base location. An entry keeps its index while it lives: removing an inner entry
// clears it and links it into the chain, and adding reuses the chain before it grows the
// table. The tables are unrecorded attributes: undo leaves them alone and no history step
// needs to be open to change them.
//
// Indices come from files: Set with an index above the entry count, and Remove outside
// 1 .. n, are refused with znErrInvAttr before anything changes; removing a cleared entry
// hands it back and changes nothing; setting a cleared entry takes it off the chain first.
// So the chain only ever names cleared entries inside the table.
#pragma once

#include <cstdint>

#include "znModules.h"
#include "znSceneRecord.h"

class znElem;
class znFace;
class znHalfEdge;
class znMatrix;
class znModel;
class znShell;
class znVector;
class znWorld;
template <class T>
class znArray;

class znSceneAttrModule : public znWorldModule {
  public:
    // The registered names in registration order, closed by null.
    static const char* const kTypeNames[];
    static constexpr int kTypeCount = 18;

    static constexpr const char* kLinkTable = "M!LnkTab";
    static constexpr const char* kMaterialTable = "M!MtlTab";
    static constexpr const char* kTextureTable = "M!TxtTab";
    static constexpr const char* kCameraTable = "M!CamTab";
    static constexpr const char* kLightTable = "M!LitTab";
    static constexpr const char* kCurrentCamera = "M!CamCur";

    int GetIndex() const override { return 0; }
    // Registers the types (a name registered before keeps its first type) and takes a
    // mark bit that is set current, so the kernel stamps it into what it changes.
    int Attach(znWorld* world) override;
    // Nothing to undo: the types go with the world's shutdown, the mark bit stays taken.
    int Detach(znWorld*) override { return 0; }

    std::uint32_t Mark() const { return mark_; }
    std::uint32_t Reserved() const { return reserved_; }

    // Set returns the index used: with index 0 the head of the cleared chain or a new
    // entry at the end, with the entry count a new entry, else that entry. A model without
    // the table (and a texture table holding only its header) takes the record at 1.
    // Remove returns the entry as it was. Get returns a copy of the entry, cleared ones
    // included, or a default record with freeNext -1 for an index outside 1 .. n. Count
    // returns n and gives in next the index Set with index 0 would use.
    int SetLink(znModel* model, const znXmlLink& record, int index);
    znXmlLink RemoveLink(znModel* model, int index);
    znXmlLink GetLink(const znModel* model, int index) const;
    int GetLinkCount(const znModel* model, int* next) const;

    int SetMaterial(znModel* model, const znMaterial& record, int index);
    znMaterial RemoveMaterial(znModel* model, int index);
    znMaterial GetMaterial(const znModel* model, int index) const;
    int GetMaterialCount(const znModel* model, int* next) const;

    int SetTexture(znModel* model, const znTexture& record, int index);
    znTexture RemoveTexture(znModel* model, int index);
    znTexture GetTexture(const znModel* model, int index) const;
    int GetTextureCount(const znModel* model, int* next) const;

    int SetCamera(znModel* model, const znCamera& record, int index);
    znCamera RemoveCamera(znModel* model, int index);
    znCamera GetCamera(const znModel* model, int index) const;
    int GetCameraCount(const znModel* model, int* next) const;

    int SetLight(znModel* model, const znLight& record, int index);
    znLight RemoveLight(znModel* model, int index);
    znLight GetLight(const znModel* model, int index) const;
    int GetLightCount(const znModel* model, int* next) const;

    // For readers that add many entries at once, for any of the five record classes.
    // GrowTable adds extra default entries at the end of the record class's table, which
    // must hold at least one entry; a reader that knows how many entries it may add grows
    // the table once instead of once per entry. A negative extra takes that many entries
    // off the end again, which must be live and unnamed, as GrowTable left them, and
    // leaves at least one. SetEntries sets the n entries from index on, all inside 1 .. n,
    // as Set at each of those indices would, in one change of the table. Both refuse
    // anything else with znErrInvAttr before anything changes.
    template <class Rec>
    void GrowTable(znModel* model, int extra);
    template <class Rec>
    void SetEntries(znModel* model, const Rec* records, int n, int index);

    // The texture table's base location (its header's name), valid while the table is
    // unchanged; null without a table.
    const char* GetTextureTableName(const znModel* model) const;
    void SetCurrentCamera(znModel* model, int index);
    // 0 when none was set.
    int GetCurrentCamera(const znModel* model) const;

    // ---- scene attributes of single elements ------------------------------------------
    // The recorded ones change through the Euler module, as a recorded step of the open
    // history step; "_!VisOff" is stored on the element directly and never recorded.

    void SetLinkIndex(znElem* elem, int index);
    int GetLinkIndex(const znElem* elem) const;
    void SetMaterialIndex(znElem* elem, int index);
    int GetMaterialIndex(const znElem* elem) const;
    void SetLinkPos(znElem* elem, const znVector& pos);
    // 1 and the position when present, else 0 with out unchanged.
    int GetLinkPos(const znElem* elem, znVector* out) const;

    // Bit 31 of the stored index is the each-face flag.
    void SetTextureIndex(znFace* face, int index, int eachFace);
    int GetTextureIndex(const znFace* face, int* eachFace) const;
    int RemoveTextureIndex(znFace* face, int* eachFace);
    // The centre travels in the fourth column of rows 0 to 2; the identity without a centre
    // is the absent transform.
    void SetTextureTransform(znFace* face, const znMatrix& m, const znVector* center);
    void GetTextureTransform(znMatrix& result, const znFace* face, znVector* center) const;
    void RemoveTextureTransform(znMatrix& result, znFace* face, znVector* center);
    // Kind 0 is no projection.
    void SetTextureProjection(znFace* face, const znMatrix& m);
    void GetTextureProjection(znMatrix& result, const znFace* face) const;
    void RemoveTextureProjection(znMatrix& result, znFace* face);
    // (0, 0, 1) when absent.
    void SetTexCoord(znHalfEdge* h, const znVector& uvw);
    void GetTexCoord(znVector& result, const znHalfEdge* h) const;
    void RemoveTexCoord(znVector& result, znHalfEdge* h);
    // The faces sharing the face's texture mapping: the face first, then in the order they
    // join. Empty for a face without a surface or texture.
    void GetTextureRegion(znArray<znFace*>& result, znFace* face) const;

    void SetVisibilityOff(znElem* elem, int hidden);
    int RemoveVisibilityOff(znElem* elem);
    int GetVisibilityOff(const znElem* elem) const;
    // A changed name is a recorded removal and a recorded set; the same name records
    // nothing.
    void SetUserID(znElem* elem, const char* text);
    const char* GetUserID(const znElem* elem) const;

    void SetCreaseAngle(znShell* shell, double angle);
    double GetCreaseAngle(const znShell* shell) const;
    double RemoveCreaseAngle(znShell* shell);
    void SetTessMode(znShell* shell, int mode, int divNum, double divTol);
    int GetTessMode(const znShell* shell, int* mode, int* divNum, double* divTol) const;
    int RemoveTessMode(znShell* shell, int* mode, int* divNum, double* divTol);

    // Of the world's current model: the matrix and its inverse, the given one first unless
    // givenIsInverse. A singular matrix throws znErrInvMatrix and stores nothing.
    void SetCoordSystem(const znMatrix& m, int givenIsInverse);
    void GetCoordSystem(znMatrix& result, int second) const;
    void RemoveCoordSystem(znMatrix& result, int second);

  private:
    std::uint32_t reserved_ = 0;
    std::uint32_t mark_ = 0;
};

// Puts a scene-attribute module into the world's slot 0 when that slot is empty and
// returns the module in the slot, or null when the world refused it. A module whose
// attachment throws is deleted and the slot stays empty.
znSceneAttrModule* znInstallSceneAttrModule(znWorld* world);

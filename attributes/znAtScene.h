// The value classes of the model's scene tables: one attribute value holds a whole table
// of scene records (entry 0 the header, then the entries) in one znArray.
//
// They are handler types (ValueType -1), never compare equal (a table is replaced, not
// matched), are not transformed, and keep the default hooks: a table belongs to the
// model and moves with nothing.
//
// Record form: the number of records, then per record its freeNext, the length of its
// name with the zero (0 for none) and the name's bytes, then the body of its class. In
// text mode line feeds and tabs separate the parts; in binary mode nothing does.
//
// Record arrays are copied, never shared: Clone and the model's copy of a shared table
// detach, so the in-place paths of SetValues and ReplaceValues only ever write a table
// that one holder has alone.
#pragma once

#include <cstdint>
#include <memory>

#include "znArray.h"
#include "znAtData.h"
#include "znSceneRecord.h"

template <class Rec, class Self>
class znAtSceneTable : public znAtData {
  public:
    using Record = Rec;

    int ValueType() const override { return -1; }
    const void* Data() const override { return values_.Size() > 0 ? values_.Data() : nullptr; }
    int Count() const override { return values_.Size(); }
    int IsEqual(const znAtData&) const override { return 0; }
    // The buffer is sized from the value: names, byte arrays, their base64 text and the
    // longest text of every number. A name that begins with white space cannot be told
    // apart from the separator before it and is refused in text mode (znErrInvFormat).
    std::unique_ptr<char[]> Write(int text, int& length) const override;
    znAtDataPtr NewSame() const override;
    znAtDataPtr Clone() const override;
    // Null, with consumed 0, for a short or cut buffer, and for a record count, name
    // length or byte count that the rest of the buffer cannot hold (checked before
    // anything is allocated for it). A number that does not parse throws znErrInvFormat.
    znAtDataPtr Read(int text, const char* buf, int length, int& consumed) const override;
    // Refused with znErrInvAttr on a shared value. An equal count assigns in place.
    void SetValues(const void* values, int n) override;
    // Assigns n records from index on and returns a value holding the ones replaced; a
    // range outside the table is refused with znErrInvAttr before anything changes.
    znAtDataPtr ReplaceValues(const void* values, int n, int index) override;
    // New records are default records.
    void SetCount(int n) override;
    int IsInherited() const override { return 1; }
    znAtDataPtr Transform(const znMatrix&) const override { return {}; }

    const Rec& At(int index) const { return values_[index]; }
    const znArray<Rec>& Records() const { return values_; }

  protected:
    explicit znAtSceneTable(const char* name) : znAtData(name) {}

  private:
    bool Aliases(const Rec* records) const;

    znArray<Rec> values_;
};

class znAtXmlLink final : public znAtSceneTable<znXmlLink, znAtXmlLink> {
  public:
    explicit znAtXmlLink(const char* name) : znAtSceneTable(name) {}
};

class znAtMaterial final : public znAtSceneTable<znMaterial, znAtMaterial> {
  public:
    explicit znAtMaterial(const char* name) : znAtSceneTable(name) {}
};

class znAtTexture final : public znAtSceneTable<znTexture, znAtTexture> {
  public:
    explicit znAtTexture(const char* name) : znAtSceneTable(name) {}
};

class znAtCamera final : public znAtSceneTable<znCamera, znAtCamera> {
  public:
    explicit znAtCamera(const char* name) : znAtSceneTable(name) {}
};

class znAtLight final : public znAtSceneTable<znLight, znAtLight> {
  public:
    explicit znAtLight(const char* name) : znAtSceneTable(name) {}
};

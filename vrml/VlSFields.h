// The single-value fields: one int, float, vector, rotation, text, time, colour, Bool,
// image or node each (VlField.h).
//
// Realize reads the class's number of tokens (commas are white space) and fails with its
// report when fewer are left; Print writes the value in VRML97 syntax with numbers that
// do not depend on the process's locale.
#pragma once

#include <cstring>

#include "VlField.h"
#include "VlValue.h"
#include "VlVector.h"

// Bool values, in fields, defaults and events alike: 0 is TRUE, anything else FALSE.
inline constexpr int kVlTrue = 0;
inline constexpr int kVlFalse = 1;

// A Bool word: "TRUE" in any case gives kVlTrue; any other gives kVlFalse, reported with
// "Unknown VLBOOL specifier" unless it is "FALSE".
int VlReadBool(const char* word);

// A field of one value of type T, set through the announcing setter.
template <typename T>
class VlSFieldOf : public VlField {
  public:
    using Value = T;

    const T& GetValue() const { return value_; }
    // BeforeSet, store a copy, AfterSet, ValueChanged. 0.
    int SetValue(const T& value) {
        BeforeSet();
        value_ = value;
        AfterSet();
        ValueChanged();
        return 0;
    }

    int ExecCopyTo(VlField& target) const override {
        if (!SameClass(*this, target))
            return VlField::ExecCopyTo(target);
        static_cast<VlSFieldOf&>(target).SetValue(value_);
        return 0;
    }

  protected:
    VlSFieldOf() = default;

    T value_{};
};

class VlSFInt : public VlSFieldOf<int> {
  public:
    static constexpr char kClassName[] = "VlSFInt";
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

class VlSFFloat : public VlSFieldOf<float> {
  public:
    static constexpr char kClassName[] = "VlSFFloat";
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

class VlSFVec2f : public VlSFieldOf<VlVec2f> {
  public:
    static constexpr char kClassName[] = "VlSFVec2f";
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

class VlSFVec3f : public VlSFieldOf<VlVec3f> {
  public:
    static constexpr char kClassName[] = "VlSFVec3f";
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

class VlSFRotation : public VlSFieldOf<VlRotation> {
  public:
    static constexpr char kClassName[] = "VlSFRotation";
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    // x, y, z, angle.
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

class VlSFString : public VlSFieldOf<VlString> {
  public:
    static constexpr char kClassName[] = "VlSFString";
    using VlSFieldOf::SetValue;
    int SetValue(const char* text) { return SetValue(VlString(text)); }
    const char* GetClassName() const override { return kClassName; }
    // A quoted string's pieces joined, or any other token's text.
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    // Between double quotes and followed by a blank; a text already in quotes keeps its
    // own. An unescaped '"' inside and an odd backslash at the end are escaped, so that a
    // text a program set (a name, a path) makes a file that reads.
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

// Seconds, as a 32-bit float; 0 until set.
class VlSFTime : public VlSFieldOf<float> {
  public:
    static constexpr char kClassName[] = "VlSFTime";
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

class VlSFColor : public VlSFieldOf<VlCol> {
  public:
    static constexpr char kClassName[] = "VlSFColor";
    using VlSFieldOf::SetValue;
    int SetValue(float r, float g, float b) { return SetValue(VlCol(r, g, b)); }
    const char* GetClassName() const override { return kClassName; }
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    // The three numbers followed by a blank.
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

// kVlTrue (0) or any other value for FALSE; TRUE when new.
class VlSFBool : public VlSFieldOf<int> {
  public:
    static constexpr char kClassName[] = "VlSFBool";
    bool IsTrue() const { return GetValue() == kVlTrue; }
    const char* GetClassName() const override { return kClassName; }
    // "TRUE" in any case gives kVlTrue; any other word kVlFalse, reported unless it is
    // "FALSE". The token is used in every case.
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

class VlSFImage : public VlSFieldOf<VlImage> {
  public:
    static constexpr char kClassName[] = "VlSFImage";
    const char* GetClassName() const override { return kClassName; }
    // At least three tokens, then the image's own reading (VlValue.h), whose result is
    // set even when it is empty.
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;
};

// A counted reference to a node, or none.
class VlSFNode : public VlSFieldOf<VlNode*> {
  public:
    static constexpr char kClassName[] = "VlSFNode";

    VlSFNode() = default;
    // Gives its node back.
    ~VlSFNode() override;

    const char* GetClassName() const override { return kClassName; }
    // The context's RealizeNode; its result, null too, is set.
    int Realize(VlRealizeContext& context, VlToken& cursor) override;
    // The node's Write, or "NULL ".
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;

    // Deep duplication: the node held enters the map; it is replaced by its duplicate
    // (null when it has none, which gives 1).
    VlDuplicateMap* BuildDuplicateMap(VlDuplicateMap* map) override;
    int ApplyDuplicate(VlDuplicateMap* map) override;
    // Releases the node and holds none.
    void ReleaseNodes() override;
    // Remember the node held before a change; afterwards the new one gains a reference
    // before the old one loses its own, so setting the node held keeps its count.
    void BeforeSet() override { remembered_ = value_; }
    void AfterSet() override;

  private:
    VlNode* remembered_ = nullptr;
};

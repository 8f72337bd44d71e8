// The attribute value classes: arrays of bytes, ints, reals, vectors and matrices, and
// the geometric variants (points, normals, matrices) that follow a transformation.
//
// Each class keeps its values in a znArray. A single byte or int sits in the array's
// descriptor; the real and vector families hold a single value in an inline slot of the
// object instead (count word bit 23 set, array empty), so the many one-value attributes
// cost no block.
//
// Record form (Write, Read): the count as one int field, a line feed in text mode, then
// the values as one run of the codec's field type of the class. The name is written by
// the caller. Read is called on an object of the class (usually the registered type)
// and returns a new object.
#pragma once

#include <cstdint>

#include "znArray.h"
#include "znAtData.h"
#include "znMatrix.h"
#include "znVector.h"

class znAtBytes : public znAtData {
  public:
    explicit znAtBytes(const char* name) : znAtData(name) {}

    int ValueType() const override { return 0; }
    const void* Data() const override { return values_.Size() > 0 ? values_.Data() : nullptr; }
    int Count() const override { return values_.Size(); }
    int IsEqual(const znAtData& other) const override;
    std::unique_ptr<char[]> Write(int text, int& length) const override;
    znAtDataPtr NewSame() const override;
    znAtDataPtr Clone() const override;
    znAtDataPtr Read(int text, const char* buf, int length, int& consumed) const override;
    void SetValues(const void* values, int n) override;
    znAtDataPtr ReplaceValues(const void* values, int n, int index) override;
    void SetCount(int n) override;

  protected:
    znAtBytes(const znAtBytes& other);

  private:
    znArray<unsigned char> values_;
};

class znAtInt : public znAtData {
  public:
    explicit znAtInt(const char* name) : znAtData(name) {}

    int ValueType() const override { return 1; }
    const void* Data() const override { return values_.Size() > 0 ? values_.Data() : nullptr; }
    int Count() const override { return values_.Size(); }
    int IsEqual(const znAtData& other) const override;
    std::unique_ptr<char[]> Write(int text, int& length) const override;
    znAtDataPtr NewSame() const override;
    znAtDataPtr Clone() const override;
    znAtDataPtr Read(int text, const char* buf, int length, int& consumed) const override;
    void SetValues(const void* values, int n) override;
    znAtDataPtr ReplaceValues(const void* values, int n, int index) override;
    void SetCount(int n) override;

  protected:
    znAtInt(const znAtInt& other);

  private:
    znArray<std::int32_t> values_;
};

class znAtReal : public znAtData {
  public:
    explicit znAtReal(const char* name) : znAtData(name) {}

    int ValueType() const override { return 2; }
    const void* Data() const override;
    int Count() const override { return HasInlineFlag() ? 1 : values_.Size(); }
    int IsEqual(const znAtData& other) const override;
    std::unique_ptr<char[]> Write(int text, int& length) const override;
    znAtDataPtr NewSame() const override;
    znAtDataPtr Clone() const override;
    znAtDataPtr Read(int text, const char* buf, int length, int& consumed) const override;
    void SetValues(const void* values, int n) override;
    znAtDataPtr ReplaceValues(const void* values, int n, int index) override;
    void SetCount(int n) override;

    // Whether the single value sits in the inline slot (count word bit 23).
    bool HoldsOneInline() const { return HasInlineFlag(); }
    // Size of the array (0 while the value is inline).
    int ArraySize() const { return values_.Size(); }

  protected:
    znAtReal(const znAtReal& other);

  private:
    double* MutableData();

    znArray<double> values_;
    double one_ = 0.0;
};

class znAtVector : public znAtData {
  public:
    explicit znAtVector(const char* name) : znAtData(name) {}

    int ValueType() const override { return 3; }
    const void* Data() const override;
    int Count() const override { return HasInlineFlag() ? 1 : values_.Size(); }
    int IsEqual(const znAtData& other) const override;
    std::unique_ptr<char[]> Write(int text, int& length) const override;
    znAtDataPtr NewSame() const override;
    znAtDataPtr Clone() const override;
    znAtDataPtr Read(int text, const char* buf, int length, int& consumed) const override;
    void SetValues(const void* values, int n) override;
    znAtDataPtr ReplaceValues(const void* values, int n, int index) override;
    void SetCount(int n) override;

    bool HoldsOneInline() const { return HasInlineFlag(); }
    int ArraySize() const { return values_.Size(); }

  protected:
    znAtVector(const znAtVector& other);
    // The values of the points and normals classes, transformed in place on a copy.
    znVector* MutableData();

  private:
    znArray<znVector> values_;
    znVector one_;
};

// Positions: a transformation moves them by the whole matrix.
class znAtPoints : public znAtVector {
  public:
    explicit znAtPoints(const char* name) : znAtVector(name) {}

    int ValueType() const override { return 8; }
    znAtDataPtr NewSame() const override;
    znAtDataPtr Clone() const override;
    znAtDataPtr Transform(const znMatrix& m) const override;

  protected:
    znAtPoints(const znAtPoints& other) = default;
};

// Directions: a transformation turns them by its 3 x 3 part, without translation and
// without normalising, so a scaled model keeps its normals' lengths in proportion.
class znAtNormals : public znAtVector {
  public:
    explicit znAtNormals(const char* name) : znAtVector(name) {}

    int ValueType() const override { return 9; }
    znAtDataPtr NewSame() const override;
    znAtDataPtr Clone() const override;
    znAtDataPtr Transform(const znMatrix& m) const override;

  protected:
    znAtNormals(const znAtNormals& other) = default;
};

class znAtMatrix : public znAtData {
  public:
    explicit znAtMatrix(const char* name) : znAtData(name) {}

    int ValueType() const override { return 4; }
    const void* Data() const override { return values_.Size() > 0 ? values_.Data() : nullptr; }
    int Count() const override { return values_.Size(); }
    int IsEqual(const znAtData& other) const override;
    std::unique_ptr<char[]> Write(int text, int& length) const override;
    znAtDataPtr NewSame() const override;
    znAtDataPtr Clone() const override;
    znAtDataPtr Read(int text, const char* buf, int length, int& consumed) const override;
    void SetValues(const void* values, int n) override;
    znAtDataPtr ReplaceValues(const void* values, int n, int index) override;
    // New positions hold the identity matrix, the array's default element.
    void SetCount(int n) override;

  protected:
    znAtMatrix(const znAtMatrix& other);
    znMatrix* MutableData() { return values_.Size() > 0 ? values_.Data() : nullptr; }

  private:
    znArray<znMatrix> values_;
};

// Placements: a transformation m turns each matrix a into a x m.
class znAtMatrices : public znAtMatrix {
  public:
    explicit znAtMatrices(const char* name) : znAtMatrix(name) {}

    int ValueType() const override { return 10; }
    znAtDataPtr NewSame() const override;
    znAtDataPtr Clone() const override;
    znAtDataPtr Transform(const znMatrix& m) const override;

  protected:
    znAtMatrices(const znAtMatrices& other) = default;
};

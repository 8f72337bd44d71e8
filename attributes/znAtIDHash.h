// The exchange writer's index of a model's named things: an open-addressing hash table
// from names to keys, kept in the int array of an attribute value, that finds every key
// whose name has the same base name and makes a name unique by appending " %" and a
// number.
//
// A key is a kind in the top 8 bits and an index in the low 24: kinds 1 to 5 are the
// link, material, texture, camera and light tables with the entry index, any other kind
// is an element kind with the element's id, named by its "_@UserID".
//
// Ints: 0 unused, 1 the number of keys, 2 the number of deleted slots, 3 .. n - 1 the
// slots (0 empty, a key, negative deleted). A new table has eight ints. Keys of one base
// name are found in the order they were inserted, which fixes the numbers the written
// names get.
//
// Names are UTF-8: the suffix scan goes byte by byte, and no byte of a multibyte
// character is a blank, a percent sign or a digit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "znAtValues.h"

class znModel;

class znAtIDHash : public znAtInt {
  public:
    static constexpr int kLinkKind = 1;
    static constexpr int kMaterialKind = 2;
    static constexpr int kTextureKind = 3;
    static constexpr int kCameraKind = 4;
    static constexpr int kLightKind = 5;

    static constexpr std::int32_t Key(int kind, int index) {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(kind) << 24) |
                                         (static_cast<std::uint32_t>(index) & 0xFFFFFFu));
    }

    // The writer makes one under a temporary name ("M%...") and holds it alone.
    explicit znAtIDHash(const char* name) : znAtInt(name) {}

    int ValueType() const override { return -1; }
    znAtDataPtr NewSame() const override { return znAtDataPtr(new znAtIDHash(Name())); }
    znAtDataPtr Clone() const override { return znAtDataPtr(new znAtIDHash(*this)); }

    // The name of the thing behind the key, owned by the model; null for a cleared or
    // missing table entry and for an element that is missing or has no user name.
    static const char* GetName(const znModel* model, std::int32_t key);
    // The next key whose name has the same base name, or 0. A position above 0 continues
    // after that slot; a hit stores its slot there, the end stores 0.
    std::int32_t Find(const znModel* model, const char* name, int* position) const;
    // 1 when added, 0 when the key was there already or its thing has no name.
    int Insert(const znModel* model, std::int32_t key);
    // Rebuilds the table when it is too full or too empty; 1 when rebuilt or emptied.
    int Resize(const znModel* model);
    // A new name for the key's thing when another thing of its kind has exactly this
    // name: the base name, a blank, a percent sign and the largest number among the equal
    // names plus the key's rank among them. Null when the name is unique in its kind.
    std::unique_ptr<char[]> MakeUniqueName(const znModel* model, std::int32_t key,
                                           const char* name) const;

    // Length of the name without its " %digits" suffix; a suffix counts only after the
    // first byte.
    static int BaseLength(const char* name);
    // The suffix number, saturated at the largest int64; 0 without a suffix.
    static std::int64_t SuffixNumber(const char* name);
    // Whether the names agree over the longer of their base names.
    static bool SameBase(const char* a, const char* b);
    // The slot where the walk of a name through a table of n ints starts.
    static int HashSlot(const char* name, int n);
    // The same for a name whose base length is known.
    static int HashBase(const char* name, int base, int n);

  protected:
    znAtIDHash(const znAtIDHash& other) = default;

  private:
    class Names;
    struct Walk;
    // Remainders by a slot count without a division: the same as h % d for h below 2^63.
    struct Remainder {
        std::uint64_t d = 1;
        std::uint64_t reciprocal = 0;

        Remainder() = default;
        explicit Remainder(int count)
            : d(static_cast<std::uint64_t>(count)), reciprocal(~std::uint64_t{0} / d) {}
        std::uint64_t Of(std::uint64_t h) const {
            const auto q = static_cast<std::uint64_t>((static_cast<unsigned __int128>(h) * reciprocal) >> 64);
            std::uint64_t r = h - q * d;
            while (r >= d)
                r -= d;
            return r;
        }
        // The base name's bytes as a base-256 number modulo d.
        int Hash(const char* name, int base) const;
    };
    // What the walks through a table of n ints need, worked out once per length.
    struct Ring {
        int n = 0;
        Remainder slots;
        std::array<int, 256> step{};

        Ring() = default;
        explicit Ring(int length);
        int Step(std::uint64_t mixed) const { return step[mixed >> 56]; }
        Walk WalkOf(const char* name, int base) const;
    };

    const Ring& RingOf(int n) const;
    // Find along a walk worked out once for the name.
    std::int32_t FindAlong(Names& names, const Walk& walk, const char* name, int base,
                           int* position) const;

    // The slots, written in place: the table is held by its writer alone.
    std::int32_t* Ints();

    mutable Ring ring_;
};

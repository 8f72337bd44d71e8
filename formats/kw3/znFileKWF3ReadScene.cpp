// KWF3 reading: the scene tables (materials, textures, links, viewpoints and lights) and
// the references to them.
//
// Every table is read the same way. Its definitions (elements of its name without Ref)
// are placed in document order: an entry of a name the target has already is reused,
// replaced or added under a new " %n" name by the name-conflict mode, a generated Id
// ("_Mtl3") puts its entry at the table's size before the read plus its number, leaving
// the entries in between removed, and any other entry goes where the table puts a new
// one. Each definition is stamped with the index it got (ZnIX). Then the references
// (elements of its name with Ref) are stamped with the index they name, and the element
// readers take the stamps through GetSceneRefs.
//
// Names are looked up through maps kept beside each table for the read, never by walking
// the table; the table elements come listed by the parse (most definitions set aside from
// the tree, see znKWF3::Document::TableMode) and the binaries in one walk: a document with
// many entries of one name reads in time and memory proportional to its size.
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMText.hpp>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "znAtScene.h"
#include "znElem.h"
#include "znError.h"
#include "znFileKWF3Read.h"
#include "znKWF3Base64.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znKWF3SceneNames.h"
#include "znKWF3TextureUrl.h"
#include "znModel.h"
#include "znReadRefusal.h"
#include "znSceneAttrModule.h"
#include "znTextCodec.h"

namespace {

constexpr const char* kUnit = "znFileKWF3Read";
constexpr int kLineBinaryTooLong = 2310;

using xercesc::DOMElement;
using znKWF3::TableElement;

// How many removed entries a read may leave in one table for each definition of the
// table in the document. Generated Ids place their entries past those of removed ones;
// without a bound, definitions whose numbers climb would grow the table with the square
// of their count.
constexpr std::int64_t kRemovedPerDefinition = 8;

// ---- the tables -------------------------------------------------------------------------

template <class Rec>
struct Table;

template <>
struct Table<znMaterial> {
    using Value = znAtMaterial;
    static constexpr const char* kPrefix = "Mtl";
    static constexpr const char* kAttr = znSceneAttrModule::kMaterialTable;
    static int Set(znSceneAttrModule& s, znModel* m, const znMaterial& r, int i) {
        return s.SetMaterial(m, r, i);
    }
    static void Remove(znSceneAttrModule& s, znModel* m, int i) { s.RemoveMaterial(m, i); }
    static int Count(const znSceneAttrModule& s, const znModel* m, int* next) {
        return s.GetMaterialCount(m, next);
    }
};

template <>
struct Table<znTexture> {
    using Value = znAtTexture;
    static constexpr const char* kPrefix = "Txt";
    static constexpr const char* kAttr = znSceneAttrModule::kTextureTable;
    static int Set(znSceneAttrModule& s, znModel* m, const znTexture& r, int i) {
        return s.SetTexture(m, r, i);
    }
    static void Remove(znSceneAttrModule& s, znModel* m, int i) { s.RemoveTexture(m, i); }
    static int Count(const znSceneAttrModule& s, const znModel* m, int* next) {
        return s.GetTextureCount(m, next);
    }
};

template <>
struct Table<znXmlLink> {
    using Value = znAtXmlLink;
    static constexpr const char* kPrefix = "Lnk";
    static constexpr const char* kAttr = znSceneAttrModule::kLinkTable;
    static int Set(znSceneAttrModule& s, znModel* m, const znXmlLink& r, int i) {
        return s.SetLink(m, r, i);
    }
    static void Remove(znSceneAttrModule& s, znModel* m, int i) { s.RemoveLink(m, i); }
    static int Count(const znSceneAttrModule& s, const znModel* m, int* next) {
        return s.GetLinkCount(m, next);
    }
};

template <>
struct Table<znCamera> {
    using Value = znAtCamera;
    static constexpr const char* kPrefix = "Cam";
    static constexpr const char* kAttr = znSceneAttrModule::kCameraTable;
    static int Set(znSceneAttrModule& s, znModel* m, const znCamera& r, int i) {
        return s.SetCamera(m, r, i);
    }
    static void Remove(znSceneAttrModule& s, znModel* m, int i) { s.RemoveCamera(m, i); }
    static int Count(const znSceneAttrModule& s, const znModel* m, int* next) {
        return s.GetCameraCount(m, next);
    }
};

template <>
struct Table<znLight> {
    using Value = znAtLight;
    static constexpr const char* kPrefix = "Lit";
    static constexpr const char* kAttr = znSceneAttrModule::kLightTable;
    static int Set(znSceneAttrModule& s, znModel* m, const znLight& r, int i) {
        return s.SetLight(m, r, i);
    }
    static void Remove(znSceneAttrModule& s, znModel* m, int i) { s.RemoveLight(m, i); }
    static int Count(const znSceneAttrModule& s, const znModel* m, int* next) {
        return s.GetLightCount(m, next);
    }
};

// ---- names --------------------------------------------------------------------------------

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The number at the start of text as the C library's atol and "%ld" read it (white space,
// a sign, digits), saturated; nullopt when no digit follows.
std::optional<std::int64_t> LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (value > (INT64_MAX - digit) / 10) {
            value = INT64_MAX;
        } else {
            value = value * 10 + digit;
        }
    }
    return negative ? -value : value;
}

// The number of a generated Id ("_" + prefix + number), 0 when text is not one or its
// number is not above 0: then it is an ordinary name.
std::int64_t GeneratedNumber(std::string_view text, std::string_view prefix) {
    if (text.size() <= prefix.size() || text[0] != '_' || text.substr(1, prefix.size()) != prefix)
        return 0;
    const std::optional<std::int64_t> number = LeadingNumber(text.substr(1 + prefix.size()));
    return number && *number > 0 ? *number : 0;
}

// The name without a final " %" and decimal digits; nullopt when it has no such end.
std::optional<std::string_view> NumberedBase(std::string_view name) {
    const std::size_t at = name.rfind(" %");
    if (at == std::string_view::npos || at + 2 == name.size()) return std::nullopt;
    for (std::size_t i = at + 2; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
    }
    return name.substr(0, at);
}

// The entries of one table while a read places them, kept beside the table: which are
// live and, when names are looked up, which name each has, the lowest index of each name
// and the numbers of the " %n" forms taken from it. The names themselves are the table's.
class TableNames {
  public:
    // indexed: names are looked up (FirstNamed, LargestSuffix). Without, only a byte an
    // entry is kept: a read into a new model keeps no second copy of a million names.
    explicit TableNames(bool indexed) : indexed_(indexed) {}

    void Resize(int count) {
        live_.resize(static_cast<std::size_t>(count) + 1);
        if (indexed_) names_.resize(live_.size());
    }
    // Room for entries up to count, so that a run of new entries does not move them.
    void Reserve(int count) {
        live_.reserve(static_cast<std::size_t>(count) + 1);
        if (indexed_) names_.reserve(live_.size());
    }
    int Count() const { return static_cast<int>(live_.size()) - 1; }

    bool IsLive(int index) const { return live_[static_cast<std::size_t>(index)] != 0; }

    // Entry index now holds a live record of that name (null for none).
    void SetLive(int index, const char* name) {
        if (index > Count()) Resize(index);
        Forget(index);
        live_[static_cast<std::size_t>(index)] = 1;
        if (name == nullptr || !indexed_) return;
        std::optional<std::string>& entry = names_[static_cast<std::size_t>(index)];
        entry = name;
        const auto [first, added] = firstByName_.try_emplace(*entry, index);
        if (!added) {
            std::set<int>& all = repeated_[*entry];
            if (all.empty()) all.insert(first->second);
            all.insert(index);
            first->second = *all.begin();
        }
        ForEachSuffix(*entry, [&](const std::string& base, std::int64_t k) {
            suffixes_[base].insert(k);
        });
    }
    void SetRemoved(int index) {
        if (index > Count()) Resize(index);
        Forget(index);
        live_[static_cast<std::size_t>(index)] = 0;
    }

    // The lowest index of a live entry of that name, 0 for none.
    int FirstNamed(const std::string& name) const {
        const auto found = firstByName_.find(name);
        return found != firstByName_.end() ? found->second : 0;
    }
    // The largest n among the live names of the form name + " %" + n, 0 when none.
    std::int64_t LargestSuffix(const std::string& name) const {
        const auto found = suffixes_.find(name);
        return found != suffixes_.end() && !found->second.empty() ? *found->second.rbegin() : 0;
    }

  private:
    // Every split of name into a base, " %" and a number read as "%ld" reads one.
    template <class Visit>
    static void ForEachSuffix(const std::string& name, Visit visit) {
        for (std::size_t at = name.find(" %"); at != std::string::npos;
             at = name.find(" %", at + 1)) {
            if (const auto k = LeadingNumber(std::string_view(name).substr(at + 2)))
                visit(name.substr(0, at), *k);
        }
    }

    void Forget(int index) {
        if (!indexed_) return;
        std::optional<std::string>& entry = names_[static_cast<std::size_t>(index)];
        if (!entry) return;
        const std::string& name = *entry;
        if (const auto all = repeated_.find(name); all != repeated_.end()) {
            all->second.erase(index);
            if (all->second.empty()) {
                firstByName_.erase(name);
                repeated_.erase(all);
            } else {
                firstByName_[name] = *all->second.begin();
            }
        } else if (const auto first = firstByName_.find(name);
                   first != firstByName_.end() && first->second == index) {
            firstByName_.erase(first);
        }
        ForEachSuffix(name, [&](const std::string& base, std::int64_t k) {
            auto& numbers = suffixes_[base];
            const auto one = numbers.find(k);
            if (one != numbers.end()) numbers.erase(one);
        });
        entry.reset();
    }

    bool indexed_;
    std::vector<char> live_ = std::vector<char>(1);
    // Indexed only: the name of each entry, as the maps know it.
    std::vector<std::optional<std::string>> names_ = std::vector<std::optional<std::string>>(1);
    // The lowest index of a live entry of each name, and every live index of each name
    // that more than one entry has had at once: a set for every name would cost a table
    // of a million names a hundred bytes an entry.
    std::unordered_map<std::string, int> firstByName_;
    std::unordered_map<std::string, std::set<int>> repeated_;
    std::unordered_map<std::string, std::multiset<std::int64_t>> suffixes_;
};

// One table of the model while the read places the document's entries into it and
// resolves the references to them.
template <class Rec>
class TablePlacer {
    using Ops = Table<Rec>;

  public:
    // definitions: how many definitions of the table the document holds. matching: the
    // caller gave the target, whose names the document's are matched against.
    TablePlacer(znSceneAttrModule& scene, znModel* model, int mode, bool matching,
                int definitions)
        : scene_(scene),
          model_(model),
          mode_(mode),
          matching_(matching),
          definitions_(definitions),
          before_(Ops::Count(scene, model, nullptr)),
          names_(matching) {
        names_.Resize(before_);
        const znAtDataPtr held = model->GetAttr(Ops::kAttr);
        if (const auto* table = dynamic_cast<const typename Ops::Value*>(held.Get())) {
            for (int i = 1; i <= before_ && i < table->Count(); ++i) {
                const Rec& record = table->At(i);
                if (record.FreeNext() == 0) {
                    names_.SetLive(i, record.Name());
                } else {
                    names_.SetRemoved(i);
                }
            }
        }
        indexMap_.reserve(static_cast<std::size_t>(mode_ != 8 ? before_ : 0) +
                          static_cast<std::size_t>(definitions));
        if (mode_ != 8) {
            for (int i = 1; i <= before_; ++i)
                indexMap_.push_back(i);
        }
    }

    // Places the definition element and stamps it with its index. build makes the record
    // of the element with the name it is to have (null for none).
    void Define(TableElement element, const std::function<Rec(const char* name)>& build) {
        ++defined_;
        std::optional<std::string> name;
        std::int64_t generated = 0;
        if (const char16_t* id = znKWF3::FindAttribute(element, znKWF3::kIdAttr)) {
            name = znUtf16ToUtf8(id);
            const std::int64_t number = GeneratedNumber(*name, Ops::kPrefix);
            if (number > 0 && AllowsGenerated(number)) {
                name.reset();
                generated = before_ + number;
            }
        }
        int existing = 0;
        if (matching_ && name) existing = names_.FirstNamed(*name);

        int index = 0;
        if (existing > 0 && mode_ == 4) {
            Flush();
            index = Store(build(name->c_str()), existing);
        } else if (existing > 0 && mode_ != 8) {
            // The entry of that name stands for the definition, which defines nothing.
            index = existing;
        } else {
            if (existing > 0) {
                const std::int64_t k = names_.LargestSuffix(*name);
                *name += " %" + std::to_string(k < INT64_MAX ? k + 1 : k);
            }
            Rec record = build(name ? name->c_str() : nullptr);
            index = generated > 0 ? PlaceGenerated(record, static_cast<int>(generated))
                                  : PlaceNew(record);
        }
        element.SetIndex(index);
        if (index > before_ || mode_ == 8) indexMap_.push_back(index);
    }

    // Ends the placing: the entries set aside are written and the room grown for
    // definitions that added none is given back.
    void Finish() {
        Flush();
        if (reserved_ > 0) {
            scene_.template GrowTable<Rec>(model_, -reserved_);
            reserved_ = 0;
        }
    }

    // Stamps each reference element with the index its Ref names, once every definition is
    // placed; a Ref that names nothing leaves its element without a stamp.
    void Resolve(const std::vector<TableElement>& references) {
        if (references.empty()) return;
        const int n = names_.Count();
        const znAtDataPtr held = model_->GetAttr(Ops::kAttr);
        const auto* table = dynamic_cast<const typename Ops::Value*>(held.Get());
        const int stored = table != nullptr ? table->Count() : 0;
        // The first entry of the index map for each name it may be referred to by; the
        // names are the table's own, which the handle keeps.
        std::unordered_map<std::string_view, int> firstByName;
        for (const int index : indexMap_) {
            if (index < 1 || index > n || index >= stored || !names_.IsLive(index)) continue;
            const char* named = table->At(index).Name();
            if (named == nullptr) continue;
            const std::string_view name(named);
            firstByName.emplace(name, index);
            if (mode_ == 8) {
                if (const auto base = NumberedBase(name)) firstByName.emplace(*base, index);
            }
        }
        for (TableElement element : references) {
            const std::string ref = znKWF3::AttributeUtf8(element, znKWF3::kRefAttr);
            std::int64_t index = 0;
            if (const std::int64_t v = GeneratedNumber(ref, Ops::kPrefix); v > 0) {
                index = v <= n - before_ ? before_ + v : v;
            } else if (const auto found = firstByName.find(ref); found != firstByName.end()) {
                index = found->second;
            }
            if (index >= 1 && index <= n) element.SetIndex(static_cast<int>(index));
        }
    }

  private:
    // Whether a generated Id of that number places its entry: within the table's count
    // and the document's definitions, so that a few bytes cannot ask for a huge table,
    // and within what the read may still leave removed.
    bool AllowsGenerated(std::int64_t number) const {
        const std::int64_t count = names_.Count();
        if (number > count + definitions_ - before_) return false;
        const std::int64_t at = before_ + number;
        const std::int64_t removed = at > count + 1 ? at - count - 1 : 0;
        return removed <= kRemovedPerDefinition * definitions_ - removedSoFar_;
    }

    int Store(const Rec& record, int index) {
        const int used = Ops::Set(scene_, model_, record, index);
        names_.SetLive(used, record.Name());
        return used;
    }

    // At the table's next free index; an entry without a name is named by it.
    //
    // A run of entries at the table's end goes into room grown once for all the
    // definitions still to come, and is written a batch at a time: a table grown and
    // written entry by entry copies itself over and over as it grows.
    int PlaceNew(Rec& record) {
        int next = 0;
        if (pending_.empty()) {
            int count = Ops::Count(scene_, model_, &next);
            const bool atEnd = next == count + 1;
            if (atEnd && reserved_ == 0) {
                Reserve(count);
                count += reserved_;
            }
            if (!atEnd || reserved_ == 0) {
                if (record.Name() == nullptr) record.SetName(std::to_string(next).c_str());
                return Store(record, 0);
            }
            next = count - reserved_ + 1;
            pendingAt_ = next;
        } else {
            next = pendingAt_ + static_cast<int>(pending_.size());
        }
        if (record.Name() == nullptr) record.SetName(std::to_string(next).c_str());
        names_.SetLive(next, record.Name());
        pending_.push_back(record);
        --reserved_;
        if (pending_.size() == kBatch || reserved_ == 0) Flush();
        return next;
    }

    // At index, the entries from the table's end up to it left removed; an entry without
    // a name is named by its index.
    int PlaceGenerated(Rec& record, int index) {
        Flush();
        const int count = names_.Count();
        if (reserved_ == 0) Reserve(Ops::Count(scene_, model_, nullptr));
        if (index > count + reserved_) {
            // Past the room: the table grows entry by entry as before.
            Finish();
            for (int i = count + 1; i < index; ++i)
                Ops::Set(scene_, model_, Rec(), i);
        } else if (index > count) {
            // The room's entries up to index are default entries already.
            reserved_ -= index - count;
        }
        if (record.Name() == nullptr) record.SetName(std::to_string(index).c_str());
        const int used = Store(record, index);
        for (int i = index - 1; i > count; --i) {
            Ops::Remove(scene_, model_, i);
            names_.SetRemoved(i);
            ++removedSoFar_;
        }
        return used;
    }

    // Grows the table, which holds count entries, by one entry for each definition still
    // to be placed; nothing for a table that does not hold an entry yet, or for the last
    // definition.
    void Reserve(int count) {
        const std::int64_t left = definitions_ - defined_ + 1;
        if (count < 1 || left < 2) return;
        scene_.template GrowTable<Rec>(model_, static_cast<int>(left));
        reserved_ = static_cast<int>(left);
        names_.Reserve(count + reserved_);
    }

    // Writes the entries set aside for the room's start.
    void Flush() {
        if (pending_.empty()) return;
        scene_.SetEntries(model_, pending_.data(), static_cast<int>(pending_.size()),
                          pendingAt_);
        pending_.clear();
    }

    // How many entries of a run at the table's end are written at once: few enough that
    // the batch and the copy the change returns cost little beside the table.
    static constexpr std::size_t kBatch = 1024;

    znSceneAttrModule& scene_;
    znModel* model_;
    int mode_;
    bool matching_;
    std::int64_t definitions_;
    std::int64_t defined_ = 0;
    int before_;
    std::int64_t removedSoFar_ = 0;
    // Default entries at the table's end that the read grew it by and has not used yet.
    int reserved_ = 0;
    // Entries of a run at the table's end, not yet written, from index pendingAt_ on.
    std::vector<Rec> pending_;
    int pendingAt_ = 0;
    TableNames names_;
    // The indices references may name, in the order they are looked at: the entries the
    // table had before the read (not in mode 8), then those the read placed.
    std::vector<int> indexMap_;
};

// ---- the document's elements -----------------------------------------------------------

bool IsNamed(const xercesc::DOMNode* node, const char16_t* name) {
    return std::u16string_view(node->getNodeName()) == name;
}

// The definitions and the references among the document's table elements of that name,
// in document order.
void SplitByRef(const znKWF3::Document& document, const char16_t* name,
                std::vector<TableElement>& definitions, std::vector<TableElement>& references) {
    const std::size_t n = document.TableElementCount();
    std::size_t refs = 0;
    std::size_t defs = 0;
    const auto isRef = [](const TableElement& e) { return e.Find(znKWF3::kRefAttr) != nullptr; };
    // Counted first, so that a million entries are not copied while the lists double.
    for (std::size_t i = 0; i < n; ++i) {
        const TableElement element = document.TableElementAt(i);
        if (std::u16string_view(element.Name()) != name) continue;
        ++(isRef(element) ? refs : defs);
    }
    definitions.reserve(defs);
    references.reserve(refs);
    for (std::size_t i = 0; i < n; ++i) {
        const TableElement element = document.TableElementAt(i);
        if (std::u16string_view(element.Name()) != name) continue;
        (isRef(element) ? references : definitions).push_back(element);
    }
}

// The image kind a file or format name gives.
int ImageKind(std::u16string_view name) {
    for (int kind : {0, 2, 3}) {
        if (name == znKWF3::kImageKinds[kind] || name == znKWF3::kImageKindsLower[kind])
            return kind;
    }
    return 1;
}

int ByteLength(const std::vector<unsigned char>& bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        znRefuse<znErrNoMemory>(kUnit, kLineBinaryTooLong,
                                "the data it embeds is larger than an entry may hold (2 GB)");
    return static_cast<int>(bytes.size());
}

// Of an element of the tree or a table element.
template <class Element>
double NumberOr(const Element& element, const char16_t* name, double value) {
    if (const char16_t* text = znKWF3::FindAttribute(element, name))
        return znKWF3::ParseDouble(std::u16string_view(text));
    return value;
}

template <class Element>
znVector VectorOr(const Element& element, const char16_t* name, const znVector& value) {
    const char16_t* text = znKWF3::FindAttribute(element, name);
    if (text == nullptr) return value;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    znKWF3::ParseDouble3(std::u16string_view(text), x, y, z);
    return znVector(x, y, z);
}

// An orientation: axis and angle, as four numbers.
template <class Element>
void OrientationOr(const Element& element, znVector& axis, double& angle) {
    const char16_t* text = znKWF3::FindAttribute(element, znKWF3::kOrientationAttr);
    if (text == nullptr) return;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    znKWF3::ParseDouble4(std::u16string_view(text), x, y, z, angle);
    axis = znVector(x, y, z);
}

}  // namespace

struct znFileKWF3Read::SceneState {
    // The first Binary element of each Id.
    std::unordered_map<std::u16string, DOMElement*> binaries;

    // The bytes of the payload of the Binary of that Id: none for an Id no Binary has,
    // for an encoding other than BASE64, and for a Binary without text.
    std::vector<unsigned char> Decoded(std::u16string_view id) const {
        const auto found = binaries.find(std::u16string(id));
        if (found == binaries.end()) return {};
        const std::u16string_view encode = znKWF3::Attribute(found->second, znKWF3::kEncodeAttr);
        if (encode != znKWF3::kBase64Value && encode != znKWF3::kBase64LowerValue) return {};
        // The payload by the length its node keeps: a megabyte of text is not measured
        // again.
        const xercesc::DOMNode* child = found->second->getFirstChild();
        if (child == nullptr || child->getNodeType() != xercesc::DOMNode::TEXT_NODE) return {};
        const auto* text = static_cast<const xercesc::DOMText*>(child);
        return znKWF3::DecodeBase64(std::u16string_view(text->getData(), text->getLength()));
    }
    // The format of that Binary's payload, empty without one.
    std::u16string_view Format(std::u16string_view id) const {
        const auto found = binaries.find(std::u16string(id));
        return found != binaries.end() ? znKWF3::Attribute(found->second, znKWF3::kFormatAttr)
                                       : std::u16string_view();
    }
};

znFileKWF3Read::SceneState& znFileKWF3Read::Tables() {
    if (sceneState_) return *sceneState_;
    sceneState_ = std::make_shared<SceneState>();
    SceneState& state = *sceneState_;
    xercesc::DOMNode* root = Document().Root();
    // Preorder below the root without recursion: a document may nest deeper than a stack.
    xercesc::DOMNode* node = root != nullptr ? root->getFirstChild() : nullptr;
    while (node != nullptr) {
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) {
            auto* element = static_cast<DOMElement*>(node);
            if (IsNamed(node, znKWF3::kBinaryElement)) {
                if (const char16_t* id = znKWF3::FindAttribute(element, znKWF3::kIdAttr))
                    state.binaries.emplace(id, element);
            }
            if (xercesc::DOMNode* child = node->getFirstChild()) {
                node = child;
                continue;
            }
        }
        while (node != nullptr && node != root && node->getNextSibling() == nullptr)
            node = node->getParentNode();
        node = node != nullptr && node != root ? node->getNextSibling() : nullptr;
    }
    return state;
}

namespace {

// Definitions placed, then references resolved, for one of the tables with references.
template <class Rec>
void ReadTable(znSceneAttrModule& scene, const znFileKWF3Read& reader, const char16_t* name,
               const std::function<Rec(const TableElement&, const char*)>& build) {
    std::vector<TableElement> definitions;
    std::vector<TableElement> references;
    SplitByRef(reader.Document(), name, definitions, references);
    if (definitions.empty() && references.empty()) return;
    // The caller's own target is matched against even when it is empty.
    const bool matching = !reader.BasePath().empty();
    TablePlacer<Rec> table(scene, reader.Model(), reader.NameConflictMode() & 12, matching,
                           static_cast<int>(definitions.size()));
    for (const TableElement& element : definitions) {
        const znReadPlace place(znKWF3::TableElementPlace, &element);
        table.Define(element, [&](const char* entry) { return build(element, entry); });
    }
    table.Finish();
    table.Resolve(references);
}

}  // namespace

void znFileKWF3Read::ReadMaterials(DOMElement*) {
    znSceneAttrModule* scene = Scene();
    if (scene == nullptr) return;
    ReadTable<znMaterial>(*scene, *this, znKWF3::kMaterialElement,
                          [](const TableElement& e, const char* name) {
        const znVector diffuse(0.8, 0.8, 0.8);
        const znVector black(0.0, 0.0, 0.0);
        const znVector diffuseColor = VectorOr(e, znKWF3::kDiffuseColorAttr, diffuse);
        const znVector emissiveColor = VectorOr(e, znKWF3::kEmissiveColorAttr, black);
        const znVector specularColor = VectorOr(e, znKWF3::kSpecularColorAttr, black);
        return znMaterial(name, NumberOr(e, znKWF3::kAmbientIntensityAttr, 0.2), &diffuseColor,
                          &emissiveColor, NumberOr(e, znKWF3::kShininessAttr, 0.2),
                          &specularColor, NumberOr(e, znKWF3::kTransparencyAttr, 0.0));
    });
}

void znFileKWF3Read::ReadTextures(DOMElement*) {
    znSceneAttrModule* scene = Scene();
    if (scene == nullptr) return;
    const SceneState& state = Tables();
    ReadTable<znTexture>(*scene, *this, znKWF3::kTextureElement,
                         [&](const TableElement& e, const char* name) {
        // Built in place: a record copies its bytes whenever it is copied.
        znTexture texture;
        const int repeat = (znKWF3::Attribute(e, znKWF3::kRepeatSAttr) != znKWF3::kFalseValue ? 1 : 0) |
                           (znKWF3::Attribute(e, znKWF3::kRepeatTAttr) != znKWF3::kFalseValue ? 2 : 0);
        const std::u16string_view mappingName = znKWF3::Attribute(e, znKWF3::kMappingAttr);
        int mapping = 0;
        if (mappingName == znKWF3::kEnvironmentMapping) mapping = 0x1000;
        if (mappingName == znKWF3::kReflectionMapping) mapping = 0x2000;
        // A blend without a mapping means nothing.
        const double blend = mapping != 0 ? NumberOr(e, znKWF3::kBlendAttr, 1.0) : 1.0;
        if (const char16_t* bin = znKWF3::FindAttribute(e, znKWF3::kBinAttr)) {
            // An embedded image wins over a url.
            const std::vector<unsigned char> bytes = state.Decoded(bin);
            texture.format = mapping + ImageKind(state.Format(bin));
            texture.SetPixels(bytes.data(), ByteLength(bytes));
        } else if (const char16_t* url = znKWF3::FindAttribute(e, znKWF3::kUrlAttr)) {
            const std::string resolved = znKWF3::ResolveTextureUrl(
                znUtf16ToUtf8(url), BasePath(), scene->GetTextureTableName(Model()));
            texture.format = mapping + 0x100 + ImageKind(znKWF3::Attribute(e, znKWF3::kFileAttr));
            texture.SetPixels(resolved.c_str(), -1);
        } else {
            // Neither: the empty record as it is, its name from its place.
            return texture;
        }
        texture.SetName(name);
        texture.repeat = repeat;
        texture.blend = blend;
        return texture;
    });
}

void znFileKWF3Read::ReadLinks(DOMElement*) {
    znSceneAttrModule* scene = Scene();
    if (scene == nullptr) return;
    const SceneState& state = Tables();
    ReadTable<znXmlLink>(*scene, *this, znKWF3::kLinkElement,
                         [&](const TableElement& e, const char* name) {
        znXmlLink link;
        link.SetName(name);
        if (const char16_t* href = znKWF3::FindAttribute(e, znKWF3::kHrefAttr))
            link.SetUrl(znUtf16ToUtf8(href).c_str(), -1);
        const std::u16string_view show = znKWF3::Attribute(e, znKWF3::kShowAttr);
        for (int kind = 1; kind < 4; ++kind) {
            if (show == znKWF3::kShowKinds[kind]) link.show = kind;
        }
        if (const char16_t* bin = znKWF3::FindAttribute(e, znKWF3::kStrBinAttr)) {
            const std::vector<unsigned char> bytes = state.Decoded(bin);
            link.SetString(bytes.data(), ByteLength(bytes));
        }
        return link;
    });
}

void znFileKWF3Read::ReadEnvironment(DOMElement* root) {
    znSceneAttrModule* scene = Scene();
    if (scene == nullptr) return;
    const DOMElement* environment = znKWF3::FirstChildElement(root, znKWF3::kEnvironmentElement);
    if (environment == nullptr) return;
    // Only children with an Id count; cameras and lights may come in any order.
    std::vector<DOMElement*> children;
    int viewpoints = 0;
    int lights = 0;
    for (DOMElement* child = znKWF3::FirstChildElement(environment); child != nullptr;
         child = znKWF3::NextSiblingElement(child)) {
        if (znKWF3::FindAttribute(child, znKWF3::kIdAttr) == nullptr) continue;
        if (IsNamed(child, znKWF3::kViewpointElement)) {
            ++viewpoints;
        } else if (IsNamed(child, znKWF3::kLightElement)) {
            ++lights;
        } else {
            continue;
        }
        children.push_back(child);
    }
    if (children.empty()) return;
    const bool matching = !BasePath().empty();
    const int mode = NameConflictMode() & 12;
    TablePlacer<znCamera> cameras(*scene, Model(), mode, matching, viewpoints);
    TablePlacer<znLight> lightTable(*scene, Model(), mode, matching, lights);
    for (DOMElement* e : children) {
        const znReadPlace place(znKWF3::ElementPlace, e);
        if (IsNamed(e, znKWF3::kViewpointElement)) {
            cameras.Define(TableElement(e), [e](const char* name) {
                znCamera camera;
                camera.SetName(name);
                camera.fieldOfView = NumberOr(e, znKWF3::kFieldOfViewAttr, camera.fieldOfView);
                camera.position = VectorOr(e, znKWF3::kPositionAttr, camera.position);
                OrientationOr(e, camera.orientationAxis, camera.orientationAngle);
                camera.distance = NumberOr(e, znKWF3::kDistanceAttr, camera.distance);
                camera.nearClip = NumberOr(e, znKWF3::kNearClipAttr, camera.nearClip);
                camera.farClip = NumberOr(e, znKWF3::kFarClipAttr, camera.farClip);
                return camera;
            });
            // A merge keeps the model's own camera.
            if (!HasTarget() && znKWF3::Attribute(e, znKWF3::kBindAttr) == znKWF3::kTrueValue)
                scene->SetCurrentCamera(Model(), GetZnIX(e));
            continue;
        }
        lightTable.Define(TableElement(e), [e](const char* name) {
            znLight light;
            light.SetName(name);
            const std::u16string_view type = znKWF3::Attribute(e, znKWF3::kTypeAttrOfLight);
            int kind = 0;
            if (type == znKWF3::kLightKinds[1]) kind = 1;
            if (type == znKWF3::kLightKinds[2]) kind = 2;
            light.kind = 0x100 + kind;
            // What does not belong to the kind is not read.
            if (kind != 0) light.position = VectorOr(e, znKWF3::kPositionAttr, light.position);
            if (kind != 1) OrientationOr(e, light.orientationAxis, light.orientationAngle);
            light.ambientIntensity =
                NumberOr(e, znKWF3::kAmbientIntensityAttr, light.ambientIntensity);
            light.color = VectorOr(e, znKWF3::kColorAttr, light.color);
            light.intensity = NumberOr(e, znKWF3::kIntensityAttr, light.intensity);
            if (kind != 0) {
                light.attenuation = VectorOr(e, znKWF3::kAttenuationAttr, light.attenuation);
                light.radius = NumberOr(e, znKWF3::kRadiusAttr, light.radius);
            }
            if (kind == 2) {
                light.beamWidth = NumberOr(e, znKWF3::kBeamWidthAttr, light.beamWidth);
                light.cutOffAngle = NumberOr(e, znKWF3::kCutOffAngleAttr, light.cutOffAngle);
            }
            if (znKWF3::Attribute(e, znKWF3::kOnAttr) == znKWF3::kFalseValue)
                light.kind &= ~znLight::kOnMask;
            return light;
        });
    }
    cameras.Finish();
    lightTable.Finish();
}

void znFileKWF3Read::GetSceneRefs(const DOMElement* element, int kind, int* material,
                                  int* texture, int* link) {
    // A kind that takes no material or texture starts with -1 there, so that the walk
    // neither fills it nor waits for it.
    int found[3] = {kind == ZN_KIND_SHELL || kind == ZN_KIND_GROUP ? -1 : 0,
                    kind == ZN_KIND_FACE ? 0 : -1, 0};
    static constexpr const char16_t* kNames[3] = {znKWF3::kMaterialElement,
                                                  znKWF3::kTextureElement, znKWF3::kLinkElement};
    for (const DOMElement* child = znKWF3::FirstChildElement(element);
         child != nullptr && (found[0] == 0 || found[1] == 0 || found[2] == 0);
         child = znKWF3::NextSiblingElement(child)) {
        for (int i = 0; i < 3; ++i) {
            // An unresolved reference has no stamp and leaves the place to a later one.
            if (found[i] == 0 && IsNamed(child, kNames[i])) found[i] = GetZnIX(child);
        }
    }
    if (material != nullptr) *material = found[0] > 0 ? found[0] : 0;
    if (texture != nullptr) *texture = found[1] > 0 ? found[1] : 0;
    if (link != nullptr) *link = found[2] > 0 ? found[2] : 0;
}

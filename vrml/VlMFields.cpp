#include "VlMFields.h"

#include "VlDuplicate.h"
#include "VlLocation.h"
#include "VlNode.h"
#include "VlNumbers.h"
#include "VlSFields.h"
#include "VlText.h"

namespace {

constexpr char kUrlName[] = "url";

bool ReadInt(VlRealizeContext&, VlToken& cursor, bool, int* element) {
    *element = vl_read::Int(cursor);
    return true;
}

bool ReadFloat(VlRealizeContext&, VlToken& cursor, bool, float* element) {
    *element = vl_read::Float(cursor);
    return true;
}

// Element readers of the classes whose value reads itself from a cursor.
template <typename T>
bool ReadValue(VlRealizeContext&, VlToken& cursor, bool, T* element) {
    *element = T(cursor);
    return true;
}

}  // namespace

int VlMFInt::Realize(VlRealizeContext& context, VlToken& cursor) {
    return RealizeWith(context, cursor, 1, ReadInt);
}

int VlMFInt::Print(VlOutStream& stream, VlIsTableSet*) const {
    PrintWith(stream, values_.size(), false, [this](VlOutStream&, std::string* text, std::size_t i) {
        VlAppendInt(text, values_[i]);
    }, true);
    return 0;
}

int VlMFFloat::Realize(VlRealizeContext& context, VlToken& cursor) {
    return RealizeWith(context, cursor, 1, ReadFloat);
}

int VlMFFloat::Print(VlOutStream& stream, VlIsTableSet*) const {
    PrintWith(stream, values_.size(), false, [this](VlOutStream&, std::string* text, std::size_t i) {
        VlAppendFloat(text, values_[i]);
    }, true);
    return 0;
}

int VlMFVec2f::Realize(VlRealizeContext& context, VlToken& cursor) {
    return RealizeWith(context, cursor, 2, ReadValue<VlVec2f>);
}

int VlMFVec2f::Print(VlOutStream& stream, VlIsTableSet*) const {
    PrintWith(stream, values_.size(), true, [this](VlOutStream&, std::string* text, std::size_t i) {
        VlAppendNumbers(text, {values_[i].x, values_[i].y});
    }, true);
    return 0;
}

int VlMFVec3f::Realize(VlRealizeContext& context, VlToken& cursor) {
    return RealizeWith(context, cursor, 3, ReadValue<VlVec3f>);
}

int VlMFVec3f::Print(VlOutStream& stream, VlIsTableSet*) const {
    PrintWith(stream, values_.size(), true, [this](VlOutStream&, std::string* text, std::size_t i) {
        VlAppendNumbers(text, {values_[i].x, values_[i].y, values_[i].z});
    }, true);
    return 0;
}

int VlMFRotation::Realize(VlRealizeContext& context, VlToken& cursor) {
    return RealizeWith(context, cursor, 4, ReadValue<VlRotation>);
}

int VlMFRotation::Print(VlOutStream& stream, VlIsTableSet*) const {
    PrintWith(stream, values_.size(), true, [this](VlOutStream&, std::string* text, std::size_t i) {
        const VlRotation& r = values_[i];
        VlAppendNumbers(text, {r.axis.x, r.axis.y, r.axis.z, r.angle});
    }, true);
    return 0;
}

int VlMFString::Realize(VlRealizeContext& context, VlToken& cursor) {
    if (RealizeWith(context, cursor, 1, ReadValue<VlString>) != 0) return 1;
    // An empty list has nothing to resolve: with the base path alone it would print that
    // as its one url.
    if (GetCount() > 0 && GetName() != nullptr && std::strcmp(GetName(), kUrlName) == 0) {
        BeginEdit();
        AddValue(VlString(context.GetBasePath()));
        EndEdit();
    }
    return 0;
}

bool VlMFString::IsUrlList() const {
    return GetName() != nullptr && std::strcmp(GetName(), kUrlName) == 0 && GetCount() >= 2;
}

std::optional<std::string> VlMFString::ResolveUrl(int index) const {
    if (index < 0 || index >= GetUrlCount()) return std::nullopt;
    VlLocation base;
    if (ParseLocation(values_.back().Get(), nullptr, &base) != 0) return std::nullopt;
    return MakeAbsolute(&base, values_[static_cast<std::size_t>(index)].Get());
}

std::optional<std::string> VlMFString::GetUrl(int index, const VlOutStream& stream) const {
    if (index < 0 || index >= GetUrlCount()) return std::nullopt;
    const char* url = values_[static_cast<std::size_t>(index)].Get();
    VlLocation base, output;
    if (url == nullptr || ParseLocation(values_.back().Get(), nullptr, &base) != 0)
        return std::string(url != nullptr ? url : "");
    const std::optional<std::string> absolute =
        ConvertPath(&base, url, stream.GetSourceUrlMode());
    if (!absolute) return std::string(url);
    if (stream.ParsePath(&output) != 0) return absolute;
    const std::optional<std::string> converted = stream.ConvertUrl(output, absolute->c_str());
    return converted ? converted : absolute;
}

int VlMFString::Print(VlOutStream& stream, VlIsTableSet*) const {
    if (IsUrlList()) {
        PrintWith(stream, values_.size() - 1, true,
                  [this](VlOutStream& out, std::string* text, std::size_t i) {
                      const std::optional<std::string> url = GetUrl(static_cast<int>(i), out);
                      VlAppendQuoted(text, url ? *url : std::string(), false, out.IsShiftJis());
                  });
        return 0;
    }
    PrintWith(stream, values_.size(), true, [this](VlOutStream& out, std::string* text, std::size_t i) {
        VlAppendQuoted(text, values_[i].View(), false, out.IsShiftJis());
    });
    return 0;
}

int VlMFTime::Realize(VlRealizeContext& context, VlToken& cursor) {
    return RealizeWith(context, cursor, 1, ReadFloat);
}

int VlMFTime::Print(VlOutStream& stream, VlIsTableSet*) const {
    PrintWith(stream, values_.size(), false, [this](VlOutStream&, std::string* text, std::size_t i) {
        VlAppendFloat(text, values_[i]);
    }, true);
    return 0;
}

int VlMFColor::Realize(VlRealizeContext& context, VlToken& cursor) {
    return RealizeWith(context, cursor, 3, ReadValue<VlCol>);
}

int VlMFColor::Print(VlOutStream& stream, VlIsTableSet*) const {
    PrintWith(stream, values_.size(), true, [this](VlOutStream&, std::string* text, std::size_t i) {
        VlAppendNumbers(text, {values_[i].r, values_[i].g, values_[i].b});
    }, true);
    return 0;
}

int VlMFBool::Realize(VlRealizeContext& context, VlToken& cursor) {
    return RealizeWith(context, cursor, 1, [](VlRealizeContext&, VlToken& at, bool, int* element) {
        *element = VlReadBool(at.Text());
        at = at.Next();
        return true;
    });
}

int VlMFBool::Print(VlOutStream& stream, VlIsTableSet*) const {
    PrintWith(stream, values_.size(), false, [this](VlOutStream&, std::string* text, std::size_t i) {
        *text += values_[i] == kVlTrue ? "TRUE" : "FALSE";
    }, true);
    return 0;
}

int VlMFImage::Realize(VlRealizeContext& context, VlToken& cursor) {
    return RealizeWith(context, cursor, 0, ReadValue<VlImage>);
}

int VlMFImage::Print(VlOutStream& stream, VlIsTableSet* context) const {
    PrintWith(stream, values_.size(), false,
              [this, context](VlOutStream& out, std::string*, std::size_t i) {
                  values_[i].Print(out, context);
              });
    return 0;
}

VlMFNode::~VlMFNode() {
    ReleaseNodes();
}

int VlMFNode::Realize(VlRealizeContext& context, VlToken& cursor) {
    // Reading empties the list before the new nodes come, and a new list may name the
    // nodes held before (USE): those stay counted here until the new list holds its own
    // references. Each node read is counted as it comes, so that nothing read later can
    // let it go while it waits for the list.
    const std::vector<VlNodeRef> before(values_.begin(), values_.end());
    std::vector<VlNodeRef> read;
    return RealizeWith(context, cursor, 0,
                       [&read](VlRealizeContext& from, VlToken& at, bool inList, VlNode** element) {
                           *element = from.RealizeNode(at);
                           if (*element != nullptr) read.emplace_back(*element);
                           return *element != nullptr || !inList;
                       });
}

int VlMFNode::Print(VlOutStream& stream, VlIsTableSet* context) const {
    PrintWith(stream, values_.size(), true,
              [this, context](VlOutStream& out, std::string* text, std::size_t i) {
                  if (values_[i] == nullptr) {
                      *text += "NULL ";
                  } else {
                      values_[i]->Write(out, context);
                  }
              });
    return 0;
}

VlDuplicateMap* VlMFNode::BuildDuplicateMap(VlDuplicateMap* map) {
    // Indexed: the list cannot change during the pass, but stays readable if it did.
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (values_[i] != nullptr) map = values_[i]->BuildDuplicateMap(map);
    }
    return map;
}

int VlMFNode::ApplyDuplicate(VlDuplicateMap* map) {
    int result = 0;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (values_[i] == nullptr) continue;
        values_[i] = VlApplyDuplicateHeld(map, values_[i]);
        if (values_[i] == nullptr) result = 1;
    }
    return result;
}

void VlMFNode::ReleaseNodes() {
    std::vector<VlNode*> held;
    held.swap(values_);
    for (VlNode* node : held)
        VlNode::Release(node);
}

void VlMFNode::AfterSet() {
    for (VlNode* node : values_)
        VlNode::AddRef(node);
    std::vector<VlNode*> old;
    old.swap(remembered_);
    for (VlNode* node : old)
        VlNode::Release(node);
}

#include "vlShapeRun.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "VlAppearanceNodes.h"
#include "VlGeometryNodes.h"
#include "VlPropertyNodes.h"
#include "VlStream.h"

namespace {

// Threads that make the parts of a text while the writing thread writes the parts made,
// in order. The parts handed out wait in a queue; each helper takes the next, makes it
// (make(index), which keeps its own failures) and marks it made.
class PartCrew {
  public:
    PartCrew(std::size_t parts, unsigned helpers, std::function<void(std::size_t)> make)
        : make_(std::move(make)), made_(parts, 0) {
        try {
            for (unsigned i = 0; i < helpers; ++i)
                threads_.emplace_back([this] { Help(); });
        } catch (const std::system_error&) {
            // Fewer helpers, or none: the writing thread makes what no helper takes.
        }
    }
    // The helpers finish the part each has in hand and end; none outlives the crew.
    ~PartCrew() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        work_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }
    PartCrew(const PartCrew&) = delete;
    PartCrew& operator=(const PartCrew&) = delete;

    unsigned Helpers() const { return static_cast<unsigned>(threads_.size()); }

    void Hand(std::size_t index) {
        if (threads_.empty()) {
            make_(index);
            made_[index] = 1;
            return;
        }
        {
            const std::lock_guard<std::mutex> hold(lock_);
            queue_.push_back(index);
        }
        work_.notify_one();
    }

    // Returns once part index, handed out before, is made.
    void WaitFor(std::size_t index) {
        std::unique_lock<std::mutex> hold(lock_);
        done_.wait(hold, [&] { return made_[index] != 0; });
    }

  private:
    void Help() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            work_.wait(hold, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            const std::size_t index = queue_.front();
            queue_.pop_front();
            hold.unlock();
            make_(index);
            hold.lock();
            made_[index] = 1;
            done_.notify_all();
        }
    }

    std::function<void(std::size_t)> make_;
    std::mutex lock_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<std::size_t> queue_;
    std::vector<char> made_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// A node that holds no other nodes names at most itself when it is written.
bool HoldsNodes(const VlNode& node) {
    for (int i = 0; i < node.GetMemberCount(); ++i) {
        const VlMemberTable& member = node.GetMember(i);
        if (member.kind == VlMemberKind::kNode &&
            static_cast<const VlSFNode*>(member.field)->GetValue() != nullptr)
            return true;
        if (member.kind == VlMemberKind::kNodeList &&
            static_cast<const VlMFNode*>(member.field)->GetCount() > 0)
            return true;
    }
    return false;
}

// About the length of a piece's text, to cut the list into parts of like sizes.
template <class Piece>
std::size_t TextBytes(const Piece& piece) {
    if (piece.node != nullptr) return 0;
    return 160 + 32 * static_cast<std::size_t>(piece.points + piece.normals) +
           22 * static_cast<std::size_t>(piece.texCoords) +
           5 * static_cast<std::size_t>(piece.indices);
}

}  // namespace

template <class Base>
ShapeRunOf<Base>::ShapeRunOf() {
    // A member of this class alone: the table of the base's class stays its own.
    this->RegisterMember("appearanceNodes", &appearanceNodes_, 1);
}

template <class Base>
typename ShapeRunOf<Base>::Piece& ShapeRunOf<Base>::Add(VlNode* material, VlNode* texture,
                                                        VlNode* coordinate) {
    Use(material);
    Use(texture);
    Use(coordinate);
    Piece& piece = pieces_.emplace_back();
    piece.material = material;
    piece.texture = texture;
    piece.coordinate = coordinate;
    return piece;
}

template <class Base>
void ShapeRunOf<Base>::AddNode(VlNode* node) {
    Use(node);
    pieces_.emplace_back().node = node;
}

template <class Base>
void ShapeRunOf<Base>::Finish() {
    std::vector<VlNode*> list = used_;
    for (VlNode* node : used_)
        if (uses_[node] > 1) list.push_back(node);
    appearanceNodes_.SetValues(std::move(list));
    uses_.clear();
    used_.clear();
}

template <class Base>
void ShapeRunOf<Base>::Use(VlNode* node) {
    if (node != nullptr && ++uses_[node] == 1) used_.push_back(node);
}

template <class Base>
const VlMFNode& ShapeRunOf<Base>::List() const {
    if constexpr (std::is_same_v<Base, VlSwitch>)
        return this->choice;
    else
        return this->children;
}

template <class Base>
void ShapeRunOf<Base>::Cursor::Pass(const Piece& piece) {
    points += static_cast<std::size_t>(piece.points);
    normals += static_cast<std::size_t>(piece.normals);
    texCoords += static_cast<std::size_t>(piece.texCoords);
    indices += static_cast<std::size_t>(piece.indices);
}

// The nodes of one Shape, refilled for each piece in turn from the piece at first.
//
// They name the run's nodes without counting them (the run holds those), and are made and
// let go of on the writing thread: helper threads fill and write them, and must not count
// nodes that other threads count too.
template <class Base>
class ShapeRunOf<Base>::ShapeWriter {
  public:
    ShapeWriter(const ShapeRunOf& run, std::size_t first, const Cursor& start)
        : run_(run), next_(first), at_(start) {}
    ~ShapeWriter() {
        const VlNode::CountingStepScope uncounted(0);
        shape_.appearance.SetValue(nullptr);
        shape_.geometry.SetValue(nullptr);
        appearance_.material.SetValue(nullptr);
        appearance_.texture.SetValue(nullptr);
        faceSet_.coord.SetValue(nullptr);
        faceSet_.normal.SetValue(nullptr);
        faceSet_.texCoord.SetValue(nullptr);
        lineSet_.coord.SetValue(nullptr);
    }
    ShapeWriter(const ShapeWriter&) = delete;
    ShapeWriter& operator=(const ShapeWriter&) = delete;

    int WriteNext(VlOutStream& stream, VlIsTableSet* context) {
        const Piece& piece = run_.pieces_[next_++];
        if (piece.node != nullptr) return piece.node->Write(stream, context);
        Fill(piece);
        at_.Pass(piece);
        return shape_.Write(stream, context);
    }

  private:
    void Fill(const Piece& piece) {
        const VlNode::CountingStepScope uncounted(0);
        if (piece.material != nullptr || piece.texture != nullptr) {
            appearance_.material.SetValue(piece.material);
            appearance_.texture.SetValue(piece.texture);
            shape_.appearance.SetValue(&appearance_);
        } else {
            shape_.appearance.SetValue(nullptr);
        }
        VlNode* coordinate = piece.coordinate;
        if (coordinate == nullptr) {
            coordinate_.point.SetValues(piece.points, run_.points_.data() + at_.points);
            coordinate = &coordinate_;
        }
        const int* indices = run_.indices_.data() + at_.indices;
        if (piece.lines) {
            shape_.geometry.SetValue(&lineSet_);
            lineSet_.coord.SetValue(coordinate);
            lineSet_.coordIndex.SetValues(piece.indices, indices);
            return;
        }
        shape_.geometry.SetValue(&faceSet_);
        faceSet_.coord.SetValue(coordinate);
        if (piece.hasNormals) {
            normal_.vector.SetValues(piece.normals, run_.normals_.data() + at_.normals);
            faceSet_.normal.SetValue(&normal_);
        } else {
            faceSet_.normal.SetValue(nullptr);
        }
        if (piece.texCoords > 0) {
            texCoord_.point.SetValues(piece.texCoords, run_.texCoords_.data() + at_.texCoords);
            faceSet_.texCoord.SetValue(&texCoord_);
        } else {
            faceSet_.texCoord.SetValue(nullptr);
        }
        faceSet_.convex.SetValue(piece.convex ? kVlTrue : kVlFalse);
        faceSet_.solid.SetValue(piece.solid ? kVlTrue : kVlFalse);
        faceSet_.creaseAngle.SetValue(piece.creaseAngle);
        faceSet_.coordIndex.SetValues(piece.indices, indices);
    }

    const ShapeRunOf& run_;
    std::size_t next_;
    Cursor at_;  // where the next piece's values start
    // Counted while they live, each held by this writer.
    template <class Node>
    Node& Held(Node* node) {
        holders_.emplace_back(node);
        return *node;
    }
    std::vector<VlNodeRef> holders_;
    VlShape& shape_ = Held(new VlShape);
    VlAppearance& appearance_ = Held(new VlAppearance);
    VlIndexedFaceSet& faceSet_ = Held(new VlIndexedFaceSet);
    VlIndexedLineSet& lineSet_ = Held(new VlIndexedLineSet);
    VlCoordinate& coordinate_ = Held(new VlCoordinate);
    VlNormal& normal_ = Held(new VlNormal);
    VlTextureCoordinate& texCoord_ = Held(new VlTextureCoordinate);
};

// Which nodes the list's text names where, settled on the writing thread before any part
// is made: the nodes the stream wrote before the list, and for each node the list's text
// writes with a name, the piece that writes it first. Each node the pieces share is
// written here once, at the first piece that meets it, and each node kept as a node; the
// text is discarded.
template <class Base>
class ShapeRunOf<Base>::Naming : public VlOutStream {
  public:
    Naming(const ShapeRunOf& run, const VlOutStream& whole, VlIsTableSet* context)
        : whole_(whole) {
        std::unordered_set<const VlNode*> met;
        // Pieces in a row mostly share their nodes: the last of each kind was met.
        const VlNode* last[4] = {};
        for (std::size_t i = 0; i < run.pieces_.size(); ++i) {
            const Piece& piece = run.pieces_[i];
            const VlNode* nodes[4] = {piece.node, piece.material, piece.texture, piece.coordinate};
            for (int k = 0; k < 4; ++k) {
                if (nodes[k] != nullptr && nodes[k] != std::exchange(last[k], nodes[k]))
                    Meet(*nodes[k], context, met);
            }
            const std::vector<const VlNode*>& written = WrittenNodes();
            for (; settled_ < written.size(); ++settled_)
                firstPiece_.emplace(written[settled_], i + 1);
        }
    }

    const VlNode* FindWrittenNode(const VlNode* node) const override {
        if (VlOutStream::FindWrittenNode(node) != nullptr) return node;
        if (whole_.FindWrittenNode(node) == nullptr) return nullptr;
        firstPiece_.emplace(node, 0);
        return node;
    }

    // The list's text has node written (with its name) before piece first.
    bool WrittenBefore(const VlNode* node, std::size_t first) const {
        const auto found = firstPiece_.find(node);
        return found != firstPiece_.end() && found->second <= first;
    }

  private:
    // A node that holds no nodes gives no name but its own: its text is not needed, and
    // without a name it names nothing (a rounded shell's markers have a Material each).
    void Meet(const VlNode& node, VlIsTableSet* context, std::unordered_set<const VlNode*>& met) {
        const bool holds = HoldsNodes(node);
        const bool named = node.GetDefineName()[0] != '\0';
        if ((!holds && !named) || !met.insert(&node).second) return;
        if (holds) {
            node.Write(*this, context);
        } else if (FindWrittenNode(&node) == nullptr) {
            AddWrittenNode(&node);
        }
    }

    const VlOutStream& whole_;
    // Per node: 0 for written before the list, i + 1 for first written by piece i.
    mutable std::unordered_map<const VlNode*, std::size_t> firstPiece_;
    std::size_t settled_ = 0;
};

// The text of a part, for the stream of the whole: the nodes the whole's text has written
// before the part count as written here.
template <class Base>
class ShapeRunOf<Base>::PartStream : public VlFileOutStream {
  public:
    PartStream(const Naming& naming, std::size_t first) : naming_(naming), first_(first) {}

    const VlNode* FindWrittenNode(const VlNode* node) const override {
        if (VlFileOutStream::FindWrittenNode(node) != nullptr) return node;
        return naming_.WrittenBefore(node, first_) ? node : nullptr;
    }

  private:
    const Naming& naming_;
    std::size_t first_;
};

template <class Base>
struct ShapeRunOf<Base>::Part {
    std::size_t first = 0;
    std::size_t last = 0;
    Cursor start;
    std::size_t bytes = 0;  // about
    bool node = false;      // a node kept as a node, written by the writing thread
    // Made by the writing thread when it hands the part out, let go of by it once the
    // part's text is written.
    std::unique_ptr<ShapeWriter> writer;
    std::unique_ptr<PartStream> text;
    int result = 0;
    std::exception_ptr failure;
};

template <class Base>
int ShapeRunOf<Base>::WritePieces(VlOutStream& stream, VlIsTableSet* context,
                                  ShapeWriter& writer, std::size_t first,
                                  std::size_t last) const {
    int result = 0;
    for (std::size_t i = first; i < last; ++i) {
        if (writer.WriteNext(stream, context) != 0) result = 1;
        stream.Write(VlMFNode::ElementEnd(i, pieces_.size()));
    }
    return result;
}

template <class Base>
std::vector<typename ShapeRunOf<Base>::Part> ShapeRunOf<Base>::Parts() const {
    std::vector<Part> parts;
    Cursor cursor;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        const bool node = piece.node != nullptr;
        if (parts.empty() || node || parts.back().node || parts.back().bytes >= kPartBytes) {
            Part& part = parts.emplace_back();
            part.first = i;
            part.start = cursor;
            part.node = node;
        }
        parts.back().last = i + 1;
        parts.back().bytes += TextBytes(piece);
        cursor.Pass(piece);
    }
    return parts;
}

template <class Base>
int ShapeRunOf<Base>::WriteInParts(VlFileOutStream& stream, VlIsTableSet* context,
                                   std::vector<Part>& parts, unsigned helpers) const {
    const Naming naming(*this, stream, context);
    const int depth = VlGraphLevel::Depth(VlGraphLevel::kWrite);
    // After the naming, and the parts are the caller's: the helpers are gone before
    // either is.
    PartCrew crew(parts.size(), helpers, [&](std::size_t index) {
        Part& part = parts[index];
        try {
            const VlGraphLevel::Continued walk(VlGraphLevel::kWrite, depth);
            part.result = WritePieces(*part.text, context, *part.writer, part.first, part.last);
        } catch (...) {
            part.failure = std::current_exception();
        }
    });
    // At most two parts a helper in hand or waiting: the text is never held whole.
    const std::size_t ahead = 2 * std::max(crew.Helpers(), 1u);
    std::size_t handed = 0;
    int result = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (; handed < parts.size() && handed < i + ahead; ++handed) {
            Part& part = parts[handed];
            if (part.node) continue;
            part.writer = std::make_unique<ShapeWriter>(*this, part.first, part.start);
            part.text = std::make_unique<PartStream>(naming, part.first);
            part.text->OpenPart(stream, part.bytes + part.bytes / 4);
            crew.Hand(handed);
        }
        Part& part = parts[i];
        if (part.node) {
            ShapeWriter writer(*this, part.first, part.start);
            if (WritePieces(stream, context, writer, part.first, part.last) != 0) result = 1;
        } else {
            crew.WaitFor(i);
            if (part.failure) std::rethrow_exception(part.failure);
            if (part.result != 0) result = 1;
            stream.WritePart(*part.text);
            for (const VlNode* node : part.text->WrittenNodes())
                stream.AddWrittenNode(node);
            part.text.reset();
            part.writer.reset();
        }
        // Nothing more is worth making for a file that cannot take it.
        if (stream.Failed()) return 1;
    }
    return result;
}

template <class Base>
int ShapeRunOf<Base>::WriteMembers(VlOutStream& stream, VlIsTableSet* context) const {
    const VlMFNode& list = List();
    // Written in the list member's place: the list field itself holds no node.
    int result = 0;
    const auto skip = [&](const VlMemberTable& member) {
        // Nothing more after a Shape that failed.
        if (result != 0 || member.field == &appearanceNodes_) return true;
        if (member.field == &list && !pieces_.empty()) {
            stream.Write(member.name);
            stream.Write(" ");
            VlMFNode::PrintEach(stream, [&] {
                // Parts for a file of the plain kind only: its indentation is known.
                auto* file = typeid(stream) == typeid(VlFileOutStream)
                                 ? static_cast<VlFileOutStream*>(&stream)
                                 : nullptr;
                const unsigned helpers =
                    std::min(std::thread::hardware_concurrency(), kMostHelpers);
                if (file != nullptr && file->IsOpen() && helpers >= 2) {
                    std::vector<Part> parts = Parts();
                    if (parts.size() >= kPartsForHelpers) {
                        result = WriteInParts(
                            *file, context, parts,
                            static_cast<unsigned>(std::min<std::size_t>(helpers, parts.size())));
                        return;
                    }
                }
                ShapeWriter writer(*this, 0, Cursor());
                result = WritePieces(stream, context, writer, 0, pieces_.size());
            });
            stream.Write("\n");
            return true;
        }
        if constexpr (std::is_base_of_v<VlGroup, Base>)
            return this->IsGroupDefault(member);
        else
            return false;
    };
    this->WriteMemberLines(stream, context, skip);
    return result;
}

template class ShapeRunOf<VlGroup>;
template class ShapeRunOf<VlSwitch>;

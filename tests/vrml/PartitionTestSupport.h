// What the partition tests share: texts read into partitions, partitions written, and a
// partition's node trees and routes as text, so that two scenes compare.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "FieldTestSupport.h"
#include "NodeTestSupport.h"
#include "VlMFields.h"
#include "VlNodeFactory.h"
#include "VlPartition.h"
#include "VlSFields.h"
#include "VlStream.h"
#include "YsReadCharMemory.h"

namespace vrmltest {

inline constexpr char kScenePath[] = "/base/scenes/a.wrl";

// Reads text into partition as the file kScenePath; ReadSource's result.
inline int ReadScene(VlPartition& partition, std::string_view text) {
    YsReadCharMemory memory(text);
    return partition.ReadSource(memory, kScenePath);
}

// WriteVrml into a stream that keeps the text as it comes (no indentation).
inline std::string WrittenScene(VlPartition& partition, int* result = nullptr) {
    StringStream stream(kScenePath);
    const int written = partition.WriteVrml(stream);
    if (result != nullptr) *result = written;
    return stream.text;
}

// WriteVrml through a file stream (indented as files are), the file read back.
// Urls go out relative to the file written, so text read back keeps them only when it is
// read as that file: writtenPath gives its path.
inline std::string WrittenSceneFile(VlPartition& partition, int* result = nullptr,
                                    std::string* writtenPath = nullptr) {
    TempDirectory directory;
    const std::string path = (directory.Path() / "out.wrl").string();
    if (writtenPath != nullptr) *writtenPath = path;
    VlFileOutStream stream;
    if (stream.Open(path.c_str()) != 0) return "(cannot open)";
    const int written = partition.WriteVrml(stream);
    const int closed = stream.Close();
    if (result != nullptr) *result = written | closed;
    return ReadWholeFile(path);
}

// The reports of a read left once those of the nodes whose classes the library does not
// hold yet (read as unknown nodes, each with two lines) are taken out.
inline std::string BesidesClassesToCome(const std::string& error) {
    const std::string prefix = "Unknown Node Identifier ";
    std::string left;
    std::size_t at = 0;
    bool skipping = false;
    while (at < error.size()) {
        const std::size_t end = error.find('\n', at);
        const std::string line = error.substr(at, end - at);
        at = end == std::string::npos ? error.size() : end + 1;
        if (skipping && line == "Skipping Unknown Node.") {
            skipping = false;
            continue;
        }
        skipping = false;
        if (line.rfind(prefix, 0) == 0) {
            const std::string name = line.substr(prefix.size());
            if (VlIsNodeName(name.c_str()) && !VlHasNodeClass(name.c_str())) {
                skipping = true;
                continue;
            }
        }
        left += line + "\n";
    }
    return left;
}

// A partition's scene as text: every root in order, each node written once as "#k Class"
// with its members (DEF names left out: writing may rename) and every later reference as
// "@k"; then the routes as "#k.event>#m.event". Two scenes with the same nodes, values,
// sharing and routes give the same text.
class SceneText {
  public:
    explicit SceneText(const VlPartition& partition) {
        for (int i = 0; i < partition.GetNodeCount(); ++i) {
            Node(partition.GetNode(i));
            text_ += "\n";
        }
        const VlRouter& router = partition.GetRouter();
        for (int i = 0; i < router.GetRouteCount(); ++i) {
            const VlRoute* route = router.GetRouteAt(i);
            text_ += "ROUTE " + Ref(route->GetSource()) + "." + route->GetSourceEvent() + ">" +
                     Ref(route->GetTarget()) + "." + route->GetTargetEvent() + "\n";
        }
    }
    const std::string& Text() const { return text_; }
    // How many nodes of each class the roots reach, each node once.
    const std::map<std::string, int>& Counts() const { return counts_; }

  private:
    std::string Ref(const VlNode* node) const {
        const auto found = index_.find(node);
        return found != index_.end() ? "#" + std::to_string(found->second) : "?";
    }
    void Node(VlNode* node) {
        if (node == nullptr) {
            text_ += "NULL";
            return;
        }
        const auto found = index_.find(node);
        if (found != index_.end()) {
            text_ += "@" + std::to_string(found->second);
            return;
        }
        const int k = static_cast<int>(index_.size());
        index_[node] = k;
        ++counts_[node->GetClassName()];
        text_ += "#" + std::to_string(k) + " " + node->GetClassName() + " {";
        for (int i = 0; i < node->GetMemberCount(); ++i) {
            const VlMemberTable& member = node->GetMember(i);
            bool repeated = false;
            for (int j = 0; j < i; ++j)
                repeated = repeated || node->GetMember(j).field == member.field;
            if (repeated) continue;
            text_ += std::string(" ") + member.name + " ";
            const std::string_view type = member.field->GetClassName();
            if (type == VlSFNode::kClassName) {
                Node(static_cast<const VlSFNode*>(member.field)->GetValue());
            } else if (type == VlMFNode::kClassName) {
                text_ += "[";
                for (VlNode* child : static_cast<const VlMFNode*>(member.field)->Values()) {
                    text_ += " ";
                    Node(child);
                }
                text_ += " ]";
            } else {
                text_ += Squeezed(*member.field);
            }
        }
        text_ += " }";
    }

    std::string text_;
    std::map<const VlNode*, int> index_;
    std::map<std::string, int> counts_;
};

}  // namespace vrmltest

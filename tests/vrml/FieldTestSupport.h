// What the field and stream tests share: a stand-in for the partition being read, a node
// that records what its fields tell it, a stream that keeps what it is given, and files
// read back whole.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "VlField.h"
#include "VlNode.h"
#include "VlStream.h"
#include "VlToken.h"

namespace vrmltest {

// A node that writes itself as "<name> {\n" and "}\n", logs the slots its fields call and
// clears *alive when it is destroyed.
class SpyNode : public VlNode {
  public:
    explicit SpyNode(std::string name = "T", bool* alive = nullptr)
        : name_(std::move(name)), alive_(alive) {
        if (alive_ != nullptr) *alive_ = true;
    }
    ~SpyNode() override {
        if (alive_ != nullptr) *alive_ = false;
    }

    int Write(VlOutStream& stream, VlIsTableSet*) const override {
        stream.Write(name_ + " {\n");
        stream.Write("}\n");
        return 0;
    }
    int Invalidate() override {
        log.push_back("Invalidate");
        return 0;
    }
    int OwnerMemberChanged(const char* memberName, VlField&) override {
        log.push_back(std::string("OwnerMemberChanged ") + memberName);
        return memberChangedResult;
    }
    int SendEvent(const char* memberName, VlField&) override {
        log.push_back(std::string("SendEvent ") + memberName);
        return 0;
    }

    // What OwnerMemberChanged returns.
    int memberChangedResult = 0;
    std::vector<std::string> log;

  private:
    std::string name_;
    bool* alive_;
};

// Stands in for the partition being read: "NULL" is no node, "USE <name>" a node kept
// under that name, and any other word a new SpyNode of that name, with the braced block
// after it. Every node made is kept under its word, newest first.
class FakeContext : public VlRealizeContext {
  public:
    explicit FakeContext(std::string basePath = "/base/scenes/a.wrl")
        : basePath_(std::move(basePath)) {}

    VlNode* RealizeNode(VlToken& cursor) override {
        const std::string word = cursor.Text();
        cursor = cursor.Next();
        if (word == "NULL") return nullptr;
        if (word == "USE") {
            const std::string label = cursor ? cursor.Text() : "";
            if (cursor) cursor = cursor.Next();
            const auto found = nodes.find(label);
            return found != nodes.end() ? found->second : nullptr;
        }
        if (cursor && cursor.Kind() == VlTokenKind::kBlock) cursor = cursor.Next();
        auto* node = new SpyNode(word);
        nodes[word] = node;
        return node;
    }
    const char* GetBasePath() const override { return basePath_.c_str(); }

    std::map<std::string, VlNode*> nodes;

  private:
    std::string basePath_;
};

// Keeps every piece written, and a path of its own choosing.
class StringStream : public VlOutStream {
  public:
    explicit StringStream(std::string path = "") { path_ = std::move(path); }
    int Write(std::string_view piece) override {
        text.append(piece);
        pieces.emplace_back(piece);
        return 0;
    }
    std::string text;
    std::vector<std::string> pieces;
};

// A field's print, whole.
inline std::string Printed(const VlField& field) {
    StringStream stream;
    field.Print(stream, nullptr);
    return stream.text;
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh directory under the temporary directory, removed with everything in it.
class TempDirectory {
  public:
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zn_vrml_XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace vrmltest

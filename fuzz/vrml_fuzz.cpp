// libFuzzer target for the VRML97 reader. The bytes go through the word reader and the
// first pass, and the tree is walked whole: every token has a text and a line within the
// input, groups carry their kinds' texts, the walk meets every token once and nesting stays
// within its cap. When the pass reports nothing, the tree gives back exactly the words that
// the word rules, applied one token at a time, give. Every field class then reads its value
// at the first tokens of every list and prints it: a failed read leaves the cursor where it
// was, and node references are counted without a leak. The input is then read as a scene
// (VlPartition::ReadFile): scanned, boxed, its roots copied and sent events along their
// routes, written (WriteVrml) and read again, which must give no syntax report and as many
// nodes. The word reader is then run again with a small word size taken from the first
// byte, against the same rules.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ReferenceWords.h"
#include "VlDiagnostics.h"
#include "VlFieldFactory.h"
#include "VlLimits.h"
#include "VlNode.h"
#include "VlPartition.h"
#include "VlSFields.h"
#include "VlStream.h"
#include "VlToken.h"
#include "VlVrmlPass1.h"
#include "YsReadCharMemory.h"
#include "YsReadWordFile.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "vrml_fuzz: %s\n", what);
    std::abort();
}

// Walks the tree without recursion; the words it was made of go to words.
std::uint32_t Walk(VlToken root, int lines, std::vector<std::string>* words) {
    struct Level {
        VlToken token;
        const char* closer;
    };
    std::vector<Level> open;
    std::uint32_t seen = 0;
    VlToken token = root;
    for (;;) {
        if (!token) {
            if (open.empty()) break;
            words->push_back(open.back().closer);
            token = open.back().token.Next();
            open.pop_back();
            continue;
        }
        ++seen;
        if (token.Text() == nullptr) Broken("token without text");
        if (token.Line() < 1 || token.Line() > lines) Broken("line outside the input");
        const char* text = token.Text();
        switch (token.Kind()) {
            case VlTokenKind::kWord:
                words->push_back(text);
                token = token.Next();
                continue;
            case VlTokenKind::kList:
                if (std::strcmp(text, "[]") != 0) Broken("list text");
                words->push_back("[");
                open.push_back({token, "]"});
                break;
            case VlTokenKind::kBlock:
                if (std::strcmp(text, "{}") != 0) Broken("block text");
                words->push_back("{");
                open.push_back({token, "}"});
                break;
            case VlTokenKind::kString:
                if (std::strcmp(text, "\"\"") != 0) Broken("string text");
                words->push_back("\"");
                open.push_back({token, "\""});
                break;
        }
        if (open.size() > static_cast<std::size_t>(vl_limits::kMaxNesting))
            Broken("nesting beyond the cap");
        token = token.Child();
    }
    return seen;
}

// Nodes for node-valued fields: "NULL" is none, "USE" and the word after it one node held
// here, any other word a new node with the braced block after it.
class FuzzContext : public VlRealizeContext {
  public:
    FuzzContext() { VlNode::AddRef(shared_); }
    ~FuzzContext() { VlNode::Release(shared_); }
    FuzzContext(const FuzzContext&) = delete;
    FuzzContext& operator=(const FuzzContext&) = delete;

    VlNode* RealizeNode(VlToken& cursor) override {
        const std::string_view word = cursor.Text();
        cursor = cursor.Next();
        if (word == "NULL") return nullptr;
        if (word == "USE") {
            if (cursor) cursor = cursor.Next();
            return shared_;
        }
        if (cursor && cursor.Kind() == VlTokenKind::kBlock) cursor = cursor.Next();
        return new VlNode;
    }
    const char* GetBasePath() const override { return "/fuzz/scenes/a.wrl"; }

  private:
    VlNode* shared_ = new VlNode;
};

// Field classes read at the first tokens of the first lists of the tree and print what
// they hold; each start tries a quarter of the classes, in turn.
void RealizeFields(VlToken root) {
    static constexpr int kStartsPerList = 3;
    static constexpr std::size_t kLists = 8;
    static constexpr int kShare = 4;
    static constexpr int kTypes = 24;  // the names before VlFieldTypeNames' null
    std::vector<VlToken> lists = {root};
    FuzzContext context;
    VlOutStream discard;
    int turn = 0;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        int starts = 0;
        for (VlToken start = lists[i]; start; start = start.Next()) {
            if (start.IsGroup() && start.Child() && lists.size() < kLists)
                lists.push_back(start.Child());
            if (starts++ >= kStartsPerList) continue;
            ++turn;
            for (int type = turn % kShare; type < kTypes; type += kShare) {
                const std::unique_ptr<VlField> field = VlCreateField(VlFieldTypeNames[type]);
                field->Bind(nullptr, 0, type % 2 == 0 ? "url" : "value");
                VlToken cursor = start;
                if (field->Realize(context, cursor) != 0 && cursor != start)
                    Broken("a failed read moved the cursor");
                field->Print(discard, nullptr);
            }
        }
    }
}

// A scratch file of this process, in a folder removed at exit.
const std::string& ScratchPath(const char* name) {
    // Kept for the life of the process: the handler at exit still needs it.
    static const std::string* directory = [] {
        const char* tmp = std::getenv("TMPDIR");
        auto* path = new std::string((tmp != nullptr && *tmp != '\0') ? tmp : "/tmp");
        // Ten digits whatever the id, as fuzz::ScratchPath: the length of the path read
        // must not change the coverage an input gives.
        char pid[16];
        std::snprintf(pid, sizeof pid, "%010ld", static_cast<long>(::getpid()));
        *path += std::string("/zn_vrml_fuzz_") + pid;
        std::filesystem::create_directories(*path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*directory, ignored);
        });
        return path;
    }();
    static std::map<std::string, std::string> paths;
    std::string& path = paths[name];
    if (path.empty()) path = *directory + "/" + name;
    return path;
}

bool WriteBytes(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && whole;
}

// Meets every node once; a node is never met deeper than the walk's cap.
class CountingScanner : public VlNodeScanner {
  public:
    int Visit(VlNode*) override {
        if (GetDepth() < 1 || GetDepth() > VlNode::kMaxGraphDepth) Broken("scan depth");
        ++visits;
        return 0;
    }
    long visits = 0;
};

// Every node the roots reach, once.
long NodeCount(VlPartition& partition) {
    CountingScanner scanner;
    partition.ScanNodes(scanner);
    if (scanner.GetDepth() != 0) Broken("scan depth after the walk");
    return scanner.visits;
}

// The input read as a scene: walked, boxed, copied, sent events along its routes, written
// and read back. A scene written whole reads back without a syntax report and with as many
// nodes.
void RealizeScene(std::string_view input, std::string* reports) {
    const std::string& in = ScratchPath("in.wrl");
    const std::string& out = ScratchPath("out.wrl");
    if (!WriteBytes(in, input)) Broken("cannot write the scratch file");
    VlPartition partition;
    const int read = partition.ReadFile(in.c_str());
    if (read != 0 && read != 1) Broken("read result");
    NodeCount(partition);
    VlVec3f min, max;
    partition.GetBoundingBox(&min, &max);
    for (int i = 0; i < partition.GetNodeCount(); ++i) {
        VlNode* node = partition.GetNode(i);
        const VlNodeRef copy(node->Duplicate());
        if (node->GetMemberCount() == 0) continue;
        // The first member's value as an event, also along the routes that leave the node.
        const VlMemberTable& member = node->GetMember(0);
        const std::unique_ptr<VlField> value = VlCreateField(member.field->GetClassName() + 2);
        if (value == nullptr) Broken("a member of no field class");
        node->AcceptEvent(member.name, *value, nullptr);
        member.field->CopyTo(*value);
        node->SendEvent(member.name, *value);
    }
    // The events may have changed the scene.
    const long nodes = NodeCount(partition);
    int written = 1;
    {
        VlFileOutStream stream;
        if (stream.Open(out.c_str()) != 0) Broken("cannot open the output");
        written = partition.WriteVrml(stream);
        if (stream.Close() != 0) Broken("cannot close the output");
    }
    // Too deep a graph cannot be written whole; its write says so.
    if (written != 0) return;
    reports->clear();
    VlPartition again;
    if (again.ReadFile(out.c_str()) != 0) Broken("the written scene does not read back");
    if (reports->find("VlPartition::ReadFile()") != std::string::npos)
        Broken("the written scene has a syntax error");
    if (NodeCount(again) != nodes) Broken("the written scene has another node count");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (std::size_t i = 0; i < size; ++i)
        lines += input[i] == '\r' || input[i] == '\n' ? 1 : 0;

    {
        YsReadCharMemory memory(input);
        YsReadWordFile reader;
        reader.SetSource(&memory);
        VlVrmlPass1 pass;
        const int result = pass.Run(reader);
        const int status = pass.GetStatus();
        if (status < 0 || status > 2) Broken("status");
        if ((result == 0) != (pass.GetRoot() && status == 0)) Broken("result");
        std::vector<std::string> words;
        if (Walk(pass.GetRoot(), lines, &words) != pass.Tree().Count())
            Broken("tokens off the walk");
        if (status == 0 && *pass.GetMessage() == '\0') {
            std::vector<std::string> expected;
            for (const vrmltest::ReferenceWord& word :
                 vrmltest::ReferenceWordReader::All(input, true, 256))
                expected.push_back(word.text.c_str());  // a tree's texts end at a NUL byte
            if (words != expected) Broken("the tree does not give back the words");
        }
        std::string reports;
        const VlDiagnosticSink quiet = VlSetDiagnosticSink(
            [&reports](VlChannel, std::string_view text) { reports.append(text); });
        RealizeFields(pass.GetRoot());
        RealizeScene(input, &reports);
        VlSetDiagnosticSink(quiet);
    }

    static const std::size_t kSizes[] = {2, 3, 4, 5, 6, 9, 256};
    const std::size_t wordSize = size > 0 ? kSizes[data[0] % 7] : 256;
    const bool comments = size > 0 && (data[0] & 0x80) != 0;
    YsReadCharMemory memory(input);
    YsReadWordFile reader;
    reader.SetSource(&memory);
    if (comments) reader.EnableComments();
    vrmltest::ReferenceWordReader reference(input, comments);
    std::vector<char> word(wordSize);
    std::string expected;
    for (;;) {
        const std::size_t length = reader.GetWord(word.data(), wordSize);
        if (length != reference.GetWord(&expected, wordSize)) Broken("word length");
        if (length == 0) break;
        // The empty string content is the empty text given with length 1.
        const std::size_t end = length == 1 && expected.empty() ? 0 : length;
        if (expected.size() != end) Broken("word size");
        if (length >= wordSize || word[end] != '\0') Broken("word end");
        if (std::memcmp(word.data(), expected.data(), expected.size()) != 0) Broken("word text");
        if (reader.GetLineNumber() != reference.Line()) Broken("line");
    }
    return 0;
}

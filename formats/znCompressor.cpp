#include "znCompressor.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "FileErrors.h"
#include "SafeFiles.h"
#include "znFileBytes.h"

namespace {

// Bytes per step of the copy loops.
constexpr std::size_t kStep = 16384;
// Level 5: on the writers' texts (lists of decimal numbers) as small as level 6 or
// smaller, in half its time, which a save of a large mesh waits for.
constexpr int kLevel = 5;
// Window bits for zlib: 15, plus 16 for the gzip wrapper instead of zlib's own.
constexpr int kGzipWindow = 15 + 16;
constexpr int kMemLevel = 8;
constexpr std::size_t kHeaderBytes = 10;
// The most text a trailer's length takes room for before the text is counted.
constexpr std::size_t kMostTrusted = std::size_t{64} << 20;
constexpr unsigned char kMagic0 = 0x1F;
constexpr unsigned char kMagic1 = 0x8B;

void Report(const char* what, const char* name) {
    std::fprintf(stderr, "%s error %s\n", what, name != nullptr ? name : "");
}

bool StartsWithMagic(const char* bytes, std::size_t size) {
    return size >= 2 && static_cast<unsigned char>(bytes[0]) == kMagic0 &&
           static_cast<unsigned char>(bytes[1]) == kMagic1;
}

// The length of text the last four bytes give, when they can end a member's trailer: a
// gzip file's last member ends with its text's length modulo 2^32, little-endian.
std::optional<std::size_t> TrailerLength(const char* bytes, std::size_t size) {
    constexpr std::size_t kTrailerBytes = 8;
    if (!znCompressor::IsGzip(bytes, size) || size < kHeaderBytes + kTrailerBytes) return {};
    const auto* end = reinterpret_cast<const unsigned char*>(bytes + size);
    const std::uint32_t length = std::uint32_t{end[-4]} | std::uint32_t{end[-3]} << 8 |
                                 std::uint32_t{end[-2]} << 16 | std::uint32_t{end[-1]} << 24;
    return std::size_t{length};
}

// False after the message when path cannot be opened.
bool OpenReported(const char* path, platform::InputFile& in) {
    if (path != nullptr && in.Open(path)) return true;
    Report("open", path);
    return false;
}

// The whole file; false after the message when it cannot be opened or read.
bool Load(const char* path, std::vector<char>& bytes) {
    platform::InputFile in;
    if (!OpenReported(path, in)) return false;
    bool read = false;
    try {
        read = in.ReadAll(bytes);
    } catch (const std::bad_alloc&) {
        read = false;
    }
    if (!read) Report("read", path);
    return read;
}

// zlib counts its input in unsigned ints: larger inputs go in slices.
void Feed(z_stream& z, const char*& next, std::size_t& left) {
    if (z.avail_in > 0 || left == 0) return;
    const std::size_t n = std::min<std::size_t>(left, UINT_MAX);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
    z.avail_in = static_cast<uInt>(n);
    next += n;
    left -= n;
}

enum class Sunk { kMore, kFull, kFailed };

// Inflates every member of bytes and hands each piece of text to sink, with the count of
// the sink answers whether to go on. kOverLimit when the sink is full, kCorrupt when the
// sink failed or the input is not a complete set of members.
template <class Sink>
znCompressor::Inflated InflateInto(const char* bytes, std::size_t size, Sink&& sink) {
    z_stream z{};
    if (inflateInit2(&z, kGzipWindow) != Z_OK) return znCompressor::Inflated::kNoMemory;
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};
    unsigned char piece[kStep];
    const char* next = bytes;
    std::size_t left = size;
    for (;;) {
        Feed(z, next, left);
        z.next_out = piece;
        z.avail_out = sizeof piece;
        const int status = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = sizeof piece - z.avail_out;
        if (produced > 0) {
            const Sunk taken = sink(reinterpret_cast<const char*>(piece), produced);
            if (taken == Sunk::kFull) return znCompressor::Inflated::kOverLimit;
            if (taken == Sunk::kFailed) return znCompressor::Inflated::kCorrupt;
        }
        if (status == Z_STREAM_END) {
            // Another member may follow; anything else after a member is ignored.
            Feed(z, next, left);
            if (z.avail_in < 2 || z.next_in[0] != kMagic0 || z.next_in[1] != kMagic1)
                return znCompressor::Inflated::kDone;
            if (inflateReset(&z) != Z_OK) return znCompressor::Inflated::kCorrupt;
            continue;
        }
        if (status == Z_MEM_ERROR) return znCompressor::Inflated::kNoMemory;
        if (status != Z_OK && status != Z_BUF_ERROR) return znCompressor::Inflated::kCorrupt;
        // No progress with all input given: the member was cut short.
        if (produced == 0 && z.avail_in == 0 && left == 0) return znCompressor::Inflated::kCorrupt;
    }
}

int GzReadHeader(const char* path) {
    platform::InputFile in;
    if (!OpenReported(path, in)) return 0;
    std::vector<char> head;
    if (!in.ReadHead(kHeaderBytes, head)) {
        Report("read", path);
        return 0;
    }
    return znCompressor::IsGzip(head.data(), head.size()) ? 1 : 0;
}

// The source whole and the replacement of destination, open for writing; false after
// the message when either fails.
bool Begin(const char* source, const char* destination, std::vector<char>& bytes,
           platform::ReplacementFile& out) {
    if (!Load(source, bytes)) return false;
    if (destination == nullptr || !out.Open(destination)) {
        Report("open", destination);
        return false;
    }
    return true;
}

int Commit(platform::ReplacementFile& out, const char* destination) {
    if (out.Commit()) return 0;
    Report("close", destination);
    return -1;
}

int GzCompressFile(const char* source, const char* destination) {
    std::vector<char> bytes;
    platform::ReplacementFile out;
    if (!Begin(source, destination, bytes, out)) return -1;
    if (!znCompressor::WriteTo(out.Descriptor(), bytes.data(), bytes.size(), true)) {
        Report("write", destination);
        return -1;
    }
    return Commit(out, destination);
}

int GzDecompressFile(const char* source, const char* destination) {
    std::vector<char> bytes;
    platform::ReplacementFile out;
    if (!Begin(source, destination, bytes, out)) return -1;
    const int fd = out.Descriptor();
    if (!StartsWithMagic(bytes.data(), bytes.size())) {
        // A plain file passes through, as a gzip stream reads one.
        if (!platform::WriteAll(fd, bytes.data(), bytes.size())) {
            Report("write", destination);
            return -1;
        }
        return Commit(out, destination);
    }
    bool writeFailed = false;
    std::size_t written = 0;
    const std::size_t most = znFileBytesLimit();
    // A bomb is refused once its text passes what any reader would take, before it fills
    // the disk.
    const znCompressor::Inflated result =
        InflateInto(bytes.data(), bytes.size(), [&](const char* text, std::size_t n) {
            if (n > most - written) return Sunk::kFull;
            written += n;
            if (platform::WriteAll(fd, text, n)) return Sunk::kMore;
            writeFailed = true;
            return Sunk::kFailed;
        });
    if (writeFailed) {
        Report("write", destination);
        return -1;
    }
    if (result != znCompressor::Inflated::kDone) {
        Report("read", source);
        return -1;
    }
    return Commit(out, destination);
}

}  // namespace

std::mutex& znCompressor::Lock() {
    static std::mutex lock;
    return lock;
}

int znCompressor::ReadHeader(const char* path) {
    const std::lock_guard<std::mutex> hold(Lock());
    return GzReadHeader(path);
}

int znCompressor::CompressFile(const char* source, const char* destination) {
    const std::lock_guard<std::mutex> hold(Lock());
    return GzCompressFile(source, destination);
}

int znCompressor::DecompressFile(const char* source, const char* destination) {
    const std::lock_guard<std::mutex> hold(Lock());
    return GzDecompressFile(source, destination);
}

bool znCompressor::WriteTo(int fd, const char* bytes, std::size_t size, bool compress) {
    Writer writer(fd, compress);
    return writer.Put(bytes, size) && writer.Finish();
}

namespace {

// Raw deflate (no wrapper: the Writer writes the gzip header and trailer itself).
constexpr int kRawWindow = -15;
constexpr std::size_t kPrimerBytes = std::size_t{32} << 10;
// What zlib writes for a level-5 member on this system: no name, no time, no extra
// flags, Unix.
constexpr unsigned char kGzipHeader[kHeaderBytes] = {kMagic0, kMagic1, 8, 0, 0, 0, 0, 0, 0, 3};
constexpr unsigned kMostHelpers = 4;
std::atomic<bool> g_helpers{true};

bool InitRaw(z_stream& z) {
    return deflateInit2(&z, kLevel, Z_DEFLATED, kRawWindow, kMemLevel, Z_DEFAULT_STRATEGY) ==
           Z_OK;
}

}  // namespace

void znCompressor::SetHelpers(bool allowed) {
    g_helpers.store(allowed);
}

struct znCompressor::Writer::Block {
    std::vector<char> text;
    std::vector<char> primer;  // the end of the text before, at most kPrimerBytes
    bool last = false;
    // Made by whoever deflates the block.
    std::vector<unsigned char> out;
    unsigned long crc = 0;
    bool done = false;
    bool failed = false;

    // Deflates the text with z, which is reset first. False when zlib fails.
    bool Deflate(z_stream& z) {
        if (deflateReset(&z) != Z_OK) return false;
        if (!primer.empty() &&
            deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(primer.data()),
                                 static_cast<uInt>(primer.size())) != Z_OK) {
            return false;
        }
        z.next_in = reinterpret_cast<Bytef*>(text.data());
        z.avail_in = static_cast<uInt>(text.size());
        // A sync flush ends a block that is not the last on a byte boundary, so that the
        // next one's output simply follows it.
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        out.resize(deflateBound(&z, text.size()) + 64);
        std::size_t used = 0;
        for (;;) {
            z.next_out = out.data() + used;
            z.avail_out = static_cast<uInt>(out.size() - used);
            const int status = deflate(&z, flush);
            used = out.size() - z.avail_out;
            if (status == Z_STREAM_ERROR) return false;
            if (last ? status == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0) break;
            out.resize(2 * out.size());
        }
        out.resize(used);
        crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
        return true;
    }
};

// The helper threads of a compressing Writer and the blocks in their hands, in the order
// of the text. Each helper takes the first block nobody has taken; the Writer takes the
// blocks back from the front once deflated.
class znCompressor::Writer::Crew {
  public:
    // Throws std::system_error when not one thread can be started.
    explicit Crew(unsigned helpers) {
        try {
            for (unsigned i = 0; i < helpers; ++i) threads_.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            if (threads_.empty()) throw;
        }
    }
    ~Crew() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    void Hand(Block&& block) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            waitingBytes_ += block.text.size();
            blocks_.push_back(std::move(block));
        }
        changed_.notify_all();
    }

    // The text bytes of the blocks in hand.
    std::size_t WaitingBytes() {
        const std::lock_guard<std::mutex> hold(lock_);
        return waitingBytes_;
    }

    // The front block once it is deflated, waiting for it if wait is set; false when
    // there is none, or it is not deflated and wait is not set.
    bool TakeFront(Block& into, bool wait) {
        std::unique_lock<std::mutex> hold(lock_);
        if (blocks_.empty() || (!wait && !blocks_.front().done)) return false;
        changed_.wait(hold, [&] { return blocks_.front().done; });
        into = std::move(blocks_.front());
        blocks_.pop_front();
        --taken_;
        waitingBytes_ -= into.text.size();
        return true;
    }

  private:
    void Run() {
        z_stream z{};
        const bool ready = InitRaw(z);
        for (;;) {
            Block* block = nullptr;
            {
                std::unique_lock<std::mutex> hold(lock_);
                changed_.wait(hold, [&] { return stopping_ || taken_ < blocks_.size(); });
                if (stopping_) break;
                // The deque keeps the block where it is while others come and go.
                block = &blocks_[taken_++];
            }
            bool deflated = false;
            try {
                deflated = ready && block->Deflate(z);
            } catch (const std::bad_alloc&) {
                deflated = false;
            }
            {
                const std::lock_guard<std::mutex> hold(lock_);
                block->failed = !deflated;
                block->done = true;
            }
            changed_.notify_all();
        }
        if (ready) deflateEnd(&z);
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Block> blocks_;
    std::size_t taken_ = 0;  // the blocks at the front that a helper has taken
    std::size_t waitingBytes_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

znCompressor::Writer::Writer(int fd, bool compress) : fd_(fd), compress_(compress) {
    if (const off_t at = ::lseek(fd, 0, SEEK_CUR); at >= 0) {
        hints_ = true;
        written_ = handedOver_ = static_cast<std::uint64_t>(at);
    }
    if (!compress_) return;
    crc_ = crc32(0, nullptr, 0);
    try {
        gathered_.reserve(kBlock);
        const unsigned cores = std::thread::hardware_concurrency();
        if (g_helpers.load()) crew_ = std::make_unique<Crew>(std::clamp(cores, 1u, kMostHelpers));
    } catch (const std::system_error&) {
        // No thread to be had: this thread deflates as it puts.
    } catch (const std::bad_alloc&) {
        Fail(ENOMEM);
        return;
    }
    if (!crew_) {
        z_ = std::make_unique<z_stream>();
        if (!InitRaw(*z_)) {
            z_.reset();
            Fail(ENOMEM);
        }
    }
}

znCompressor::Writer::~Writer() {
    // The helpers stop before the blocks they deflate go.
    crew_.reset();
    if (z_) deflateEnd(z_.get());
}

bool znCompressor::Writer::Put(const char* bytes, std::size_t size) {
    if (failed_) return false;
    if (!compress_) {
        failed_ = !Write(bytes, size);
        return !failed_;
    }
    try {
        while (size > 0 && !failed_) {
            const std::size_t n = std::min(size, kBlock - gathered_.size());
            gathered_.insert(gathered_.end(), bytes, bytes + n);
            bytes += n;
            size -= n;
            if (gathered_.size() == kBlock) failed_ = !Seal(false);
        }
    } catch (const std::bad_alloc&) {
        Fail(ENOMEM);
    }
    return !failed_;
}

bool znCompressor::Writer::Finish() {
    if (failed_) return false;
    if (compress_) {
        try {
            failed_ = !Seal(true) || !WriteDeflated(true);
        } catch (const std::bad_alloc&) {
            Fail(ENOMEM);
        }
        if (!failed_) {
            unsigned char trailer[8];
            const auto length = static_cast<std::uint32_t>(length_);
            for (int i = 0; i < 4; ++i) {
                trailer[i] = static_cast<unsigned char>((crc_ >> (8 * i)) & 0xFF);
                trailer[4 + i] = static_cast<unsigned char>((length >> (8 * i)) & 0xFF);
            }
            failed_ = !Write(reinterpret_cast<const char*>(trailer), sizeof trailer);
        }
        crew_.reset();
    }
    return !failed_;
}

bool znCompressor::Writer::Seal(bool last) {
    Block block;
    block.text = std::move(gathered_);
    block.primer = primer_;
    block.last = last;
    // Every block but the last is kBlock bytes, more than the primer takes.
    if (!last) {
        primer_.assign(block.text.end() - static_cast<std::ptrdiff_t>(kPrimerBytes),
                       block.text.end());
    }
    gathered_ = std::vector<char>();
    if (!last) gathered_.reserve(kBlock);
    if (!crew_) {
        block.failed = !block.Deflate(*z_);
        if (block.failed) {
            Fail(ENOMEM);
            return false;
        }
        return WriteBlock(block);
    }
    crew_->Hand(std::move(block));
    return WriteDeflated(false);
}

bool znCompressor::Writer::WriteDeflated(bool wait) {
    if (!crew_) return true;
    Block block;
    for (;;) {
        const bool full = crew_->WaitingBytes() > kMostQueued;
        if (!crew_->TakeFront(block, wait || full)) return true;
        // zlib fails only for want of memory, and a helper's std::bad_alloc ends there too.
        if (block.failed) {
            Fail(ENOMEM);
            return false;
        }
        if (!WriteBlock(block)) return false;
    }
}

bool znCompressor::Writer::WriteBlock(const Block& block) {
    if (!headerWritten_) {
        if (!Write(reinterpret_cast<const char*>(kGzipHeader), sizeof kGzipHeader)) return false;
        headerWritten_ = true;
    }
    crc_ = crc32_combine(crc_, block.crc, static_cast<z_off_t>(block.text.size()));
    length_ += block.text.size();
    return Write(reinterpret_cast<const char*>(block.out.data()), block.out.size());
}

void znCompressor::Writer::Fail(int code) {
    failed_ = true;
    platform::NoteFileError(code);
}

// Only the caller's thread writes, so the error is noted for the caller's watch.
bool znCompressor::Writer::Write(const char* bytes, std::size_t size) {
    if (!platform::WriteAll(fd_, bytes, size)) {
        platform::NoteFileError(errno);
        return false;
    }
    written_ += size;
    if (hints_ && written_ - handedOver_ >= kWriteBackStep) {
        platform::StartWriteBack(fd_, handedOver_, written_ - handedOver_);
        handedOver_ = written_;
    }
    return true;
}

bool znCompressor::IsGzip(const char* bytes, std::size_t size) {
    return size >= kHeaderBytes && StartsWithMagic(bytes, size);
}

znCompressor::Inflated znCompressor::Inflate(const char* bytes, std::size_t size,
                                             std::size_t limit, std::vector<char>& out) {
    const std::size_t kept = out.size();
    const std::size_t room = kept <= limit ? limit - kept : 0;
    try {
        // The room the trailer asks for is taken at once, and the text kept while it fits;
        // past it the text is only counted, up to the limit, and kept in a second pass in
        // room taken for the count. So a trailer that lies costs a pass, never a copy. A
        // large claim is counted first: filling a gigabyte of fresh pages takes several
        // times as long as inflating it, which a bomb's lie would have cost in full.
        const std::optional<std::size_t> told = TrailerLength(bytes, size);
        const std::size_t first = told && *told <= std::min(room, kMostTrusted) ? *told : 0;
        out.reserve(kept + first);
        std::size_t length = 0;
        const Inflated result = InflateInto(bytes, size, [&](const char* text, std::size_t n) {
            if (n > room - length) return Sunk::kFull;
            length += n;
            if (length <= first) out.insert(out.end(), text, text + n);
            return Sunk::kMore;
        });
        if (result != Inflated::kDone || length <= first) return result;
        out.resize(kept);
        out.shrink_to_fit();
        out.reserve(kept + length);
        return InflateInto(bytes, size, [&](const char* text, std::size_t n) {
            if (n > kept + length - out.size()) return Sunk::kFull;
            out.insert(out.end(), text, text + n);
            return Sunk::kMore;
        });
    } catch (const std::bad_alloc&) {
        return Inflated::kNoMemory;
    }
}

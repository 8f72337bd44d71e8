#include "znCompressor.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <new>
#include <system_error>
#include <thread>

#include "SafeFiles.h"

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
constexpr unsigned char kMagic0 = 0x1F;
constexpr unsigned char kMagic1 = 0x8B;

void Report(const char* what, const char* name) {
    std::fprintf(stderr, "%s error %s\n", what, name != nullptr ? name : "");
}

bool StartsWithMagic(const char* bytes, std::size_t size) {
    return size >= 2 && static_cast<unsigned char>(bytes[0]) == kMagic0 &&
           static_cast<unsigned char>(bytes[1]) == kMagic1;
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

bool WriteAll(int fd, const char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, bytes, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) return false;
        bytes += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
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

enum class Sunk { kMore, kFull, kTooDense, kFailed };

// Whether text bytes of a member are more than its compressed bytes consumed so far can
// sensibly hold. consumed is below the size of a file held in memory: no overflow.
bool TooDense(std::size_t text, std::size_t consumed) {
    return text > znCompressor::kRatioFreeBytes + znCompressor::kMostRatio * consumed;
}

// Inflates every member of bytes and hands each piece of text to sink, with the count of
// compressed bytes consumed so far, and the sink answers whether to go on. kOverLimit when
// the sink is full, kOverRatio when the text outgrows its compressed bytes, kCorrupt when
// the sink failed or the input is not a complete set of members.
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
            const auto consumed = static_cast<std::size_t>(next - bytes) - z.avail_in;
            const Sunk taken = sink(reinterpret_cast<const char*>(piece), produced, consumed);
            if (taken == Sunk::kFull) return znCompressor::Inflated::kOverLimit;
            if (taken == Sunk::kTooDense) return znCompressor::Inflated::kOverRatio;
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
        if (!WriteAll(fd, bytes.data(), bytes.size())) {
            Report("write", destination);
            return -1;
        }
        return Commit(out, destination);
    }
    bool writeFailed = false;
    std::size_t written = 0;
    // A bomb is refused as soon as its text outgrows what its bytes can hold, before it
    // fills the disk.
    const znCompressor::Inflated result = InflateInto(
        bytes.data(), bytes.size(), [&](const char* text, std::size_t n, std::size_t consumed) {
            written += n;
            if (TooDense(written, consumed)) return Sunk::kTooDense;
            if (WriteAll(fd, text, n)) return Sunk::kMore;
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

// The deflating thread of a compressing Writer and the pieces waiting for it. Only that
// thread calls the Writer's Deflate once the pipe exists.
class znCompressor::Writer::Pipe {
  public:
    explicit Pipe(Writer& writer) : writer_(writer), thread_([this] { Run(); }) {}
    ~Pipe() {
        if (thread_.joinable()) Close(false);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    // Queues a copy of bytes; false once the deflating side has failed.
    bool Push(const char* bytes, std::size_t size) {
        while (size > 0) {
            const std::size_t n = std::min(size, kPiece);
            std::vector<char> piece;
            {
                std::unique_lock<std::mutex> hold(lock_);
                changed_.wait(hold, [&] { return queued_ < kMostQueued || failed_; });
                if (failed_) return false;
                if (!spare_.empty()) {
                    piece = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            piece.assign(bytes, bytes + n);
            {
                const std::lock_guard<std::mutex> hold(lock_);
                queued_ += n;
                queue_.push_back(std::move(piece));
            }
            changed_.notify_all();
            bytes += n;
            size -= n;
        }
        return true;
    }

    // Ends the thread: after deflating every queued piece and ending the member when
    // finish is set, at once otherwise. Whether everything went out.
    bool Close(bool finish) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            closing_ = true;
            finishing_ = finish;
            if (!finish) queue_.clear();
        }
        changed_.notify_all();
        thread_.join();
        return !failed_;
    }

  private:
    // Pieces as they are queued; a larger Put is queued in pieces of this size so that
    // deflating starts before the copy ends.
    static constexpr std::size_t kPiece = std::size_t{1} << 20;
    static constexpr std::size_t kMostSpare = 2;

    void Run() {
        for (;;) {
            std::vector<char> piece;
            {
                std::unique_lock<std::mutex> hold(lock_);
                changed_.wait(hold, [&] { return !queue_.empty() || closing_; });
                if (queue_.empty()) break;
                piece = std::move(queue_.front());
                queue_.pop_front();
            }
            const bool written = writer_.Deflate(piece.data(), piece.size(), false);
            {
                const std::lock_guard<std::mutex> hold(lock_);
                queued_ -= piece.size();
                if (!written) {
                    failed_ = true;
                    queue_.clear();
                    queued_ = 0;
                }
                if (spare_.size() < kMostSpare) spare_.push_back(std::move(piece));
            }
            changed_.notify_all();
        }
        bool last = false;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            last = finishing_ && !failed_;
        }
        if (last && !writer_.Deflate(nullptr, 0, true)) {
            const std::lock_guard<std::mutex> hold(lock_);
            failed_ = true;
        }
    }

    Writer& writer_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::vector<char>> queue_;
    std::vector<std::vector<char>> spare_;
    std::size_t queued_ = 0;
    bool closing_ = false;
    bool finishing_ = false;
    bool failed_ = false;
    // Last, so that it starts once everything it uses exists.
    std::thread thread_;
};

znCompressor::Writer::Writer(int fd, bool compress) : fd_(fd), compress_(compress) {
    if (const off_t at = ::lseek(fd, 0, SEEK_CUR); at >= 0) {
        hints_ = true;
        written_ = handedOver_ = static_cast<std::uint64_t>(at);
    }
    if (!compress_) return;
    z_ = std::make_unique<z_stream>();
    if (deflateInit2(z_.get(), kLevel, Z_DEFLATED, kGzipWindow, kMemLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        z_.reset();
        failed_ = true;
        return;
    }
    try {
        pipe_ = std::make_unique<Pipe>(*this);
    } catch (const std::system_error&) {
        // No thread to be had: this thread deflates as it puts.
    }
}

znCompressor::Writer::~Writer() {
    // The thread stops before the stream it deflates into goes.
    pipe_.reset();
    if (z_) deflateEnd(z_.get());
}

bool znCompressor::Writer::Put(const char* bytes, std::size_t size) {
    if (failed_) return false;
    if (pipe_) {
        try {
            failed_ = !pipe_->Push(bytes, size);
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
    } else {
        failed_ = compress_ ? !Deflate(bytes, size, false) : !Write(bytes, size);
    }
    return !failed_;
}

bool znCompressor::Writer::Finish() {
    if (failed_) return false;
    if (pipe_) {
        failed_ = !pipe_->Close(true);
        pipe_.reset();
    } else if (compress_) {
        failed_ = !Deflate(nullptr, 0, true);
    }
    return !failed_;
}

// Deflates bytes into the descriptor, ending the member when last is set; false on a
// write error. Without a flush between pieces the member is the one a single call on
// all of them makes.
bool znCompressor::Writer::Deflate(const char* bytes, std::size_t size, bool last) {
    z_stream& z = *z_;
    unsigned char piece[kStep];
    const char* next = bytes;
    std::size_t left = size;
    for (;;) {
        Feed(z, next, left);
        const int flush = last && left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_out = piece;
        z.avail_out = sizeof piece;
        const int status = deflate(&z, flush);
        if (status == Z_STREAM_ERROR) return false;
        const std::size_t produced = sizeof piece - z.avail_out;
        if (!Write(reinterpret_cast<const char*>(piece), produced)) return false;
        if (status == Z_STREAM_END) return true;
        // Without the end, deflate has taken all it was given once it leaves room.
        if (!last && left == 0 && z.avail_in == 0 && z.avail_out > 0) return true;
    }
}

// Only one thread writes at a time: the caller's, or the deflating thread once it exists.
bool znCompressor::Writer::Write(const char* bytes, std::size_t size) {
    if (!WriteAll(fd_, bytes, size)) return false;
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
    try {
        return InflateInto(bytes, size, [&](const char* text, std::size_t n, std::size_t consumed) {
            if (n > limit || out.size() > limit - n) return Sunk::kFull;
            if (TooDense(out.size() + n, consumed)) return Sunk::kTooDense;
            const std::size_t need = out.size() + n;
            // Grown by doubling, but never to more room than the limit allows.
            if (need > out.capacity())
                out.reserve(std::min(limit, std::max(need, 2 * out.capacity())));
            out.insert(out.end(), text, text + n);
            return Sunk::kMore;
        });
    } catch (const std::bad_alloc&) {
        return Inflated::kNoMemory;
    }
}

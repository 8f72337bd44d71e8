// Files stored as one gzip member around their text. Save compresses KWF files and every
// reader accepts a compressed or a plain file, told apart by the first bytes.
//
// The file operations report problems as a line on the standard error stream ("open
// error <name>", "read error <name>", "write error <name>", "close error <name>") and a
// result; they throw nothing. A destination is written as a replacement (a temporary file
// beside it, renamed over it on success), so a failed compression or decompression leaves
// the destination as it was and no temporary file behind, also when the destination is
// the source itself. They run one at a time in the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct z_stream_s;

class znCompressor {
  public:
    // 1 when path holds a gzip member (the magic 1F 8B and at least a header's 10 bytes),
    // 0 otherwise, also when it cannot be read.
    static int ReadHeader(const char* path);

    // Writes source compressed (level 5) to destination; source and destination may name
    // the same file. 0, or -1 with destination unchanged.
    static int CompressFile(const char* source, const char* destination);

    // Writes the text of source's gzip members to destination; a file that does not begin
    // with the magic is copied as it is. A corrupt or cut member, and text past the readers'
    // limit (znFileBytesLimit: a bomb, which would otherwise fill the disk), are a read
    // error. 0, or -1 with destination unchanged.
    static int DecompressFile(const char* source, const char* destination);

    // The lock every operation above holds from before it opens its first file until it
    // has closed the last.
    static std::mutex& Lock();

    // Whether compressing Writers made from now on may start helper threads (the default)
    // or deflate on the caller's thread alone, to the same bytes. The fuzz targets switch
    // the helpers off: how often a helper waits, and how many there are, follow the
    // machine and the threads' timing, and would steer a run that must go alike everywhere.
    static void SetHelpers(bool allowed);

    // Writes bytes to the open descriptor, as one gzip member (level 5) when compress is
    // set; false when a write fails. Holds no lock: the descriptor is the caller's own.
    static bool WriteTo(int fd, const char* bytes, std::size_t size, bool compress);

    // The same as WriteTo for text that comes in pieces: each Put goes out as it comes
    // (through one gzip member when compress is set), and Finish ends the member. The
    // bytes are those WriteTo writes for the pieces joined. Put and Finish answer false
    // once a write has failed; a Writer that is not finished writes nothing more.
    //
    // A compressing Writer cuts the text into blocks of kBlock bytes, whatever pieces it
    // comes in, and deflates each block on its own on a few helper threads while the
    // caller prints the next pieces: each block primed with the 32 KiB of text before it
    // and ended on a byte boundary, the last one ending the member. The blocks' output
    // joined in order is the member's, so the bytes depend on the text alone. Put copies
    // the piece and returns at once, unless kMostQueued bytes of blocks already wait, so
    // the copies stay bounded. A failed write shows at a later Put or at Finish. Where no
    // thread can be started, the caller's thread deflates the blocks, to the same bytes.
    // The descriptor must stay open as long as the Writer lives. What made a Put or Finish
    // fail is noted for the caller's file error watch (FileErrors.h) as it happens: the
    // write's errno, or ENOMEM where memory ran out, on a helper too.
    class Writer {
      public:
        Writer(int fd, bool compress);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        bool Put(const char* bytes, std::size_t size);
        bool Finish();

        static constexpr std::size_t kBlock = std::size_t{1} << 20;
        static constexpr std::size_t kMostQueued = std::size_t{8} << 20;
        // Every this many bytes written, the system is asked to start putting them on the
        // device, so that the flush of a large save at its end waits for less.
        static constexpr std::uint64_t kWriteBackStep = std::uint64_t{8} << 20;

      private:
        struct Block;
        class Crew;
        // Hands the text gathered so far on as a block; the last one ends the member.
        bool Seal(bool last);
        // Writes the blocks deflated at the front of the line, all of them when wait is
        // set, else only as many as keep kMostQueued bytes waiting.
        bool WriteDeflated(bool wait);
        bool WriteBlock(const Block& block);
        bool Write(const char* bytes, std::size_t size);
        // Fails the Writer for the system error code (ENOMEM where memory ran out).
        void Fail(int code);

        int fd_;
        bool compress_;
        // The file offsets written up to and handed over up to; no hints where the
        // descriptor has no offset (a pipe).
        bool hints_ = false;
        std::uint64_t written_ = 0;
        std::uint64_t handedOver_ = 0;
        bool failed_ = false;
        bool headerWritten_ = false;
        // The text not yet in a block, and the end of the text before it.
        std::vector<char> gathered_;
        std::vector<char> primer_;
        // The member's check value and length so far.
        unsigned long crc_ = 0;
        std::uint64_t length_ = 0;
        // Without helpers, the caller's stream.
        std::unique_ptr<z_stream_s> z_;
        std::unique_ptr<Crew> crew_;
    };

    // Whether bytes begin a gzip member, by the rule of ReadHeader.
    static bool IsGzip(const char* bytes, std::size_t size);

    enum class Inflated { kDone, kCorrupt, kOverLimit, kNoMemory };

    // Appends the text of the gzip members in bytes to out, never letting out hold more
    // than limit bytes: kOverLimit as soon as the text would pass it. Room is taken for
    // the whole text at once: the length the last member's trailer gives, up to 64 MiB and
    // while the text bears it out; past that, the text is counted to its end and kept in a
    // second pass.
    // So out is never grown and copied on the way, and a bomb ends after at most limit
    // bytes of text, whatever its trailer says. Bytes after the last member that do not
    // begin another are ignored, as gzip streams ignore them. Holds no lock.
    static Inflated Inflate(const char* bytes, std::size_t size, std::size_t limit,
                            std::vector<char>& out);
};

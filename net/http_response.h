#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/strings.h"
#include "net/memory_stream.h"

// Reading an HTTP response: the header block line by line, then the body,
// chunked, counted or up to the close. The reader takes its lines and blocks
// from a source: the connection in the client, bytes in a test or a fuzzer.
namespace net {

// What a response is read from; failures raise the transport's exceptions.
class ResponseSource {
 public:
  virtual ~ResponseSource() = default;
  // Lets waiting window messages run.
  virtual void ProcessMessages() = 0;
  // The peer has closed and nothing it sent is left to read.
  virtual bool Drained() const = 0;
  virtual int ReadLine(std::string& line) = 0;
  virtual void ReadToStream(MemoryStream& stream, int count) = 0;
  // Raises ESocketError with message, as the connection raises its errors.
  [[noreturn]] virtual void Fail(const std::string& message) = 0;
};

// Bounds on what a server can make the client hold.
constexpr std::size_t kMaxHeaderLines = 256;                     // the ending empty line included
constexpr std::size_t kMaxHeaderBytes = std::size_t{64} * 1024;  // the lines with their CR LF
constexpr std::size_t kMaxBodyBytes = std::size_t{64} * 1024 * 1024;  // far above any inbox page

// Reads the header block into headers (the status line, each header line as
// it came, the empty line that ends the block) and returns the status code,
// -1 when there is none. Reads nothing when the peer has closed already.
int ReadResponseHeaders(ResponseSource& source, base::StringList& headers);

// Reads the body that headers announce into body, de-chunked, and puts body's
// position at 0. A body cut short by the close, or beyond body's limit, fails.
void ReadBody(ResponseSource& source, const base::StringList& headers, MemoryStream& body);

// The second word of the status line as a number; -1 when it is none.
int StatusCode(const base::StringList& headers);
// "Transfer-Encoding" holds "chunked" in any letter case.
bool IsChunked(const base::StringList& headers);
// "Content-Length" as a number; -1 when absent or not a number.
int ContentLength(const base::StringList& headers);

struct ChunkSize {
  enum class Kind {
    kData,      // size bytes follow
    kEnd,       // 0, or a line that is no hexadecimal number: the body ends
    kTooLarge,  // a hexadecimal number beyond 2^31 - 1
  };
  Kind kind;
  std::int32_t size;
};
// A chunk-size line: hexadecimal digits; blanks and control bytes after them
// are ignored, but one before them (" 5") makes the line no number, as does a
// chunk extension (";name=value"): the body ends there.
ChunkSize ParseChunkSize(const std::string& line);

}  // namespace net

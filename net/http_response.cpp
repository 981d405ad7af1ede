#include "net/http_response.h"

#include <algorithm>
#include <limits>

#include "net/message_parser_error.h"
#include "net/ms_headers.h"
#include "net/socket_errors.h"

namespace net {
namespace {

constexpr std::size_t kLineEndBytes = 2;  // CR LF
constexpr std::size_t kMaxReserve =
    std::size_t{4} * 1024 * 1024;                // room taken ahead on a length's word alone
constexpr std::size_t kQuotedChunkSizeMax = 20;  // characters of a bad size shown in the message

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A field's value as the header codecs read it. A value they cannot decode is
// the server's fault, so it ends the request like any other bad response
// instead of escaping as a program error.
std::string Field(const base::StringList& headers, std::string_view name) {
  try {
    return FieldValue(headers, name);
  } catch (const EMessageParserError& e) {
    throw ESocketError(e.Message());
  }
}

std::string BodyTooLarge(const MemoryStream& body) {
  return "Response body is larger than " + std::to_string(body.Limit()) + " bytes";
}

// Reads count bytes, failing when the close comes first.
void ReadCounted(ResponseSource& source, MemoryStream& body, int count, const char* what) {
  if (!body.Fits(static_cast<std::size_t>(count))) source.Fail(BodyTooLarge(body));
  std::size_t before = body.Size();
  body.Reserve(before + std::min(static_cast<std::size_t>(count), kMaxReserve));
  source.ReadToStream(body, count);
  std::size_t got = body.Size() - before;
  if (got < static_cast<std::size_t>(count)) {
    source.Fail("Response body cut short: " + std::to_string(got) + " of " + std::to_string(count) +
                " bytes" + what + " received");
  }
}

}  // namespace

int ReadResponseHeaders(ResponseSource& source, base::StringList& headers) {
  headers.clear();
  std::size_t bytes = 0;
  std::string line;
  do {
    source.ProcessMessages();
    if (headers.empty() && source.Drained()) break;
    source.ReadLine(line);
    if (headers.size() == kMaxHeaderLines) {
      source.Fail("Response header has more than " + std::to_string(kMaxHeaderLines) + " lines");
    }
    bytes += line.size() + kLineEndBytes;
    if (bytes > kMaxHeaderBytes) {
      source.Fail("Response header is larger than " + std::to_string(kMaxHeaderBytes) + " bytes");
    }
    headers.push_back(line);
  } while (!line.empty());
  return StatusCode(headers);
}

void ReadBody(ResponseSource& source, const base::StringList& headers, MemoryStream& body) {
  body.Clear();
  if (IsChunked(headers)) {
    for (;;) {
      std::string line;
      source.ReadLine(line);
      // The CR LF that ends the previous chunk's data.
      if (line.empty()) source.ReadLine(line);
      // No size line at all: the close came where the last chunk should be.
      if (line.empty() && source.Drained()) {
        source.Fail("Response body cut short: the last chunk is missing");
      }
      ChunkSize chunk = ParseChunkSize(line);
      if (chunk.kind == ChunkSize::Kind::kTooLarge) {
        std::string shown = base::Trim(line).substr(0, kQuotedChunkSizeMax);
        source.Fail("Chunk size '" + shown + "' is too large");
      }
      if (chunk.kind == ChunkSize::Kind::kEnd) break;
      ReadCounted(source, body, chunk.size, " of a chunk");
    }
  } else {
    int count = ContentLength(headers);
    if (count >= 0) {
      ReadCounted(source, body, count, "");
    } else {
      source.ReadToStream(body, count);
    }
  }
  body.SetPosition(0);
}

int StatusCode(const base::StringList& headers) {
  if (headers.empty()) return -1;
  return base::StrToIntDef(ExtractWord(headers[0], 1, true), -1);
}

bool IsChunked(const base::StringList& headers) {
  return base::LowerCase(Field(headers, "Transfer-Encoding")).find("chunked") != std::string::npos;
}

int ContentLength(const base::StringList& headers) {
  return base::StrToIntDef(Field(headers, "Content-Length"), -1);
}

ChunkSize ParseChunkSize(const std::string& line) {
  std::string text(1, '$');
  text = base::Trim(text + base::UpperCase(line));
  if (text.size() < 2) return {ChunkSize::Kind::kEnd, 0};
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (HexDigit(text[i]) < 0) return {ChunkSize::Kind::kEnd, 0};
  }
  std::uint64_t value = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    value = value * 16 + static_cast<std::uint64_t>(HexDigit(text[i]));
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      return {ChunkSize::Kind::kTooLarge, 0};
    }
  }
  if (value == 0) return {ChunkSize::Kind::kEnd, 0};
  return {ChunkSize::Kind::kData, static_cast<std::int32_t>(value)};
}

}  // namespace net

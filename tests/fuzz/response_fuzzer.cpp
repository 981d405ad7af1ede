// Feeds arbitrary server replies to the HTTP response reader (header block and
// body) through a stream of bytes that behaves as a connection whose peer sent
// the input and closed: lines, limits and the close as the socket client has
// them. Whatever the input, the reader ends normally or with a transport
// exception, within its bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/http_response.h"
#include "net/line_buffer.h"
#include "net/socket_client.h"
#include "net/socket_errors.h"

namespace {

class ByteSource : public net::ResponseSource {
 public:
  explicit ByteSource(const std::uint8_t* data, std::size_t size) {
    m_buffer.Append(reinterpret_cast<const char*>(data), size);
  }

  void ProcessMessages() override {}
  bool Drained() const override { return m_buffer.Empty(); }

  int ReadLine(std::string& line) override {
    line.clear();
    // Nothing left: the first wait of a line read ends only on the read
    // notification the last line of two bytes or more left behind.
    bool ready = m_ready;
    m_ready = false;
    if (m_buffer.Empty()) {
      if (!ready) throw net::ETimedOutError();
      return -1;
    }
    std::size_t taken = m_buffer.Size();
    switch (m_buffer.TakeLine(net::SocketClient::kMaxLine, line, taken)) {
      case net::LineBuffer::LineResult::kLine:
        break;
      case net::LineBuffer::LineResult::kTooLong:
        Fail("line too long");
      case net::LineBuffer::LineResult::kNeedMore:
        m_buffer.Clear();
        break;  // closed mid-line
    }
    m_ready = taken >= 2;
    return -1;
  }

  void ReadToStream(net::MemoryStream& stream, int count) override {
    if (m_buffer.Empty() && count != 0 && !m_ready) throw net::ETimedOutError();
    m_ready = false;
    std::size_t want = count < 0 ? m_buffer.Size() : static_cast<std::size_t>(count);
    while (want > 0 && !m_buffer.Empty()) {
      std::size_t n = std::min(
          {want, m_buffer.Size(), static_cast<std::size_t>(net::SocketClient::kBlockSize)});
      if (!stream.Fits(n)) Fail("body too large");
      stream.Write(m_buffer.Data(), n);
      m_buffer.Drop(n);
      want -= n;
    }
  }

  [[noreturn]] void Fail(const std::string& message) override { throw net::ESocketError(message); }

 private:
  net::LineBuffer m_buffer;
  bool m_ready = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteSource source(data, size);
  base::StringList headers;
  net::MemoryStream body(net::kMaxBodyBytes);
  try {
    net::ReadResponseHeaders(source, headers);
    net::ReadBody(source, headers, body);
  } catch (const base::Exception&) {
  }
  // The reader holds no more than the bounds allow, and never more than came.
  if (headers.size() > net::kMaxHeaderLines || body.Size() > size) std::abort();
  return 0;
}

#pragma once

#include <cstddef>
#include <string>

#include "base/strings.h"

namespace net {

// Decodes quoted-printable lines into bytes. Each line is decoded on its own:
// "=" and two hexadecimal digits become that byte, any other "=" stays as it
// is. A line that ends in "=" once decoded (a final "=3D" as well) is a soft
// break and continues on the next line;
// every other line ends in CR LF, unless its last byte is the end-of-file
// character 26. The lines of one paragraph are written to the output together.
class TQuotedPrintable {
 public:
  // The most bytes one paragraph may decode to, its line break included.
  static constexpr std::size_t kParagraphBufferSize = 24576;

  // Both must outlive the object; Decode appends to output.
  TQuotedPrintable(const base::StringList& lines, std::string& output);

  // Lets pending messages run after each paragraph. A paragraph larger than
  // kParagraphBufferSize raises base::Exception "Paragraph is too large";
  // the paragraphs before it stay written.
  void Decode();

  // Ends Decode after the paragraph in progress: for a handler that runs
  // while Decode lets messages through.
  void Stop() { m_stop = true; }
  bool Stopped() const { return m_stop; }

 private:
  const base::StringList& m_lines;
  std::string& m_output;
  bool m_stop = false;
};

}  // namespace net

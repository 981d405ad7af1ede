#pragma once

#include "base/exception.h"

namespace net {

// Encoded data in a header that does not decode (a Base64 character outside
// the alphabet, an overlong text to encode).
class EMessageParserError : public base::Exception {
  using base::Exception::Exception;
};

}  // namespace net

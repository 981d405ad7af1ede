#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/exception.h"
#include "config/dbf_code_page.h"

// Text a user gives for a profile (on the command line or in the options
// window) turned into what the profile table stores, or refused with a
// message that names the field and the character at fault. Nothing is cut
// and nothing is replaced: a login that is not the user's, or two
// descriptions that became one, would be worse than a refusal.
namespace check {

class EProfileText : public base::Exception {
 public:
  using base::Exception::Exception;
};

// The UTF-8 text as the ANSI text of a field of width characters; what
// names the field in the message ("description", "login name"). page is the
// table's code page, or nullopt when only ANSI matters. Raises EProfileText
// when the text is not UTF-8, holds a control character or a character that
// neither ANSI nor the code page has, or is longer than the field.
std::string ProfileFieldText(const std::string& utf8, const std::string& what,
                             std::optional<config::DbfCodePage> page, std::size_t width);

// The same for a password, whose encoded form is what the table holds.
std::string ProfilePasswordText(const std::string& utf8, std::optional<config::DbfCodePage> page);

}  // namespace check

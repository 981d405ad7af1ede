#pragma once

#include <exception>
#include <string>

namespace base {

// The root of every error the program raises: a message and nothing else, so a
// handler can always show what went wrong without knowing the concrete class.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : m_message(std::move(message)) {}
  const char* what() const noexcept override { return m_message.c_str(); }
  const std::string& Message() const noexcept { return m_message; }

 private:
  std::string m_message;
};

// The ends of a wait that the transport and the dial-up manager share.
inline constexpr const char* kTimedOutText = "Operation timed out";
inline constexpr const char* kCanceledText = "Operation has been canceled";

// Always kTimedOutText.
class ETimedOutError : public Exception {
 public:
  ETimedOutError() : Exception(kTimedOutText) {}
};

// Always kCanceledText.
class ECanceledError : public Exception {
 public:
  ECanceledError() : Exception(kCanceledText) {}
};

// A text that does not convert to a number.
class EConvertError : public Exception {
  using Exception::Exception;
};

// An operation that the object's state does not allow.
class EInvalidOperation : public Exception {
  using Exception::Exception;
};

// A list index outside the list.
class EListError : public Exception {
  using Exception::Exception;
};

// A file that could not be created, opened, read or written.
class EFileError : public Exception {
  using Exception::Exception;
};
class EFCreateError : public EFileError {
  using EFileError::EFileError;
};
class EFOpenError : public EFileError {
  using EFileError::EFileError;
};

// The system's texts for the errors above, with the offending value in place.
std::string InvalidIntegerMessage(const std::string& text);  // "'%s' is not a valid integer value"
std::string CannotCreateFileMessage(const std::string& path);  // "Cannot create file %s"
std::string CannotOpenFileMessage(const std::string& path);    // "Cannot open file %s"
std::string ListIndexMessage(long long index);                 // "List index out of bounds (%d)"

}  // namespace base

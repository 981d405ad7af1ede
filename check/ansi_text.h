#pragma once

#include <QtCore/QString>
#include <string>
#include <string_view>

// The program holds text as ANSI (Windows-1252) bytes; widgets show Unicode.
namespace check {

QString FromAnsi(std::string_view ansi);
// Characters without an ANSI counterpart become "?".
std::string ToAnsi(const QString& text);

}  // namespace check

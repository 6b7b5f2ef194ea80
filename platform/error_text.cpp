#include "platform/error_text.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace platform {
namespace {

struct Entry {
  std::int32_t number;
  std::string_view text;
};

constexpr Entry kTexts[] = {
    {5, "Invalid procedure call or argument"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "This array is fixed or temporarily locked"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {28, "Out of stack space"},
    {35, "Sub or Function not defined"},
    {48, "Error in loading DLL"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {74, "Can't rename with different drive"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {91, "Object variable or With block variable not set"},
    {92, "For loop not initialized"},
    {93, "Invalid pattern string"},
    {94, "Invalid use of Null"},
    {380, "Invalid property value"},
    {424, "Object required"},
    {438, "Object doesn't support this property or method"},
    {440, "Automation error"},
    {457, "This key is already associated with an element of this collection"},
};

}  // namespace

std::string StandardErrorText(std::int32_t number) {
  const auto* end = std::end(kTexts);
  const auto* it = std::find_if(std::begin(kTexts), end, [&](const Entry& e) { return e.number == number; });
  if (it != end) return std::string(it->text);
  return "Application-defined or object-defined error";
}

}  // namespace platform

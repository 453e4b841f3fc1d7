// The error hierarchy of the library, and the line and column an input
// error's message names: "FILE:L:C: ..." (profiles), "Line L" and "column C"
// (the instance reader).
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "vantrel/vantrel.h"

namespace vantrel {

Error::Error(Status status, const std::string& message, std::string details, std::string report)
    : std::runtime_error(message),
      status_(status),
      message_(message),
      details_(std::move(details)),
      report_(std::move(report)) {}

// The number after the first `word` in `text`, 0 when none.
static int numberAfter(const std::string& text, const char* word) {
    size_t at = text.find(word);
    if (at == std::string::npos) return 0;
    return std::atoi(text.c_str() + at + strlen(word));
}

// "NAME:L:C:" at the start, NAME without blanks: L and C.
static bool positionPrefix(const std::string& text, int& line, int& column) {
    size_t colon = text.find(':');
    while (colon != std::string::npos && colon + 1 < text.size()) {
        size_t i = colon + 1, j = i;
        while (j < text.size() && std::isdigit((unsigned char)text[j])) ++j;
        if (j > i && j < text.size() && text[j] == ':') {
            size_t k = j + 1;
            while (k < text.size() && std::isdigit((unsigned char)text[k])) ++k;
            if (k > j + 1 && k < text.size() && text[k] == ':') {
                line = std::atoi(text.c_str() + i);
                column = std::atoi(text.c_str() + j + 1);
                return true;
            }
        }
        colon = text.find(':', colon + 1);
    }
    return false;
}

InputError::InputError(const std::string& message, std::string details, std::string report)
    : Error(Status::BadInput, message, std::move(details), std::move(report)) {
    if (positionPrefix(message, line_, column_)) return;
    line_ = numberAfter(message, "Line ");
    column_ = numberAfter(message, "column ");
}

}  // namespace vantrel

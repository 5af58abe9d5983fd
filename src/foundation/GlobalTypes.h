// Shared core types: the internal-error exception, the sorted number list, the append buffer
// and the interval timer. Value types; none is thread-safe.
#pragma once

#include <stdexcept>
#include <string>

namespace orinthe {

// Raised for internal errors and bad stored values; callers throughout show its message.
class EInternalException : public std::runtime_error {
public:
    explicit EInternalException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orinthe

#include "utils/ip.h"

namespace utils {

// Placeholder until the address parser is built.
base::Result<ParsedIP> ParseIP(std::string_view) { return base::Error{"not built"}; }
base::Result<Prefix> ParsePrefix(std::string_view) { return base::Error{"not built"}; }

}  // namespace utils

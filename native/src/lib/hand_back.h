// Memory a large request freed, handed back to the system once the request is through: the
// allocator would keep it for the process (some 100 MiB after four prints of a 10 MB image text).
#pragma once

#include <cstddef>

namespace tiklon::lib {

// A request counts as large from this much argument text on, or when a print of it held more
// than printing::kLargeJob.
inline constexpr std::size_t kLargeArgument = std::size_t{4} << 20;

// Called on the thread that ran the request, once its call is released.
void hand_back_after_request(std::size_t argument_bytes);

// On by default; the benchmark measures both.
void set_hand_back(bool on);
// The milliseconds all hand-backs took so far.
double handed_back_milliseconds();

}  // namespace tiklon::lib

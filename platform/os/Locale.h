#pragma once

namespace Platform::Os {

// First character of the user's locale decimal separator (LC_NUMERIC of the
// environment's locale), '.' when it cannot be read or is not a single byte.
// Does not change the process's C locale. Any thread.
char UserDecimalSeparator();

// First character of the C library's current decimal point (what localeconv()
// reports for the calling thread's locale), '.' when there is none. Any thread;
// unlike localeconv() it writes no shared data.
char CurrentDecimalPoint();

} // namespace Platform::Os

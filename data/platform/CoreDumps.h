#pragma once

namespace vetrana {

// The process holds the databases' passwords in its memory, which a core dump writes to disk.
// On Linux the process marks itself not dumpable: no core file, and no other process of the
// same user may read its memory. On Windows the error report's dump leaves out the heap.
// Called first thing in main; VETRANA_CORE_DUMPS=1 in the environment leaves all as it was,
// for debugging.
void keepSecretsOutOfCoreDumps() noexcept;

} // namespace vetrana

#pragma once

// Process-wide settings made once at start-up, before any file is written.
namespace SvProcess {

// Under a file-size limit the kernel's default for SIGXFSZ ends the process
// mid-write and every unsaved edit with it; ignored, the write fails with
// EFBIG and the save reports failure like any other.
void ignoreFileSizeSignal();

// Each time a large block (the GL driver's, a big file's) is freed, glibc
// raises the sizes below which it keeps freed memory instead of giving it
// back, so the resident set of a long session creeps up by memory that
// nothing holds. Held at glibc's starting values, freed memory goes back.
void holdAllocatorThresholds();

// Hands the pages that freed blocks left inside the heap back to the system,
// after a large release such as a closed score: otherwise they stay
// resident, between blocks still in use, until they are reused.
void giveBackFreedMemory();

} // namespace SvProcess

#pragma once

// Process-wide settings made once at start-up, before any file is written.
namespace SvProcess {

// Under a file-size limit the kernel's default for SIGXFSZ ends the process
// mid-write and every unsaved edit with it; ignored, the write fails with
// EFBIG and the save reports failure like any other.
void ignoreFileSizeSignal();

} // namespace SvProcess

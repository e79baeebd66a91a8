#pragma once

#include <cstdint>

// Arithmetic of the automatic playback step, in whole milliseconds.
namespace SvAutoStep {

inline constexpr int32_t startStep = 4;
// The shrink test runs in the first step of a run and then every 50th.
inline constexpr int32_t shrinkInterval = 50;

// After a step whose object work left no time to sleep: 40 % longer, at
// least 2 ms longer when 40 % rounds away (1 becomes 3).
int32_t grown(int32_t timeStep);

// Every shrinkInterval steps while more than 2 ms of the step were left:
// 10 % shorter, at least 1 ms shorter (10 becomes 9, 2 becomes 1).
int32_t shrunk(int32_t timeStep);

// Whether a shrink test with this much time left (ms) shrinks the step.
bool shouldShrink(int64_t rest, int32_t timeStep);

} // namespace SvAutoStep

#pragma once

#include <cstdint>

enum SvStateType : int32_t {
    ConstantState = 0,
    LinearState = 1,
    SinState = 2,
    CosState = 3,
    LogState = 4,
};

// One state of a cursor's speed or width profile.
struct SvTimeState {
    int32_t type = ConstantState; // SvStateType
    float duration = 0.0f;        // milliseconds
    float frequency = 0.0f;
    float coeff = 0.0f;
    float scale = 0.0f;

    friend bool operator==(const SvTimeState &, const SvTimeState &) = default;
};

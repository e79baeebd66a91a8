#pragma once

// One vertex of spline drawing. The score library has no GL: drawing appends
// vertex pairs (the two ends of each line piece) that the view sends to GL.
struct SvVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const SvVertex &, const SvVertex &) = default;
};

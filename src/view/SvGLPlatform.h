#pragma once

// Whether score views can be shown on the running platform.
class SvGLPlatform
{
public:
    // True when the platform can host a QOpenGLWidget and make an OpenGL
    // context current. A context alone is not enough: the offscreen platform
    // makes one (with a DISPLAY set) but cannot compose the widget, which
    // then crashes in its first flush. Needs the application object.
    static bool canHostGLWidget();
};

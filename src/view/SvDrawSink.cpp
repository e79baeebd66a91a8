/*
 * Expands a vertex array into begin, vertex and end calls, in array order.
 */
#include "SvDrawSink.h"

SvDrawSink::~SvDrawSink() = default;

void SvDrawSink::primitive(SvPrimitive type, const SvVertex *vertices, size_t count)
{
    begin(type);
    for (size_t i = 0; i < count; ++i)
        vertex(vertices[i].x, vertices[i].y, vertices[i].z);
    end();
}

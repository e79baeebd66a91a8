/*
 * Measures the encoding of two OSC messages into a buffer on the stack. Each pass writes the
 * address and type tags, then the arguments in the order of the tags, reads the packet size and
 * resets the buffer for the next pass.
 */
#include "SvOscBuffer.h"

#include <benchmark/benchmark.h>

// Writing one trigger message with every argument switch on, as the playback
// thread does per crossing (the datagram itself is not sent here).
static void BM_WriteTriggerMessage(benchmark::State &state)
{
    // OSC pads its fields to four bytes: the address takes 20, the tags 8 and five integers 20, so
    // 48 in all.
    alignas(4) char storage[1000];
    SvOscBuffer buffer;
    oscBufferInit(&buffer, sizeof storage, storage);
    int32_t value = 0;
    for (auto _ : state) {
        oscBufferWriteAddressAndTypes(&buffer, "/sorvan/triggers", ",iiiii");
        oscBufferWriteInt(&buffer, 1);
        oscBufferWriteInt(&buffer, 2);
        oscBufferWriteInt(&buffer, 3);
        oscBufferWriteInt(&buffer, 4);
        oscBufferWriteInt(&buffer, ++value);
        benchmark::DoNotOptimize(oscBufferPacketSize(&buffer));
        benchmark::ClobberMemory();
        oscBufferReset(&buffer);
    }
}
BENCHMARK(BM_WriteTriggerMessage);

static void BM_WriteCurveMessage(benchmark::State &state)
{
    alignas(4) char storage[1000];
    SvOscBuffer buffer;
    oscBufferInit(&buffer, sizeof storage, storage);
    float value = 0.0f;
    for (auto _ : state) {
        oscBufferWriteAddressAndTypes(&buffer, "/sorvan/curves", ",iiiiff");
        for (int32_t i = 1; i <= 4; ++i)
            oscBufferWriteInt(&buffer, i);
        oscBufferWriteFloat(&buffer, 12.5f);
        // The value changes with each pass, so the messages are not all identical.
        oscBufferWriteFloat(&buffer, value += 0.25f);
        benchmark::DoNotOptimize(oscBufferPacketSize(&buffer));
        benchmark::ClobberMemory();
        oscBufferReset(&buffer);
    }
}
BENCHMARK(BM_WriteCurveMessage);

BENCHMARK_MAIN();

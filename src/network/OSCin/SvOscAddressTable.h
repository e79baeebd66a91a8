#pragma once

#include <cstddef>
#include <cstdint>

namespace osc {
class ReceivedMessageArgumentStream;
}
class SvOscTarget;

// One "/sorvan/ctrl/" address: its exact type-tag string (without the
// leading ','), and the call that reads those arguments and reaches the
// target. kind is the object kind code the address names, or -1.
struct SvOscEntry {
    const char *address;
    const char *types;
    int32_t kind;
    // Reads exactly the entry's arguments; a float that is not finite
    // throws osc::WrongArgumentTypeException before anything is called.
    void (*call)(SvOscTarget &target, int32_t kind, osc::ReceivedMessageArgumentStream &args);
};

namespace SvOscAddressTable {

// The 71 entries, in the order in which they are documented.
const SvOscEntry *entries();
std::size_t size();

// The entry whose address equals address whole (case-sensitive, no
// pattern matching), or null.
const SvOscEntry *find(const char *address);

} // namespace SvOscAddressTable

#pragma once

#include "SvLoopbackOnly.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

// Our tools send UDP, some of it to 255.255.255.255, which must never leave
// this machine. Where another interface than loopback exists, the program
// runs itself again inside a private network namespace that has only
// loopback up, as scripts/test.sh does; where that is impossible it refuses.
// Call it first in main, before any thread exists.
inline void svRunInLoopbackNamespace(int argc, char **argv)
{
    if (svLoopbackOnly())
        return;

    const char *how = "run it inside a private network namespace with only loopback, e.g.\n"
                      "  unshare -rn sh -c 'ip link set lo up; ip route add default dev lo; exec \"$0\" \"$@\"' "
                      "PROGRAM ARGS...\n";
    // Set by the first attempt: the namespace we got still sees the network.
    if (std::getenv("SORVAN_IN_NETNS")) {
        std::fprintf(stderr, "refusing to run: interfaces other than loopback are visible; %s", how);
        std::exit(1);
    }

    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::fprintf(stderr, "refusing to run: interfaces other than loopback are visible; %s", how);
        std::exit(1);
    }
    self[n] = '\0';

    std::fprintf(stderr, "%s: interfaces other than loopback are visible; running again inside a "
                         "private network namespace with only loopback\n", argv[0]);
    ::setenv("SORVAN_IN_NETNS", "1", 1);
    std::vector<std::string> words{"unshare", ::geteuid() == 0 ? "-n" : "-rn", "--", "sh", "-c",
                                   "ip link set lo up && { ip route add default dev lo 2>/dev/null || :; }"
                                   " && exec \"$0\" \"$@\"",
                                   self};
    for (int k = 1; k < argc; ++k)
        words.emplace_back(argv[k]);
    std::vector<char *> args;
    for (std::string &word : words)
        args.push_back(word.data());
    args.push_back(nullptr);
    std::fflush(stdout);
    ::execvp("unshare", args.data());
    std::fprintf(stderr, "refusing to run: cannot start unshare; %s", how);
    std::exit(1);
}

// ref_sender PORT START_NS INTERVAL_NS COUNT
//
// The reference for playback timing: sends COUNT datagrams to 127.0.0.1:PORT,
// datagram k at START_NS + (k + 1) * INTERVAL_NS on CLOCK_MONOTONIC (the
// clock of std::chrono::steady_clock), sleeping to each absolute deadline
// with clock_nanosleep. Each is an OSC message "/ref" with one int, 1000 + k,
// so a receiver that also takes playback's trigger messages tells them apart.
// Loopback only.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: ref_sender PORT START_NS INTERVAL_NS COUNT\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const long long start = std::atoll(argv[2]);
    const long long interval = std::atoll(argv[3]);
    const int count = std::atoi(argv[4]);
    if (port <= 0 || port > 65535 || start < 0 || interval <= 0 || count < 0) {
        std::fprintf(stderr, "ref_sender: bad arguments\n");
        return 2;
    }

    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        std::perror("ref_sender");
        return 1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    for (int k = 0; k < count; ++k) {
        const long long due = start + (long long)(k + 1) * interval;
        timespec deadline{time_t(due / 1000000000LL), long(due % 1000000000LL)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
            ;
        // "/ref" padded to 8, ",i" padded to 4, one big-endian int.
        unsigned char packet[16] = {'/', 'r', 'e', 'f', 0, 0, 0, 0, ',', 'i', 0, 0};
        const uint32_t value = htonl(uint32_t(1000 + k));
        std::memcpy(packet + 12, &value, sizeof value);
        ::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    }
    ::close(fd);
    return 0;
}

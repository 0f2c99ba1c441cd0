// bench_load: the "busy machine" the loaded figures are taken beside.
//   bench_load THREADS
// Runs THREADS threads that never sleep, at normal priority, until it is sent SIGTERM or SIGINT.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
std::atomic<bool> g_stop{false};
void stop(int) { g_stop = true; }
}  // namespace

int main(int argc, char** argv)
{
    const int threads = argc > 1 ? std::atoi(argv[1]) : 0;
    if (threads <= 0) {
        std::fprintf(stderr, "usage: bench_load THREADS\n");
        return 2;
    }
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    std::vector<std::thread> busy;
    for (int i = 0; i < threads; ++i) {
        busy.emplace_back([] {
            // Integer work on registers and a little memory, so the cores are really taken.
            volatile unsigned sink = 0;
            unsigned x = 1;
            while (!g_stop.load(std::memory_order_relaxed)) {
                for (int k = 0; k < 10000; ++k)
                    x = x * 1103515245u + 12345u;
                sink = x;
            }
            (void)sink;
        });
    }
    for (auto& t : busy)
        t.join();
    return 0;
}

// bench_startup: start-up to first frame and memory, for several programs taking turns.
//   bench_startup [--runs N] [--warmup W] LABEL=PROGRAM ...
// Each round starts every program once, in turns whose order alternates, with
// "--first-frame <launch time>"; the program writes its own figures when its first frame is on
// the display and exits. The warm-up rounds fill the caches and are not counted. Writes the
// median of each figure as LABEL_<figure>.
#include "ProbeSupport.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Program {
    std::string label;
    std::string path;
    std::map<std::string, std::vector<double>> figures;
};

// Runs the program once and reads its key=value lines; false when it failed.
bool runOnce(Program& program, bool counted)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string launch = std::to_string(bench::nowNs());
    std::vector<char*> args
        = {program.path.data(), const_cast<char*>("--first-frame"), const_cast<char*>(launch.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.path.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    if (!counted)
        return true;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        double number = 0;
        try {
            number = std::stod(line.substr(eq + 1));
        } catch (const std::exception&) {
            continue;  // not a number (the probe's name, the platform): nothing to take a median of
        }
        program.figures[line.substr(0, eq)].push_back(number);
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::plantedFault();  // the programs it starts inherit BENCH_FAULT; the figures name it
    const int runs = static_cast<int>(bench::option(argc, argv, "--runs", 7));
    const int warmup = static_cast<int>(bench::option(argc, argv, "--warmup", 2));
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" || arg == "--warmup") {
            ++i;
            continue;
        }
        const std::size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "bench_startup: expected LABEL=PROGRAM, got %s\n", arg.c_str());
            return 2;
        }
        programs.push_back({arg.substr(0, eq), arg.substr(eq + 1), {}});
    }
    if (programs.empty()) {
        std::fprintf(stderr, "usage: bench_startup [--runs N] [--warmup W] LABEL=PROGRAM ...\n");
        return 2;
    }
    std::int64_t countedFrom = bench::nowNs();
    for (int round = 0; round < warmup + runs; ++round) {
        if (round == warmup)
            countedFrom = bench::nowNs();
        for (std::size_t k = 0; k < programs.size(); ++k) {
            Program& program = programs[round % 2 ? programs.size() - 1 - k : k];
            if (!runOnce(program, round >= warmup)) {
                std::fprintf(stderr, "bench_startup: %s failed\n", program.path.c_str());
                return 1;
            }
        }
    }
    bench::result("runs", runs);
    bench::resultWindow(countedFrom, bench::nowNs());
    for (const Program& program : programs) {
        for (const auto& [key, values] : program.figures)
            bench::result(program.label + "_" + key, median(values));
    }
    return 0;
}

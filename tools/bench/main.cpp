#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "bounds.h"
#include "convert/load.h"

namespace pelm::bench {
namespace {

constexpr const char* Per_Iteration = "seconds per iteration";
constexpr const char* Per_Byte = "seconds per byte";

struct Bound {
    std::string title;
    std::string figure;
    std::string measured;
    std::string reference;  ///< empty when the figure stands by itself
    double limit;
};

std::vector<Bound>& Bounds() {
    static std::vector<Bound> bounds;
    return bounds;
}

/// Prints as usual, and keeps the lowest value of each figure: noise only ever adds.
class Recorder : public benchmark::ConsoleReporter {
public:
    Recorder() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            failed_ |= run.error_occurred;
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) Record(run);
        }
    }

    bool Failed() const { return failed_; }

    std::optional<double> Figure(const std::string& benchmark, const std::string& figure) const {
        const auto found = figures_.find({benchmark, figure});
        return found == figures_.end() ? std::nullopt : std::optional(found->second);
    }

private:
    void Record(const Run& run) {
        const auto& name = run.run_name;
        const std::string benchmark = name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
        const auto keep = [&](const std::string& figure, double value) {
            double& best = figures_.try_emplace({benchmark, figure}, value).first->second;
            best = std::min(best, value);
        };
        keep(Per_Iteration, run.real_accumulated_time / static_cast<double>(run.iterations));
        for (const auto& [counter, value] : run.counters) {
            if (counter == "bytes_per_second") keep(Per_Byte, 1 / value.value);
            keep(counter, value.value);
        }
    }

    std::map<std::pair<std::string, std::string>, double> figures_;
    bool failed_ = false;
};

/// Prints a line for each bound and tells whether all that were measured hold.
bool Judge(const Recorder& results) {
    bool all_hold = true;
    std::printf("\n");
    for (const Bound& bound : Bounds()) {
        const auto measured = results.Figure(bound.measured, bound.figure);
        const auto reference = bound.reference.empty() ? 1.0 : results.Figure(bound.reference, bound.figure);
        if (!measured || !reference) {
            std::printf("%-60s not measured\n", bound.title.c_str());
            continue;
        }
        const double value = *measured / *reference;
        const bool holds = value <= bound.limit;
        std::printf("%-60s %7.2f  at most %-5g %s\n", bound.title.c_str(), value, bound.limit,
                    holds ? "ok" : "EXCEEDED");
        all_hold &= holds;
    }
    return all_hold;
}

int64_t Child_Peak(const std::function<void()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage usage = {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || status != 0) {
        std::fprintf(stderr, "the process that measures memory failed\n");
        std::exit(1);
    }
    return int64_t{usage.ru_maxrss} * 1024;
}

/// A figure of /proc/self/status, which the system gives in kilobytes.
int64_t Status_Bytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) return std::strtoll(line.c_str() + field.size(), nullptr, 10) * 1024;
    }
    return 0;
}

/// Makes the peak resident size that of now.
bool Reset_Peak_Resident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

}  // namespace

Ratio::Ratio(std::string title, std::string measured, std::string reference, double bound, Per per) {
    const char* figure = per == Per::Byte ? Per_Byte : Per_Iteration;
    Bounds().push_back({std::move(title), figure, std::move(measured), std::move(reference), bound});
}

Counter_Bound::Counter_Bound(std::string title, std::string benchmark, std::string counter, double bound) {
    Bounds().push_back({std::move(title), std::move(counter), std::move(benchmark), {}, bound});
}

int64_t Peak_Memory(const std::function<void()>& work) {
    malloc_trim(0);  // memory that earlier benchmarks freed would hide part of the rise
    // In this process where the system lets the peak be reset, so that the pool's threads take part; a child made by
    // fork would have none of them.
    if (Reset_Peak_Resident()) {
        const int64_t before = Status_Bytes("VmRSS:");
        work();
        return Status_Bytes("VmHWM:") - before;
    }
    return Child_Peak(work) - Child_Peak([] {});
}

}  // namespace pelm::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    pelm::Library_Use_Viewer_Settings();

    pelm::bench::Recorder results;
    benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();
    return pelm::bench::Judge(results) && !results.Failed() ? 0 : 1;
}

#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "viewer/session.h"

namespace pelm {

/// Runs one read at a time on a thread of its own, so that the windows are painted while a file loads; its result comes
/// back on the thread of the message loop. That thread must leave the pipeline alone meanwhile, so the program still
/// runs the pipeline on one thread at a time, and the loops of the frame pool come from that one. Where no thread can
/// be made, the read runs on the calling thread, and its result still comes back later through the message loop.
class Background_Read {
public:
    Background_Read() = default;
    ~Background_Read() { Wait(); }
    Background_Read(const Background_Read&) = delete;
    Background_Read& operator=(const Background_Read&) = delete;

    bool Busy() const { return thread_.joinable(); }

    /// `done` gets the result on the message loop's thread, once the messages of the read have been shown there, unless
    /// this is gone by then. One read must be done before the next starts.
    void Start(std::function<File_Read()> read, std::function<void(File_Read)> done);

    /// For a program that is ending: waits for the read, whose result is then dropped.
    void Wait();

    /// The same, but the read stops at its next frame, chunk or record and gives nothing.
    void Stop();

    /// Since the start of the read that runs.
    std::chrono::steady_clock::duration Time_Taken() const { return std::chrono::steady_clock::now() - started_; }

    /// How far the read that runs is, from 0 to 1, once the pipeline knows the images that the file brings.
    std::optional<double> Fraction() const;

private:
    void Finish(std::shared_ptr<File_Read> result, const std::function<void(File_Read)>& done);
    void Unhook();

    std::thread thread_;
    std::chrono::steady_clock::time_point started_;
    std::shared_ptr<Background_Read*> alive_ = std::make_shared<Background_Read*>(this);
};

}  // namespace pelm

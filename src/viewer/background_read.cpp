#include "viewer/background_read.h"

#include <system_error>

#include "image/reader.h"
#include "platform/application.h"
#include "viewer/load_progress.h"
#include "viewer/sink.h"

namespace pelm {
namespace {

// The hooks are plain functions, and one read runs at a time.
Load_Progress progress;

void Count_Step(float steps) { progress.Step(steps); }
void Expect_Steps(int steps) { progress.Range(steps); }
void Read_Images(int64_t before, int64_t reading, int64_t total) { progress.Images(before, reading, total); }

}  // namespace

void Background_Read::Start(std::function<File_Read()> read, std::function<void(File_Read)> done) {
    Wait();
    progress.Restart();
    Progress_Hook = Count_Step;
    Progress_Range_Hook = Expect_Steps;
    Progress_Images_Hook = Read_Images;
    started_ = std::chrono::steady_clock::now();
    const std::weak_ptr<Background_Read*> alive = alive_;
    auto run = [read = std::move(read), done = std::move(done), alive] {
        auto result = std::make_shared<File_Read>(read());
        // The messages of the read were queued before this, and are shown first.
        Application_Post([alive, result, done] {
            if (const auto self = alive.lock()) (*self)->Finish(result, done);
        });
    };
    try {
        thread_ = std::thread(run);
    } catch (const std::system_error&) {
        // A limit of processes or of address space leaves no thread: the file is read all the same, though the
        // windows wait for it.
        run();
        Unhook();
    }
}

void Background_Read::Finish(std::shared_ptr<File_Read> result, const std::function<void(File_Read)>& done) {
    Wait();
    Sink_Show_Waiting();
    done(std::move(*result));
}

void Background_Read::Wait() {
    if (!thread_.joinable()) return;
    thread_.join();
    Unhook();
}

void Background_Read::Unhook() {
    Progress_Hook = nullptr;
    Progress_Range_Hook = nullptr;
    Progress_Images_Hook = nullptr;
}

void Background_Read::Stop() {
    if (!thread_.joinable()) return;
    Load_Stop_Requested = true;
    Wait();
    Load_Stop_Requested = false;
    alive_ = std::make_shared<Background_Read*>(this);  // which drops the result that the read has posted
}

std::optional<double> Background_Read::Fraction() const { return progress.Fraction(); }

}  // namespace pelm
